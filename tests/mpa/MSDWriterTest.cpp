// Writing a sample's components into the means-and-s.d. file: other dates kept,
// the date replaced once, the header by route, all or nothing, and the file
// read back by the means-and-s.d. reader.
#include "TestEnvironment.h"

#include "analyses/mpa/ComponentGrid.h"
#include "datafiles/DataReaders.h"
#include "datafiles/MSDWriter.h"
#include "datafiles/SharedData.h"
#include "storage/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// These tests write groups of mean length, s.d. and population with WriteMSDSample, then open the
// result separately to see what was stored. Records and HeaderRow query the database directly, so
// the writer is checked apart from the program's own readers. ReadStoredGroups and ReadMSD are
// then run on the same file to show that they accept it. Files are made at paths given by the
// fixture, and a test that needs earlier content writes it first.
MSDHeader Header(const QString& species, const QVariant& type = QVariant())
{
    MSDHeader h;
    h.SpeciesName = species;
    h.OtherID = QStringLiteral("Trawl");
    h.Unit = QStringLiteral("cm");
    h.MeasurementType = type;
    h.Remarks = QStringLiteral("first survey");
    return h;
}

// The defaulted comparison is exact, doubles included. It suits the lengths and deviations used
// here, such as 2.5 and 3.5, which binary floating point holds without rounding.
struct Record {
    int y, m, d;
    double length, sd, population;
    bool operator==(const Record&) const = default;
};

// Rows come back in rowid order, not sorted by date, so a comparison with this list also checks
// the order in which the table holds them.
std::vector<Record> Records(const QString& path)
{
    Database db(path, Database::Mode::ReadOnly);
    std::vector<Record> out;
    for (const QVariantList& r :
         db.rows(QStringLiteral("SELECT DateYear, DateMonth, DateDay, Length, SD, Population FROM MSD_Measures "
                                "ORDER BY rowid")))
        out.push_back({r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toDouble(), r[4].toDouble(), r[5].toDouble()});
    return out;
}

QVariantList HeaderRow(const QString& path)
{
    Database db(path, Database::Mode::ReadOnly);
    const auto rows = db.rows(QStringLiteral("SELECT Speciesname, Type_Of_Measurement, Remarks FROM MSD"));
    // Any count other than one header row gives a single text such as "2 header rows". The
    // caller's check for three columns then fails before it indexes the list.
    return rows.size() == 1 ? rows.front() : QVariantList{QStringLiteral("%1 header rows").arg(rows.size())};
}

class MSDWriterTest : public TempDirTest {};

TEST_F(MSDWriterTest, PathAndHeaderOfTheLengthFrequencyFile)
{
    EXPECT_EQ(MSDPathForLFQ(QStringLiteral("/data/x.lfq")), QStringLiteral("/data/x.MSD"));
    LFQHeader lfq;
    lfq.FileName = QStringLiteral("/data/Sardine.lfq");
    lfq.SpeciesName = QStringLiteral("Sardinella");
    lfq.OtherID = QStringLiteral("Purse seine");
    lfq.Unit = QStringLiteral("mm");
    lfq.MeasurementType = QStringLiteral("TL");
    lfq.Remarks = QStringLiteral("pooled");
    const MSDHeader h = MakeMSDHeader(lfq);
    EXPECT_EQ(h.FileName, QStringLiteral("/data/Sardine.MSD"));
    EXPECT_EQ(h.SpeciesName, lfq.SpeciesName);
    EXPECT_EQ(h.OtherID, lfq.OtherID);
    EXPECT_EQ(h.Unit, lfq.Unit);
    EXPECT_EQ(h.MeasurementType.toString(), QStringLiteral("TL"));
    EXPECT_EQ(h.Remarks, lfq.Remarks);
}

// Three groups go in for d1 and two for d2, then d2 is written twice more with other values. If
// old rows survived, more than 3 + 2 = 5 records would be found.
TEST_F(MSDWriterTest, ReplacesOneDateAndKeepsTheOthers)
{
    const QString file = path(QStringLiteral("stock.MSD"));
    const MSDSampleDate d1{1990, 3, 12}, d2{1990, 5, 12};
    QString error;
    ASSERT_TRUE(WriteMSDSample(file, Header("A"), MSDHeaderRule::Replace, d1, {{20, 2, 100}, {30, 3, 50}, {40, 4, 25}},
                               ComputedFrom::NoFile(), &error))
        << error.toStdString();
    ASSERT_TRUE(WriteMSDSample(file, Header("A"), MSDHeaderRule::Replace, d2, {{22, 2, 90}, {33, 3, 40}},
                               ComputedFrom::NoFile()));
    // Sample 2 again, twice: its records once, sample 1's untouched.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(WriteMSDSample(file, Header("A"), MSDHeaderRule::Replace, d2, {{23, 2.5, 80}, {35, 3.5, 0}},
                                   ComputedFrom::NoFile()));
    // The last group has population 0 and is still expected as a record: an empty group is stored,
    // not dropped.
    const std::vector<Record> expected{{1990, 3, 12, 20, 2, 100}, {1990, 3, 12, 30, 3, 50}, {1990, 3, 12, 40, 4, 25},
                                       {1990, 5, 12, 23, 2.5, 80}, {1990, 5, 12, 35, 3.5, 0}};
    EXPECT_EQ(Records(file), expected);

    // The groups of a date as a window loads them.
    const auto stored = ReadStoredGroups(file, d2);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 2u);
    EXPECT_EQ((*stored)[0].mean, 23.0);
    // A date without records yields an empty list, which differs from having no result at all.
    EXPECT_EQ(ReadStoredGroups(file, {1991, 1, 1})->size(), 0u);

    // The means-and-s.d. reader reads it: five records in date and length order.
    ResetSharedData();
    // ReadMSD returns its result through shared state: ReadError, ActiveDataHeader and MSDTable.
    // These are reset first so that nothing left by earlier reading can satisfy the checks.
    ReadMSD(file);
    ASSERT_FALSE(ReadError);
    // NumSamples counts records here, not dates: two dates give 5.
    EXPECT_EQ(ActiveDataHeader.NumSamples, 5);
    // The first index picks the field and the second the record. Record 5 is 1990-5-12 with length
    // 35, so field 4 gives 35 and field 2 the month, 5.
    EXPECT_DOUBLE_EQ(MSDTable(4, 5), 35.0);
    EXPECT_DOUBLE_EQ(MSDTable(2, 5), 5.0);
}

TEST_F(MSDWriterTest, HeaderOfEachRoute)
{
    const MSDSampleDate d{2001, 1, 15};
    struct Case {
        const char* name;
        MSDHeaderRule rule;
        bool fileExists;
        QVariantList expected; // species, type of measurement, remarks
    };
    const Case cases[] = {
        {"replace, new file", MSDHeaderRule::Replace, false, {"New", "TL", "first survey"}},
        {"replace, existing file", MSDHeaderRule::Replace, true, {"New", "TL", "first survey"}},
        {"keep, new file", MSDHeaderRule::KeepExisting, false, {"New", "TL", "first survey"}},
        {"keep, existing file", MSDHeaderRule::KeepExisting, true, {"Old", QVariant(), "first survey"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case name becomes its own file name, so a "new file" case does not meet a file
        // written by another case.
        const QString file = path(QString::fromLatin1(c.name) + ".MSD");
        if (c.fileExists) {
            // The earlier sample has a different date and a header without a measurement type.
            // Under KeepExisting the type must therefore stay empty although the second write
            // supplies "TL".
            ASSERT_TRUE(WriteMSDSample(file, Header("Old"), MSDHeaderRule::Replace, {2000, 1, 1}, {{10, 1, 5}},
                                       ComputedFrom::NoFile()));
        }
        ASSERT_TRUE(WriteMSDSample(file, Header("New", QStringLiteral("TL")), c.rule, d, {{20, 2, 100}},
                                   ComputedFrom::NoFile()));
        const QVariantList h = HeaderRow(file);
        ASSERT_EQ(h.size(), 3);
        EXPECT_EQ(h[0].toString(), c.expected[0].toString());
        // A null and an empty text both count as no type.
        EXPECT_EQ(h[1].isNull() || h[1].toString().isEmpty(), c.expected[1].isNull());
        if (!c.expected[1].isNull()) {
            EXPECT_EQ(h[1].toString(), c.expected[1].toString());
        }
        EXPECT_EQ(h[2].toString(), c.expected[2].toString());
    }
}

TEST_F(MSDWriterTest, AFailedSaveLeavesTheFileAsItWas)
{
    const QString file = path(QStringLiteral("locked.MSD"));
    ASSERT_TRUE(WriteMSDSample(file, Header("A"), MSDHeaderRule::Replace, {1990, 3, 12}, {{20, 2, 100}},
                               ComputedFrom::NoFile()));
    QFile f(file);
    // The bytes are read whole and the file closed again before the writer runs, so the later
    // comparison covers header, records and everything else in the file.
    const QByteArray before = [&] {
        f.open(QIODevice::ReadOnly);
        QByteArray b = f.readAll();
        f.close();
        return b;
    }();
    // The disk fills while the new file is built beside the old one.
    QString error;
    {
        // Half the present size is too little for a complete replacement. The limit lasts only to
        // the end of this block, so it is gone before the file is read back.
        ScopedFileSizeLimit full(before.size() / 2);
        EXPECT_FALSE(WriteMSDSample(file, Header("B"), MSDHeaderRule::Replace, {1990, 3, 12}, {{25, 2, 80}},
                                    ComputedFrom::NoFile(), &error));
    }
    EXPECT_FALSE(error.isEmpty());
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), before);
    f.close();

    // A file that is no database is not replaced either.
    const QString junk = path(QStringLiteral("junk.MSD"));
    {
        // The block ends the life of the QFile, which flushes and closes it, so the text is on
        // disk before the writer opens the path.
        QFile j(junk);
        j.open(QIODevice::WriteOnly);
        j.write("not a database");
    }
    EXPECT_FALSE(WriteMSDSample(junk, Header("B"), MSDHeaderRule::Replace, {1990, 3, 12}, {{25, 2, 80}},
                                ComputedFrom::NoFile(), &error));
    QFile j(junk);
    j.open(QIODevice::ReadOnly);
    EXPECT_EQ(j.readAll(), QByteArray("not a database"));
}

} // namespace
