// Writing grouped length-frequency files from grids and reading them back.
#include "common/GridLayout.h"
#include "common/LFQGrid.h"
#include "common/SpreadGrid.h"
#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/LFQHeaderFile.h"
#include "datafiles/LFQWriter.h"

#include "TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {
class LFQFileTest : public TempDirTest {
protected:
    void SetUp() override { ResetSharedData(); }
    void TearDown() override { ResetSharedData(); }

    std::vector<QVariantList> rows(const QString& file, const QString& sql)
    {
        Database db(file, Database::Mode::ReadOnly);
        return db.rows(sql);
    }

    // The invariants every writer keeps: one header row; n x m frequency
    // records stored sample by sample, class by class; midlengths from the
    // header; sample numbers 1 .. n in both tables, one Sample_LF row each.
    void expectInvariants(const QString& file, int n, int m)
    {
        const auto header = rows(file, "SELECT \"Smallest_ML\", \"Class_Interval\" FROM \"Grouped_LF\"");
        ASSERT_EQ(header.size(), 1u);
        const double smallest = header[0][0].toDouble();
        const double interval = header[0][1].toDouble();
        const auto measures = rows(file, "SELECT \"SampleNo\", \"Midlength\" FROM \"GLF_Measures\" ORDER BY rowid");
        ASSERT_EQ(measures.size(), static_cast<std::size_t>(n * m));
        for (int s = 1; s <= n; ++s)
            for (int c = 1; c <= m; ++c) {
                const QVariantList& r = measures[static_cast<std::size_t>((s - 1) * m + c - 1)];
                EXPECT_EQ(r[0].toInt(), s);
                EXPECT_EQ(r[1].toDouble(), (c - 1) * interval + smallest);
            }
        const auto samples = rows(file, "SELECT \"SampleNo\" FROM \"Sample_LF\" ORDER BY \"SampleNo\"");
        ASSERT_EQ(samples.size(), static_cast<std::size_t>(n));
        for (int s = 1; s <= n; ++s)
            EXPECT_EQ(samples[static_cast<std::size_t>(s - 1)][0].toInt(), s);
    }

    static LFQHeader header(double smallest, double interval)
    {
        LFQHeader h;
        h.SpeciesName = "Lutjanus";
        h.OtherID = "Gulf 1998";
        h.Unit = "cm";
        h.MeasurementType = "Total length (TL)";
        h.Remarks = "test";
        h.SmallestML = smallest;
        h.ClassInterval = interval;
        return h;
    }
};

// A frequency grid of the given samples (columns) and classes (rows); cell
// (s, c) holds 10 * s + c unless listed as empty.
void fillGrid(SpreadGrid& grid, int samples, int classes, const QStringList& dates)
{
    grid.SetMaxCols(samples);
    grid.SetMaxRows(classes);
    for (int s = 1; s <= samples; ++s) {
        grid.SetText(s, 0, dates.value(s - 1));
        for (int c = 1; c <= classes; ++c)
            grid.SetNumber(s, c, 10 * s + c);
    }
}
} // namespace

TEST_F(LFQFileTest, WriteThenReadBackKeepsTheInvariants)
{
    const QString file = CopyTemplateTo("LFQ", dir_.path());
    SpreadGrid grid;
    // Samples entered out of date order; the editor sorts them before saving.
    fillGrid(grid, 3, 4, {"20/05/1999", "03/01/1999", "11/09/1998"});
    grid.SetText(2, 3, ""); // an empty cell is a zero
    bool ok = false;
    SortSampleColumnsByDate(grid, &ok);
    ASSERT_TRUE(ok);
    const LFQHeader h = header(10.5, 1);
    QString error;
    ASSERT_TRUE(WriteLFQFromImport(grid, file, h, &error)) << error.toStdString();
    // Written twice: the file is rewritten, not appended to.
    ASSERT_TRUE(WriteLFQFromImport(grid, file, h, &error)) << error.toStdString();
    expectInvariants(file, 3, 4);

    ReadLFQ(file);
    ASSERT_FALSE(ReadError);
    EXPECT_EQ(ActiveDataHeader.SpeciesName, "Lutjanus");
    EXPECT_EQ(ActiveDataHeader.NumSamples, 3);
    EXPECT_EQ(ActiveDataHeader.NumClasses, 4);
    EXPECT_EQ(ActiveDataHeader.LargestML, 13.5);
    // Sample numbers follow the dates; the frequencies moved with their columns.
    EXPECT_EQ(SampleYear(1), 1998);
    EXPECT_EQ(SampleMonth(1), 9);
    EXPECT_EQ(SampleDay(3), 20);
    EXPECT_EQ(LFFrequencies(1, 1), 31.0); // former column 3
    EXPECT_EQ(LFFrequencies(3, 4), 14.0); // former column 1
    EXPECT_EQ(LFFrequencies(2, 3), 0.0);  // the empty cell
    EXPECT_EQ(LFFrequencies(2, 4), 24.0);

    EXPECT_EQ(ActiveDataHeader.Remarks, "test");
}

// The import stores the grid's full matrix, zeros included, sample by
// sample, and each column header's date as it was typed; a grid with a
// column header that is no date or a cell that is no number is refused and
// nothing is written.
TEST_F(LFQFileTest, TheImportWritesTheFullMatrixOrNothing)
{
    const QString file = CopyTemplateTo("LFQ", dir_.path());
    SpreadGrid grid;
    grid.SetMaxCols(2);
    grid.SetMaxRows(3);
    grid.SetNumber(2, 2, 7);
    grid.SetText(1, 0, "05/11/1998");
    grid.SetText(2, 0, "5/11/98");
    QString error;
    ASSERT_TRUE(WriteLFQFromImport(grid, file, header(10, 2), &error)) << error.toStdString();
    const auto measures = rows(file, "SELECT \"SampleNo\", \"Midlength\", \"Frequency\" FROM \"GLF_Measures\" ORDER BY rowid");
    const double expected[6][3] = {{1, 10, 0}, {1, 12, 0}, {1, 14, 0}, {2, 10, 0}, {2, 12, 7}, {2, 14, 0}};
    ASSERT_EQ(measures.size(), 6u);
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(measures[static_cast<std::size_t>(i)][k].toDouble(), expected[i][k]) << i << "," << k;
    const auto dates = rows(file, "SELECT \"Sampling_Day\", \"Sampling_Month\", \"Sampling_Year\" FROM \"Sample_LF\" "
                                  "ORDER BY \"SampleNo\"");
    ASSERT_EQ(dates.size(), 2u);
    EXPECT_EQ(dates[0], (QVariantList{5LL, 11LL, 1998LL}));
    EXPECT_EQ(dates[1], (QVariantList{5LL, 11LL, 98LL}));

    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    written.close();
    const struct Flaw {
        const char* name;
        int col, row;
        const char* text;
    } flaws[] = {{"a column header without a date", 2, 0, ""}, {"a cell without a number", 1, 1, "abc"}};
    for (const Flaw& flaw : flaws) {
        SCOPED_TRACE(flaw.name);
        SpreadGrid flawed;
        fillGrid(flawed, 2, 3, {"05/11/1998", "06/11/1998"});
        flawed.SetText(flaw.col, flaw.row, flaw.text);
        error.clear();
        EXPECT_FALSE(WriteLFQFromImport(flawed, file, header(10, 2), &error));
        EXPECT_FALSE(error.isEmpty());
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), bytes);
        written.close();
    }
}

TEST_F(LFQFileTest, TheHeaderOfTheFileReadHasItsClassLimitsAndDates)
{
    const QString file = CopyTemplateTo("LFQ", dir_.path());
    Array2<double> f(1, 2, 1, 38, 1.0);
    ASSERT_TRUE(WriteLFQFile(file, header(10.5, 1), std::vector<SampleDate>{{2001, 3, 7}, {2001, 4, 7}}, f));
    ReadLFQ(file);
    ASSERT_FALSE(ReadError);
    const LFQHeader made = MakeHeaderFromActiveLFQ();
    EXPECT_EQ(made.LargestML, 47.5);
    EXPECT_EQ(made.NumClasses, 38);
    EXPECT_EQ(made.NumSamples, 2);
    EXPECT_EQ(made.FileName, file);
    EXPECT_EQ(made.Unit, "cm");
    EXPECT_EQ(made.LowerLimit, 10.0);
    EXPECT_EQ(made.UpperLimit, 48.0);
    ASSERT_EQ(made.Month.size(), 2u);
    EXPECT_EQ(made.Month[1], 4);
    EXPECT_EQ(made.Year[0], 2001);
}

TEST_F(LFQFileTest, WholeFileWriteIsAllOrNothing)
{
    const QString file = CopyTemplateTo("LFQ", dir_.path());
    Array2<double> f(1, 2, 1, 3, 4.0);
    ASSERT_TRUE(WriteLFQFile(file, header(10, 2), std::vector<SampleDate>{{2000, 1, 1}, {2000, 2, 1}}, f));
    // One sample header too few: refused before anything is written.
    Array2<double> g(1, 3, 1, 3, 9.0);
    QString error;
    EXPECT_FALSE(WriteLFQFile(file, header(20, 2), std::vector<SampleDate>{{2000, 1, 1}}, g, &error));
    EXPECT_FALSE(error.isEmpty());
    // A file without the frequency table fails inside the transaction: the header stays.
    {
        Database db(file);
        db.execute("ALTER TABLE \"GLF_Measures\" RENAME TO \"Other\"");
    }
    EXPECT_FALSE(WriteLFQFile(file, header(20, 2), std::vector<SampleDate>{{2000, 1, 1}}, Array2<double>(1, 1, 1, 1, 1.0), &error));
    EXPECT_EQ(rows(file, "SELECT \"Smallest_ML\" FROM \"Grouped_LF\"")[0][0].toDouble(), 10.0);
    EXPECT_EQ(rows(file, "SELECT count(*) FROM \"Sample_LF\"")[0][0].toInt(), 2);
}
