#include "analyses/growth_lf/ElefanScore.h"

#include "numerics/GrowthCurves.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Days of a common year before the first of each month; index 0 gives 0.
constexpr int kDaysBeforeMonth[13] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

bool finite(float x)
{
    return std::isfinite(x);
}
} // namespace

ElefanScorer::ElefanScorer(const ElefanData& data, const ElefanRestructured& restructured)
    : data_(&data), restructured_(&restructured)
{
    const int ns = data.numSamples;
    const int nc = data.numClasses;
    const float ci = data.classInterval;
    const float half = ci / 2.0f;
    scoring_ = restructured.RestructuredFrequencies;
    dirtyLo_.resize(0, ns, 1);
    dirtyHi_.resize(0, ns, 0);
    times_.resize(0, ns, 0.0f);
    lo_.resize(0, ns, 0.0f);
    hi_.resize(0, ns, 0.0f);
    for (int s = 1; s <= ns; ++s) {
        const int month = data.sampleMonth(s);
        const int before = (month >= 0 && month <= 12) ? kDaysBeforeMonth[month] : 0;
        times_(s) = static_cast<float>(data.sampleDay(s) + before) / 365.0f;
        lo_(s) = data.firstML(s) - half;
        hi_(s) = data.lastML(s) + half;
    }
    limits_.assign(static_cast<std::size_t>(nc + 4), 0.0f);
    float b = data.smallestML - half;
    for (int c = 1; c <= nc + 3; ++c) {
        limits_[static_cast<std::size_t>(c)] = b;
        b += ci;
    }
    fileUpper_ = data.largestML + half;
    inverseInterval_ = 1.0f / ci;
}

bool ElefanScorer::IsScorable(const ElefanCurve& curve, int numSamples)
{
    if (!finite(curve.loo) || !finite(curve.k) || !finite(curve.c) || !finite(curve.wp) ||
        !finite(curve.startSample) || !finite(curve.startLength))
        return false;
    if (!(curve.k > 0.0f) || !(curve.loo > 0.0f) || !(curve.startLength < curve.loo))
        return false;
    const float sample = std::nearbyint(curve.startSample);
    return sample >= 0.0f && sample <= static_cast<float>(numSamples);
}

float ElefanScorer::ComputeAnchorTime(float length, float time) const
{
    const float a = static_cast<float>(std::log(1.0f - length / curve_.loo) / curve_.k);
    if (curve_.c == 0.0f)
        return time + a;
    const double phase = kGrowthTwoPi * (static_cast<double>(time) - curve_.wp + 0.5);
    return static_cast<float>(static_cast<double>(time) + a + curve_.c * std::sin(phase) / kGrowthTwoPi);
}

float ElefanScorer::ComputeCurveLength(float time) const
{
    // The seasonal curve of the last score, fixed once its anchor is known
    // (identical to ComputeSeasonalVBGFLength).
    const double l = curve_.c == 0.0f ? ComputeVBGFLength(time, curve_.loo, curve_.k, anchor_) : seasonal_.length(time);
    float length = static_cast<float>(l);
    length = static_cast<float>(static_cast<double>(length) + 0.005);
    return length < 0.0f ? 0.0f : length;
}

void ElefanScorer::ScorePeakHit(int sample, float length)
{
    const float lo = lo_(sample);
    const float hi = hi_(sample);
    if (!(length >= lo && length <= hi))
        return;
    // The class hit is the one whose accumulated limits hold the length:
    // b(c) <= L < b(c + 1). The estimate from the class width is corrected
    // against the stored limits, so the result is that of a class-by-class walk.
    const int lastClass = data_->numClasses + 2;
    const float b1 = limits_[1];
    if (length < b1)
        return;
    const float estimate = std::floor((length - b1) * inverseInterval_) + 1.0f;
    int c = estimate < 1.0f ? 1 : (estimate > static_cast<float>(lastClass) ? lastClass : static_cast<int>(estimate));
    while (c > 1 && length < limits_[static_cast<std::size_t>(c)])
        --c;
    while (c <= lastClass && length >= limits_[static_cast<std::size_t>(c + 1)])
        ++c;
    if (c > lastClass || hi <= limits_[static_cast<std::size_t>(c)])
        return;

    const float value = scoring_(sample, c);
    esp_ += value;
    if (value <= 0.0f)
        return;
    // A hit peak counts once: zero its whole run of positive values.
    const int nc = data_->numClasses;
    int up = c;
    while (up <= nc && scoring_(sample, up) > 0.0f) {
        scoring_(sample, up) = 0.0f;
        ++up;
    }
    int down = c - 1;
    while (down >= 1 && scoring_(sample, down) > 0.0f) {
        scoring_(sample, down) = 0.0f;
        --down;
    }
    if (down + 1 < dirtyLo_(sample))
        dirtyLo_(sample) = down + 1;
    if (up - 1 > dirtyHi_(sample))
        dirtyHi_(sample) = up - 1;
}

double ElefanScorer::surelyAbove(int sample) const
{
    // The curve's exponent -K (t - t0) - a sin(2 pi (t - ts)) + a sin(2 pi (t0 - ts))
    // is at most -K (t - t0) + |a| + a sin(2 pi (t0 - ts)), so the curve is at
    // least Loo (1 - exp(that)). Where this bound exceeds the lower limit (or
    // 0) by a margin larger than every rounding of the traced length, the
    // traced length is surely above it and the trace goes on.
    const double loo = curve_.loo;
    const double floor = std::max(static_cast<double>(lo_(sample)), 0.0) + 0.001 + 1.0e-6 * loo;
    if (!(floor < loo))
        return std::numeric_limits<double>::infinity();
    const double t = anchor_ + (exponentSlack_ - std::log(1.0 - floor / loo)) / curve_.k;
    return t + 1.0e-9 + 1.0e-12 * std::fabs(t);
}

float ElefanScorer::ComputeRn(const ElefanCurve& curve)
{
    esp_ = 0.0f;
    if (!IsScorable(curve, data_->numSamples) || !(restructured_->AvailableSumOfPeaks > 0.0f)) {
        anchor_ = 0.0f;
        return 0.0f;
    }
    curve_ = curve;
    const int start = static_cast<int>(std::nearbyint(curve.startSample));
    anchor_ = ComputeAnchorTime(curve.startLength, times_(start));
    seasonal_ = SeasonalVBGFCurve(curve.loo, curve.k, anchor_, curve.c, curve.wp);
    exponentSlack_ = 0.0;
    if (curve.c != 0.0f) {
        const double amplitude = static_cast<double>(curve.c) * curve.k / kGrowthTwoPi;
        exponentSlack_ = std::fabs(amplitude) +
                         amplitude * std::sin(kGrowthTwoPi * (static_cast<double>(anchor_) - (curve.wp - 0.5)));
    }

    const float cap95 = static_cast<float>(0.95 * static_cast<double>(curve.loo));
    const bool capAt95 = !(fileUpper_ <= curve.loo);
    for (int s = 1; s <= data_->numSamples; ++s) {
        // Back, whole years at a time, until the curve is below the sample's
        // range; a length never falls below 0, so the trace also ends there.
        float t = times_(s);
        int years = 0;
        // Years in which the curve is sure to lie above the range are
        // stepped over without evaluating it.
        const double above = surelyAbove(s);
        for (; static_cast<double>(t) >= above && years < kMaxYearsTraced; ++years)
            t -= 1.0f;
        float length = ComputeCurveLength(t);
        for (; length > lo_(s) && length > 0.0f && years < kMaxYearsTraced; ++years) {
            t -= 1.0f;
            length = ComputeCurveLength(t);
        }
        // Forward, one cohort per year, until the curve leaves the range
        // (or passes 95 % of Loo when the file reaches beyond Loo).
        for (years = 0; years < kMaxYearsTraced; ++years) {
            ScorePeakHit(s, length);
            t += 1.0f;
            length = ComputeCurveLength(t);
            if (!(length <= hi_(s)) || (capAt95 && !(length <= cap95)))
                break;
        }
    }

    // Put back what the peak hits zeroed.
    const auto& restructured = restructured_->RestructuredFrequencies;
    for (int s = 1; s <= data_->numSamples; ++s) {
        for (int c = dirtyLo_(s); c <= dirtyHi_(s); ++c)
            scoring_(s, c) = restructured(s, c);
        dirtyLo_(s) = 1;
        dirtyHi_(s) = 0;
    }

    return ElefanScoreFromSums(esp_, restructured_->AvailableSumOfPeaks);
}

float ElefanScoreFromSums(float esp, float asp)
{
    // 10^(ESP/ASP) / 10, plus 0.0005 twice (once stored in single precision)
    // and cut to three decimals.
    float x = static_cast<float>(std::pow(10.0, static_cast<double>(esp / asp)));
    x = x / 10.0f;
    x = static_cast<float>(static_cast<double>(x) + 0.0005);
    return static_cast<float>(std::floor((static_cast<double>(x) + 0.0005) * 1000.0) / 1000.0);
}

ElefanStart ElefanScorer::BestStartAmong(const ElefanCurve& curve, int sample, float first, float last,
                                         float threshold)
{
    ElefanStart best;
    float bestScore = threshold;
    ElefanCurve trial = curve;
    trial.startSample = static_cast<float>(sample);
    const float half = data_->classInterval / 2.0f;
    for (float l = first; l <= last; l += half) {
        if (!(l < curve.loo))
            continue;
        trial.startLength = l;
        const float r = ComputeRn(trial);
        if (r > bestScore) {
            bestScore = r;
            best = {true, trial.startSample, l, r};
        }
    }
    return best;
}

ElefanStart ElefanScorer::BestStartInSampleRange(const ElefanCurve& curve, int sample)
{
    const float half = data_->classInterval / 2.0f;
    return BestStartAmong(curve, sample, data_->firstML(sample) - half, data_->lastML(sample) + half,
                          kSampleRangeThreshold);
}

ElefanStart ElefanScorer::BestStartInFileRange(const ElefanCurve& curve, int sample)
{
    const float half = data_->classInterval / 2.0f;
    return BestStartAmong(curve, sample, data_->smallestML, data_->largestML + half, kFileRangeThreshold);
}

ElefanStart MergeBestStarts(const ElefanStart* perSample, int count, float threshold)
{
    ElefanStart best;
    float bestScore = threshold;
    for (int i = 0; i < count; ++i) {
        if (perSample[i].found && perSample[i].score > bestScore) {
            best = perSample[i];
            bestScore = best.score;
        }
    }
    return best;
}

ElefanStart ElefanScorer::BestStartInSampleRanges(const ElefanCurve& curve)
{
    ElefanStart best;
    for (int s = 1; s <= data_->numSamples; ++s) {
        const ElefanStart b = BestStartInSampleRange(curve, s);
        if (b.found && (!best.found || b.score > best.score))
            best = b;
    }
    return best;
}

ElefanStart ElefanScorer::BestStartInFileRange(const ElefanCurve& curve)
{
    ElefanStart best;
    for (int s = 1; s <= data_->numSamples; ++s) {
        const ElefanStart b = BestStartInFileRange(curve, s);
        if (b.found && b.score > best.score)
            best = b;
    }
    return best;
}
