// Damaged and hostile data files: each is refused through the reader, the
// grouped editor, the loading into a grid and ELEFAN I with a message naming
// the file and its first fault (corrupted only where nothing more is known),
// leaves the window open and the shared data as it was, and asks for no more
// memory than the records fill.
#include "AllocationWatch.h"
#include "HostileFilesFixture.h"

#include "analyses/growth_lf/frmELEFAN1.h"
#include "common/SpreadGrid.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "datafiles/DataReaders.h"
#include "datafiles/FileHelpers.h"
#include "datafiles/SampleSubheaders.h"
#include "datafiles/SharedData.h"
#include "editors/lf/frmLFQ.h"
#include "storage/Database.h"

#include <QFile>

#include <cmath>
#include <limits>
#include <memory>

namespace {
// One way to spoil a good grouped file: sql holds the statements that do the damage, in an order
// that matters where a table is dropped before a view or virtual table takes its name. A null
// editorFault means the editor is expected to give the same refusal as the readers.
struct Damage {
    const char* name;
    QStringList sql;
    const char* fault = ""; // what the readers name; "" for a file called corrupted
    // What the grouped editor names where it differs: it opens a sample
    // header for repair whatever its record's 32-bit fields hold.
    const char* editorFault = nullptr;
};

// The faults are worded for the file WriteLfq makes: sample 1 has midlength 12 in the row with
// rowid 2, and class 5 of sample 3 lies at 10 + 4 x 2 = 18, which is why moving it to 1e9 is
// reported as "class 5 is 1e+09, expected 18". Changing the lengths or the row order of that file
// breaks these texts. An SQL literal of 1e999 is beyond the range of a double and is stored as
// infinity.
const std::vector<Damage>& LfqDamages()
{
    static const std::vector<Damage> damages = {
        {"a sample number far beyond the sample rows",
         {"UPDATE \"GLF_Measures\" SET \"SampleNo\" = 1000000 WHERE \"SampleNo\" = 3"},
         "the records of sample number 1000000 belong to no sample header"},
        {"frequency records of a sample that has no row", {"DELETE FROM \"Sample_LF\" WHERE \"SampleNo\" = 2"},
         "the records of sample number 2 belong to no sample header"},
        {"a sample row numbered 0",
         {"INSERT INTO \"Sample_LF\" (\"SampleNo\", \"Sampling_Day\", \"Sampling_Month\", \"Sampling_Year\") "
          "VALUES (0, 1, 1, 1990)"},
         "in the sample headers the field SampleNo holds 0, not a whole number above 0"},
        {"a midlength 5 x 10^8 classes away",
         {"UPDATE \"GLF_Measures\" SET \"Midlength\" = 1e9 WHERE \"SampleNo\" = 3 AND \"Midlength\" = 18"},
         "in sample 3 the lengths are not evenly spaced (class 5 is 1e+09, expected 18)"},
        {"a midlength between two classes",
         {"UPDATE \"GLF_Measures\" SET \"Midlength\" = 13 WHERE \"SampleNo\" = 1 AND \"Midlength\" = 12"},
         "in sample 1 the lengths are not evenly spaced (class 2 is 13, expected 12)"},
        {"a frequency of +infinity", {"UPDATE \"GLF_Measures\" SET \"Frequency\" = 1e999 WHERE rowid = 2"},
         "in sample 1 at midlength 12 the field Frequency holds infinity, outside the range 0 to 1e+15"},
        {"a frequency of 10^300", {"UPDATE \"GLF_Measures\" SET \"Frequency\" = 1e300 WHERE rowid = 2"},
         "in sample 1 at midlength 12 the field Frequency holds 1e+300, outside the range 0 to 1e+15"},
        {"a frequency just above 10^15",
         {"UPDATE \"GLF_Measures\" SET \"Frequency\" = 1.0000001e15 WHERE rowid = 2"},
         "in sample 1 at midlength 12 the field Frequency holds 1.0000001e+15, outside the range 0 to 1e+15"},
        {"a negative frequency", {"UPDATE \"GLF_Measures\" SET \"Frequency\" = -5 WHERE rowid = 2"},
         "in sample 1 at midlength 12 the field Frequency holds -5, outside the range 0 to 1e+15"},
        {"a sampling year of 10^10",
         {"UPDATE \"Sample_LF\" SET \"Sampling_Year\" = 10000000000 WHERE \"SampleNo\" = 1"},
         "in sample 1 the field Sampling_Year holds 1e+10, outside the range -32768 to 32767",
         "in sample 1 the field Sampling_Year holds 1e+10, outside the range -2.147484e+09 to 2.147484e+09"},
        {"a recursive view instead of the frequency table",
         {"DROP TABLE \"GLF_Measures\"",
          "CREATE VIEW \"GLF_Measures\" AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
          "SELECT 1 AS \"SampleNo\", 10.0 + 2 * n AS \"Midlength\", n AS \"Frequency\" FROM r ORDER BY n DESC"}},
        {"a view returning a 400-million-character species name",
         {"DROP TABLE \"Grouped_LF\"",
          "CREATE VIEW \"Grouped_LF\" AS SELECT printf('%.*c', 400000000, 'x') AS \"Speciesname\", '' AS "
          "\"Other_ID\", 'cm' AS \"Unit_Of_Measurement\", 'Total length (TL)' AS \"Type_Of_Measurement\", 10.0 AS "
          "\"Smallest_ML\", 2.0 AS \"Class_Interval\", '' AS \"Remarks\""}},
        {"a trigger", {"CREATE TRIGGER \"wipe\" AFTER INSERT ON \"Sample_LF\" BEGIN DELETE FROM \"GLF_Measures\"; END"}},
        {"a virtual table instead of the sample rows",
         {"DROP TABLE \"Sample_LF\"", "CREATE VIRTUAL TABLE \"Sample_LF\" USING fts4(\"SampleNo\", \"Sampling_Day\", "
                                      "\"Sampling_Month\", \"Sampling_Year\")"}},
    };
    return damages;
}

class HostileFilesTest : public TempDirTest {
protected:
    // A fatal failure here keeps the test body from running, so no test compares the shared data
    // with a good file that was not read.
    void SetUp() override
    {
        // A good file read first: a failed read must leave its data in place.
        ScopedScriptedResponder quiet;
        ReadLFQ(WriteLfq(dir_.path(), "good"));
        ASSERT_FALSE(ReadError);
    }
};

// The one message of a refusal, titled as every reader titles it.
void ExpectOnlyTheMessage(ScopedScriptedResponder& responder, const QString& text)
{
    // Fatal, because the lines below index the first message and must not run on an empty list.
    // The exact count also fails a reader that reports one fault twice.
    ASSERT_EQ(responder->messages().size(), 1u);
    EXPECT_EQ(responder->messages()[0].text, text) << responder->messages()[0].text.toStdString();
    EXPECT_EQ(responder->messages()[0].title, "Invalid Data");
}
} // namespace

TEST_F(HostileFilesTest, EveryDamagedGroupedFileIsRefusedByEveryOneWhoOpensIt)
{
    for (const Damage& d : LfqDamages()) {
        SCOPED_TRACE(d.name);
        // The file is named by the first 20 characters of the case's name, so "a frequency of
        // +infinity" becomes "a frequency of +infi". A new case has to differ from the others
        // within those 20 characters to get a file of its own.
        const QString file = WriteLfq(dir_.path(), QString::fromLatin1(d.name).left(20), d.sql);
        // The readers and the editor name the same fault.
        const QString refusal =
            *d.fault == '\0' ? CorruptedFileMessage(file) : FileRefusalMessage(file, QString::fromLatin1(d.fault));

        {   // The reader of the analyses: message, ReadError, the earlier data intact.
            ScopedScriptedResponder responder;
            // Made anew for each way in, so that what an earlier one requested does not count
            // here. A midlength of 1e9 at an interval of 2 would ask for some 5 x 10^8 classes,
            // and one of the views yields a text of 400 million characters; the limit fails a
            // reader that sizes anything by such values before checking them.
            AllocationWatch watch;
            ReadLFQ(file);
            EXPECT_TRUE(ReadError);
            ExpectOnlyTheMessage(responder, refusal);
            EXPECT_LT(watch.largestRequest(), AllocationWatch::kDefaultLimit);
            EXPECT_LT(watch.engineHighWater(), AllocationWatch::kDefaultLimit);
            // These three values come from the good file read in SetUp: three samples of five
            // classes, with 305 in class 5 of sample 3. A reader that cleared or resized the
            // shared data before it had checked the whole file would fail here.
            EXPECT_EQ(ActiveDataHeader.NumSamples, 3);
            EXPECT_EQ(ActiveDataHeader.NumClasses, 5);
            EXPECT_EQ(LFFrequencies(3, 5), 305.0);
        }
        {   // The editor: the message, no grid sized from the damage.
            ScopedScriptedResponder responder;
            AllocationWatch watch;
            auto w = std::make_unique<frmLFQ>();
            // OpenFile takes no path: the window is given its file through the caption, so this
            // has to come before the call.
            w->SetCaption(file);
            w->show();
            EXPECT_FALSE(w->OpenFile());
            // The two differ for the sampling year of 10^10: the readers hold the year to -32768
            // to 32767, the editor to the 32-bit range, so both refuse it but each names its own
            // limits.
            ExpectOnlyTheMessage(responder, d.editorFault ? FileRefusalMessage(file, QString::fromLatin1(d.editorFault))
                                                          : refusal);
            // Upper bounds and not exact sizes: the grid may keep whatever small size it has after
            // a refusal, but may not grow with the sample numbers or lengths of the damaged file.
            EXPECT_LE(w->grdData()->MaxCols(), 3);
            EXPECT_LE(w->grdData()->MaxRows(), 10);
            EXPECT_LT(watch.largestRequest(), AllocationWatch::kDefaultLimit);
            EXPECT_LT(watch.engineHighWater(), AllocationWatch::kDefaultLimit);
        }
        {   // ELEFAN I on the file: the message, the window open and empty.
            ScopedScriptedResponder responder;
            SetActiveFilePath(file);
            auto w = std::make_unique<frmELEFAN1>();
            w->show();
            ExpectOnlyTheMessage(responder, refusal);
            EXPECT_FALSE(w->HasData());
            EXPECT_TRUE(w->isVisible());
        }
    }
}

TEST_F(HostileFilesTest, SampleNumbersWithGapsAreSamplesByRankEverywhere)
{
    // Samples 1, 2 and 1880: three samples, not 1,880 columns.
    const QString file = WriteLfq(dir_.path(), "gaps",
                                  {"UPDATE \"Sample_LF\" SET \"SampleNo\" = 1880 WHERE \"SampleNo\" = 3",
                                   "UPDATE \"GLF_Measures\" SET \"SampleNo\" = 1880 WHERE \"SampleNo\" = 3"});
    ScopedScriptedResponder responder;
    ReadLFQ(file);
    ASSERT_FALSE(ReadError);
    EXPECT_EQ(ActiveDataHeader.NumSamples, 3);
    // Sample 1880 is reached by its rank, 3, and not by its stored number.
    EXPECT_EQ(LFFrequencies(3, 2), 302.0);
    EXPECT_EQ(SampleMonth(3), 3);

    auto w = std::make_unique<frmLFQ>();
    w->SetCaption(file);
    w->show();
    ASSERT_TRUE(w->OpenFile());
    EXPECT_EQ(w->grdData()->MaxCols(), 3);
    EXPECT_EQ(w->grdData()->Text(3, 0), "16/3/1990");
    // The grid is addressed by column, then row: column 3 is the third sample and row 5 its fifth
    // class, with the sampling dates in row 0.
    EXPECT_EQ(w->grdData()->Text(3, 5).toDouble(), 305.0);
    // Saving asks nothing (no empty sample to delete) and numbers the samples 1, 2, 3.
    ASSERT_TRUE(w->SaveFile()) << responder->lastText().toStdString();
    // The responder has been in place since before ReadLFQ, so this also shows that neither the
    // reading nor the opening in the editor gave a message.
    EXPECT_TRUE(responder->messages().empty()) << responder->lastText().toStdString();
    Database db(file, Database::Mode::ReadOnly);
    // The inner query sorts the numbers before they are joined, so the text does not depend on the
    // order in which the rows were written.
    EXPECT_EQ(db.scalar("SELECT group_concat(\"SampleNo\") FROM (SELECT \"SampleNo\" FROM \"Sample_LF\" ORDER BY 1)")
                  .toString(),
              "1,2,3");
    // The frequency records have to be renumbered together with their headers; records still under
    // 1880 would belong to no sample and the next read would refuse the file.
    EXPECT_EQ(db.scalar("SELECT max(\"SampleNo\") FROM \"GLF_Measures\"").toInt(), 3);
}

TEST(HostileEngineTest, TheEngineStopsRunawayStatementsAndOversizeValues)
{
    QTemporaryDir dir;
    const QString file = CopyTemplateTo("LFQ", dir.path(), "engine");
    Database db(file, Database::Mode::ReadOnly);
    AllocationWatch watch;
    // The second statement passes the limit only through hex, which writes two characters for each
    // byte: 5,000,000 bytes become 10,000,000 characters.
    const char* runaway[] = {
        // Never ends on its own.
        "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT count(*) FROM r",
        // Values beyond 8 MB: 10 million characters, a 400 MB blob.
        "SELECT length(hex(zeroblob(5000000)))",
        "SELECT length(zeroblob(400000000))",
    };
    // All the statements run on the one connection, so each also shows that the refusal before it
    // left the connection working.
    for (const char* sql : runaway) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(db.scalar(QString::fromLatin1(sql)), DatabaseError);
    }
    EXPECT_LT(watch.engineHighWater(), AllocationWatch::kDefaultLimit);
    // The connection is still usable afterwards.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM \"GLF_Measures\"").toInt(), 0);
}

TEST(HostileEngineTest, StoredNumbersAreRangeCheckedBeforeTheyAreConverted)
{
    QTemporaryDir dir;
    const QString file = WriteLfq(dir.path(), "numbers");
    struct Case {
        const char* field;
        const char* value;
    };
    // The day of -9 x 10^18 still fits a signed 64-bit integer, so the engine hands it over as a
    // whole number, and only a range check before narrowing can catch it. The values of 1e999
    // arrive as infinities.
    const Case cases[] = {{"Sampling_Year", "10000000000"}, {"Sampling_Day", "-9000000000000000000"},
                          {"Depth", "1e999"}, {"Effort", "-1e999"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        Alter(file, {QStringLiteral("UPDATE \"Sample_LF\" SET \"%1\" = %2 WHERE \"SampleNo\" = 2")
                         .arg(QLatin1String(c.field), QLatin1String(c.value))});
        EXPECT_THROW(ReadSubheaders(file), DatabaseError);
        // Puts a valid value back, so that the next case has only its own fault. Without this the
        // first bad year would go on making ReadSubheaders throw, and the later fields would pass
        // untested.
        Alter(file, {QStringLiteral("UPDATE \"Sample_LF\" SET \"%1\" = 1 WHERE \"SampleNo\" = 2")
                         .arg(QLatin1String(c.field))});
    }
    EXPECT_EQ(ReadSubheaders(file).size(), 3u);

    // Day serials: only the years 1 to 9999 are dates.
    const double inf = std::numeric_limits<double>::infinity();
    // The last two serials are one day outside either end: 2958465 is 31 December 9999 and -693593
    // is 1 January of the year 1.
    for (double serial : {1e300, -1e300, inf, -inf, std::nan(""), 2958466.0, -693594.0})
        EXPECT_FALSE(SerialToDate(serial).isValid()) << serial;
    EXPECT_EQ(SerialToDate(2958465.0), QDate(9999, 12, 31));
    EXPECT_EQ(SerialToDate(-693593.0), QDate(1, 1, 1));
    // The fraction is the time of day and is dropped, not rounded up: 35000.5 gives the same date
    // as 35000.
    EXPECT_EQ(SerialToDate(35000.5), QDate(1995, 10, 28));
}

TEST(HostileEngineTest, TheOtherReadersRefuseValuesTheirTablesCannotHold)
{
    QTemporaryDir dir;
    struct Case {
        const char* type;
        void (*read)(const QString&);
        QStringList sql;
        const char* fault = ""; // "" for a file called corrupted
    };
    const QString prb = "INSERT INTO \"PRB\" VALUES ('Sp', '', 'cm', '')";
    const QString caa = "INSERT INTO \"CAA\" VALUES ('Sp', '', 35000, 'kg', 'year', '')";
    // 1e200 and 1e300 are ordinary doubles but lie beyond the range of a float, which is the range
    // the messages quote. Records are counted from 1, so the second pair of values inserted is
    // record 2. The view in the last case has five columns where the insert into the table fills
    // six: the one given 35000 is left out.
    const std::vector<Case> cases = {
        {"PRB", ReadPRB, {prb, "INSERT INTO \"PRB_Measures\" VALUES (10, 0.5), (12, 1e300)"},
         "in record 2 the field Probability holds 1e+300, outside the range -3.402823e+38 to 3.402823e+38"},
        {"PRB", ReadPRB, {prb, "INSERT INTO \"PRB_Measures\" VALUES (10, 0.5), (1e999, 1)"},
         "in record 2 the field Length holds infinity, outside the range -3.402823e+38 to 3.402823e+38"},
        {"CAA", ReadCAA, {caa, "INSERT INTO \"CAA_Measures\" VALUES (1, 1e200, 1)"},
         "in record 1 the field Catch holds 1e+200, outside the range -3.402823e+38 to 3.402823e+38"},
        {"CAA", ReadCAA,
         {caa, "INSERT INTO \"CAA_Measures\" VALUES (1, 10, 1)", "DROP TABLE \"CAA\"",
          "CREATE VIEW \"CAA\" AS SELECT 'Sp' AS \"Speciesname\", '' AS \"Other_ID\", 'kg' AS "
          "\"Unit_Of_Weight_Measurement\", 'year' AS \"Unit_Of_Age_Measurement\", '' AS \"Remarks\""}},
    };
    for (const Case& c : cases) {
        // These cases have no name, so their statements identify them in a failure.
        SCOPED_TRACE(c.sql.join("; ").toStdString());
        const QString file = CopyTemplateTo(c.type, dir.path(), "other");
        Alter(file, c.sql);
        ScopedScriptedResponder responder;
        c.read(file);
        EXPECT_TRUE(ReadError);
        ExpectOnlyTheMessage(responder, *c.fault == '\0' ? CorruptedFileMessage(file)
                                                          : FileRefusalMessage(file, QString::fromLatin1(c.fault)));
        // Every case uses the file name "other"; removing the file lets the next one start from an
        // untouched template, which may be of another type.
        QFile::remove(file);
    }
}
