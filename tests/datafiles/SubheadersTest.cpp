#include "LfqFixture.h"
#include "TestEnvironment.h"

#include "datafiles/LFQWriter.h"
#include "datafiles/SampleSubheaders.h"
#include "storage/Database.h"

#include <QFile>

namespace {
// The whole grouped file written with the sample headers, one class of
// frequency 0 per sample.
bool writeWhole(const QString& path, const std::vector<SampleSubheader>& subheaders)
{
    LFQHeader header;
    header.SmallestML = 10;
    header.ClassInterval = 2;
    const int samples = static_cast<int>(subheaders.size());
    QString error;
    const bool written = WriteLFQFile(path, header, subheaders, Array2<double>(1, samples, 1, 1, 0.0), &error);
    EXPECT_TRUE(written) << error.toStdString();
    return written;
}
} // namespace

using SubheadersTest = TempDirTest;

TEST_F(SubheadersTest, NullFieldsReadAsZeroOrEmptyAndRowsComeInSampleOrder)
{
    const QString path = CopyTemplateTo("LFQ", dir_.path());
    {
        Database db(path);
        db.execute("INSERT INTO \"Sample_LF\" (\"SampleNo\", \"Sampling_Day\", \"Area\") VALUES (3, 30, 'C')");
        db.execute("INSERT INTO \"Sample_LF\" (\"SampleNo\", \"Sampling_Day\", \"Depth\", \"Vessel\") "
                   "VALUES (1, 10, 55.5, 'Ship')");
        db.execute("INSERT INTO \"Sample_LF\" (\"SampleNo\", \"Sampling_Day\") VALUES (2, 20)");
    }
    const auto rows = ReadSubheaders(path);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].SampleNo, 1);
    EXPECT_EQ(rows[1].SampleNo, 2);
    EXPECT_EQ(rows[2].SampleNo, 3);
    EXPECT_DOUBLE_EQ(rows[0].Depth, 55.5);
    EXPECT_EQ(rows[0].Vessel, "Ship");
    EXPECT_DOUBLE_EQ(rows[2].Depth, 0);
    EXPECT_TRUE(rows[2].Vessel.isEmpty());
    EXPECT_EQ(rows[2].Area, "C");

    // Read and written back (the editor's save writes the whole file), what
    // was stored empty stays Null and the rest keeps its value; the date is
    // always written.
    ASSERT_TRUE(writeWhole(path, rows));
    std::vector<SampleSubheader> datesWritten = rows;
    for (SampleSubheader& r : datesWritten)
        for (int field = 0; field < 4; ++field)
            r.setNull(field, false);
    EXPECT_EQ(ReadSubheaders(path), datesWritten);
    {
        Database db(path);
        EXPECT_EQ(db.scalar("SELECT count(*) FROM \"Sample_LF\" WHERE \"Depth\" IS NULL AND \"Wt_Sample\" IS NULL "
                            "AND \"Vessel\" IS NULL").toInt(),
                  2);
        EXPECT_EQ(db.scalar("SELECT \"Depth\" FROM \"Sample_LF\" WHERE \"SampleNo\" = 1").toDouble(), 55.5);
        EXPECT_EQ(db.scalar("SELECT count(*) FROM \"Sample_LF\" WHERE \"Sampling_Month\" = 0").toInt(), 3);
    }

    // Records made in the program are written whole: numbers as 0, texts
    // empty; the table holds exactly the records.
    std::vector<SampleSubheader> five(5);
    for (int i = 0; i < 5; ++i) {
        five[static_cast<std::size_t>(i)].SampleNo = i + 1;
        five[static_cast<std::size_t>(i)].LW_b = 3.0;
    }
    five[4].Remarks = "last";
    ASSERT_TRUE(writeWhole(path, five));
    const auto back = ReadSubheaders(path);
    ASSERT_EQ(back.size(), 5u);
    EXPECT_EQ(back, five);
    Database db(path);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM \"Sample_LF\" WHERE \"Vessel\" = '' AND \"Depth\" = 0").toInt(), 5);
}
