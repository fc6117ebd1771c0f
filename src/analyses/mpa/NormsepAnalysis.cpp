/*
 * Turns the rows of a results grid into start values for a normal mixture fit, fits them to one
 * sample's length frequencies and writes the fitted components into a grid. GatherStartEstimates
 * comes first and its value goes to RunNormsepFit; the components of that fit go to
 * WriteNORMSEPResults. TraceFit has to run after the writing, because the next gathering tells a
 * fitted cell from a typed one by comparing texts.
 */
#include "analyses/mpa/NormsepAnalysis.h"

#include "analyses/mpa/ComponentGrid.h"
#include "common/NumericInput.h"
#include "common/SpreadGrid.h"
#include "common/SpreadGridModel.h"
#include "numerics/Bhattacharya.h"
#include "numerics/NormalMixtureFit.h"

namespace {
// Text that is no number counts 0, which GatherStartEstimates passes on as no value given.
double cellOrZero(const SpreadGridModel& grid, int col, int row)
{
    bool ok = false;
    const double v = ConvertTextToDouble(grid.Text(col, row), &ok);
    return ok ? v : 0.0;
}
} // namespace

NormsepFitTrace TraceFit(const SpreadGridModel& grid)
{
    NormsepFitTrace trace;
    for (int r = 1; r <= grid.DataRowCnt(); ++r) {
        // The mean is trimmed because GatherStartEstimates compares it trimmed. The other two are
        // compared as they stand, so they must be kept with their blanks.
        trace.means << grid.Text(kApproxMeanCol, r).trimmed();
        trace.sds << grid.Text(kSDCol, r);
        trace.numbers << grid.Text(kPopulationCol, r);
    }
    return trace;
}

std::optional<NormsepStart> GatherStartEstimates(const SpreadGridModel& grid, QString* message,
                                                 const NormsepFitTrace* lastFit)
{
    const int k = grid.DataRowCnt();
    if (k == 0) {
        if (message)
            *message = QString::fromLatin1(kNoStartMeansMessage);
        return std::nullopt;
    }
    for (int r = 1; r <= k; ++r)
        if (grid.Text(kApproxMeanCol, r).trimmed().isEmpty()) {
            if (message)
                *message = QString::fromLatin1(kMissingStartMeanMessage);
            return std::nullopt;
        }
    NormsepStart start;
    start.means.resize(0, k - 1);
    start.sds.resize(0, k - 1);
    Array1<double> populations(0, k - 1);
    double total = 0;
    // A fitted number is a start value only while every component is the one
    // fitted: the proportions of the others would leave no room for a new one.
    bool sameComponents = lastFit && lastFit->means.size() == k;
    // Does not run when the number of rows has changed, which also keeps the index into the trace
    // within its range.
    for (int r = 1; sameComponents && r <= k; ++r)
        sameComponents = grid.Text(kApproxMeanCol, r).trimmed() == lastFit->means[r - 1];
    for (int r = 1; r <= k; ++r) {
        start.means(r - 1) = cellOrZero(grid, kApproxMeanCol, r);
        start.sds(r - 1) = cellOrZero(grid, kSDCol, r);
        populations(r - 1) = cellOrZero(grid, kPopulationCol, r);
        if (lastFit && r <= lastFit->means.size()) {
            const int i = r - 1;
            const bool meanChanged = grid.Text(kApproxMeanCol, r).trimmed() != lastFit->means[i];
            // Under a changed mean, an s.d. text equal to the fitted one is a leftover of that
            // fit; a different text was typed and stays.
            if (meanChanged && grid.Text(kSDCol, r) == lastFit->sds[i])
                start.sds(i) = 0.0;
            if (!sameComponents && grid.Text(kPopulationCol, r) == lastFit->numbers[i])
                populations(i) = 0.0;
        }
        total += populations(r - 1);
    }
    // The last proportion is implied by the others.
    start.proportions.resize(0, k - 2);
    // Numbers 30, 50 and 20 give 0.3 and 0.5, which leaves 0.2 for the last component. With one
    // component the array is empty and the loop does not run.
    for (int i = 0; i < k - 1; ++i)
        start.proportions(i) = total > 0 ? populations(i) / total : 0.0;
    return start;
}

MixtureFitResult RunNormsepFit(NormsepStart start, const SampleLF& sample, const std::atomic<bool>* cancel)
{
    Array1<double> frequencies(0, sample.NumClasses - 1);
    // The fit gets classes counted from 0, whatever the lower bound of the sample's own array.
    for (int i = 0; i < sample.NumClasses; ++i)
        frequencies(i) = sample.Frequencies(sample.Frequencies.lo() + i);
    return FitNormalMixture(start.means, start.sds, start.proportions, frequencies, 0.15, sample.LowerLimit,
                            sample.ClassInterval, 1e-8, kNormalMixtureModel, cancel);
}

void WriteNORMSEPResults(SpreadGrid& grid, const ResultGridSpec& spec, const Array2<double>& components)
{
    SpreadGridModel& model = grid;
    const int k = components.rows();
    if (k > model.MaxRows())
        model.SetMaxRows(k);
    Array1<double> means(0, k - 1), sds(0, k - 1);
    for (int i = 0; i < k; ++i) {
        const int row = components.rowLo() + i;
        const int c0 = components.colLo();
        means(i) = components(row, c0);
        sds(i) = components(row, c0 + 1);
        model.SetNumber(kMeanCol, i + 1, means(i));
        model.SetNumber(kSDCol, i + 1, sds(i));
        model.SetNumber(kPopulationCol, i + 1, components(row, c0 + 3));
    }
    const Array1<double> si = ComputeSeparationIndices(means, sds);
    for (int i = 1; i < k; ++i) {
        // Index i compares component i with component i - 1, so it belongs in grid row i + 1.
        if (si(i) == static_cast<double>(kNoEstimate))
            model.SetText(kSICol, i + 1, QStringLiteral("n.a."));
        else
            model.SetNumber(kSICol, i + 1, si(i));
    }
    model.SetText(kSICol, 1, QStringLiteral("n.a."));
    FormatResultGrid(grid, spec);
}
