/*
 * Carries normal components between the results grid, the means-and-s.d. file and the separation
 * windows, and cuts single samples out of a copied length-frequency file. The layout comes from
 * BuildResultGridSpec and is applied by ResetResultGrid. ReadStoredGroups fetches a date's groups,
 * LoadStoredGroups writes them into the grid as texts, and ReadGroupsFromGrid turns the cells back
 * into groups. On loading, element k of the vector goes to row k + 1.
 */
#include "analyses/mpa/ComponentGrid.h"

#include "common/NumericInput.h"
#include "common/SignificantDigits.h"
#include "common/SpreadGrid.h"
#include "common/SpreadGridModel.h"
#include "datafiles/DataFileCheck.h"
#include "datafiles/FileFault.h"
#include "datafiles/LFQHeaderFile.h"
#include "numerics/Bhattacharya.h"
#include "numerics/ScalarHelpers.h"
#include "storage/Database.h"

#include <QColor>
#include <QFileInfo>

#include <cmath>

ResultGridSpec BuildResultGridSpec(bool showApproxMean, const LengthScale& scale)
{
    ResultGridSpec spec;
    spec.NumDataCols = 5;
    spec.NumDataRows = 10;
    // Entry 0 is the row-header column, so ColWidths[1] belongs to kApproxMeanCol; Decimals below
    // has no such entry and starts with data column 1.
    spec.ColWidths = {6, showApproxMean ? 13.0 : 0.0, 13, 10, 10, 10};
    const int sdDecimals = showApproxMean ? scale.decimals(3) : scale.decimals(2);
    spec.Decimals = {scale.decimals(2), scale.decimals(2), sdDecimals, 2, 3};
    spec.Headers = {QStringLiteral("Group"),      QStringLiteral("Approx. Mean"), QStringLiteral("Computed Mean"),
                    QStringLiteral("S.D."),       QStringLiteral("Population"),   QStringLiteral("S.I.")};
    spec.NumHeaderCols = 1;
    spec.NumHeaderRows = 1;
    return spec;
}

void FormatResultGrid(SpreadGrid& grid, const ResultGridSpec& spec)
{
    SpreadGridModel& model = grid;
    const int rows = model.MaxRows();
    SetGridColumnWidths(grid, spec, true);
    // A width of 0 hides the column (Bhattacharya's window has no start means).
    if (spec.ColWidths.size() > 1)
        grid.setColumnHidden(kApproxMeanCol - 1, spec.ColWidths[1] <= 0);
    SetGridColumnHeaders(grid, spec, true);
    model.SetAlign(1, 1, spec.NumDataCols, rows, CellAlign::Right);
    model.SetAlign(0, 0, spec.NumDataCols, 0, CellAlign::Center);
    model.SetBackColor(kApproxMeanCol, 0, kApproxMeanCol, rows, QColor(0xFF, 0xFF, 0xC0));
    model.SetCellType(1, 1, spec.NumDataCols, rows, CellType::Number);
    for (int c = 1; c <= spec.NumDataCols && c <= static_cast<int>(spec.Decimals.size()); ++c)
        model.SetDecimals(c, 1, c, rows, spec.Decimals[static_cast<std::size_t>(c - 1)]);
    // Row 1 of the index column holds a text.
    model.SetCellType(kSICol, 1, kSICol, 1, CellType::Static);
    model.SetAlign(kSICol, 1, kSICol, 1, CellAlign::Right);
}

void ResetResultGrid(SpreadGrid& grid, const ResultGridSpec& spec)
{
    SpreadGridModel& model = grid;
    ClearGridData(model);
    ApplyGridDimensions(grid, spec);
    // Comes last, as it formats the rows the grid has after it was resized.
    FormatResultGrid(grid, spec);
}

namespace {
double cellNumber(const SpreadGridModel& grid, int col, int row)
{
    bool ok = false;
    const double v = ConvertTextToDouble(grid.Text(col, row), &ok);
    return ok ? v : 0.0;
}
} // namespace

namespace {
void FillSeparationIndices(SpreadGridModel& grid, const std::vector<MSDGroup>& groups)
{
    grid.SetText(kSICol, 1, QStringLiteral("n.a."));
    // The first group has no predecessor, so the loop starts with the second: groups[1] is
    // compared with groups[0] and its index goes to row 2.
    for (std::size_t k = 1; k < groups.size(); ++k) {
        const MSDGroup& before = groups[k - 1];
        const MSDGroup& g = groups[k];
        const double si = SeparationIndex(before.mean, before.sd, g.mean, g.sd);
        // The number itself, as the windows' fits put it: a report reads
        // every digit of it, not a rounded text.
        if (si == static_cast<double>(kNoEstimate))
            grid.SetText(kSICol, static_cast<int>(k) + 1, QStringLiteral("n.a."));
        else
            grid.SetNumber(kSICol, static_cast<int>(k) + 1, si);
    }
}
} // namespace

std::optional<std::vector<MSDGroup>> ReadStoredGroups(const QString& msdPath, const MSDSampleDate& date,
                                                      QString* error)
{
    std::vector<MSDGroup> groups;
    // No file means no groups stored: an empty list, where nullopt would report a failure.
    if (!QFileInfo(msdPath).isFile())
        return groups;
    Database db; // outside the try: a statement the engine refused is named on the same connection
    try {
        db.open(msdPath, Database::Mode::ReadOnly);
        Statement q = db.prepare(QStringLiteral("SELECT \"Length\", \"SD\", \"Population\" FROM \"MSD_Measures\" "
                                                "WHERE \"DateYear\" = ? AND \"DateMonth\" = ? AND \"DateDay\" = ? "
                                                "ORDER BY rowid"));
        q.bind(1, date.year).bind(2, date.month).bind(3, date.day);
        while (q.step()) {
            MSDGroup g;
            double v = 0;
            // A field that yields no number becomes 0; its record stays in the list.
            g.mean = q.number(0, v) ? v : 0.0;
            g.sd = q.number(1, v) ? v : 0.0;
            g.population = q.number(2, v) ? v : 0.0;
            groups.push_back(g);
        }
    } catch (const DatabaseError& e) {
        // Groups read before the failure are dropped, so the caller does not get half a list.
        // error may be null.
        if (error)
            *error = RefusalOfRead(msdPath, QStringLiteral("MSD"), e, db);
        return std::nullopt;
    }
    return groups;
}

bool LoadStoredGroups(SpreadGridModel& grid, const std::vector<MSDGroup>& groups, int lengthDecimals)
{
    if (groups.empty())
        return false;
    const int n = static_cast<int>(groups.size());
    // Grows only. Rows below the last group are not cleared, so a grid that held more groups must
    // be reset first.
    if (n > grid.MaxRows())
        grid.SetMaxRows(n);
    for (int r = 1; r <= n; ++r) {
        const MSDGroup& g = groups[static_cast<std::size_t>(r - 1)];
        grid.SetText(kMeanCol, r, FormatDecimals(g.mean, lengthDecimals));
        grid.SetText(kSDCol, r, FormatDecimals(g.sd, lengthDecimals));
        grid.SetText(kPopulationCol, r, FormatDecimals(g.population, 2));
    }
    FillSeparationIndices(grid, groups);
    // Copied as text, so the start mean is the mean exactly as shown, rounding included.
    for (int r = 1; r <= n; ++r)
        grid.SetText(kApproxMeanCol, r, grid.Text(kMeanCol, r));
    return true;
}

int GroupWithoutSpread(const std::vector<MSDGroup>& groups, int lengthDecimals)
{
    // An s.d. of 0.004 becomes 0 with two decimals and is reported; with five it stays 0.004 and
    // passes. The negated test also catches a value that is not a number.
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (!(RoundToDecimals(groups[i].sd, lengthDecimals) > 0))
            return static_cast<int>(i) + 1;
    return 0;
}

QString NoSpreadMessage(int group, int lengthDecimals, const QString& remedy)
{
    // The remedy is added after the arg() calls, so a % in it is not taken for a placeholder.
    return QStringLiteral("The standard deviation of group %1 is 0 when kept with the %2 decimals of this file's "
                          "lengths: a group without spread can neither be subtracted from the sample nor saved. ")
               .arg(group)
               .arg(lengthDecimals) +
           remedy;
}

std::vector<MSDGroup> ReadGroupsFromGrid(const SpreadGridModel& grid, bool positiveMeansOnly)
{
    std::vector<MSDGroup> groups;
    const int last = grid.DataRowCnt();
    for (int r = 1; r <= last; ++r) {
        MSDGroup g{cellNumber(grid, kMeanCol, r), cellNumber(grid, kSDCol, r), cellNumber(grid, kPopulationCol, r)};
        // The rows kept close up: with row 2 empty, the group of row 3 becomes the second element,
        // so positions no longer match rows.
        if (positiveMeansOnly && !(g.mean > 0))
            continue;
        groups.push_back(g);
    }
    return groups;
}

MSDSampleDate LFQFileCopy::date(int s) const
{
    // Each list is checked by itself; a sample number outside it gives 0 for that part of the
    // date.
    const auto at = [s](const std::vector<std::int32_t>& v) {
        return s >= 1 && s <= static_cast<int>(v.size()) ? v[static_cast<std::size_t>(s - 1)] : 0;
    };
    return {at(header.Year), at(header.Month), at(header.Day)};
}

SampleLF LFQFileCopy::sample(int s) const
{
    SampleLF sample;
    sample.Unit = header.Unit;
    sample.SmallestML = header.SmallestML;
    sample.ClassInterval = static_cast<float>(header.ClassInterval);
    // The lower edge of the first class, half an interval below its midlength: 9 for a smallest
    // midlength of 10 and an interval of 2.
    sample.LowerLimit = static_cast<float>(header.SmallestML - header.ClassInterval / 2.0);
    bool good = s >= frequencies.rowLo() && s <= frequencies.rowHi() && frequencies.cols() > 0;
    if (good) {
        sample.Frequencies.resize(0, frequencies.cols() - 1);
        for (int c = 0; c < frequencies.cols(); ++c)
            sample.Frequencies(c) = frequencies(s, frequencies.colLo() + c);
        good = FillLFRecord(sample);
    }
    // The array is emptied and NumClasses set to 0 together, so that
    // BhattacharyaAnalysis::LoadSample() ends up without points.
    if (!good) {
        sample.Frequencies.resize(0, -1);
        sample.NumClasses = 0;
    }
    return sample;
}

LFQFileCopy CopyActiveLFQ(const QString& path)
{
    LFQFileCopy copy;
    copy.path = path;
    // Header and frequencies are those of the last read, whatever path is passed, so the copy must
    // be taken before another file is read.
    copy.header = MakeHeaderFromActiveLFQ();
    copy.frequencies = LFFrequencies;
    return copy;
}
