/*
 * Scores ELEFAN growth curves along a list of K values for one Loo, or over a grid of Loo and K,
 * and turns the results into maxima, a smoothed trend, plot positions and cell colours. The input
 * checks stand apart: the compute functions do not repeat them, so a caller runs them first. The K
 * scan's table carries score, K, starting sample and starting length in columns 1 to 4, and both
 * the maximum and the trend read it by those positions. Parallel work uses one scorer per worker
 * and separate result cells, so the results need no lock. A cancelled run still returns its
 * arrays, with 0 in cells that were not scored.
 */
#include "analyses/growth_lf/ElefanScan.h"

#include "analyses/growth_lf/ElefanWork.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace {
int nearest(float x)
{
    // Follows the current rounding mode, by default halves to even: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(x));
}

bool finite(float x)
{
    return std::isfinite(x);
}
} // namespace

// ---- messages

QString ElefanStartPointMissingMessage()
{
    return QStringLiteral("ERROR! Please enter value for the starting point before proceeding.");
}

QString ElefanStartAboveLooRangeMessage()
{
    return QStringLiteral("ERROR! The starting length is greater than the range of values to evaluate for Loo. "
                          "Please adjust parameters.");
}

QString ElefanLooFixedMessage()
{
    return QStringLiteral("ERROR! The asymptotic length (Loo) cannot be fixed. Please adjust parameters.");
}

QString ElefanStartAboveScanLooMessage()
{
    return QStringLiteral("ERROR! The starting length is not below the asymptotic length (Loo). "
                          "Please adjust parameters.");
}

QString ElefanLooInvalidMessage()
{
    return QStringLiteral("The input for the asymptotic length (Loo) is invalid. Please check input.");
}

QString ElefanKInvalidMessage()
{
    return QStringLiteral("The input for the VBGF growth constant (K) is invalid. Please check input.");
}

// ---- K-scan

ElefanCheck CheckKScanInput(const KScanInput& input)
{
    if (!finite(input.loo) || !(input.loo > 0.0f))
        return ElefanCheck::Fail(ElefanLooInvalidMessage(), QStringLiteral("Invalid Input"));
    // Written as a negated "less than" so that a NaN starting length fails too. A free start skips
    // this, since its starting length is not used.
    if (input.fixStart && !(input.startLength < input.loo))
        return ElefanCheck::Fail(ElefanStartAboveScanLooMessage(), QStringLiteral("Invalid Input"));
    return ElefanCheck::Pass();
}

std::vector<float> KScanValues()
{
    // A single-precision counter from 0.001, by 0.01 up to just past 1 and
    // by 0.1 after that; each value cut to two decimals.
    std::vector<float> values;
    // The extra 0.001 keeps accumulated rounding from pushing a value just under its hundredth,
    // where the floor would lose 0.01.
    float k = 0.001f;
    float step = 0.01f;
    // The test comes before the step, so the last value lies just past the limit: 0.011 gives
    // 0.01, 1.001 gives 1.00 and switches the step, 1.101 gives 1.10, and 9.901 still passes and
    // adds 10.00. That makes 100 values up to 1 and 90 above it.
    while (k < 10.0f) {
        k = k + step;
        values.push_back(std::floor(100.0f * k) / 100.0f);
        if (k > 1.0f)
            step = 0.1f;
    }
    return values;
}

KScanResult ComputeELEFANKScan(const ElefanData& data, const ElefanRestructured& restructured,
                               const KScanInput& input, const ElefanRunControl& control)
{
    KScanResult result;
    // Rows and columns start at 0 but the scan fills them from 1. The table must have room for
    // every value of KScanValues, as fillRow does not check the row.
    result.table.resize(0, kKScanTableRows, 0, 4, 0.0f);
    const std::vector<float> ks = KScanValues();
    const int rows = static_cast<int>(ks.size());
    auto& table = result.table;
    const auto fillRow = [&](int index, ElefanScorer& scorer, const ElefanCurve& curve) {
        const int row = index + 1;
        table(row, 1) = scorer.ComputeRn(curve);
        table(row, 2) = curve.k;
        table(row, 3) = curve.startSample;
        table(row, 4) = curve.startLength;
    };

    if (input.fixStart) {
        // One score per K: not worth the threads.
        ElefanScorer scorer(data, restructured);
        result.cancelled = !ElefanParallelFor(rows, 1, control, [&](int index, int) {
            fillRow(index, scorer,
                    {input.loo, ks[static_cast<std::size_t>(index)], input.c, input.wp, input.startSample,
                     input.startLength});
        });
        result.maximum = KScanMaximum(table, input.loo, input.c, input.wp);
        return result;
    }

    // With a free starting point every (K, starting sample) pair is one piece
    // of work, handed out in order of K: the small K, whose curves cross the
    // samples' ranges in many years, come first, so that no worker is left
    // with a long piece at the end. The per-sample bests of a K are merged in
    // sample order by the worker that finishes its last sample, which also
    // scores the row and reports the K done.
    const int n = data.numSamples;
    // Piece p stands for K index p / n and sample p % n + 1: with n = 5, piece 12 is K index 2,
    // sample 3.
    const int pieces = rows * n;
    // Every candidate starting point of every K, each score cut short by
    // about half on average once a good start is known.
    double candidates = 0.0;
    for (int s = 1; s <= n; ++s)
        candidates += static_cast<double>(StartingLengths(data, s).size());
    const ElefanWorkEstimate estimate(data, input.loo);
    double evaluations = 0.0;
    for (const float k : ks)
        evaluations += 0.5 * candidates * estimate.evaluations(k);
    const int workers = ElefanWorkerCountForWork(control, pieces, evaluations);
    ElefanWorkerScorers scorers(data, restructured, workers);
    // One slot per piece, written only by the worker that runs it; the slots of one K lie side by
    // side in sample order.
    std::vector<ElefanStart> best(static_cast<std::size_t>(pieces));
    std::vector<std::atomic<int>> samplesLeft(static_cast<std::size_t>(rows));
    // Relaxed stores are enough here because the workers have not started yet.
    for (auto& left : samplesLeft)
        left.store(n, std::memory_order_relaxed);
    // The best score any sample of a K has reached so far.
    std::vector<std::atomic<float>> bestOfK(static_cast<std::size_t>(rows));
    // Starts at the same threshold the merge uses below, so the shared best cuts nothing short
    // that the merge could still accept.
    for (auto& b : bestOfK)
        b.store(ElefanScorer::kSampleRangeThreshold, std::memory_order_relaxed);
    std::mutex progressMutex;
    int rowsDone = 0;
    // The inner control leaves out the progress callback: it would count pieces, while the caller
    // is told about finished K values.
    ElefanRunControl inner;
    inner.threads = workers;
    inner.cancel = control.cancel;
    const bool complete = ElefanParallelFor(pieces, workers, inner, [&](int piece, int worker) {
        ElefanScorer& scorer = scorers.get(worker);
        const int index = piece / n;
        const int sample = piece % n + 1;
        // The first pieces of a K build, one each, the bounds of the K values
        // after it, so that the workers do not all wait for them together.
        if (sample - 1 < workers && index + sample < rows)
            scorer.PrepareBoundsAhead(
                {input.loo, ks[static_cast<std::size_t>(index + sample)], input.c, input.wp, 0.0f, 0.0f});
        ElefanCurve curve{input.loo, ks[static_cast<std::size_t>(index)], input.c, input.wp, 0.0f, 0.0f};
        best[static_cast<std::size_t>(piece)] =
            scorer.BestStartInSampleRange(curve, sample, &bestOfK[static_cast<std::size_t>(index)]);
        // fetch_sub returns the count before the subtraction, so exactly one worker sees 1, the
        // last to finish this K. The acquire-release order makes the other workers' slots in best
        // visible to it before the merge.
        if (samplesLeft[static_cast<std::size_t>(index)].fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        const ElefanStart b = MergeBestStarts(&best[static_cast<std::size_t>(index * n)], n,
                                              ElefanScorer::kSampleRangeThreshold);
        // Without an accepted start the curve keeps sample 0 and length 0, and the row is still
        // scored and filled.
        if (b.found) {
            curve.startSample = b.sample;
            curve.startLength = b.length;
        }
        fillRow(index, scorer, curve);
        // Held across the callback so that calls come one at a time with a rising count; a slow
        // callback delays other workers that finish a K. The scoring above stays outside the lock.
        std::lock_guard lock(progressMutex);
        ++rowsDone;
        if (control.progress)
            control.progress(rowsDone, rows);
    });
    result.cancelled = !complete;

    result.maximum = KScanMaximum(table, input.loo, input.c, input.wp);
    return result;
}

ElefanMaximum KScanMaximum(const Array2<float>& table, float loo, float c, float wp)
{
    ElefanMaximum m;
    float best = -99.0f;
    int bestRow = 0;
    for (int i = 1; i <= std::min(kKScanTableRows, table.rowHi()); ++i) {
        // Strictly greater, so among equal scores the first row wins, which in a scan is the
        // smallest K. A NaN score never wins.
        if (table(i, 1) > best) {
            best = table(i, 1);
            bestRow = i;
        }
    }
    // No row beat -99: the default maximum goes back without Loo, C or WP filled in.
    if (bestRow == 0)
        return m;
    m.row = bestRow;
    m.loo = loo;
    m.c = c;
    m.wp = wp;
    m.k = table(bestRow, 2);
    m.startSample = table(bestRow, 3);
    m.startLength = table(bestRow, 4);
    m.score = best;
    return m;
}

// ---- trend line

int ElefanTrendWidth(int requested)
{
    // The width ends up odd, so a window has a middle row: 4 becomes 5 and 14 becomes 15. The step
    // up cannot pass 15, as 15 is odd itself.
    int w = requested < 3 ? 3 : (requested > 15 ? 15 : requested);
    if (w % 2 == 0)
        ++w;
    return w;
}

KScanTrendResult ComputeKScanTrend(const Array2<float>& table, int width, float loo, float c, float wp)
{
    KScanTrendResult result;
    const int w = ElefanTrendWidth(width);
    result.width = w;
    result.trend.resize(1, kKScanTrendRows, 0.0f);
    auto& trend = result.trend;
    // An empty table (no scan yet) reads as zeros.
    const auto cell = [&](int row, int col) {
        return (row >= table.rowLo() && row <= table.rowHi() && col >= table.colLo() && col <= table.colHi())
                   ? table(row, col)
                   : 0.0f;
    };
    const auto rn = [&](int row) { return cell(row, 1); };
    const float wf = static_cast<float>(w);
    // Whole because w is odd, so the roundings below change nothing. For w = 5, h is 2: rows 1 and
    // 2 lead, rows 3 to n - 2 use the full window, and the last two trail, each row being averaged
    // once.
    const float h = (wf - 1.0f) / 2.0f;
    const int n = kKScanTrendRows;
    const auto average = [&](int i, int from, int to) {
        for (int j = from; j <= to; ++j)
            trend(i) = trend(i) + rn(j);
        // Divides by the full width even where the window is cut off, so the end rows are pulled
        // towards 0: with w = 5, row 1 is the sum of rows 1 to 3 over 5.
        trend(i) = trend(i) / wf;
    };
    // Leading rows: the part of the centred window that lies within the rows.
    for (int i = 1; i <= static_cast<int>(std::floor(h)); ++i)
        average(i, 1, nearest(h + static_cast<float>(i)));
    // Middle rows: the centred window.
    for (int i = nearest(h + 1.0f); i <= nearest(static_cast<float>(n) - h); ++i)
        average(i, nearest(static_cast<float>(i) - h), static_cast<int>(std::floor(static_cast<float>(i) + h)));
    // Trailing rows.
    for (int i = nearest(std::floor(static_cast<float>(n) - h) + 1.0f); i <= n; ++i)
        average(i, nearest(static_cast<float>(i) - h), n);

    float best = -99.0f;
    // Starts at 1, not 0, so the maximum names a real row even if nothing beats -99.
    int bestRow = 1;
    for (int i = 1; i <= n; ++i) {
        if (trend(i) > best) {
            best = trend(i);
            bestRow = i;
        }
    }
    ElefanMaximum& m = result.maximum;
    m.row = bestRow;
    m.loo = loo;
    m.c = c;
    m.wp = wp;
    // K and the starting point come from the scan's row at the trend's peak, while the score is
    // the smoothed one, not that row's own.
    m.k = cell(bestRow, 2);
    m.startSample = cell(bestRow, 3);
    m.startLength = cell(bestRow, 4);
    m.score = best;
    return result;
}

bool KScanTrendSegmentDrawn(int row, int width)
{
    const int w = ElefanTrendWidth(width);
    // Trims both ends, more for wider windows: at width 5, rows 2 to kKScanTrendRows - 7 pass.
    return row + 1 < kKScanTrendRows - w && row + 1 > w - 3;
}

double KScanPlotX(double k)
{
    // Each tenfold step in K is 37.5 wide: 0.1 falls at 20, 1 at 57.5 and 10 at 95. K must be
    // above 0 for a finite position.
    return 57.5 + 37.5 * std::log10(k);
}

double KScanPlotY(double score)
{
    // Higher scores get smaller values: 0 falls at 70 and 1 at 5.
    return 70.0 - 65.0 * score;
}

// ---- response surface

ElefanCheck CheckResponseSurfaceInput(const SurfaceInput& in)
{
    // Exactly 0 counts as not entered.
    if (in.startSample == 0.0f || in.startLength == 0.0f || !finite(in.startSample) || !finite(in.startLength))
        return ElefanCheck::Fail(ElefanStartPointMissingMessage(), QStringLiteral("Invalid Action"));
    if (!(in.looFrom > in.startLength))
        return ElefanCheck::Fail(ElefanStartAboveLooRangeMessage(), QStringLiteral("Invalid Input"));
    if (in.looFrom == in.looTo)
        return ElefanCheck::Fail(ElefanLooFixedMessage(), QStringLiteral("Invalid Input"));
    // "To" below "From" is allowed, but the range must stay above the starting length.
    if (!(in.looTo > in.startLength) || !finite(in.looTo) || !finite(in.looFrom))
        return ElefanCheck::Fail(ElefanStartAboveLooRangeMessage(), QStringLiteral("Invalid Input"));
    // Equal K ends are accepted, unlike equal Loo ends; the K step is then 0 and the grid repeats
    // one K.
    if (!(in.kFrom > 0.0f) || !(in.kTo > 0.0f) || !finite(in.kFrom) || !finite(in.kTo))
        return ElefanCheck::Fail(ElefanKInvalidMessage(), QStringLiteral("Invalid Input"));
    return ElefanCheck::Pass();
}

ResponseSurface ComputeELEFANResponseSurface(const ElefanData& data, const ElefanRestructured& restructured,
                                             const SurfaceInput& in, const ElefanRunControl& control)
{
    ResponseSurface s;
    const int n = kSurfaceSize;
    s.score.resize(1, n, 1, n, 0.0f);
    s.loo.resize(1, n);
    s.k.resize(1, n);
    s.looHeading.resize(1, n);
    s.kHeading.resize(1, n);
    // Twenty steps span the range, so point 21 lands on the "to" value; from 0.5 to 1.5 the step
    // is 0.05. A step is negative where "to" lies below "from".
    const float dK = (in.kTo - in.kFrom) / 20.0f;
    const float dL = (in.looTo - in.looFrom) / 20.0f;
    float loo = in.looFrom;
    float k = in.kFrom;
    for (int i = 1; i <= n; ++i) {
        // The scored values are running sums while the headings are multiplied out, so the two may
        // differ in the last digits.
        s.loo(i) = loo;
        s.k(i) = k;
        loo = loo + dL;
        k = k + dK;
        s.looHeading(i) = dL * static_cast<float>(i - 1) + in.looFrom;
        s.kHeading(i) = dK * static_cast<float>(i - 1) + in.kFrom;
    }

    // A surface is a few hundred scores: only as many workers as pay off.
    double evaluations = 0.0;
    for (int c = 1; c <= n; ++c) {
        const ElefanWorkEstimate estimate(data, s.loo(c));
        for (int r = 1; r <= n; ++r)
            evaluations += estimate.evaluations(s.k(r));
    }
    const int workers = ElefanWorkerCountForWork(control, n, evaluations);
    ElefanWorkerScorers scorers(data, restructured, workers);
    // One piece is a whole column of one Loo, so two workers never write the same cell.
    const bool complete = ElefanParallelFor(n, workers, control, [&](int index, int worker) {
        ElefanScorer& scorer = scorers.get(worker);
        const int c = index + 1;
        for (int r = 1; r <= n; ++r)
            s.score(c, r) = scorer.ComputeRn({s.loo(c), s.k(r), in.c, in.wp, in.startSample, in.startLength});
    });
    s.cancelled = !complete;
    for (int c = 1; c <= n; ++c) {
        for (int r = 1; r <= n; ++r) {
            // Cells left at 0 by a cancelled run count towards the extremes as well.
            const float v = s.score(c, r);
            if (v > s.max)
                s.max = v;
            if (v < s.min)
                s.min = v;
        }
    }
    return s;
}

std::uint32_t SurfaceCellColour(float score, float min, float max)
{
    // The constants hold red in the lowest byte and blue in the third, as a Windows COLORREF does,
    // not the usual RGB order.
    constexpr std::uint32_t kLightCyan = 0xFFFF80;
    constexpr std::uint32_t kLightGreen = 0x80FF80;
    constexpr std::uint32_t kYellow = 0x00FFFF;
    constexpr std::uint32_t kOrange = 0x0080FF;
    constexpr std::uint32_t kRed = 0x0000FF;
    const float range = max - min;
    // A flat surface has no scale to divide by, and a NaN range also ends here.
    if (!(range > 0.0f))
        return kRed;
    // Five equal bands, each including its upper edge: with min -0.2 and max 0.8, a score of 0.3
    // gives about 0.5, yellow.
    const float f = (score - min) / range;
    if (f <= 0.2f)
        return kLightCyan;
    if (f <= 0.4f)
        return kLightGreen;
    if (f <= 0.6f)
        return kYellow;
    if (f <= 0.8f)
        return kOrange;
    return kRed;
}
