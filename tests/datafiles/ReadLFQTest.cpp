/*
 * Checks ReadLFQ on grouped length-frequency files, from a sound one to damaged and oversized
 * ones. Files come from the ThreeByFive fixture, from direct inserts or from the wide-file writer,
 * and each read is judged by the shared state it leaves: ReadError, ActiveDataHeader,
 * LFFrequencies and the sample date arrays. A scripted responder captures what the user would be
 * told. The damage tests first read a good file, because the point is as much what a refused read
 * leaves alone as what it reports.
 */
#include "LfqFixture.h"
#include "TestEnvironment.h"
#include "WideGroupedFile.h"

#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/LFQRecords.h"
#include "datafiles/SharedData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

class ReadLFQTest : public TempDirTest {
protected:
    // The header, matrix and date arrays are shared between tests, so each test starts by clearing
    // them.
    void SetUp() override { ResetSharedData(); }
};

TEST_F(ReadLFQTest, ReadsHeaderDatesAndMatrix)
{
    const QString path = ThreeByFive().write(dir_.path());
    ScopedScriptedResponder responder;
    ReadLFQ(path);
    ASSERT_FALSE(ReadError);
    EXPECT_TRUE(responder->messages().empty());
    EXPECT_EQ(ActiveDataHeader.FileName, path);
    EXPECT_EQ(ActiveDataHeader.SpeciesName, "Sardinella");
    EXPECT_EQ(ActiveDataHeader.OtherID, "Manila Bay");
    EXPECT_EQ(ActiveDataHeader.Unit, "cm");
    EXPECT_EQ(ActiveDataHeader.MeasurementType, "TL");
    EXPECT_EQ(ActiveDataHeader.NumSamples, 3);
    EXPECT_EQ(ActiveDataHeader.NumClasses, 5);
    EXPECT_DOUBLE_EQ(ActiveDataHeader.SmallestML, 10);
    EXPECT_DOUBLE_EQ(ActiveDataHeader.ClassInterval, 2);
    // Not stored in the file but derived from the classes: 10 + 4 * 2 = 18.
    EXPECT_DOUBLE_EQ(ActiveDataHeader.LargestML, 18);
    EXPECT_EQ(LFFrequencies.rowLo(), 1);
    EXPECT_EQ(LFFrequencies.rowHi(), 3);
    EXPECT_EQ(LFFrequencies.colHi(), 5);
    // The fixture stores 100 * s + c, so 201 can only have come from sample 2, class 1. A
    // transposed matrix would show 102 here.
    EXPECT_DOUBLE_EQ(LFFrequencies(2, 1), 201);
    EXPECT_DOUBLE_EQ(LFFrequencies(3, 5), 305);
    // Samples count from 1, and slot 0 of the date arrays holds 0.
    EXPECT_EQ(SampleDay(0), 0);
    EXPECT_EQ(SampleMonth(0), 0);
    EXPECT_EQ(SampleYear(0), 0);
    EXPECT_EQ(SampleDay(2), 14);
    EXPECT_EQ(SampleMonth(3), 3);
    EXPECT_EQ(SampleYear(1), 1990);
}

TEST_F(ReadLFQTest, DatesAreStoredByRankOfSampleNumber)
{
    LfqFixture f = ThreeByFive();
    // Sample number 5 is the third in rank, so its date belongs in slot 3 and its frequencies in
    // row 3. Using the number itself as the index would look for slot 5 in a file of three
    // samples.
    f.samples = {{1, 1, 1, 1990}, {2, 2, 2, 1990}, {5, 5, 5, 1995}};
    ReadLFQ(f.write(dir_.path()));
    ASSERT_FALSE(ReadError);
    EXPECT_EQ(ActiveDataHeader.NumSamples, 3);
    EXPECT_EQ(SampleDay(3), 5);
    EXPECT_EQ(SampleYear(3), 1995);
    EXPECT_DOUBLE_EQ(LFFrequencies(3, 1), 301);
}

TEST_F(ReadLFQTest, RecordsOutOfTableOrderLandInTheirSlots)
{
    // The same matrix inserted from the last record to the first.
    const QString path = CopyTemplateTo("LFQ", dir_.path(), "reversed");
    {
        // Written by hand because the fixture inserts in ascending order, which would hide a
        // reader that trusts the order of the rows.
        Database db(path);
        db.execute("INSERT INTO \"Grouped_LF\" VALUES ('S', 'O', 'cm', 'TL', 10, 2, 'r')");
        for (int s = 1; s <= 2; ++s)
            db.execute("INSERT INTO \"Sample_LF\" (\"SampleNo\", \"Sampling_Day\", \"Sampling_Month\", "
                       "\"Sampling_Year\") VALUES (?1, 1, 1, 2000)",
                       {s});
        // The first row stored is sample 2 at midlength 14 with 23, the last is sample 1 at
        // midlength 10 with 11. Only the sample number and midlength tell where a value goes.
        for (int s = 2; s >= 1; --s)
            for (int c = 3; c >= 1; --c)
                db.execute("INSERT INTO \"GLF_Measures\" VALUES (?1, ?2, ?3)", {s, 10.0 + 2 * (c - 1), 10.0 * s + c});
    }
    ReadLFQ(path);
    ASSERT_FALSE(ReadError);
    EXPECT_EQ(ActiveDataHeader.NumClasses, 3);
    EXPECT_DOUBLE_EQ(LFFrequencies(1, 1), 11);
    EXPECT_DOUBLE_EQ(LFFrequencies(1, 3), 13);
    EXPECT_DOUBLE_EQ(LFFrequencies(2, 2), 22);
}

// Each damaged file is refused with a message naming it and its first
// fault (corrupted only where nothing more is known), sets ReadError and
// leaves the model of the previous good read untouched.
TEST_F(ReadLFQTest, DamagedFilesAreRefusedNamingTheirFaultAndLeaveTheModelAsItWas)
{
    const QString good = ThreeByFive().write(dir_.path(), "good");
    // Writes a sound file and then applies one change to it, so that the change is the only thing
    // wrong. The connection ends with the call, before the file is read.
    auto damage = [&](const QString& name, const std::function<void(Database&)>& change) {
        const QString path = ThreeByFive().write(dir_.path(), name);
        Database db(path);
        change(db);
        return path;
    };
    struct Case {
        const char* name;
        QString path;
        const char* fault = ""; // the clause naming it; "" for a file called corrupted
    };
    QFile junk(dir_.filePath("junk.LFQ"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a database at all, just some text of some length.............");
    junk.close();

    const std::vector<Case> cases = {
        {"missing file", dir_.filePath("nowhere.LFQ")},
        {"not a database", junk.fileName()},
        {"missing table", damage("notable", [](Database& db) { db.execute("DROP TABLE \"GLF_Measures\""); }),
         "the table \"GLF_Measures\" is missing"},
        {"empty header", damage("nohead", [](Database& db) { db.execute("DELETE FROM \"Grouped_LF\""); }),
         "it has no header record"},
        {"null header field",
         damage("nullhead", [](Database& db) { db.execute("UPDATE \"Grouped_LF\" SET \"Speciesname\" = NULL"); }),
         "in the header the field Speciesname holds no value"},
        {"null class interval",
         damage("nullci", [](Database& db) { db.execute("UPDATE \"Grouped_LF\" SET \"Class_Interval\" = NULL"); }),
         "in the header the field Class_Interval holds no number"},
        {"empty matrix", damage("nomatrix", [](Database& db) { db.execute("DELETE FROM \"GLF_Measures\""); }),
         "it holds no records"},
        {"ragged matrix",
         damage("ragged", [](Database& db) { db.execute("INSERT INTO \"GLF_Measures\" VALUES (2, 20, 7)"); }),
         "sample 2 has 6 classes, sample 1 has 5"},
        {"missing record",
         damage("missing", [](Database& db) {
             // Sample 3 keeps 10, 12, 16 and 18. It is now one class short as well, but the gap is
             // what gets reported, being the more exact fault.
             db.execute("DELETE FROM \"GLF_Measures\" WHERE \"SampleNo\" = 3 AND \"Midlength\" = 14");
         }),
         "in sample 3 the lengths are not evenly spaced (class 3 is 16, expected 14)"},
        {"misplaced class",
         damage("misplaced", [](Database& db) {
             // The class count stays at five, so only the spacing can give this away.
             db.execute("UPDATE \"GLF_Measures\" SET \"Midlength\" = 15 WHERE \"SampleNo\" = 1 AND \"Midlength\" = 14");
         }),
         "in sample 1 the lengths are not evenly spaced (class 3 is 15, expected 14)"},
        {"extra sample in matrix",
         damage("extra", [](Database& db) {
             // Five well-spaced classes make sample 4 sound in itself; what it lacks is a row in
             // Sample_LF.
             for (int c = 0; c < 5; ++c)
                 db.execute("INSERT INTO \"GLF_Measures\" VALUES (4, ?1, 1)", {10.0 + 2 * c});
         }),
         "the records of sample number 4 belong to no sample header"},
        {"sample number 0",
         damage("zero", [](Database& db) {
             // Added beside the three valid headers, so the number 0 is refused even though the
             // matrix still matches samples 1 to 3.
             db.execute("INSERT INTO \"Sample_LF\" (\"SampleNo\", \"Sampling_Day\", \"Sampling_Month\", "
                        "\"Sampling_Year\") VALUES (0, 1, 1, 1990)");
         }),
         "in the sample headers the field SampleNo holds 0, not a whole number above 0"},
        {"no samples", damage("nosamples", [](Database& db) { db.execute("DELETE FROM \"Sample_LF\""); }),
         "it holds no samples"},
        {"null date",
         damage("nulldate", [](Database& db) { db.execute("UPDATE \"Sample_LF\" SET \"Sampling_Day\" = NULL"); }),
         "in sample 1 the field Sampling_Day holds no number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read again for every case, so each starts from the same model. It also shows that a good
        // read clears the ReadError set by the case before.
        ReadLFQ(good);
        ASSERT_FALSE(ReadError);
        // Copies of the shared state, to be compared after the refused read.
        const LFQHeader before = ActiveDataHeader;
        const auto frequencies = LFFrequencies;
        const auto days = SampleDay;

        // Installed after the good read, so the one message expected comes from the damaged file.
        ScopedScriptedResponder responder;
        ReadLFQ(c.path);
        EXPECT_TRUE(ReadError);
        ASSERT_EQ(responder->messages().size(), 1u);
        const MessageRecord& m = responder->messages()[0];
        // A file that is not there is told so: it is not damaged.
        if (!QFileInfo::exists(c.path)) {
            EXPECT_EQ(m.text, "The file " + c.path + " cannot be found. It may have been deleted, moved or renamed.");
            EXPECT_EQ(m.title, "File Not Found");
        } else if (*c.fault == '\0') {
            // An empty fault stands for a file that could not be opened as a database, where the
            // general wording is all that can be said.
            EXPECT_EQ(m.text, "The file " + c.path +
                                  " is corrupted or has the wrong data format. Please check and try again.");
            EXPECT_EQ(m.title, "Invalid Data");
        } else {
            EXPECT_EQ(m.text, "The file " + c.path + " cannot be read: " + c.fault + '.');
            EXPECT_EQ(m.title, "Invalid Data");
        }
        EXPECT_EQ(m.icon, MsgIcon::Exclamation);
        EXPECT_EQ(m.buttons, MsgButtons::OK);
        EXPECT_EQ(ActiveDataHeader.FileName, before.FileName);
        EXPECT_EQ(ActiveDataHeader.NumClasses, before.NumClasses);
        EXPECT_EQ(LFFrequencies, frequencies);
        EXPECT_EQ(SampleDay, days);
    }
}

// The analyses read at most kMaxLFQRecords frequencies: a file of that many
// is read whole; one record more is refused as too large, with both numbers,
// before any record is read, and the model keeps the file before.
TEST_F(ReadLFQTest, AFileBeyondTheRecordLimitIsRefusedAsTooLarge)
{
    // Four samples of 250,000 classes make exactly 1,000,000 records, the largest file that is
    // still read.
    const QString atLimit =
        WriteWideGroupedFile(dir_.path(), QStringLiteral("at-limit"), 4, static_cast<int>(kMaxLFQRecords / 4));
    ScopedScriptedResponder responder;
    ReadLFQ(atLimit);
    ASSERT_FALSE(ReadError);
    EXPECT_TRUE(responder->messages().empty());
    EXPECT_EQ(ActiveDataHeader.NumSamples, 4);
    EXPECT_EQ(ActiveDataHeader.NumClasses, kMaxLFQRecords / 4);
    // The last cell of the matrix shows that the read went to the end, and the next check takes
    // one from the middle.
    EXPECT_EQ(LFFrequencies(4, kMaxLFQRecords / 4), WideFrequency(4, kMaxLFQRecords / 4));
    EXPECT_EQ(LFFrequencies(3, 17), WideFrequency(3, 17));

    // A single sample with one class too many, so the total is over the limit by one record.
    const QString beyond = WriteWideGroupedFile(dir_.path(), QStringLiteral("beyond"), 1, kMaxLFQRecords + 1);
    ReadLFQ(beyond);
    EXPECT_TRUE(ReadError);
    // The same responder was empty after the good read, so this one message belongs to the refused
    // file.
    ASSERT_EQ(responder->messages().size(), 1u);
    EXPECT_EQ(responder->messages()[0].title, "File Too Large");
    EXPECT_EQ(responder->lastText(), "The file " + QDir::toNativeSeparators(beyond) +
                                         " holds 1,000,001 records, more than the 1,000,000 the analyses read. It "
                                         "is too large to be read.");
    EXPECT_EQ(ActiveDataHeader.FileName, atLimit);
    EXPECT_EQ(ActiveDataHeader.NumSamples, 4);
}
