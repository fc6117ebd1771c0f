/*
 * Turns a length-frequency file into sample times, class lengths and root frequencies once, then
 * scores growth curves against that read-only copy. ShepherdScorer does the arithmetic for one
 * pair of Loo and K; the K-scan runs it in parallel over lists of K, the response surface over
 * columns of Loo, and both divide by the largest score they found. The K-scan and its trend line
 * pass the K of their maximum to ComputeShepherdStartLength, which works from the first sample's
 * date and the class lengths alone. The trend line needs a finished scan, because it reads the
 * scan's table and Loo.
 */
#include "analyses/growth_lf/ShepherdScan.h"

#include "datafiles/LengthClasses.h"
#include "datafiles/SharedData.h"
#include "numerics/DataUnit.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979;
constexpr double kTwoPi = 6.28318530717958;
} // namespace

QString ShepherdNoClassBelowLooMessage()
{
    return QStringLiteral("ERROR! No length class with fish lies below the asymptotic length (Loo), so every score "
                          "is 0. Please enter a larger Loo.");
}

ShepherdData MakeShepherdData(const LFQHeader& header, const Array1<std::int16_t>& day,
                              const Array1<std::int16_t>& month, const Array1<std::int16_t>& year,
                              const Array2<double>& frequencies)
{
    ShepherdData d;
    d.numSamples = header.NumSamples;
    d.numClasses = header.NumClasses;
    d.smallestML = static_cast<float>(header.SmallestML);
    d.classInterval = static_cast<float>(header.ClassInterval);
    d.unit = UnitNamed(header.Unit);
    // The midlength of the last class: with a smallest midlength of 5, an interval of 1 and 10
    // classes it is 5 + 9 * 1 = 14.
    d.largestML = d.smallestML + static_cast<float>(d.numClasses - 1) * d.classInterval;
    const int n = d.numSamples;
    const int nc = d.numClasses;
    d.sampleDay.resize(0, n);
    d.sampleMonth.resize(0, n);
    d.sampleYear.resize(0, n);
    d.times.resize(static_cast<std::size_t>(n));
    for (int s = 1; s <= n; ++s) {
        d.sampleDay(s) = day(s);
        d.sampleMonth(s) = month(s);
        // Years count from sample 1. Day 15 of month 3 in the first year gives 30 * 3 + 15 = 105
        // days, a time of 0.288; the same day a year later gives 470 days, 1.288.
        d.sampleYear(s) = year(s);
        // The day count in 32 bits, so that a long series does not wrap.
        const std::int32_t days = 30 * static_cast<std::int32_t>(month(s)) + day(s) +
                                  365 * (static_cast<std::int32_t>(year(s)) - year(1));
        d.times[static_cast<std::size_t>(s - 1)] = static_cast<float>(days) / 365.0f;
    }
    // One entry more than there are classes, because score() takes the time spent in class i from
    // the ages at lengths i and i + 1, the last class included.
    d.lengths.resize(static_cast<std::size_t>(nc + 1));
    for (int i = 1; i <= nc + 1; ++i)
        d.lengths[static_cast<std::size_t>(i - 1)] = d.smallestML + static_cast<float>(i - 1) * d.classInterval;
    // The samples of one class lie side by side, so the inner loop of score() walks straight
    // through memory. Negative frequencies are raised to 0 before the root, which would otherwise
    // give a NaN that spreads through every sum.
    d.rootFrequencies.resize(static_cast<std::size_t>(nc) * static_cast<std::size_t>(n));
    for (int i = 1; i <= nc; ++i)
        for (int s = 1; s <= n; ++s)
            d.rootFrequencies[static_cast<std::size_t>((i - 1) * n + (s - 1))] =
                static_cast<float>(std::sqrt(std::max(0.0, frequencies(s, i))));
    return d;
}

ShepherdData CopyShepherdDataFromSharedModel()
{
    return MakeShepherdData(ActiveDataHeader, SampleDay, SampleMonth, SampleYear, LFFrequencies);
}

// Only the address of the data is kept, so the data must outlive the scorer and stay unchanged
// while it scores.
ShepherdScorer::ShepherdScorer(const ShepherdData& data)
    : data_(&data), ages_(data.lengths.size(), 0.0f)
{
}

// Sums the waves twice, the second time with all ages a quarter of a year later. That turns each
// cosine into a sine (with its sign changed), so the root of the two squared sums is the length of
// the combined wave. A shift common to all sample times therefore leaves the score unchanged apart
// from rounding, and no birth date has to be known. K must not be 0.
float ShepherdScorer::score(float k, float loo)
{
    const ShepherdData& d = *data_;
    const int n = d.numSamples;
    const int nc = d.numClasses;
    const float rk = 1.0f / k;
    float sums[2] = {0.0f, 0.0f};
    const float phases[2] = {0.0f, 0.25f};
    for (int p = 0; p < 2; ++p) {
        // Loo - a equals Loo * exp(K * phase), so each age below is phase + ln(Loo / (Loo - l)) /
        // K. With Loo 100, K 0.5 and l 50 the ages are 1.386 and, a quarter year on, 1.636.
        const float a = static_cast<float>(static_cast<double>(loo) *
                                           (1.0 - std::exp(static_cast<double>(k) * static_cast<double>(phases[p]))));
        // Ages of the lengths below Loo on the curve shifted by the phase.
        for (int i = 0; i <= nc; ++i) {
            const float l = d.lengths[static_cast<std::size_t>(i)];
            // At or above Loo the logarithm has no finite value. Such entries keep ages from an
            // earlier call; the summing loop stops before it reads them.
            if (l < loo)
                ages_[static_cast<std::size_t>(i)] = static_cast<float>(
                    static_cast<double>(rk) * std::log(static_cast<double>(loo - a) / static_cast<double>(loo - l)));
        }
        float sum = 0.0f;
        for (int i = 0; i < nc; ++i) {
            // A class counts only if the next length is below Loo too: with lengths 10, 20, 30, 40
            // and Loo 35 the classes at 10 and 20 count, the one at 30 does not.
            if (!(d.lengths[static_cast<std::size_t>(i + 1)] < loo))
                break; // lengths grow with i: no later class counts either
            const float a0 = ages_[static_cast<std::size_t>(i)];
            const float a1 = ages_[static_cast<std::size_t>(i + 1)];
            const float dt = a1 - a0;
            const float tm = (a1 + a0) * 0.5f;
            // Averages the wave over the time the curve spends in the class: a crossing of half a
            // year gives 0.637, one of a whole year about 0. Two ages that round to the same
            // number would give 0 / 0, hence the test.
            const float w = dt == 0.0f
                                ? 0.0f
                                : static_cast<float>(std::sin(kPi * static_cast<double>(dt)) /
                                                     (kPi * static_cast<double>(dt)));
            const float* roots = &d.rootFrequencies[static_cast<std::size_t>(i * n)];
            for (int s = 0; s < n; ++s) {
                const float c = static_cast<float>(
                    static_cast<double>(w) *
                    std::cos(kTwoPi * static_cast<double>(tm - d.times[static_cast<std::size_t>(s)])));
                float term = roots[s] * c;
                term = term * dt;
                sum = sum + term;
            }
        }
        sums[p] = sum;
    }
    return static_cast<float>(std::sqrt(static_cast<double>(sums[0]) * sums[0] + static_cast<double>(sums[1]) * sums[1]));
}

std::vector<float> ShepherdKScanValues()
{
    std::vector<float> ks;
    float k = 0.09f;
    float step = 0.01f;
    while (k < 10.0f) {
        k = k + step;
        ks.push_back(k);
        // The test becomes true at the first K of 1 or more, and the wider step then stays for the
        // rest of the list. Changing the single-precision additions could move that switch and so
        // the number of rows, which ComputeShepherdKScan takes to be kShepherdScanRows.
        if (static_cast<int>(std::floor(k)) == 1)
            step = 0.1f;
    }
    return ks;
}

std::vector<float> ShepherdMaximumPassValues()
{
    std::vector<float> ks;
    float k = 0.09f;
    while (k < 10.0f) {
        k = k + 0.01f;
        ks.push_back(k);
    }
    return ks;
}

namespace {
// Scores of (loo, k) for every K of the list, spread over the workers.
bool ScoreAll(const ShepherdData& data, float loo, const std::vector<float>& ks, std::vector<float>& scores,
              const ElefanRunControl& control, int doneBefore, int total)
{
    const int count = static_cast<int>(ks.size());
    scores.assign(ks.size(), 0.0f);
    const int workers = ElefanWorkerCount(control, count);
    // Each worker gets its own scorer, because score() overwrites the scratch ages.
    std::vector<ShepherdScorer> scorers(static_cast<std::size_t>(workers), ShepherdScorer(data));
    ElefanRunControl inner;
    inner.cancel = control.cancel;
    // The caller sees one running count over several lists: doneBefore is what earlier lists have
    // finished, total the sum of all.
    if (control.progress)
        inner.progress = [&](int done, int) { control.progress(doneBefore + done, total); };
    // A call writes only the element of its own index, so the results need no lock and do not
    // depend on the order of the work.
    return ElefanParallelFor(count, workers, inner, [&](int index, int worker) {
        scores[static_cast<std::size_t>(index)] =
            scorers[static_cast<std::size_t>(worker)].score(ks[static_cast<std::size_t>(index)], loo);
    });
}
} // namespace

// Scores 991 + 182 = 1173 curves in two passes. The first, in steps of 0.01 throughout, only finds
// the divisor; the second fills the table. Above K = 1 the table's coarser steps can miss the
// peak, so its highest ratio may stay below 1.
ShepherdKScanResult ComputeShepherdKScan(const ShepherdData& data, float loo, const ElefanRunControl& control)
{
    ShepherdKScanResult r;
    r.table.resize(0, kKScanTableRows, 0, 4, 0.0f);
    const std::vector<float> maxKs = ShepherdMaximumPassValues();
    const std::vector<float> ks = ShepherdKScanValues();
    const int total = static_cast<int>(maxKs.size() + ks.size());
    std::vector<float> scores;
    if (!ScoreAll(data, loo, maxKs, scores, control, 0, total)) {
        r.cancelled = true;
        return r;
    }
    for (const float s : scores)
        if (s > r.maxScore)
            r.maxScore = s;
    // Written with a negation so that 0 and NaN are both refused before anything is divided by the
    // maximum.
    if (!(r.maxScore > 0.0f) || !std::isfinite(r.maxScore)) {
        r.check = ElefanCheck::Fail(ShepherdNoClassBelowLooMessage(), QStringLiteral("Invalid Input"));
        return r;
    }
    if (!ScoreAll(data, loo, ks, scores, control, static_cast<int>(maxKs.size()), total)) {
        r.cancelled = true;
        return r;
    }
    // Table rows count from 1 while the vectors count from 0.
    for (int row = 1; row <= kShepherdScanRows; ++row) {
        r.table(row, 1) = scores[static_cast<std::size_t>(row - 1)] / r.maxScore;
        r.table(row, 2) = ks[static_cast<std::size_t>(row - 1)];
    }
    const ElefanMaximum m = KScanMaximum(r.table, loo, 0.0f, 0.0f);
    r.maximum.row = m.row;
    r.maximum.loo = loo;
    r.maximum.k = m.k;
    r.maximum.score = m.score;
    r.maximum.startLength = ComputeShepherdStartLength(data, loo, m.k);
    return r;
}

ShepherdTrend ComputeShepherdTrendLine(const ShepherdData& data, const ShepherdKScanResult& scan, int width)
{
    ShepherdTrend t;
    t.trend = ComputeKScanTrend(scan.table, width, scan.maximum.loo, 0.0f, 0.0f);
    t.maximum.row = t.trend.maximum.row;
    t.maximum.loo = scan.maximum.loo;
    t.maximum.k = t.trend.maximum.k;
    t.maximum.score = t.trend.maximum.score;
    // Without a positive K there is no curve, and the starting length stays 0.
    if (t.maximum.k > 0.0f)
        t.maximum.startLength = ComputeShepherdStartLength(data, t.maximum.loo, t.maximum.k);
    return t;
}

// Twenty equal steps span each range, so both ends are scored: Loo from 100 to 140 gives columns 2
// apart. Values are relative to this surface's own maximum; to compare two surfaces, multiply each
// by its maxScore.
ShepherdSurface ComputeShepherdResponseSurface(const ShepherdData& data, float looFrom, float looTo, float kFrom,
                                               float kTo, const ElefanRunControl& control)
{
    ShepherdSurface s;
    const int n = kSurfaceSize;
    s.value.resize(1, n, 1, n, 0.0f);
    s.loo.resize(1, n);
    s.k.resize(1, n);
    s.looHeading.resize(1, n);
    s.kHeading.resize(1, n);
    const float dK = (kTo - kFrom) / 20.0f;
    const float dL = (looTo - looFrom) / 20.0f;
    // The scored values grow by repeated addition and the headings by multiplication, so the two
    // can differ in their last digits.
    float loo = looFrom;
    float k = kFrom;
    for (int i = 1; i <= n; ++i) {
        s.loo(i) = loo;
        s.k(i) = k;
        loo = loo + dL;
        k = k + dK;
        s.looHeading(i) = dL * static_cast<float>(i - 1) + looFrom;
        s.kHeading(i) = dK * static_cast<float>(i - 1) + kFrom;
    }
    const int workers = ElefanWorkerCount(control, n);
    std::vector<ShepherdScorer> scorers(static_cast<std::size_t>(workers), ShepherdScorer(data));
    // The work is split by column: a worker writes only to the column of its index, and progress
    // counts columns, not cells.
    s.cancelled = !ElefanParallelFor(n, workers, control, [&](int index, int worker) {
        const int c = index + 1;
        for (int r = 1; r <= n; ++r)
            s.value(c, r) = scorers[static_cast<std::size_t>(worker)].score(s.k(r), s.loo(c));
    });
    // A cancelled surface goes back with raw, partly filled scores that must not be shown as
    // ratios.
    if (s.cancelled)
        return s;
    // Normalised by the largest score shown, so that no cell exceeds 1.
    for (int c = 1; c <= n; ++c)
        for (int r = 1; r <= n; ++r)
            s.maxScore = std::max(s.maxScore, s.value(c, r));
    if (!(s.maxScore > 0.0f) || !std::isfinite(s.maxScore)) {
        s.check = ElefanCheck::Fail(ShepherdNoClassBelowLooMessage(), QStringLiteral("Invalid Input"));
        return s;
    }
    for (int c = 1; c <= n; ++c)
        for (int r = 1; r <= n; ++r)
            s.value(c, r) = s.value(c, r) / s.maxScore;
    return s;
}

// A limit belongs to the band below it: 0.2 is still light cyan.
std::uint32_t ShepherdBandColour(float v)
{
    if (v >= 0.0f && v <= 0.2f)
        return 0xFFFF80; // light cyan
    if (v > 0.2f && v <= 0.4f)
        return 0x80FF80; // light green
    if (v > 0.4f && v <= 0.6f)
        return 0x00FFFF; // yellow
    if (v > 0.6f && v <= 0.8f)
        return 0x0080FF; // orange
    return 0x0000FF;     // red
}

// Example: day 15 of month 3 is (15 + 59) / 365 = 0.203 years. With Loo 100, K 0.5 and a smallest
// midlength of 20 the tries give about -49, 9.6 and 45.19; the third is the first above 20 and is
// cut to 45.1.
float ComputeShepherdStartLength(const ShepherdData& data, float loo, float k)
{
    static constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    if (data.numSamples < 1 || !(k > 0.0f))
        return 0.0f;
    const int month = data.sampleMonth(1);
    const int c = month >= 1 && month <= 12 ? kDaysBefore[month - 1] : 0;
    // Two years are taken off because the loop adds one before its first try, which so lies a year
    // before the sample's date in the curve's first year.
    float t = static_cast<float>(data.sampleDay(1) + c) / 365.0f - 2.0f;
    float l = 0.0f;
    // Each try is one year older; the length approaches Loo, so the loop ends
    // when Loo is above the smallest midlength. The cap ends it otherwise.
    for (int tries = 0; tries < 100000; ++tries) {
        t = t + 1.0f;
        l = static_cast<float>(static_cast<double>(loo) *
                               (1.0 - std::exp(-static_cast<double>(k) * static_cast<double>(t))));
        // Once the exponential is too small for single precision the length equals Loo and can
        // grow no more.
        if (l > data.smallestML || l == loo)
            break;
    }
    // Cut to a tenth of the unit of the file's LengthScale (a tenth of a
    // millimetre for fish in metres, as in millimetres), where a tenth of a
    // metre would leave 0.
    const DataUnit unit = LengthScaleOf(data.classInterval, data.largestML, data.unit).unit;
    if (unit.power == 0)
        return std::floor(10.0f * l) / 10.0f;
    return static_cast<float>(unit.fromUnits(std::floor(10.0 * unit.toUnits(l)) / 10.0));
}
