// The species table file: what the writer stores the reader gives back in
// stored order, a failed save leaves the earlier file, and damaged or fresh
// files read as they are.
#include "TestEnvironment.h"

#include "core/ProgramFolder.h"
#include "datafiles/DataReaders.h"
#include "datafiles/SPCFile.h"
#include "storage/Database.h"

#include <QFile>

#include <cmath>
#include <limits>

namespace {

// Round-trips species tables through WriteSpeciesTable and ReadSpeciesTable in a temporary folder.
// Table builds a valid header with two arrays of matching lengths, and each test then changes one
// part of that table or damages the written file with SQL. A refused write is checked by comparing
// the file's bytes before and after, a refused read by looking at the table passed in. Writing
// depends on the program folder, which holds the template, so the fixture puts that folder back
// after each test.
SpeciesTable Table(int groups, double lower, double size)
{
    SpeciesTable t;
    t.hasHeader = true;
    t.header = {"Nemipterus", "by hand", lower, size, groups, 0.4, 0.3, 28.5, 0.6, 1000, 0.01, 3.0};
    for (int g = 1; g <= groups; ++g) {
        t.fArray.push_back({lower + (g - 1) * size, 0.05 * g});
        t.values.push_back({lower + (g - 1) * size, 1.5 + g});
    }
    return t;
}

// Gives an empty array for a file that can't be opened as well as for an empty one, so callers
// must check that a snapshot isn't empty before comparing with it.
QByteArray Bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SPCFileTest : public TempDirTest {
protected:
    void TearDown() override { SetProgramFolder(programFolder_); }
    // Set when the fixture is constructed, before a test body can change the folder; TearDown
    // restores it even when an ASSERT ends the test early.
    const QString programFolder_ = ProgramFolder();
};

} // namespace

TEST_F(SPCFileTest, WrittenTableReadsBackInStoredOrder)
{
    const QString file = path("fish.spc");
    // Descending lengths on purpose: the reader keeps stored order; sorting is
    // the editor's business.
    SpeciesTable written = Table(4, 10, 2);
    std::reverse(written.fArray.begin(), written.fArray.end());
    // Leaves values 2.5, 3.5 and 4.5 beside four F rows, while the header still says 4 groups.
    written.values.pop_back(); // the arrays may differ in length
    QString error;
    ASSERT_TRUE(WriteSpeciesTable(file, written, ComputedFrom::NoFile(), &error)) << error.toStdString();
    // A second save replaces everything of the first.
    SpeciesTable second = written;
    second.header.speciesName = "Saurida";
    // Drops the last reversed row, length 10, leaving 16, 14 and 12. If the second save appended
    // instead of replacing, 7 F rows would come back rather than 3.
    second.fArray.resize(3);
    ASSERT_TRUE(WriteSpeciesTable(file, second, ComputedFrom::NoFile(), &error)) << error.toStdString();

    SpeciesTable read;
    ASSERT_TRUE(ReadSpeciesTable(file, read, &error)) << error.toStdString();
    ASSERT_TRUE(read.hasHeader);
    EXPECT_TRUE(SpeciesTableComplete(read));
    const SpeciesTableHeader& h = read.header;
    EXPECT_EQ(h.speciesName, "Saurida");
    EXPECT_EQ(h.remarks, "by hand");
    EXPECT_EQ(h.lowerLimit, 10);
    EXPECT_EQ(h.classSize, 2);
    EXPECT_EQ(h.noGroups, 4);
    const double expected[] = {0.4, 0.3, 28.5, 0.6, 1000, 0.01, 3.0};
    const double got[] = {h.ft, h.m, h.loo, h.k, h.recruit, h.a, h.b};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(got[i], expected[i]) << i;
    ASSERT_EQ(read.fArray.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // EXPECT_EQ compares doubles exactly, so any rounding on the way through the file fails
        // here.
        EXPECT_EQ(read.fArray[i].lengthClass, second.fArray[i].lengthClass);
        EXPECT_EQ(read.fArray[i].value, second.fArray[i].value);
    }
    ASSERT_EQ(read.values.size(), 3u);
    EXPECT_EQ(read.values[2].value, 4.5);
}

TEST_F(SPCFileTest, FailedSaveLeavesTheEarlierFile)
{
    const QString file = path("fish.spc");
    ASSERT_TRUE(WriteSpeciesTable(file, Table(3, 5, 1), ComputedFrom::NoFile()));
    const QByteArray before = Bytes(file);
    ASSERT_FALSE(before.isEmpty());

    struct Case {
        const char* name;
        SpeciesTable table;
        bool dropTemplates;
    };
    SpeciesTable tooMany = Table(3, 5, 1);
    tooMany.header.noGroups = 32768;
    SpeciesTable negative = Table(3, 5, 1);
    negative.header.noGroups = -1;
    SpeciesTable infiniteF = Table(3, 5, 1);
    // The last of three rows, so the rows before it are valid and a writer that stored them before
    // refusing would change the file.
    infiniteF.fArray[2].value = std::numeric_limits<double>::infinity();
    SpeciesTable nanHeader = Table(3, 5, 1);
    nanHeader.header.m = std::nan("");
    const Case cases[] = {
        {"template missing", Table(7, 1, 1), true},
        {"NoGroups above 32767", tooMany, false},
        {"NoGroups negative", negative, false},
        {"infinite F", infiniteF, false},
        {"NaN in the header", nanHeader, false},
    };
    for (const Case& c : cases) {
        // Set anew for each case, so the missing template affects only the case that asks for it.
        SetProgramFolder(c.dropTemplates ? path("no-templates") : programFolder_);
        QString error;
        EXPECT_FALSE(WriteSpeciesTable(file, c.table, ComputedFrom::NoFile(), &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
        EXPECT_EQ(Bytes(file), before) << c.name;
    }
    // With the template available again, the missing folder is the only reason left for the next
    // save to fail.
    SetProgramFolder(programFolder_);
    EXPECT_FALSE(WriteSpeciesTable(path("missing/fish.spc"), Table(2, 1, 1), ComputedFrom::NoFile()));
    EXPECT_FALSE(QFile::exists(path("missing/fish.spc")));
}

TEST_F(SPCFileTest, FreshDamagedAndBoundaryFiles)
{
    // Fresh from the template: reads, without header and with empty arrays.
    const QString fresh = CopyTemplateTo("SPC", dir_.path(), "fresh");
    // Starts with a header and one row in each array, so the checks below fail unless the reader
    // clears old content.
    SpeciesTable t = Table(1, 1, 1);
    ASSERT_TRUE(ReadSpeciesTable(fresh, t));
    EXPECT_FALSE(t.hasHeader);
    EXPECT_TRUE(t.fArray.empty());
    EXPECT_FALSE(SpeciesTableComplete(t));

    // A header with empty arrays: readable, not complete.
    SpeciesTable emptyArrays = Table(0, 1, 1);
    ASSERT_TRUE(WriteSpeciesTable(path("empty.spc"), emptyArrays, ComputedFrom::NoFile()));
    ASSERT_TRUE(ReadSpeciesTable(path("empty.spc"), t));
    EXPECT_TRUE(t.hasHeader);
    EXPECT_FALSE(SpeciesTableComplete(t));

    // 32767 groups is the largest the file holds.
    SpeciesTable largest = Table(2, 1, 1);
    // Only two rows go with this count: the writer doesn't require NoGroups to match the array
    // lengths.
    largest.header.noGroups = 32767;
    ASSERT_TRUE(WriteSpeciesTable(path("largest.spc"), largest, ComputedFrom::NoFile()));
    ASSERT_TRUE(ReadSpeciesTable(path("largest.spc"), t));
    EXPECT_EQ(t.header.noGroups, 32767);

    // Files damaged by hand are refused with a reason and leave the output alone.
    struct Damage {
        // Also becomes part of the file name, so it must be unique and valid there.
        const char* name;
        const char* sql;
    };
    // Each statement runs on a valid three-group file. The F-array case adds its bad row after
    // three good ones, and the dropped Value table leaves header and F-array intact, so a reader
    // that filled the output as it went would be caught.
    const Damage damages[] = {
        {"text in Class Size", "UPDATE \"Header\" SET \"Class Size\" = NULL"},
        {"NoGroups too large", "UPDATE \"Header\" SET \"NoGroups\" = 40000"},
        {"F-array text", "INSERT INTO \"F-array\" VALUES (NULL, 0.2)"},
        {"Value table missing", "DROP TABLE \"Value\""},
        {"field missing", "ALTER TABLE \"Header\" DROP COLUMN \"Recruit\""},
    };
    for (const Damage& d : damages) {
        const QString file = path(QString("damaged-%1.spc").arg(d.name));
        ASSERT_TRUE(WriteSpeciesTable(file, Table(3, 2, 2), ComputedFrom::NoFile()));
        {
            // The block ends the connection's lifetime before the reader opens the file.
            Database db(file);
            db.execute(QString::fromLatin1(d.sql));
        }
        // Five rows against the file's three, so a partly overwritten output shows in the size.
        SpeciesTable kept = Table(5, 1, 1);
        QString error;
        EXPECT_FALSE(ReadSpeciesTable(file, kept, &error)) << d.name;
        EXPECT_FALSE(error.isEmpty()) << d.name;
        EXPECT_EQ(kept.fArray.size(), 5u) << d.name;
    }
    EXPECT_FALSE(ReadSpeciesTable(path("nowhere.spc"), t));
}
