#include "analyses/growth_lf/ElefanScore.h"

#include "numerics/DataUnit.h"
#include "numerics/GrowthCurves.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace {
// Days of a common year before the first of each month; index 0 gives 0.
constexpr int kDaysBeforeMonth[13] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

bool finite(float x)
{
    return std::isfinite(x);
}

// The float next below x, as std::nextafter(x, -infinity) gives it, without
// the library call (made once per starting length scored).
float floatBelow(float x)
{
    if (!std::isfinite(x))
        return x > 0.0f ? std::numeric_limits<float>::max() : x;
    if (x == 0.0f)
        return -std::numeric_limits<float>::denorm_min();
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
    return std::bit_cast<float>(x > 0.0f ? bits - 1u : bits + 1u);
}

// Whether a sum that is at most `most` surely stays at or below `limit`
// once in single precision.
bool surelyAtMost(double most, float limit)
{
    float mostFloat = static_cast<float>(most);
    if (static_cast<double>(mostFloat) < most)
        mostFloat = std::nextafter(mostFloat, std::numeric_limits<float>::infinity());
    return mostFloat <= limit;
}
} // namespace

ElefanScorer::ElefanScorer(const ElefanData& data, const ElefanRestructured& restructured)
    : data_(&data), lengthOffset_(LengthScaleOf(data.classInterval, data.largestML, data.unit).curveOffset()),
      restructured_(&restructured)
{
    const int ns = data.numSamples;
    const int nc = data.numClasses;
    const float ci = data.classInterval;
    const float half = ci / 2.0f;
    stride_ = nc + 3;
    const auto& rf = restructured.RestructuredFrequencies;
    values_.assign(static_cast<std::size_t>(ns + 1) * static_cast<std::size_t>(stride_), 0.0f);
    runs_.assign(values_.size(), 0);
    int runCount = 1; // run 0: the classes outside any peak
    for (int s = 1; s <= ns; ++s) {
        float* row = &values_[static_cast<std::size_t>(s) * static_cast<std::size_t>(stride_)];
        int* run = &runs_[static_cast<std::size_t>(s) * static_cast<std::size_t>(stride_)];
        for (int c = 0; c <= nc + 2; ++c)
            row[c] = (c >= rf.colLo() && c <= rf.colHi() && s <= rf.rowHi()) ? rf(s, c) : 0.0f;
        for (int c = 1; c <= nc; ++c)
            if (row[c] > 0.0f)
                run[c] = (c > 1 && row[c - 1] > 0.0f) ? run[c - 1] : runCount++;
    }
    runStamp_.assign(static_cast<std::size_t>(runCount), 0u);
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
    backTimes_.assign(static_cast<std::size_t>(ns + 1), {});
    for (int s = 0; s <= ns; ++s)
        backTimes_[static_cast<std::size_t>(s)].push_back(times_(s));
    lowerLog_.assign(static_cast<std::size_t>(ns + 1), 0.0);
    belowLog_.assign(static_cast<std::size_t>(ns + 1), 0.0);
    yearsAhead_.assign(static_cast<std::size_t>(ns + 2), 0.0);
    // The most each sample can add: a peak counts once, at most its height.
    peaksAhead_.assign(static_cast<std::size_t>(ns + 2), 0.0);
    for (int s = ns; s >= 1; --s) {
        const float* row = &values_[static_cast<std::size_t>(s) * static_cast<std::size_t>(stride_)];
        double heights = 0.0;
        float height = 0.0f;
        for (int c = 1; c <= nc + 1; ++c) {
            if (row[c] > 0.0f) {
                height = std::max(height, row[c]);
            } else {
                heights += height;
                height = 0.0f;
            }
        }
        peaksAhead_[static_cast<std::size_t>(s)] = peaksAhead_[static_cast<std::size_t>(s + 1)] + heights;
    }
    exitLog_.assign(static_cast<std::size_t>(ns + 1), 0.0);
    sampleTopLog_.assign(static_cast<std::size_t>(ns + 1), 0.0);
    classTopLog_.assign(static_cast<std::size_t>(nc + 3), 0.0);
    sines_.assign(std::size_t{1} << kSineBits, SineEntry{kNoKey, 0.0});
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
    // A = ln(1 - L / Loo) / K from the single-precision inputs, rounded to
    // single precision once: single-precision steps would lose up to 2e-4 of
    // it for a starting length close to Loo.
    const float a = static_cast<float>(std::log(1.0 - static_cast<double>(length) / curve_.loo) / curve_.k);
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
    length = static_cast<float>(static_cast<double>(length) + lengthOffset_);
    return length < 0.0f ? 0.0f : length;
}

[[gnu::always_inline]] inline double ElefanScorer::seasonSine(float time)
{
    const std::uint32_t key = std::bit_cast<std::uint32_t>(time);
    SineEntry& e = sines_[(key * 2654435761u) >> (32 - kSineBits)];
    if (e.key != key) {
        e.key = key;
        e.value = seasonal_.seasonSine(time);
    }
    return e.value;
}

[[gnu::always_inline]] inline double ElefanScorer::exponent(float time, bool seasonal)
{
    if (!seasonal)
        return -static_cast<double>(curve_.k) * (static_cast<double>(time) - anchor_);
    return seasonal_.exponentWithSine(time, seasonSine(time));
}

[[gnu::always_inline]] inline float ElefanScorer::lengthFromValue(double value) const
{
    // Rounded to single, plus the offset (0.005) rounded again; never below
    // 0. Each step keeps the order of its argument.
    float length = static_cast<float>(value);
    length = static_cast<float>(static_cast<double>(length) + lengthOffset_);
    return length < 0.0f ? 0.0f : length;
}

[[gnu::always_inline]] inline float ElefanScorer::curveLength(float time, bool seasonal, double& power,
                                                              double& exponentAtTime)
{
    // The same operations as ComputeCurveLength, so the same bits.
    exponentAtTime = exponent(time, seasonal);
    power = std::exp(exponentAtTime);
    return lengthFromValue(static_cast<double>(curve_.loo) * (1.0 - power));
}

void ElefanScorer::traceSample(int s, bool seasonal, float& esp)
{
    const float hi = hi_(s);
    const float lo = lo_(s);
    // Back, whole years at a time, until the curve is below the sample's
    // range; a length never falls below 0, so the trace also ends there.
    // Years in which the curve is sure to lie above the range are stepped
    // over without evaluating it.
    const double above = surelyAbove(lowerLog_[static_cast<std::size_t>(s)]);
    int years = yearsBackBelow(s, above);
    float t = backTimes_[static_cast<std::size_t>(s)][static_cast<std::size_t>(years)];
    double power = 0.0, e = 0.0;
    float length = curveLength(t, seasonal, power, e);
    // The last year the backward trace evaluated before it ended: the
    // forward trace's first year when it falls on the same time.
    float nextTime = 0.0f, nextLength = 0.0f;
    double nextPower = 0.0, nextExponent = 0.0;
    bool haveNext = false;
    for (; length > lo && length > 0.0f && years < kMaxYearsTraced; ++years) {
        nextTime = t;
        nextLength = length;
        nextPower = power;
        nextExponent = e;
        haveNext = true;
        t -= 1.0f;
        length = curveLength(t, seasonal, power, e);
    }

    // Forward, one cohort per year, until the curve leaves the range (or
    // passes 95 % of Loo when the file reaches beyond Loo). A year in which
    // the curve is surely beyond that is not evaluated.
    //
    // From one year to the next the exponent falls by about K, so
    // exp(exponent) follows from last year's by one product and a first-order
    // correction, within a relative error of about 1e-14 a year. Where both
    // ends of a band around the length so found, far wider than that error,
    // round to the same single-precision length, the traced length (which
    // rounds monotonically from its value) is that length, and exp is not
    // called; otherwise, and every kMaxChained years, it is.
    //
    // The loop works on local copies of what it reads, so that its stores
    // (the peak stamps) make the compiler reload nothing.
    const double loo = curve_.loo;
    const double k = curve_.k;
    const double yearFactor = yearFactor_;
    const double beyond = surelyAbove(exitLog_[static_cast<std::size_t>(s)]);
    const bool capAt95 = capAt95_;
    const float cap95 = cap95_;
    const float* const limits = limits_.data();
    const int lastClass = data_->numClasses + 2;
    const std::size_t row = static_cast<std::size_t>(s) * static_cast<std::size_t>(stride_);
    const float* const values = values_.data() + row;
    const int* const runs = runs_.data() + row;
    std::uint32_t* const stamps = runStamp_.data();
    const std::uint32_t number = scoreNumber_;
    float sum = esp;
    const auto stops = [&](float l) { return !(l <= hi) || (capAt95 && !(l <= cap95)); };
    // A peak hit: a length within the sample's range adds the value of the
    // class that holds it, b(c) <= L < b(c + 1), to the explained sum; the
    // class walk from class 1 stops without effect at a class whose lower
    // limit reaches the sample's upper limit.
    const float b1 = limits[1];
    const float inverseInterval = inverseInterval_;
    // The class hit, 0 when the length adds nothing.
    const auto hit = [&](float l) -> int {
        if (!(l >= lo && l <= hi) || l < b1)
            return 0;
        // A first guess from the class width (l >= b1, so truncation is the
        // floor), corrected against the accumulated limits: the class of
        // that walk.
        const float estimate = (l - b1) * inverseInterval + 1.0f;
        int c = estimate < static_cast<float>(lastClass) ? static_cast<int>(estimate) : lastClass;
        while (c > 1 && l < limits[c])
            --c;
        while (c <= lastClass && l >= limits[c + 1])
            ++c;
        if (c > lastClass || hi <= limits[c])
            return 0;
        // A trough (or an empty class) counts at every hit, a peak once per
        // score: later hits of its run add 0. Classes outside any peak share
        // one stamp that nothing reads.
        const float value = values[c];
        std::uint32_t& stamp = stamps[runs[c]];
        const float added = (!(value > 0.0f) || stamp != number) ? value : 0.0f;
        stamp = number;
        sum += added;
        return c;
    };
    // A slow curve stays several years in one class: the years before the
    // time from which it may reach the class's upper limit (or the sample's
    // upper limit, or 95 % of Loo) are surely in that class, so each adds
    // what the class adds at a repeated hit (a trough its value, a peak 0)
    // without evaluating the curve. The bound on that time holds for a curve
    // that never falls (C at most 1), whose traced lengths then never fall.
    const bool mayJump = jumpsInClass_;
    const double* const classTopLog = classTopLog_.data();
    const double sampleTopLog = sampleTopLog_[static_cast<std::size_t>(s)];
    const double lowestExponent = lowestExponent_;
    const double anchor = anchor_;
    const double inverseK = inverseK_;
    int chained = 0; // products since the last power computed afresh
    for (years = 0; years < kMaxYearsTraced; ++years) {
        const int c = hit(length);
        t += 1.0f;
        if (static_cast<double>(t) >= beyond)
            break;
        if (c > 0 && mayJump && !haveNext) {
            const double logTerm = std::max(classTopLog[c], sampleTopLog);
            double until = anchor + (lowestExponent - logTerm) * inverseK;
            until -= 1.0e-9 + 1.0e-12 * std::fabs(until);
            if (static_cast<double>(t) < until) {
                const float value = values[c];
                const float added = value > 0.0f ? 0.0f : value;
                bool ended = false;
                do {
                    if (++years >= kMaxYearsTraced) {
                        ended = true;
                        break;
                    }
                    sum += added;
                    t += 1.0f;
                    if (static_cast<double>(t) >= beyond) {
                        ended = true;
                        break;
                    }
                } while (static_cast<double>(t) < until);
                if (ended)
                    break;
                chained = kMaxChained; // last year's power is not at hand
            }
        }
        if (haveNext && t == nextTime) {
            haveNext = false;
            power = nextPower;
            length = nextLength;
            e = nextExponent;
            chained = 0;
            if (stops(length))
                break;
            continue;
        }
        haveNext = false;
        const double next = exponent(t, seasonal);
        // The power from last year's, and the traced length, when both ends
        // of the band round to the same single-precision value (the traced
        // length follows from that value alone).
        bool found = false;
        if (chained < kMaxChained) {
            const double chainedPower = power * yearFactor * (1.0 + ((next - e) + k));
            const double value = loo * (1.0 - chainedPower);
            const double band = loo * (std::fabs(chainedPower) * 1.0e-12 * static_cast<double>(chained + 2) + 1.0e-14);
            const float low = static_cast<float>(value - band);
            if (low == static_cast<float>(value + band)) {
                power = chainedPower;
                length = lengthFromValue(low);
                ++chained;
                found = true;
            }
        }
        if (!found) {
            power = std::exp(next);
            length = lengthFromValue(loo * (1.0 - power));
            chained = 0;
        }
        e = next;
        if (stops(length))
            break;
    }
    esp = sum;
}

double ElefanScorer::surelyAbove(double logTerm) const
{
    // The curve's exponent -K (t - t0) - a sin(2 pi (t - ts)) + a sin(2 pi (t0 - ts))
    // is at most -K (t - t0) + |a| + a sin(2 pi (t0 - ts)), so the curve is at
    // least Loo (1 - exp(that)). Where this bound exceeds the level by a
    // margin larger than every rounding of the traced length (see
    // prepareLoo), the traced length is surely above it.
    if (std::isnan(logTerm))
        return std::numeric_limits<double>::infinity();
    const double t = anchor_ + (exponentSlack_ - logTerm) * inverseK_;
    return t + 1.0e-9 + 1.0e-12 * std::fabs(t);
}

float ElefanScorer::espLimitFor(float beat)
{
    // The largest explained sum whose score is at most `beat`: the score
    // never falls as the sum grows, so a bisection over the single-precision
    // numbers in their order finds it. -infinity when every sum scores
    // above `beat`.
    if (!(beat > -std::numeric_limits<float>::infinity()))
        return -std::numeric_limits<float>::infinity();
    if (espLimitValid_ && beat == espLimitBeat_)
        return espLimit_;
    const float asp = restructured_->AvailableSumOfPeaks;
    const auto order = [](float f) {
        const std::int32_t i = std::bit_cast<std::int32_t>(f);
        return i >= 0 ? static_cast<std::int64_t>(i) : -static_cast<std::int64_t>(i & 0x7FFFFFFF);
    };
    const auto fromOrder = [](std::int64_t k) {
        return k >= 0 ? std::bit_cast<float>(static_cast<std::int32_t>(k))
                      : -std::bit_cast<float>(static_cast<std::int32_t>(-k));
    };
    const float lowest = -std::numeric_limits<float>::max();
    const float highest = std::numeric_limits<float>::max();
    float limit;
    if (!(ElefanScoreFromSums(lowest, asp) <= beat)) {
        limit = -std::numeric_limits<float>::infinity();
    } else if (ElefanScoreFromSums(highest, asp) <= beat) {
        limit = highest;
    } else {
        std::int64_t lo = order(lowest), hi = order(highest); // score(lo) <= beat < score(hi)
        while (hi - lo > 1) {
            const std::int64_t mid = lo + (hi - lo) / 2;
            if (ElefanScoreFromSums(fromOrder(mid), asp) <= beat)
                lo = mid;
            else
                hi = mid;
        }
        limit = fromOrder(lo);
    }
    espLimitBeat_ = beat;
    espLimit_ = limit;
    espLimitValid_ = true;
    return limit;
}

bool ElefanScorer::boundYearsAhead()
{
    // Forward years of sample s: from the year the backward trace ends,
    // after the curve is surely at or below the sample's lower limit (and
    // below the offset), to the year from which it is surely beyond its exit.
    // The curve's exponent is at least -K (t - t0) - |a| + a sin(2 pi (t0 - ts)).
    const int n = data_->numSamples;
    const double low = -std::fabs(seasonal_.amplitude()) + seasonal_.originTerm();
    yearsAhead_[static_cast<std::size_t>(n + 1)] = 0.0;
    for (int s = n; s >= 1; --s) {
        const double below = belowLog_[static_cast<std::size_t>(s)];
        const double beyond = surelyAbove(exitLog_[static_cast<std::size_t>(s)]);
        if (std::isnan(below) || !std::isfinite(beyond))
            return false;
        const double start = anchor_ + (low - below) * inverseK_ - 1.01;
        const double years = std::max(beyond - start, 0.0) + 3.0;
        yearsAhead_[static_cast<std::size_t>(s)] = yearsAhead_[static_cast<std::size_t>(s + 1)] + years;
    }
    // Far more additions than a file can need: no useful bound.
    return yearsAhead_[1] < 1.0e6;
}

int ElefanScorer::yearsBackBelow(int s, double time)
{
    // The times of sample s a whole number of years back, each one year
    // below the one before in single precision, as the trace steps them;
    // they fall strictly, so the first below `time` is found by a guess from
    // the sample's time and a short walk.
    std::vector<float>& back = backTimes_[static_cast<std::size_t>(s)];
    double guess = std::ceil(static_cast<double>(back[0]) - time);
    guess = guess < 0.0 ? 0.0 : (guess > kMaxYearsTraced ? kMaxYearsTraced : guess);
    int j = static_cast<int>(guess);
    if (j + 1 >= static_cast<int>(back.size())) {
        back.reserve(static_cast<std::size_t>(j) + 2);
        while (static_cast<int>(back.size()) <= j + 1)
            back.push_back(back.back() - 1.0f);
    }
    const float* at = back.data();
    while (j > 0 && !(static_cast<double>(at[j - 1]) >= time))
        --j;
    while (j < kMaxYearsTraced && static_cast<double>(at[j]) >= time) {
        ++j;
        if (j >= static_cast<int>(back.size())) {
            back.push_back(back.back() - 1.0f);
            at = back.data();
        }
    }
    return j;
}

void ElefanScorer::prepareLoo(float looValue)
{
    preparedLoo_ = looValue;
    const double loo = looValue;
    const double offset = lengthOffset_; // 0.005, or less for finer classes
    capAt95_ = !(fileUpper_ <= looValue);
    cap95_ = static_cast<float>(0.95 * loo);
    const auto logTerm = [&](float level) {
        const double floor = std::max(static_cast<double>(level), 0.0) + offset / 5 + 1.0e-6 * loo;
        return floor < loo ? std::log(1.0 - floor / loo) : std::numeric_limits<double>::quiet_NaN();
    };
    for (int s = 1; s <= data_->numSamples; ++s) {
        lowerLog_[static_cast<std::size_t>(s)] = logTerm(lo_(s));
        // The forward trace ends at the first length above the sample's
        // upper limit (or above 95 % of Loo when the file reaches beyond Loo).
        const float exit = capAt95_ ? std::min(hi_(s), cap95_) : hi_(s);
        exitLog_[static_cast<std::size_t>(s)] = logTerm(exit);
        // Lengths at or below this level are at or below the lower limit
        // (or, for a limit below 0, at 0) after their rounding.
        const double level = (lo_(s) > 0.0f ? static_cast<double>(lo_(s)) : -2 * offset) - 2 * offset - 1.0e-6 * loo;
        belowLog_[static_cast<std::size_t>(s)] =
            level < loo ? std::log(1.0 - level / loo) : std::numeric_limits<double>::quiet_NaN();
        sampleTopLog_[static_cast<std::size_t>(s)] = belowTopLog(capAt95_ ? std::min(hi_(s), cap95_) : hi_(s));
    }
    for (int c = 1; c <= data_->numClasses + 2; ++c)
        classTopLog_[static_cast<std::size_t>(c)] = belowTopLog(limits_[static_cast<std::size_t>(c + 1)]);
}

double ElefanScorer::belowTopLog(float level) const
{
    // A curve value this far below the level traces (rounded to single, plus
    // the offset, rounded again; each exponent and power within 1e-14 of its
    // value) to a length below it: ln(1 - that value / Loo). +infinity (no
    // time) when the value is not above 0, -infinity (every time) when it is
    // not below Loo.
    const double loo = preparedLoo_;
    const double value =
        static_cast<double>(level) - lengthOffset_ - 2.0e-6 * (std::fabs(static_cast<double>(level)) + loo);
    if (!(value > 0.0))
        return std::numeric_limits<double>::infinity();
    if (!(value < loo))
        return -std::numeric_limits<double>::infinity();
    return std::log(1.0 - value / loo);
}

float ElefanScorer::ComputeRn(const ElefanCurve& curve)
{
    return computeRn(curve, -std::numeric_limits<float>::infinity());
}

float ElefanScorer::computeRn(const ElefanCurve& curve, float beat)
{
    esp_ = 0.0f;
    scored_ = false;
    if (!IsScorable(curve, data_->numSamples) || !(restructured_->AvailableSumOfPeaks > 0.0f)) {
        anchor_ = 0.0f;
        return 0.0f;
    }
    curve_ = curve;
    scored_ = true;
    const int start = static_cast<int>(std::nearbyint(curve.startSample));
    anchor_ = ComputeAnchorTime(curve.startLength, times_(start));
    seasonal_ = SeasonalVBGFCurve(curve.loo, curve.k, anchor_, curve.c, curve.wp);
    exponentSlack_ = 0.0;
    if (curve.c != 0.0f) {
        exponentSlack_ = std::fabs(seasonal_.amplitude()) + seasonal_.originTerm();
        if (!sinesValid_ || sineWP_ != curve.wp) {
            for (SineEntry& e : sines_)
                e.key = kNoKey;
            sineWP_ = curve.wp;
            sinesValid_ = true;
        }
    }
    inverseK_ = 1.0 / static_cast<double>(curve.k);
    lowestExponent_ = -std::fabs(seasonal_.amplitude()) + seasonal_.originTerm();
    // Traced lengths never fall while one year's growth exceeds every
    // rounding of them, which a K this small would not ensure.
    jumpsInClass_ = std::fabs(curve.c) <= 1.0f && curve.k >= 1.0e-6f;
    yearFactor_ = std::exp(-static_cast<double>(curve.k));
    if (preparedLoo_ != curve.loo)
        prepareLoo(curve.loo);
    if (++scoreNumber_ == 0) {
        // The stamps wrapped round: start them afresh.
        std::fill(runStamp_.begin(), runStamp_.end(), 0u);
        scoreNumber_ = 1;
    }

    const bool seasonal = curve.c != 0.0f;
    const int n = data_->numSamples;
    // A score that cannot beat `beat` need not be finished: once the sum
    // so far, plus every peak the remaining samples hold, plus the most
    // that rounding can add to it, stays at or below the sum that scores
    // `beat`, the remaining samples are not traced.
    const float espLimit = espLimitFor(beat);
    const bool mayStop = espLimit > -std::numeric_limits<float>::infinity();
    // The bounds of the samples where the curve's cohorts lie: when even
    // their sum cannot beat `beat`, no sample is traced.
    bool bySamples = false;
    double u = 0.0;
    if (mayStop) {
        prepareBounds(curve);
        bySamples = boundPhase(seasonal, u);
        if (bySamples) {
            const double most = bounds_->totalBound(u) +
                                (bounds_->additionsAhead[1] + 1.0) * 1.2e-7 * bounds_->magnitudeAhead[1];
            if (surelyAtMost(most, espLimit)) {
                esp_ = 0.0f;
                return -std::numeric_limits<float>::infinity();
            }
            boundSamplesAhead(u);
        }
    }
    const bool byPeaks = mayStop && !bySamples && boundYearsAhead();
    float esp = 0.0f;
    for (int s = 1; s <= n; ++s) {
        traceSample(s, seasonal, esp);
        if ((byPeaks || bySamples) && s < n) {
            // Each later addition rounds by at most 2^-24 of the running sum
            // and there are at most so many of them; twice that is allowed.
            // The running sum stays within the sum so far plus every peak
            // ahead (troughs only lower the sum by more than their rounding
            // adds), and within the sum so far plus the magnitudes of every
            // addition ahead.
            const double sum = static_cast<double>(esp);
            const std::size_t next = static_cast<std::size_t>(s + 1);
            const double most =
                byPeaks ? sum + peaksAhead_[next] +
                              (yearsAhead_[next] + 1.0) * 1.2e-7 * (std::fabs(sum) + peaksAhead_[next])
                        : sum + boundAhead_[next] +
                              (bounds_->additionsAhead[next] + 1.0) * 1.2e-7 *
                                  (std::fabs(sum) + bounds_->magnitudeAhead[next]);
            if (surelyAtMost(most, espLimit)) {
                esp_ = esp;
                return -std::numeric_limits<float>::infinity();
            }
        }
    }
    esp_ = esp;

    return ElefanScoreFromSums(esp_, restructured_->AvailableSumOfPeaks);
}

std::shared_ptr<const ElefanCurveBounds> ElefanScorer::buildBounds(const ElefanCurve& curve)
{
    auto bounds = std::make_shared<ElefanCurveBounds>();
    ElefanCurveBounds& b = *bounds;
    b.loo = curve.loo;
    b.k = curve.k;
    b.c = curve.c;
    b.wp = curve.wp;
    const int n = data_->numSamples;
    const std::size_t size = static_cast<std::size_t>(n + 2);
    b.first.assign(size, 0);
    b.count.assign(size, 0);
    b.index.assign(size * ElefanCurveBounds::kBuckets, 0);
    b.phase.assign(size, 0.0);
    b.magnitudeAhead.assign(size, 0.0);
    b.additionsAhead.assign(size, 0.0);
    // Any origin a starting length below Loo gives: a sample's time plus
    // ln(1 - L / Loo) / K, the logarithm above ln 2^-24 for a single L
    // below a single Loo, plus at most a year of the seasonal shift.
    double latest = 0.0;
    for (int s = 0; s <= n; ++s)
        latest = std::max(latest, std::fabs(static_cast<double>(times_(s))));
    const double k = curve.k;
    b.anchorLimit = latest + 20.0 / k + 2.0;
    if (!(std::fabs(curve.c) <= 1.0f) || !(curve.loo > 0.0f) || !(curve.k > 0.0f))
        return bounds;
    // The curve's exponent at sample s: -K (t - t0) - a sin(2 pi (t - ts)) +
    // a sin(2 pi (t0 - ts)), its phase the part without t0.
    const SeasonalVBGFCurve shape(curve.loo, curve.k, 0.0, curve.c, curve.wp);
    ElefanSampleBoundInput in;
    in.loo = curve.loo;
    in.k = k;
    in.amplitude = shape.amplitude();
    in.largestTime = b.anchorLimit;
    in.phaseError = 1.0e-13 * (4.0 + 4.0 * k * (latest + b.anchorLimit) + 4.0 * std::fabs(in.amplitude));
    in.limits = limits_.data();
    in.lastClass = data_->numClasses + 2;
    in.capAt95 = !(fileUpper_ <= curve.loo);
    in.cap95 = static_cast<float>(0.95 * static_cast<double>(curve.loo));
    in.offset = lengthOffset_;
    for (int s = n; s >= 1; --s) {
        const std::size_t i = static_cast<std::size_t>(s);
        const std::size_t row = i * static_cast<std::size_t>(stride_);
        in.values = values_.data() + row;
        in.runs = runs_.data() + row;
        in.lower = lo_(s);
        in.upper = hi_(s);
        b.first[i] = static_cast<int>(b.phis.size());
        const ElefanSampleBound sample = bounder_.Bound(in, b.phis, b.mosts);
        if (!sample.valid)
            return bounds;
        b.count[i] = static_cast<int>(b.phis.size()) - b.first[i];
        ElefanIndexSteps(b.phis.data() + b.first[i], b.count[i], k, b.index.data() + i * ElefanCurveBounds::kBuckets,
                         ElefanCurveBounds::kBuckets);
        const double time = times_(s);
        const double phase = -k * time - (curve.c != 0.0f ? shape.amplitude() * shape.seasonSine(time) : 0.0);
        double reduced = phase - k * std::floor(phase / k);
        if (!(reduced >= 0.0 && reduced < k))
            reduced = 0.0;
        b.phase[i] = reduced;
        b.magnitudeAhead[i] = b.magnitudeAhead[i + 1] + sample.magnitude;
        b.additionsAhead[i] = b.additionsAhead[i + 1] + sample.additions;
    }
    ElefanAddTotalBound(b, n);
    b.valid = true;
    return bounds;
}

void ElefanScorer::prepareBounds(const ElefanCurve& curve)
{
    if (bounds_ && bounds_->loo == curve.loo && bounds_->k == curve.k && bounds_->c == curve.c &&
        bounds_->wp == curve.wp)
        return;
    bounds_ = sharedBounds_ ? sharedBounds_->Get(curve.loo, curve.k, curve.c, curve.wp,
                                                 [&] { return buildBounds(curve); })
                            : buildBounds(curve);
}

void ElefanScorer::PrepareBoundsAhead(const ElefanCurve& curve)
{
    if (sharedBounds_)
        sharedBounds_->Prefetch(curve.loo, curve.k, curve.c, curve.wp, [&] { return buildBounds(curve); });
}

bool ElefanScorer::boundPhase(bool seasonal, double& u) const
{
    // The exponent at sample s is phase[s] + u with u = K t0 + a sin(2 pi (t0 - ts)).
    if (!bounds_ || !bounds_->valid || !(std::fabs(static_cast<double>(anchor_)) <= bounds_->anchorLimit))
        return false;
    const double k = curve_.k;
    const double whole = k * static_cast<double>(anchor_) + (seasonal ? seasonal_.originTerm() : 0.0);
    u = whole - k * std::floor(whole / k);
    if (!(u >= 0.0))
        u = 0.0;
    if (u >= k)
        u = std::nextafter(k, 0.0);
    return true;
}

void ElefanScorer::boundSamplesAhead(double u)
{
    const int n = data_->numSamples;
    boundAhead_.resize(static_cast<std::size_t>(n + 2));
    boundAhead_[static_cast<std::size_t>(n + 1)] = 0.0;
    for (int s = n; s >= 1; --s)
        boundAhead_[static_cast<std::size_t>(s)] =
            boundAhead_[static_cast<std::size_t>(s + 1)] + bounds_->sampleBound(s, u);
}

double ElefanScorer::ExplainedSumBound()
{
    double u = 0.0;
    if (!scored_)
        return std::numeric_limits<double>::infinity();
    prepareBounds(curve_);
    if (!boundPhase(curve_.c != 0.0f, u))
        return std::numeric_limits<double>::infinity();
    const double total = bounds_->totalBound(u);
    return total + (bounds_->additionsAhead[1] + 1.0) * 1.2e-7 * bounds_->magnitudeAhead[1];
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
                                         float threshold, std::atomic<float>* shared, int part, int parts)
{
    ElefanStart best;
    float bestScore = threshold;
    ElefanCurve trial = curve;
    trial.startSample = static_cast<float>(sample);
    const std::vector<float> lengths = HalfClassLengths(first, last, data_->classInterval / 2.0f);
    const std::size_t count = lengths.size();
    const std::size_t from = count * static_cast<std::size_t>(part) / static_cast<std::size_t>(parts);
    const std::size_t to = count * static_cast<std::size_t>(part + 1) / static_cast<std::size_t>(parts);
    for (std::size_t i = from; i < to; ++i) {
        const float l = lengths[i];
        if (!(l < curve.loo))
            continue;
        trial.startLength = l;
        // A score that cannot beat the best so far is left unfinished; nor
        // one that stays below the best another sample has reached, which
        // the merge of the samples' bests will prefer.
        float beat = bestScore;
        if (shared != nullptr) {
            const float other = shared->load(std::memory_order_relaxed);
            const float below = floatBelow(other);
            if (below > beat)
                beat = below;
        }
        const float r = computeRn(trial, beat);
        if (r > bestScore) {
            bestScore = r;
            best = {true, trial.startSample, l, r};
            if (shared != nullptr) {
                float other = shared->load(std::memory_order_relaxed);
                while (r > other && !shared->compare_exchange_weak(other, r, std::memory_order_relaxed))
                    ;
            }
        }
    }
    return best;
}

ElefanStart ElefanScorer::BestStartInSampleRange(const ElefanCurve& curve, int sample, std::atomic<float>* shared)
{
    const float half = data_->classInterval / 2.0f;
    return BestStartAmong(curve, sample, data_->firstML(sample) - half, data_->lastML(sample) + half,
                          kSampleRangeThreshold, shared);
}

ElefanStart ElefanScorer::BestStartInFileRange(const ElefanCurve& curve, int sample, std::atomic<float>* shared)
{
    return BestStartInFileRange(curve, sample, 0, 1, shared);
}

ElefanStart ElefanScorer::BestStartInFileRange(const ElefanCurve& curve, int sample, int part, int parts,
                                               std::atomic<float>* shared)
{
    const float half = data_->classInterval / 2.0f;
    if (parts < 1 || part < 0 || part >= parts)
        return {};
    return BestStartAmong(curve, sample, data_->smallestML, data_->largestML + half, kFileRangeThreshold, shared,
                          part, parts);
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
