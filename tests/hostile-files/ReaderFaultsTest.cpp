// Every reader of the data files refuses a damaged file with a message that
// names the file and the first fault it found: the record or sample, the
// field, and what is wrong with it. A table of small files per reader, each
// a copy of its type's template with rows written by SQL as a damaged disk
// or another program would leave them.
#include "GrowthIncrementRead.h"
#include "HostileFilesFixture.h"

#include "analyses/mpa/ComponentGrid.h"
#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/FleetFile.h"
#include "datafiles/LAAReader.h"
#include "datafiles/SPCFile.h"
#include "datafiles/SharedData.h"
#include "editors/other/Regression.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <vector>

namespace {
// What a reader said of the file: the message it showed (or returned), and
// whether it refused the file.
struct Said {
    QString message;
    bool refused = false;
};

// A record reader of the analyses: one message, titled "Invalid Data", and ReadError.
Said ShownBy(void (*read)(const QString&), const QString& file)
{
    ScopedScriptedResponder responder;
    read(file);
    Said said{responder->lastText(), ReadError};
    EXPECT_EQ(responder->messages().size(), 1u);
    if (!responder->messages().empty()) {
        EXPECT_EQ(responder->messages()[0].title, "Invalid Data");
    }
    return said;
}

// A reader that returns false with the message to show in message.
Said Returned(const std::function<bool(QString& message)>& read)
{
    QString message;
    const bool accepted = read(message);
    return {message, !accepted};
}

Said ShownByReadLAA(const QString& file)
{
    return Returned([&](QString& message) {
        LAAFile out;
        LAAReadFailure failure;
        const bool read = ReadLAA(file, out, &failure);
        EXPECT_TRUE(read || failure.kind == LAAReadFailure::Kind::Damaged);
        message = failure.message;
        return read;
    });
}

Said ShownByReadXYPoints(const QString& file)
{
    return Returned([&](QString& message) {
        XYPoints points;
        return ReadXYPoints(file, points, &message);
    });
}

Said ShownByReadStoredGroups(const QString& file)
{
    return Returned([&](QString& message) { return ReadStoredGroups(file, {2001, 6, 1}, &message).has_value(); });
}

Said ShownByReadSpeciesTable(const QString& file)
{
    return Returned([&](QString& message) {
        SpeciesTable table;
        return ReadSpeciesTable(file, table, &message);
    });
}

Said ShownByReadFleetFile(const QString& file)
{
    return Returned([&](QString& message) {
        FleetHeader header;
        return ReadFleetFile(file, header, &message);
    });
}

struct Case {
    const char* name;
    const char* type; // the template copied
    QStringList sql;  // run on the copy
    std::function<Said(const QString&)> read;
    const char* fault; // the clause after "The file F cannot be read: "; "" for a file called corrupted
};

const std::vector<Case>& Cases()
{
    const auto reader = [](void (*read)(const QString&)) {
        return [read](const QString& file) { return ShownBy(read, file); };
    };
    static const QString prb = "INSERT INTO \"PRB\" VALUES ('Sp', '', 'cm', '')";
    static const QString msd = "INSERT INTO \"MSD\" VALUES ('Sp', '', 'cm', 'TL', '')";
    static const QString gin = "INSERT INTO \"GIN\" VALUES ('Sp', '', 'cm', 'TL', '')";
    static const QString caa = "INSERT INTO \"CAA\" VALUES ('Sp', '', 35000, 'kg', 'year', '')";
    static const QString laa = "INSERT INTO \"LAA\" VALUES ('Sp', '', 35000, 'cm', 'TL', 'year', '')";
    static const QString xyf = "INSERT INTO \"XYF\" VALUES ('Title', 'x', 'y', '')";
    static const std::vector<Case> cases = {
        // Probabilities of capture.
        {"lengths stored falling", "PRB",
         {prb, "INSERT INTO \"PRB_Measures\" VALUES (14, 0.9), (12, 0.5), (10, 0.1)"}, reader(ReadPRB),
         "the lengths are not ascending (record 2 is 12, after 14)"},
        {"a step twice the first", "PRB",
         {prb, "INSERT INTO \"PRB_Measures\" VALUES (10, 0.1), (12.5, 0.5), (15, 0.7), (20, 0.9)"}, reader(ReadPRB),
         "the lengths are not evenly spaced (record 4 is 20, expected 17.5)"},
        {"no probability records", "PRB", {prb}, reader(ReadPRB), "it holds no records"},
        {"no header record", "PRB", {"INSERT INTO \"PRB_Measures\" VALUES (10, 0.5)"}, reader(ReadPRB),
         "it has no header record"},
        {"a Null length", "PRB", {prb, "INSERT INTO \"PRB_Measures\" VALUES (10, 0.1), (NULL, 0.5)"},
         reader(ReadPRB), "in record 2 the field Length holds no number"},
        {"a text for a probability", "PRB",
         {prb, LooseTable("PRB_Measures", "\"Length\", \"Probability\""),
          "INSERT INTO \"PRB_Measures\" VALUES (10, 0.1), (12, 'half')"},
         reader(ReadPRB), "in record 2 the field Probability holds no number"},
        {"a grouped file read as probabilities", "LFQ", {}, reader(ReadPRB), "the table \"PRB\" is missing"},
        {"a measures table without its lengths", "PRB",
         {prb, "DROP TABLE \"PRB_Measures\"", "CREATE TABLE \"PRB_Measures\" (\"Probability\" REAL)",
          "INSERT INTO \"PRB_Measures\" VALUES (0.5)"},
         reader(ReadPRB), "the table \"PRB_Measures\" has no field \"Length\""},

        // Means and standard deviations: records named in stored order,
        // although the reader sorts them by date.
        {"a Null standard deviation", "MSD",
         {msd, "INSERT INTO \"MSD_Measures\" VALUES (1, 6, 2001, 20, 1, 10), (1, 1, 2001, 15, NULL, 10)"},
         reader(ReadMSD), "in record 2 the field SD holds no number"},
        {"an infinite mean", "MSD",
         {msd, "INSERT INTO \"MSD_Measures\" VALUES (1, 6, 2001, 20, 1, 10), (1, 1, 2001, 15, 1, 10), "
               "(1, 1, 2000, 1e999, 1, 10)"},
         reader(ReadMSD), "in record 3 the field Length holds infinity, outside the range -1.797693e+308 to "
                          "1.797693e+308"},
        {"no means", "MSD", {msd}, reader(ReadMSD), "it holds no records"},
        {"the means missing, as the separation windows read them", "MSD", {msd, "DROP TABLE \"MSD_Measures\""},
         ShownByReadStoredGroups, "the table \"MSD_Measures\" is missing"},
        {"a Null remark", "MSD",
         {"INSERT INTO \"MSD\" VALUES ('Sp', '', 'cm', 'TL', NULL)",
          "INSERT INTO \"MSD_Measures\" VALUES (1, 6, 2001, 20, 1, 10)"},
         reader(ReadMSD), "in the header the field Remarks holds no value"},

        // Growth increments.
        {"a Null length at recapture", "GIN",
         {gin, "INSERT INTO \"GIN_Measures\" VALUES (1, 1, 2000, 10, 1, 6, 2001, 15), (1, 1, 2000, 11, 1, 6, 2001, NULL)"},
         reader(ReadAndCommitGIN), "in record 2 the field Length2 holds no number"},
        {"a length beyond single precision", "GIN",
         {gin, "INSERT INTO \"GIN_Measures\" VALUES (1, 1, 2000, 1e39, 1, 6, 2001, 15)"}, reader(ReadAndCommitGIN),
         "in record 1 the field Length1 holds 1e+39, outside the range -3.402823e+38 to 3.402823e+38"},
        {"no tagged fish", "GIN", {gin}, reader(ReadAndCommitGIN), "it holds no records"},
        {"31 April at recapture", "GIN",
         {gin, "INSERT INTO \"GIN_Measures\" VALUES (1, 1, 2000, 10, 31, 4, 2001, 15)"}, reader(ReadAndCommitGIN),
         "record 1 is dated 31/4/2001 (day/month/year) at recapture, a date the calendar lacks"},

        // Catch at age.
        {"a Null age", "CAA", {caa, "INSERT INTO \"CAA_Measures\" VALUES (1, 10, 1), (NULL, 20, 1)"}, reader(ReadCAA),
         "in record 2 the field Age holds no number"},
        {"no catches", "CAA", {caa}, reader(ReadCAA), "it holds no records"},
        {"the catches missing", "CAA", {caa, "DROP TABLE \"CAA_Measures\""}, reader(ReadCAA),
         "the table \"CAA_Measures\" is missing"},

        // Grouped length frequencies, beyond the damages of the reader's own test.
        {"frequencies 10^30 times too large", "LFQ",
         {"INSERT INTO \"Grouped_LF\" VALUES ('Sp', '', 'cm', 'TL', 10, 2, '')",
          "INSERT INTO \"Sample_LF\" (\"SampleNo\", \"Sampling_Day\", \"Sampling_Month\", \"Sampling_Year\") "
          "VALUES (1, 1, 1, 2000), (2, 1, 2, 2000)",
          "INSERT INTO \"GLF_Measures\" VALUES (1, 10, 3), (1, 12, 5), (2, 10, 4e30), (2, 12, 6e30)"},
         reader(ReadLFQ), "in sample 2 at midlength 10 the field Frequency holds 4e+30, outside the range 0 to 1e+15"},
        {"a length class given twice", "LFQ",
         {"INSERT INTO \"Grouped_LF\" VALUES ('Sp', '', 'cm', 'TL', 10, 2, '')",
          "INSERT INTO \"Sample_LF\" (\"SampleNo\", \"Sampling_Day\", \"Sampling_Month\", \"Sampling_Year\") "
          "VALUES (1, 1, 1, 2000)",
          "INSERT INTO \"GLF_Measures\" VALUES (1, 10, 3), (1, 12, 5), (1, 12, 6)"},
         reader(ReadLFQ), "in sample 1 the length 12 has more than one record"},
        {"a class interval of 0", "LFQ",
         {"INSERT INTO \"Grouped_LF\" VALUES ('Sp', '', 'cm', 'TL', 10, 0, '')",
          "INSERT INTO \"Sample_LF\" (\"SampleNo\", \"Sampling_Day\", \"Sampling_Month\", \"Sampling_Year\") "
          "VALUES (1, 1, 1, 2000)",
          "INSERT INTO \"GLF_Measures\" VALUES (1, 10, 3)"},
         reader(ReadLFQ), "in the header the field Class_Interval holds 0, not above 0"},

        // Length at age, read by its window's own reader.
        {"a Null weighting factor", "LAA", {laa, "INSERT INTO \"LAA_Measures\" VALUES (1, 10, 1), (2, 20, NULL)"},
         ShownByReadLAA, "in record 2 the field WF holds no number"},
        {"the observations missing", "LAA", {laa, "DROP TABLE \"LAA_Measures\""}, ShownByReadLAA,
         "the table \"LAA_Measures\" is missing"},

        // XY pairs of the regression window.
        {"a text for an X", "XYF",
         {xyf, LooseTable("XYF_Measures", "\"X\", \"Y\""), "INSERT INTO \"XYF_Measures\" VALUES (1, 2), ('ten', 3)"},
         ShownByReadXYPoints, "in record 2 the field X holds no number"},

        // The readers of species tables and fleet files of the scenarios.
        {"a species table without its Ft", "SPC",
         {"INSERT INTO \"Header\" VALUES ('Sp', '', 10, 5, 6, NULL, 0.6, 45, 0.5, 1000, 0.01, 3)"},
         ShownByReadSpeciesTable, "in the header the field Ft holds no number"},
        {"an F-array record without its F", "SPC",
         {"INSERT INTO \"Header\" VALUES ('Sp', '', 10, 5, 6, 0.8, 0.6, 45, 0.5, 1000, 0.01, 3)",
          "INSERT INTO \"F-array\" VALUES (10, 0.5), (15, NULL)"},
         ShownByReadSpeciesTable, "in record 2 of \"F-array\" the field F holds no number"},
        {"a species table of 40,000 groups", "SPC",
         {"INSERT INTO \"Header\" VALUES ('Sp', '', 10, 5, 40000, 0.8, 0.6, 45, 0.5, 1000, 0.01, 3)"},
         ShownByReadSpeciesTable, "in the header the field NoGroups holds 40000, outside the range 0 to 32767"},
        {"a fleet without remarks", "FLT", {"INSERT INTO \"Header\" VALUES ('Trawl', NULL)"}, ShownByReadFleetFile,
         "in the header the field Remarks holds no value"},
        {"a fleet file never saved", "FLT", {}, ShownByReadFleetFile, "it has no header record"},
        {"a fleet file a species table", "SPC", {}, ShownByReadFleetFile,
         "the table \"Header\" has no field \"Fleet Name\""},
    };
    return cases;
}
} // namespace

TEST(ReaderFaultsTest, EveryReaderNamesTheFileAndItsFirstFault)
{
    QTemporaryDir dir;
    int k = 0;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const QString file = CopyTemplateTo(QString::fromLatin1(c.type), dir.path(), QStringLiteral("file%1").arg(++k));
        QStringList statements;
        for (const QString& sql : c.sql)
            statements += sql.split(QStringLiteral("; "));
        Alter(file, statements);
        const Said said = c.read(file);
        EXPECT_TRUE(said.refused);
        const QString expected =
            *c.fault == '\0'
                ? "The file " + QDir::toNativeSeparators(file) +
                      " is corrupted or has the wrong data format. Please check and try again."
                : "The file " + QDir::toNativeSeparators(file) + " cannot be read: " + QLatin1String(c.fault) + '.';
        EXPECT_EQ(said.message, expected);
    }
}

TEST(ReaderFaultsTest, OnlyAFileOfWhichNothingMoreIsKnownIsCalledCorrupted)
{
    QTemporaryDir dir;
    // Not a database at all, and one whose schema holds a trigger: nothing of
    // the file's own contents can be named.
    const QString text = dir.filePath("text.prb");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Length;Probability\n10;0.5\n");
    }
    const QString trigger = CopyTemplateTo("PRB", dir.path(), "trigger");
    Alter(trigger, {"INSERT INTO \"PRB\" VALUES ('Sp', '', 'cm', '')", "INSERT INTO \"PRB_Measures\" VALUES (10, 0.5)",
                    "CREATE TRIGGER \"t\" AFTER INSERT ON \"PRB\" BEGIN DELETE FROM \"PRB_Measures\"; END"});
    for (const QString& file : {text, trigger}) {
        SCOPED_TRACE(file.toStdString());
        for (void (*read)(const QString&) : {ReadPRB, ReadMSD, ReadAndCommitGIN, ReadCAA, ReadLFQ}) {
            const Said said = ShownBy(read, file);
            EXPECT_TRUE(said.refused);
            EXPECT_EQ(said.message, "The file " + QDir::toNativeSeparators(file) +
                                        " is corrupted or has the wrong data format. Please check and try again.");
        }
    }
}
