/*
 * Checks the readers of probability (PRB), mean (MSD), growth-increment (GIN) and catch-at-age
 * (CAA) files against databases that the tests write themselves. A test builds a file with
 * makeFile, prb or the grouped fixture, hands its path to a reader, and then inspects the shared
 * state the reader fills: ReadError, ActiveDataHeader and the table for that type. Refusals are
 * observed through a scripted responder that records message text and title. A refused file must
 * give one message and leave the earlier data in place. PRB files can also be read in two steps,
 * ReadPRBFile on any thread and CommitPRB to publish the result.
 */
#include "GrowthIncrementRead.h"
#include "LfqFixture.h"
#include "TestEnvironment.h"

#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "datafiles/DataReaders.h"
#include "datafiles/LengthClasses.h"
#include "datafiles/SharedData.h"
#include "storage/Database.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

class OtherReadersTest : public TempDirTest {
protected:
    // The readers publish into shared tables and a shared header that outlive a test, so without
    // this reset a check could pass on values left by the test before.
    void SetUp() override { ResetSharedData(); }

    // Copies the template of the given type, inserts one header row and then binds each record to
    // insertSql in the order given, which becomes the stored order the sorting tests rely on.
    // Without a name the file is called after its type in lower case, "PRB" giving "prb". The
    // connection is local to the call, so it is gone before a reader opens the path. An empty
    // records list adds no measures.
    QString makeFile(const QString& type, const QString& headerSql, const QString& insertSql,
                     const std::vector<QVariantList>& records, const QString& name = QString())
    {
        const QString path = CopyTemplateTo(type, dir_.path(), name.isEmpty() ? type.toLower() : name);
        Database db(path);
        db.execute(headerSql);
        for (const auto& r : records)
            db.execute(insertSql, r);
        return path;
    }
    // Each record is a length followed by its probability. The header row is fixed, so tests
    // differ in the measures alone.
    QString prb(const std::vector<QVariantList>& records, const QString& name = QString())
    {
        return makeFile("PRB", "INSERT INTO \"PRB\" VALUES ('Sp', 'Id', 'cm', 'rem')",
                        "INSERT INTO \"PRB_Measures\" VALUES (?1, ?2)", records, name);
    }
};

TEST_F(OtherReadersTest, ProbabilitiesAfterGroupedFileReplaceOnlyTheirFields)
{
    // The grouped file goes first because it sets fields that a PRB header row has no value for,
    // here the sample count and the measurement type. The last checks need them filled beforehand.
    ReadLFQ(ThreeByFive().write(dir_.path()));
    ASSERT_FALSE(ReadError);
    // Held as a copy, since the comparison below would prove nothing against the live table.
    const auto frequencies = LFFrequencies;

    const QString path = prb({{10, 0.1}, {12, 0.5}, {14, 0.9}});
    ReadPRB(path);
    ASSERT_FALSE(ReadError);
    EXPECT_EQ(ActiveDataHeader.FileName, path);
    EXPECT_EQ(ActiveDataHeader.SpeciesName, "Sp");
    EXPECT_EQ(ActiveDataHeader.NumClasses, 3);
    // The PRB header row carries no lengths, so these come from the records 10, 12 and 14: the
    // first, the last and the step between them.
    EXPECT_DOUBLE_EQ(ActiveDataHeader.SmallestML, 10);
    EXPECT_DOUBLE_EQ(ActiveDataHeader.LargestML, 14);
    EXPECT_DOUBLE_EQ(ActiveDataHeader.ClassInterval, 2);
    EXPECT_FLOAT_EQ(PRBTable(1, 3), 14);
    EXPECT_FLOAT_EQ(PRBTable(2, 2), 0.5f);
    // The table has two columns more than there are classes, 3 + 2 = 5, and both hold 0. Row 0 is
    // zero as well, because classes are counted from column 1 and the values sit in rows 1 and 2.
    EXPECT_EQ(PRBTable.colHi(), 5);
    EXPECT_FLOAT_EQ(PRBTable(1, 4), 0);
    EXPECT_FLOAT_EQ(PRBTable(1, 5), 0);
    for (int i = 0; i <= 5; ++i)
        EXPECT_FLOAT_EQ(PRBTable(0, i), 0);
    // Left as the grouped file set them.
    EXPECT_EQ(LFFrequencies, frequencies);
    EXPECT_EQ(ActiveDataHeader.NumSamples, 3);
    EXPECT_EQ(ActiveDataHeader.MeasurementType, "TL");
}

TEST_F(OtherReadersTest, MeansAreOrderedByDateThenLength)
{
    // The records are stored out of order on purpose. By date the last one, 1/1/2001, comes first;
    // the two of 15/3/2001 tie and are then ordered by length, 12.0 before 20.5. Row 4 should
    // therefore read 30.0, 12.0, 20.5, and row 5 must move along with it, putting the mean 2.0 in
    // column 2.
    const QString path = makeFile("MSD", "INSERT INTO \"MSD\" VALUES ('Sp', 'Id', 'cm', 'TL', '')",
                                  "INSERT INTO \"MSD_Measures\" VALUES (?1, ?2, ?3, ?4, ?5, 100)",
                                  {{15, 3, 2001, 20.5, 1.0}, {15, 3, 2001, 12.0, 2.0}, {1, 1, 2001, 30.0, 3.0}});
    ReadMSD(path);
    ASSERT_FALSE(ReadError);
    EXPECT_EQ(ActiveDataHeader.NumSamples, 3);
    EXPECT_DOUBLE_EQ(MSDTable(4, 1), 30.0);
    EXPECT_DOUBLE_EQ(MSDTable(4, 2), 12.0);
    EXPECT_DOUBLE_EQ(MSDTable(4, 3), 20.5);
    EXPECT_DOUBLE_EQ(MSDTable(5, 2), 2.0);
    EXPECT_DOUBLE_EQ(MSDTable(1, 1), 1);
    // Date order puts the longest length in column 1, so the largest cannot simply be taken from
    // the last column.
    EXPECT_DOUBLE_EQ(ActiveDataHeader.LargestML, 30);
    EXPECT_EQ(ActiveDataHeader.MeasurementType, "TL");

    // Means that do not say what they measured leave no type behind from the
    // file read before them.
    ReadLFQ(ThreeByFive().write(dir_.path()));
    ASSERT_EQ(ActiveDataHeader.MeasurementType, "TL");
    // A NULL measurement type is accepted and read as empty text, whereas a NULL species name
    // makes the same reader refuse the file.
    ReadMSD(makeFile("MSD", "INSERT INTO \"MSD\" VALUES ('Sp', 'Id', 'cm', NULL, '')",
                     "INSERT INTO \"MSD_Measures\" VALUES (?1, ?2, ?3, ?4, ?5, 100)", {{1, 1, 2001, 30.0, 3.0}}));
    ASSERT_FALSE(ReadError);
    EXPECT_EQ(ActiveDataHeader.MeasurementType, "");
}

TEST_F(OtherReadersTest, GrowthIncrementsIncludeEveryRecordAndBecomeTheActiveFile)
{
    std::vector<QVariantList> records;
    // Tagging lengths run from 11 to 17 and recapture lengths from 16 to 22, so row 4 at record 7
    // must be 17 and row 8 at record 1 must be 16. Row 9 marks a record as included.
    for (int i = 1; i <= 7; ++i)
        records.push_back({1, 1, 2000, 10.0 + i, 1, 6, 2000, 15.0 + i});
    const QString path = makeFile("GIN", "INSERT INTO \"GIN\" VALUES ('Sp', 'Id', 'cm', 'TL', '')",
                                  "INSERT INTO \"GIN_Measures\" VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)", records);
    // Puts a known other value in place, so that the final check can pass only if the read itself
    // made this file the active one.
    SetActiveFilePath("No Active File");
    ReadAndCommitGIN(path);
    ASSERT_FALSE(ReadError);
    EXPECT_EQ(ActiveDataHeader.NumSamples, 7);
    for (int i = 1; i <= 7; ++i)
        EXPECT_FLOAT_EQ(GINTable(9, i), 1);
    EXPECT_FLOAT_EQ(GINTable(4, 7), 17);
    EXPECT_FLOAT_EQ(GINTable(8, 1), 16);
    EXPECT_EQ(ActiveFilePath(), path);
}

// Growth increments are taken up to their own, smaller bound: a file of as
// many records is read whole; one more is refused as too large (not called
// corrupted), the message naming both counts, and the table read before kept.
TEST_F(OtherReadersTest, GrowthIncrementsAreReadUpToTheirBoundAndRefusedPastIt)
{
    // Generates the records inside the database with a counting query, which spares binding
    // 200,000 rows one by one. The lengths repeat with i % 7, so a record's expected values follow
    // from its number alone.
    const auto ginWith = [&](int records, const char* name) {
        const QString path = CopyTemplateTo("GIN", dir_.path(), name);
        Database db(path);
        db.execute("INSERT INTO \"GIN\" VALUES ('Sp', 'Id', 'cm', 'TL', '')");
        Transaction t(db);
        db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                   "INSERT INTO \"GIN_Measures\" SELECT 1, 1, 2000, 10 + i % 7, 1, 6, 2001, 20 + i % 7 FROM n",
                   {records});
        t.commit();
        return path;
    };
    ReadAndCommitGIN(ginWith(kMaxGINRecords, "at-bound"));
    ASSERT_FALSE(ReadError);
    ASSERT_EQ(ActiveDataHeader.NumSamples, kMaxGINRecords);
    // The bound is 200,000 and 200,000 % 7 is 3, so the last record must hold 13 and 23. Checking
    // the last one shows that the table was filled to its end.
    EXPECT_FLOAT_EQ(GINTable(4, kMaxGINRecords), 10 + kMaxGINRecords % 7);
    EXPECT_FLOAT_EQ(GINTable(8, kMaxGINRecords), 20 + kMaxGINRecords % 7);

    // Installed after the good read, so the single message counted below belongs to the refused
    // file.
    ScopedScriptedResponder messages;
    const QString past = ginWith(kMaxGINRecords + 1, "past-bound");
    ReadAndCommitGIN(past);
    EXPECT_TRUE(ReadError);
    ASSERT_EQ(messages->messages().size(), 1u);
    // The file named, the counts with their separators, the bound that of
    // the growth-increment windows.
    EXPECT_EQ(messages->lastText(), "The file " + QDir::toNativeSeparators(past) +
                                        " holds 200,001 records, more than the 200,000 the growth-increment "
                                        "windows read. It is too large to be read.");
    EXPECT_EQ(messages->messages()[0].title, "File Too Large");
    // Both the header and the table still have the size of the file at the bound. Checking the two
    // together would reveal a refusal that had already replaced one of them.
    EXPECT_EQ(ActiveDataHeader.NumSamples, kMaxGINRecords);
    EXPECT_EQ(GINTable.colHi(), kMaxGINRecords);
}

TEST_F(OtherReadersTest, CatchAtAgeIsSortedOldestFirstKeepingEachRow)
{
    // Age 3 occurs twice, with catches 30 and 31 in stored order. Sorting from the oldest down
    // must keep that order, giving catches 30, 31, 20, 10, and the third value has to travel with
    // its row: 0.2 ends up in column 3.
    const QString path =
        makeFile("CAA", "INSERT INTO \"CAA\" VALUES ('Sp', 'Id', NULL, 'kg', 'year', '')",
                 "INSERT INTO \"CAA_Measures\" VALUES (?1, ?2, ?3)", {{1, 10, 0.1}, {3, 30, 0.3}, {2, 20, 0.2}, {3, 31, 0.4}});
    ReadCAA(path);
    ASSERT_FALSE(ReadError);
    // The fourth and fifth header values land in the shared Unit and MeasurementType fields.
    EXPECT_EQ(ActiveDataHeader.Unit, "kg");
    EXPECT_EQ(ActiveDataHeader.MeasurementType, "year");
    const float ages[] = {3, 3, 2, 1};
    const float catches[] = {30, 31, 20, 10};
    for (int i = 1; i <= 4; ++i) {
        EXPECT_FLOAT_EQ(CAATable(1, i), ages[i - 1]);
        EXPECT_FLOAT_EQ(CAATable(2, i), catches[i - 1]);
    }
    EXPECT_FLOAT_EQ(CAATable(3, 3), 0.2f);
    EXPECT_FLOAT_EQ(CAATable(3, 4), 0.1f);
}

TEST_F(OtherReadersTest, ManyCatchAtAgeRowsAreSortedWholeAndTooManyAreRefused)
{
    // 20,000 rows over 97 ages, each age many times: catch = stored position,
    // WF = catch / 8, so that each record can be traced after the sort.
    const int n = 20000;
    // The inner block ends the writing connection before ReadCAA opens the same file.
    const QString path = CopyTemplateTo("CAA", dir_.path(), "many");
    {
        Database db(path);
        db.execute("INSERT INTO \"CAA\" VALUES ('Sp', 'Id', NULL, 'kg', 'year', '')");
        // The multiplier scatters the ages: position 1 gets 7919 % 97 = 62, position 2 gets 27,
        // and position 98 gets 62 again. Neighbouring rows thus differ in age while each age
        // recurs about 206 times. Catches up to 20,000 and eighths up to 2,500 are exact in a
        // float, which is why the checks below can compare for plain equality.
        db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                   "INSERT INTO \"CAA_Measures\" SELECT (i * 7919) % 97, i, i / 8.0 FROM n",
                   {n});
    }
    ReadCAA(path);
    ASSERT_FALSE(ReadError);
    ASSERT_EQ(ActiveDataHeader.NumSamples, n);
    std::vector<int> seen(n + 1, 0);
    for (int i = 1; i <= n; ++i) {
        // The catch is the stored position, so it leads back to the row the record came from, and
        // the age and third value can be recomputed from it.
        const int position = static_cast<int>(CAATable(2, i));
        // Must stop the test on failure, because position is used as an index into seen on the
        // next line.
        ASSERT_TRUE(position >= 1 && position <= n) << i;
        ++seen[static_cast<std::size_t>(position)];
        EXPECT_EQ(CAATable(1, i), static_cast<float>((position * 7919) % 97)) << i;
        EXPECT_EQ(CAATable(3, i), static_cast<float>(position / 8.0)) << i;
        if (i > 1) {
            ASSERT_GE(CAATable(1, i - 1), CAATable(1, i)) << i; // oldest first
            // Within one age the catches have to rise, since they are stored positions. A sort
            // that is not stable would fail here even with the ages in perfect order.
            if (CAATable(1, i - 1) == CAATable(1, i)) {
                ASSERT_LT(CAATable(2, i - 1), CAATable(2, i)) << i; // equal ages in stored order
            }
        }
    }
    // Slot 0 is skipped because positions start at 1. If n slots hold exactly 1, no record was
    // lost or doubled.
    EXPECT_EQ(std::count(seen.begin() + 1, seen.end(), 1), n); // every record once

    // One row beyond the bound: refused as too large (a sound file is not
    // called corrupted), the table kept.
    const QString tooMany = CopyTemplateTo("CAA", dir_.path(), "too-many");
    {
        Database db(tooMany);
        db.execute("INSERT INTO \"CAA\" VALUES ('Sp', 'Id', NULL, 'kg', 'year', '')");
        // With a bound of 1,000,000 the loop runs eleven times: ten blocks of 100,000 rows and a
        // last one holding just row 1,000,001, where std::min cuts the block short. One
        // transaction covers them all, and it must be committed before the file is read.
        Transaction t(db);
        // In blocks: one statement may only run so long on a small file.
        for (int first = 1; first <= kMaxRecordRows + 1; first += 100000)
            db.execute("WITH RECURSIVE n(i) AS (SELECT ? UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                       "INSERT INTO \"CAA_Measures\" SELECT i % 20, 1, 1 FROM n",
                       {first, std::min(first + 99999, kMaxRecordRows + 1)});
        t.commit();
    }
    ScopedScriptedResponder messages;
    ReadCAA(tooMany);
    EXPECT_TRUE(ReadError);
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->lastText(), "The file " + QDir::toNativeSeparators(tooMany) +
                                        " holds 1,000,001 records, more than the 1,000,000 the analyses read. It is "
                                        "too large to be read.");
    EXPECT_EQ(messages->messages()[0].title, "File Too Large");
    // The count is still that of the 20,000-row file read earlier in this test.
    EXPECT_EQ(ActiveDataHeader.NumSamples, n);
}

TEST_F(OtherReadersTest, EmptyMeasuresOrDamagedRecordsFailNamingTheFileAndTheFault)
{
    // Gives the shared state known content first. Each case below must leave this table and this
    // file name alone, whichever reader it calls.
    ReadPRB(prb({{10, 0.1}, {12, 0.5}}));
    ASSERT_FALSE(ReadError);
    const auto table = PRBTable;
    const QString name = ActiveDataHeader.FileName;

    struct Case {
        const char* name;
        // Writes the damaged file, reads it and returns its path, which the expected message has
        // to name. Being a stored function, it runs inside the loop, once the responder of its
        // case is in place.
        std::function<QString()> read; // the file it read
        const char* fault;
    };
    const std::vector<Case> cases = {
        {"empty PRB measures", [&] { const QString f = prb({}, "empty"); ReadPRB(f); return f; },
         "it holds no records"},
        {"null probability", [&] { const QString f = prb({{10, QVariant()}}, "null"); ReadPRB(f); return f; },
         "in record 1 the field Probability holds no number"},
        {"empty CAA measures",
         [&] {
             // No records are inserted, so the header is sound and the empty measures are the
             // fault.
             const QString f = makeFile("CAA", "INSERT INTO \"CAA\" VALUES ('Sp', 'Id', NULL, 'kg', 'year', '')",
                                        "INSERT INTO \"CAA_Measures\" VALUES (?1, ?2, ?3)", {});
             ReadCAA(f);
             return f;
         },
         "it holds no records"},
        {"null header text",
         [&] {
             // The one record is valid, so the NULL species name in the header is the first thing
             // wrong.
             const QString f = makeFile("MSD", "INSERT INTO \"MSD\" VALUES (NULL, 'Id', 'cm', 'TL', '')",
                                        "INSERT INTO \"MSD_Measures\" VALUES (?1, ?2, ?3, ?4, ?5, 1)",
                                        {{1, 1, 2000, 10, 1}});
             ReadMSD(f);
             return f;
         },
         "in the header the field Speciesname holds no value"},
        {"wrong file type",
         [&] {
             // A sound grouped file handed to the growth-increment reader. It opens as a database,
             // so the message can name the missing table rather than call the file corrupted.
             const QString f = ThreeByFive().write(dir_.path(), "notgin");
             ReadAndCommitGIN(f);
             return f;
         },
         "the table \"GIN\" is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh responder for each case makes the message count start from zero.
        ScopedScriptedResponder responder;
        const QString file = c.read();
        EXPECT_TRUE(ReadError);
        ASSERT_EQ(responder->messages().size(), 1u);
        EXPECT_EQ(responder->lastText(), QStringLiteral("The file %1 cannot be read: %2.")
                                             .arg(QDir::toNativeSeparators(file), QLatin1String(c.fault)));
        EXPECT_EQ(responder->messages()[0].title, "Invalid Data");
        // Compared after each case, also when the reader was not ReadPRB, because the header is
        // shared by all of them and a partial write would show here.
        EXPECT_EQ(PRBTable, table);
        EXPECT_EQ(ActiveDataHeader.FileName, name);
    }
}

TEST_F(OtherReadersTest, ProbabilitiesAreReadOnlyAsEvenlySpacedRisingClasses)
{
    // Series the writers make: the interval added in single precision, as a
    // float accumulation would; and a closed form (first + i x interval) in
    // double precision with an interval no float holds, stored as 32-bit.
    std::vector<float> added{5.05f};
    // Each of the 199 additions rounds, so the lengths drift slightly from an exact 5.05 + 0.1 *
    // i. The spacing check has to tolerate that drift.
    for (int i = 1; i < 200; ++i)
        added.push_back(added.back() + 0.1f);
    // Here each length is rounded on its own, so the error does not build up, but neighbouring
    // steps still differ a little from one third.
    std::vector<float> closed;
    for (int i = 0; i < 200; ++i)
        closed.push_back(static_cast<float>(1000.0 / 3.0 + i / 3.0));
    struct Case {
        const char* name;
        std::vector<float> lengths;
        // Counted from 1, matching the record number in the message.
        int uneven;     // position FindUnevenLength names; 0 when read
        bool notRising; // the length there is not above the one before
        const char* fault = ""; // what the reader's refusal says of the lengths
    };
    // The damaged series cover both refusals and their precedence. In 10, 12, 11, 13 record 3
    // misses the expected 14 and also falls, and it is reported as not ascending. The series near
    // 1000 limits the tolerance from above: floats there lie about 0.00006 apart, so rounding is
    // forgiven but an error of 0.01 is not. A single class has no step to check and is read.
    const Case cases[] = {
        {"10, 12, 14", {10, 12, 14}, 0, false},
        {"one class", {10}, 0, false},
        {"interval added in single precision", added, 0, false},
        {"interval of a third, closed form", closed, 0, false},
        {"an inserted row repeats a midlength", {10, 12, 14, 14, 16}, 4, true,
         "the lengths are not ascending (record 4 is 14, after 14)"},
        {"a class left out", {10, 12, 14, 18, 20}, 4, false,
         "the lengths are not evenly spaced (record 4 is 18, expected 16)"},
        {"falling lengths", {10, 12, 11, 13}, 3, true, "the lengths are not ascending (record 3 is 11, after 12)"},
        {"the first two equal", {10, 10, 10}, 2, true, "the lengths are not ascending (record 2 is 10, after 10)"},
        {"descending classes", {20, 18, 16}, 2, true, "the lengths are not ascending (record 2 is 18, after 20)"},
        {"a step off by a hundredth", {1000.00f, 1000.01f, 1000.02f, 1000.04f}, 4, false,
         "the lengths are not evenly spaced (record 4 is 1000.04, expected 1000.03)"},
        {"the last class off", {10, 12, 14, 16, 18.5f}, 5, false,
         "the lengths are not evenly spaced (record 5 is 18.5, expected 18)"},
    };
    // Its two lengths match none of the cases, so a table that was wrongly kept or replaced can be
    // told apart.
    ReadPRB(prb({{1, 0.1}, {2, 0.5}}));
    ASSERT_FALSE(ReadError);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The check is called directly before the same lengths go through a file, so the function
        // and the reader must agree on the verdict and the position.
        const UnevenLength found = FindUnevenLength(c.lengths);
        EXPECT_EQ(found.position, c.uneven);
        EXPECT_EQ(found.notRising, c.notRising);

        std::vector<QVariantList> records;
        // Widening a float to double is exact, so the file holds the single-precision value with
        // its rounding.
        for (float l : c.lengths)
            records.push_back({static_cast<double>(l), 0.5});
        // Taken anew for each case, because the series that are read replace the table.
        const auto before = PRBTable;
        const QString file = prb(records);
        ScopedScriptedResponder responder;
        ReadPRB(file);
        EXPECT_EQ(ReadError, c.uneven != 0);
        if (c.uneven == 0) {
            EXPECT_TRUE(responder->messages().empty());
            EXPECT_EQ(ActiveDataHeader.NumClasses, static_cast<int>(c.lengths.size()));
            // The last length sits at NumClasses and not at the table's upper bound, where the
            // spare zero columns are.
            EXPECT_FLOAT_EQ(PRBTable(1, ActiveDataHeader.NumClasses), c.lengths.back());
        } else {
            ASSERT_EQ(responder->messages().size(), 1u);
            EXPECT_EQ(responder->lastText(), QStringLiteral("The file %1 cannot be read: %2.")
                                                 .arg(QDir::toNativeSeparators(file), QLatin1String(c.fault)));
            EXPECT_EQ(PRBTable, before);
        }
    }
}

TEST_F(OtherReadersTest, ProbabilitiesReadOnAWorkerShowNothingUntilCommittedAsReadPRBWould)
{
    // Plain text under a PRB name, to reach the failure where the file cannot be opened as a
    // database at all. It is closed so that its bytes are on disk before the read.
    QFile junk(path("junk.prb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a database");
    junk.close();
    struct Case {
        const char* name;
        QString file;
        bool reads;
    };
    const Case cases[] = {
        {"sound file", prb({{10, 0.1}, {12.5, 0.5}, {15, 0.9}}, "sound"), true},
        {"uneven classes", prb({{10, 0.1}, {12, 0.5}, {15, 0.9}}, "uneven"), false},
        {"no records", prb({}, "none"), false},
        {"not a database", path("junk.prb"), false},
    };
    // Read before both runs of each case. A failed case must leave exactly this file's data, so
    // the expected values recorded below are then those of "earlier".
    const QString earlier = prb({{1, 0.2}, {2, 0.7}}, "earlier");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What ReadPRB alone leaves, from the same starting state.
        ResetSharedData();
        ReadPRB(earlier);
        // Stays in scope until the end of the iteration, since its messages are compared with
        // those of the second run. That comparison holds only if the inner responder takes over
        // while it exists.
        ScopedScriptedResponder direct;
        ReadPRB(c.file);
        const auto expectedTable = PRBTable;
        const QString expectedFile = ActiveDataHeader.FileName;
        const QString expectedSpecies = ActiveDataHeader.SpeciesName;
        const int expectedClasses = ActiveDataHeader.NumClasses;
        const double expectedInterval = ActiveDataHeader.ClassInterval;
        const bool expectedError = ReadError;
        EXPECT_EQ(expectedError, !c.reads);

        // The second run starts from the same state as the first, so a difference can come only
        // from splitting the read into two steps.
        ResetSharedData();
        ReadPRB(earlier);
        ASSERT_FALSE(ReadError);
        const auto before = PRBTable;
        ScopedScriptedResponder responder;
        PRBFileRead read;
        // The worker writes to read, which belongs to this thread. The join that follows makes the
        // result visible here, so read must not be touched before it.
        std::thread worker([&] { read = ReadPRBFile(c.file); });
        worker.join();
        // Nothing shown, nothing shared changed before the commit.
        EXPECT_TRUE(responder->messages().empty());
        EXPECT_EQ(PRBTable, before);
        EXPECT_FALSE(ReadError);
        // A failure travels in the outcome alone until the commit, which is why ReadError is still
        // false above even for files that cannot be read.
        EXPECT_EQ(read.outcome, c.reads ? PRBFileRead::Outcome::Read : PRBFileRead::Outcome::Failed);

        // The move hands the table over, so read is not used after this line. It is the commit, on
        // the calling thread, that sets ReadError and shows the message.
        CommitPRB(c.file, std::move(read));
        EXPECT_EQ(ReadError, expectedError);
        EXPECT_EQ(PRBTable, expectedTable);
        EXPECT_EQ(ActiveDataHeader.FileName, expectedFile);
        EXPECT_EQ(ActiveDataHeader.SpeciesName, expectedSpecies);
        EXPECT_EQ(ActiveDataHeader.NumClasses, expectedClasses);
        // Exact equality is meant: both ways must arrive at the same value, not merely a close
        // one.
        EXPECT_EQ(ActiveDataHeader.ClassInterval, expectedInterval);
        ASSERT_EQ(responder->messages().size(), direct->messages().size());
        if (!c.reads) {
            EXPECT_EQ(responder->lastText(), direct->lastText());
        }
    }
}

TEST_F(OtherReadersTest, ProbabilitiesReadTicksWithTheRecordCountAndStopsWhenTold)
{
    constexpr int kRecords = 10000;
    std::vector<QVariantList> records;
    // Halves up to 5009.5 are exact in a float, so the spacing check cannot be what ends this
    // read.
    for (int i = 0; i < kRecords; ++i)
        records.push_back({10 + 0.5 * i, 0.5});
    const QString file = prb(records, "long");

    std::vector<std::pair<long long, long long>> ticks;
    // The callback receives the records done and the total, and returns true to let the read go
    // on.
    const PRBFileRead read = ReadPRBFile(file, [&](long long done, long long total) {
        ticks.emplace_back(done, total);
        return true;
    });
    ASSERT_EQ(read.outcome, PRBFileRead::Outcome::Read);
    // The same two spare columns as in the small file, here 10,002 for 10,000 records.
    EXPECT_EQ(read.table.colHi(), kRecords + 2);
    ASSERT_GE(ticks.size(), 2u);
    // The first tick comes with the total already known and nothing read yet.
    EXPECT_EQ(ticks.front().first, 0);
    // The total stays the same and progress rises strictly without passing it. The last tick is
    // not required to equal the total.
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_EQ(ticks[i].second, kRecords);
        EXPECT_LE(ticks[i].first, kRecords);
        if (i > 0) {
            EXPECT_GT(ticks[i].first, ticks[i - 1].first);
        }
    }

    // Stopped at its first tick after the count, and at the count itself.
    for (int stopAt : {1, 0}) {
        SCOPED_TRACE(stopAt);
        int calls = 0;
        // The callback refuses once it has agreed stopAt times. With 1 it returns true, then
        // false, after two calls; with 0 it refuses at once. A count above stopAt + 1 would mean
        // that the reader went on after being told to stop.
        const PRBFileRead stopped = ReadPRBFile(file, [&](long long, long long) { return calls++ < stopAt; });
        EXPECT_EQ(stopped.outcome, PRBFileRead::Outcome::Stopped);
        EXPECT_EQ(calls, stopAt + 1);
        // A stopped read hands back a table of default size, not the part read so far.
        EXPECT_EQ(stopped.table.colHi(), Array2<float>().colHi());
    }
}

TEST_F(OtherReadersTest, EveryReaderOfStoredDatesRefusesADateTheCalendarLacksNamingItsSampleOrRecord)
{
    // One responder serves the whole test, so it is cleared before each read.
    ScopedScriptedResponder messages;
    struct Date {
        int day, month, year;
        bool exists;
    };
    // Checked against the calendar here, not through the code under test.
    const Date dates[] = {{31, 2, 2001, false}, {29, 2, 2001, false}, {1, 13, 2001, false}, {0, 5, 2001, false},
                          {31, 4, 2001, false}, {29, 2, 2000, true},   {31, 12, 1999, true}};
    struct Type {
        const char* name;
        // Writes a file whose second sample or record holds the date; the
        // words that name it.
        std::function<QString(const Date&, const QString&)> write;
        std::function<void(const QString&)> read;
        // Pieces of the expected message: what carries the date, and for growth increments which
        // of its two dates is meant.
        QString named, when;
    };
    const Type types[] = {
        {"grouped",
         [this](const Date& d, const QString& name) {
             LfqFixture f = ThreeByFive();
             // Index 1 is the second sample, number 2 in the fixture. The matrix stays sound, so
             // the date is the only fault.
             f.samples[1].day = d.day, f.samples[1].month = d.month, f.samples[1].year = d.year;
             return f.write(dir_.path(), name);
         },
         ReadLFQ, "sample 2", ""},
        {"means",
         [this](const Date& d, const QString& name) {
             // The number in the message is the stored position. For 1/13/2001 this matters:
             // ordered by year, month and day that record would come last of the three, yet it
             // must still be called record 2.
             return makeFile("MSD", "INSERT INTO \"MSD\" VALUES ('Sp', 'Id', 'cm', 'TL', '')",
                             "INSERT INTO \"MSD_Measures\" VALUES (?1, ?2, ?3, ?4, ?5, 100)",
                             {{1, 1, 2001, 20.0, 1.0}, {d.day, d.month, d.year, 30.0, 2.0}, {1, 6, 2001, 25.0, 1.0}},
                             name);
         },
         ReadMSD, "record 2", ""},
        {"growth increments, tagged",
         [this](const Date& d, const QString& name) {
             // The recapture date of 1/6/2002 lies after every date tried, so the dates that exist
             // form a plausible record and are read.
             return makeFile("GIN", "INSERT INTO \"GIN\" VALUES ('Sp', 'Id', 'cm', 'TL', '')",
                             "INSERT INTO \"GIN_Measures\" VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                             {{1, 1, 1999, 10, 1, 6, 2002, 15}, {d.day, d.month, d.year, 11, 1, 6, 2002, 16}}, name);
         },
         ReadAndCommitGIN, "record 2", " at tagging"},
        {"growth increments, recaptured",
         [this](const Date& d, const QString& name) {
             // The mirror case: tagging on 1/1/1999 precedes every date tried at recapture.
             return makeFile("GIN", "INSERT INTO \"GIN\" VALUES ('Sp', 'Id', 'cm', 'TL', '')",
                             "INSERT INTO \"GIN_Measures\" VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                             {{1, 1, 1999, 10, 1, 6, 2002, 15}, {1, 1, 1999, 11, d.day, d.month, d.year, 16}}, name);
         },
         ReadAndCommitGIN, "record 2", " at recapture"},
    };
    int n = 0;
    for (const Type& t : types)
        for (const Date& d : dates) {
            const QString date = QStringLiteral("%1/%2/%3").arg(d.day).arg(d.month).arg(d.year);
            SCOPED_TRACE(std::string(t.name) + " " + date.toStdString());
            // The counter gives the 28 files, four types by seven dates, names of their own.
            const QString file = t.write(d, QStringLiteral("dated%1").arg(++n));
            messages->clear();
            // Clears the header between cases, so the file name checked at the end cannot be a
            // leftover.
            ResetSharedData();
            t.read(file);
            // The two real dates, among them 29/2/2000 in a leap year, guard against a check that
            // refuses too much.
            if (d.exists) {
                EXPECT_FALSE(ReadError);
                EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
                continue;
            }
            EXPECT_TRUE(ReadError);
            ASSERT_EQ(messages->messages().size(), 1u);
            EXPECT_EQ(messages->messages()[0].title, "Invalid Data");
            // For tagging on 31 February the text reads "record 2 is dated 31/2/2001
            // (day/month/year) at tagging, a date the calendar lacks." Day and month carry no
            // leading zeros.
            EXPECT_EQ(messages->lastText(), "The file " + QDir::toNativeSeparators(file) + " cannot be read: " + t.named +
                                                " is dated " + date + " (day/month/year)" + t.when +
                                                ", a date the calendar lacks.");
            // Nothing of the file was taken.
            EXPECT_NE(ActiveDataHeader.FileName, file);
        }
}
