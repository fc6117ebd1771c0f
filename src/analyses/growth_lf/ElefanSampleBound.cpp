#include "analyses/growth_lf/ElefanSampleBound.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double kTwoPi = 6.283185307179586;

// Spacing of single-precision numbers at magnitude x.
double floatSpacing(double x)
{
    const float f = static_cast<float>(std::fabs(x));
    return static_cast<double>(std::nextafter(f, std::numeric_limits<float>::infinity()) - f);
}

// The traced length of a curve value: rounded to single, plus the offset
// (0.005) rounded again, never below 0 (as the score traces it).
float tracedLength(double value, double offset)
{
    float length = static_cast<float>(value);
    length = static_cast<float>(static_cast<double>(length) + offset);
    return length < 0.0f ? 0.0f : length;
}
} // namespace

ElefanSampleBound ElefanSampleBounder::Bound(const ElefanSampleBoundInput& in, std::vector<double>& phis,
                                             std::vector<double>& mosts)
{
    in_ = &in;
    ElefanSampleBound result;
    const double loo = in.loo;
    const double k = in.k;
    if (!(k > 0.0) || !(loo > 0.0) || !std::isfinite(k) || !std::isfinite(loo) ||
        !(kTwoPi * std::fabs(in.amplitude) <= k * (1.0 + 1.0e-9)) || in.lastClass < 1)
        return result;
    // The first length of the forward trace (at most the lower limit) is
    // counted without the 95 % check: the model below assumes it passes.
    if (in.capAt95 && !(in.lower < in.cap95))
        return result;

    // What a traced length adds (the class it hits, 0 for none), as the
    // trace decides it; a length of 0 ends the backward trace and is taken
    // apart below.
    const float* limits = in.limits;
    const int lastClass = in.lastClass;
    const auto outcomeAt = [&](float l, bool zero) -> int {
        if (!(l >= in.lower && l <= in.upper) || (in.capAt95 && !(l <= in.cap95)) || l < limits[1])
            return 0;
        if (!zero && !(l > 0.0f))
            return 0;
        int c = static_cast<int>(std::upper_bound(limits + 1, limits + lastClass + 2, l) - limits) - 1;
        if (c > lastClass || in.upper <= limits[c])
            return 0;
        return c;
    };

    // Exponents at which a traced length crosses a level that changes its
    // outcome, each with its level; a level at or above Loo is never reached.
    levels_.clear();
    double levelSlack = 0.0;
    const auto addLevel = [&](float level) {
        const double value = static_cast<double>(level) - in.offset;
        const double fuzz = 2.0 * floatSpacing(std::fabs(static_cast<double>(level)) + 2 * in.offset) + 4.0e-15 * loo;
        if (!(value + fuzz < loo))
            return;
        levels_.push_back({std::log(1.0 - value / loo), level});
        levelSlack = std::max(levelSlack, fuzz / (loo - value - fuzz));
    };
    for (int c = 1; c <= lastClass + 1; ++c)
        addLevel(limits[c]);
    addLevel(in.lower);
    addLevel(in.upper);
    if (in.capAt95)
        addLevel(in.cap95);
    addLevel(0.0f);
    std::sort(levels_.begin(), levels_.end(), [](const Level& a, const Level& b) {
        return a.exponent < b.exponent || (a.exponent == b.exponent && a.length < b.length);
    });
    levels_.erase(std::unique(levels_.begin(), levels_.end(),
                              [](const Level& a, const Level& b) {
                                  return a.exponent == b.exponent && a.length == b.length;
                              }),
                  levels_.end());
    const int m = static_cast<int>(levels_.size());
    if (m == 0 || !std::isfinite(levels_.front().exponent) || !std::isfinite(levels_.back().exponent))
        return result;

    // How far a traced exponent may lie from the model's: single-precision
    // times stepped whole years from the sample's time drift by at most a
    // few spacings at the largest time; the seasonal sine moves with them.
    const double reach = std::max(std::fabs(levels_.front().exponent), std::fabs(levels_.back().exponent));
    const double largestTime = in.largestTime + (reach + 2.0 * std::fabs(in.amplitude) + 2.0 * k + 2.0) / k + 1.0;
    const double timeDrift = 4.0 * floatSpacing(largestTime);
    const double eta = (k + kTwoPi * std::fabs(in.amplitude)) * timeDrift +
                       8.0e-15 * (2.0 * k * largestTime + 2.0 * std::fabs(in.amplitude) + reach + 1.0) + levelSlack +
                       in.phaseError + 1.0e-12;
    // Cohorts a year apart must stay in order, so that lengths grow along
    // the forward trace.
    if (!(4.0 * eta < k))
        return result;

    // Stretch 2i lies between breaks i - 1 and i, stretch 2i + 1 is break i
    // itself: a length exactly at a level may add what neither side adds
    // (a length of exactly 95 % of Loo still counts, in the class whose lower
    // limit it may be).
    outcome_.assign(static_cast<std::size_t>(2 * m + 1), 0);
    for (int i = 0; i <= m; ++i) {
        const double e = i == 0 ? levels_[0].exponent - 1.0
                         : i == m ? levels_[static_cast<std::size_t>(m - 1)].exponent + 1.0
                                  : 0.5 * (levels_[static_cast<std::size_t>(i - 1)].exponent +
                                           levels_[static_cast<std::size_t>(i)].exponent);
        outcome_[static_cast<std::size_t>(2 * i)] = outcomeAt(tracedLength(loo * (1.0 - std::exp(e)), in.offset), false);
        if (i < m)
            outcome_[static_cast<std::size_t>(2 * i + 1)] = outcomeAt(levels_[static_cast<std::size_t>(i)].length, false);
    }
    // Beyond the first and the last break every cohort must add nothing, or
    // the cohorts would not be finitely many.
    if (outcome_.front() != 0 || outcome_.back() != 0)
        return result;

    // What each stretch adds, and the peak class it may hit. A cohort's
    // stretches always run from an even one to an even one, so a break's own
    // stretch is possible only together with both of its neighbours: where it
    // repeats the outcome of one of them, it adds nothing to the cohort's
    // possible classes and is not counted again.
    stretchValue_.resize(outcome_.size());
    peakClass_.resize(outcome_.size());
    for (std::size_t s = 0; s < outcome_.size(); ++s) {
        const int c = outcome_[s];
        const double v = c > 0 ? static_cast<double>(in.values[c]) : 0.0;
        const bool repeated = s % 2 == 1 && (c == outcome_[s - 1] || c == outcome_[s + 1]);
        stretchValue_[s] = v;
        peakClass_[s] = (c > 0 && in.values[c] > 0.0f && !repeated) ? c : 0;
    }

    const long long first = static_cast<long long>(std::floor((levels_.front().exponent - eta) / k)) - 1;
    const long long last = static_cast<long long>(std::floor((levels_.back().exponent + eta) / k)) + 1;
    if (last - first + 1 > 50000)
        return result;
    const int cohorts = static_cast<int>(last - first + 1);

    // Peak runs: the classes of one run share its single count; each class
    // knows the first and last class of its run.
    hits_.assign(static_cast<std::size_t>(lastClass + 1), 0);
    runBest_.assign(static_cast<std::size_t>(lastClass + 1), 0.0);
    runFirst_.resize(static_cast<std::size_t>(lastClass + 1));
    runLast_.resize(static_cast<std::size_t>(lastClass + 1));
    for (int c = 1; c <= lastClass; ++c)
        runFirst_[static_cast<std::size_t>(c)] =
            (c > 1 && in.runs[c] > 0 && in.runs[c - 1] == in.runs[c]) ? runFirst_[static_cast<std::size_t>(c - 1)] : c;
    for (int c = lastClass; c >= 1; --c)
        runLast_[static_cast<std::size_t>(c)] =
            (c < lastClass && in.runs[c] > 0 && in.runs[c + 1] == in.runs[c]) ? runLast_[static_cast<std::size_t>(c + 1)]
                                                                               : c;

    // At phi = 0 cohort j sits at K j; its possible stretches are those
    // between the breaks it is surely past and those it may be past, the
    // breaks between included. Passing a break moves a cohort two stretches on.
    lowIndex_.assign(static_cast<std::size_t>(cohorts), 0);
    highIndex_.assign(static_cast<std::size_t>(cohorts), 0);
    events_.clear();
    for (int i = 0; i < m; ++i) {
        const double b = levels_[static_cast<std::size_t>(i)].exponent;
        for (const bool upper : {true, false}) {
            const double at = upper ? b - eta : b + eta;
            double j = std::floor(at / k);
            double phi = at - k * j;
            if (phi >= k) {
                phi -= k;
                j += 1.0;
            }
            if (phi < 0.0)
                phi = 0.0;
            const int cohort = static_cast<int>(static_cast<long long>(j) - first);
            // Cohorts after this one have passed the break already at phi = 0.
            if (cohort + 1 < cohorts)
                (upper ? highIndex_ : lowIndex_)[static_cast<std::size_t>(cohort + 1)] += 2;
            events_.push_back({phi, cohort, upper});
        }
    }
    for (int j = 1; j < cohorts; ++j) {
        lowIndex_[static_cast<std::size_t>(j)] += lowIndex_[static_cast<std::size_t>(j - 1)];
        highIndex_[static_cast<std::size_t>(j)] += highIndex_[static_cast<std::size_t>(j - 1)];
    }
    std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) { return a.phi < b.phi; });

    // A cohort left without a possible stretch would mean the counts went
    // wrong: no bound then.
    const int lastStretch = 2 * m;
    peaks_ = troughs_ = magnitude_ = 0.0;
    term_.resize(static_cast<std::size_t>(cohorts));
    termMagnitude_.resize(static_cast<std::size_t>(cohorts));
    for (int j = 0; j < cohorts; ++j) {
        const std::size_t i = static_cast<std::size_t>(j);
        if (lowIndex_[i] > highIndex_[i] || highIndex_[i] > lastStretch)
            return result;
        for (int s = lowIndex_[i]; s <= highIndex_[i]; ++s)
            touchStretch(s, +1);
        rangeTerm(j);
        troughs_ += term_[i];
        magnitude_ += termMagnitude_[i];
    }
    // The length of 0 that ends the backward trace of a sample whose range
    // starts at or below 0 is traced once.
    double zero = 0.0, zeroMagnitude = 0.0, additions = static_cast<double>(cohorts);
    if (!(in.lower > 0.0f)) {
        const int c = outcomeAt(0.0f, true);
        const double v = c > 0 ? static_cast<double>(in.values[c]) : 0.0;
        zero = std::max(v, 0.0);
        zeroMagnitude = std::fabs(v);
        additions += 1.0;
    }
    const std::size_t firstStep = phis.size();
    phis.push_back(-std::numeric_limits<double>::infinity());
    mosts.push_back(peaks_ + troughs_);
    double magnitude = magnitude_;
    // A cohort passing a break gains the two stretches beyond its upper end
    // or loses the two at its lower end; only those change the counts of
    // the classes it may hit.
    for (const Event& e : events_) {
        const std::size_t i = static_cast<std::size_t>(e.cohort);
        int& lo = lowIndex_[i];
        int& hi = highIndex_[i];
        if (e.upper) {
            if (hi + 2 > lastStretch) {
                phis.resize(firstStep);
                mosts.resize(firstStep);
                return result;
            }
            touchStretch(hi + 1, +1);
            touchStretch(hi + 2, +1);
            hi += 2;
        } else {
            touchStretch(lo, -1);
            if (lo + 1 <= hi)
                touchStretch(lo + 1, -1);
            lo += 2;
            if (lo > hi) {
                phis.resize(firstStep);
                mosts.resize(firstStep);
                return result;
            }
        }
        troughs_ -= term_[i];
        magnitude_ -= termMagnitude_[i];
        rangeTerm(e.cohort);
        troughs_ += term_[i];
        magnitude_ += termMagnitude_[i];
        phis.push_back(e.phi);
        mosts.push_back(peaks_ + troughs_);
        magnitude = std::max(magnitude, magnitude_);
    }
    magnitude += zeroMagnitude;
    // The running sums above add and remove single-precision values in
    // double precision: a margin far above their rounding.
    const double margin = zero + 1.0e-9 * (magnitude + 1.0);
    double most = -std::numeric_limits<double>::infinity();
    for (std::size_t i = firstStep; i < mosts.size(); ++i) {
        mosts[i] += margin;
        most = std::max(most, mosts[i]);
    }
    result.valid = true;
    result.most = most;
    result.magnitude = magnitude * (1.0 + 1.0e-9);
    result.additions = additions + 1.0;
    return result;
}

void ElefanSampleBounder::rangeTerm(int cohort)
{
    // A cohort that may hit a peak adds at most through its run (counted
    // there); otherwise the largest of what its possible classes add. Its
    // magnitude is the largest magnitude of those.
    const std::size_t i = static_cast<std::size_t>(cohort);
    const double* values = stretchValue_.data();
    double best = -std::numeric_limits<double>::infinity();
    double magnitude = 0.0;
    for (int s = lowIndex_[i]; s <= highIndex_[i]; ++s) {
        const double v = values[s];
        best = std::max(best, v);
        magnitude = std::max(magnitude, std::fabs(v));
    }
    term_[i] = best > 0.0 ? 0.0 : best;
    termMagnitude_[i] = magnitude;
}

void ElefanSampleBounder::touchClass(int c, int delta)
{
    // A peak counts once per score, whichever class of its run is hit
    // first: a run adds at most its largest class that a cohort may hit.
    // Classes with a positive value outside any run share run 0, as they
    // share its count in the trace.
    int& count = hits_[static_cast<std::size_t>(c)];
    const bool was = count > 0;
    count += delta;
    if (was == (count > 0))
        return;
    const int run = in_->runs[c];
    const float* values = in_->values;
    const int* runs = in_->runs;
    double best = 0.0;
    int slot = 0;
    if (run > 0) {
        // A run is a stretch of neighbouring classes.
        const int left = runFirst_[static_cast<std::size_t>(c)];
        const int right = runLast_[static_cast<std::size_t>(c)];
        for (int d = left; d <= right; ++d)
            if (hits_[static_cast<std::size_t>(d)] > 0)
                best = std::max(best, static_cast<double>(values[d]));
        slot = left;
    } else {
        for (int d = 1; d <= in_->lastClass; ++d)
            if (runs[d] == 0 && values[d] > 0.0f && hits_[static_cast<std::size_t>(d)] > 0)
                best = std::max(best, static_cast<double>(values[d]));
    }
    double& stored = runBest_[static_cast<std::size_t>(slot)];
    peaks_ += best - stored;
    stored = best;
}

void ElefanIndexSteps(const double* phis, int count, double k, int* index, int buckets)
{
    int i = 0;
    for (int b = 0; b < buckets; ++b) {
        const double start = k * static_cast<double>(b) / static_cast<double>(buckets);
        while (i + 1 < count && phis[i + 1] <= start)
            ++i;
        index[b] = i;
    }
}

double ElefanStepAt(const double* phis, const double* mosts, int count, const int* index, int buckets, double phi,
                    double k)
{
    int b = static_cast<int>(phi * (static_cast<double>(buckets) / k));
    b = b < 0 ? 0 : (b >= buckets ? buckets - 1 : b);
    int i = index[b];
    while (i > 0 && phis[i] > phi)
        --i;
    while (i + 1 < count && phis[i + 1] <= phi)
        ++i;
    return mosts[i];
}

double ElefanCurveBounds::sampleBound(int s, double u) const
{
    const std::size_t i = static_cast<std::size_t>(s);
    double phi = phase[i] + u;
    if (phi >= static_cast<double>(k))
        phi -= static_cast<double>(k);
    const int f = first[i];
    return ElefanStepAt(phis.data() + f, mosts.data() + f, count[i], index.data() + i * kBuckets, kBuckets, phi, k);
}

double ElefanCurveBounds::totalBound(double u) const
{
    return ElefanStepAt(totalPhis.data(), totalMosts.data(), static_cast<int>(totalPhis.size()), totalIndex.data(),
                        kTotalBuckets, u, k);
}

void ElefanAddTotalBound(ElefanCurveBounds& bounds, int numSamples)
{
    // As u runs over [0, K), sample s's phi runs from phase[s] to K, wraps
    // to 0 and comes back to phase[s]: each of its steps begins once, at
    // u = step - phase (mod K), and at the wrap its first step returns.
    const double k = bounds.k;
    struct Change {
        double u, delta;
    };
    std::vector<Change> changes;
    double start = 0.0, scale = 1.0;
    for (int s = 1; s <= numSamples; ++s) {
        const std::size_t i = static_cast<std::size_t>(s);
        const double phase = bounds.phase[i];
        const double* phis = bounds.phis.data() + bounds.first[i];
        const double* mosts = bounds.mosts.data() + bounds.first[i];
        const int count = bounds.count[i];
        start += bounds.sampleBound(s, 0.0);
        for (int j = 0; j < count; ++j)
            scale += std::fabs(mosts[j]);
        for (int j = 1; j < count; ++j) {
            const double u = phis[j] > phase ? phis[j] - phase : phis[j] + (k - phase);
            if (u < k)
                changes.push_back({u, mosts[j] - mosts[j - 1]});
        }
        if (phase > 0.0)
            changes.push_back({k - phase, mosts[0] - mosts[count - 1]});
    }
    std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.u < b.u; });
    // The running sum drifts by far less than this margin.
    const double margin = 1.0e-9 * scale;
    bounds.totalPhis.assign(1, -std::numeric_limits<double>::infinity());
    bounds.totalMosts.assign(1, start + margin);
    double sum = start;
    for (const Change& c : changes) {
        sum += c.delta;
        bounds.totalPhis.push_back(c.u);
        bounds.totalMosts.push_back(sum + margin);
    }
    bounds.totalIndex.assign(ElefanCurveBounds::kTotalBuckets, 0);
    ElefanIndexSteps(bounds.totalPhis.data(), static_cast<int>(bounds.totalPhis.size()), k, bounds.totalIndex.data(),
                     ElefanCurveBounds::kTotalBuckets);
}

std::shared_ptr<ElefanBoundsCache::Entry> ElefanBoundsCache::find(std::unique_lock<std::mutex>&, float loo, float k,
                                                               float c, float wp, bool& build)
{
    for (const std::shared_ptr<Entry>& e : entries_) {
        if (e->loo == loo && e->k == k && e->c == c && e->wp == wp) {
            build = false;
            return e;
        }
    }
    build = true;
    const auto entry = std::make_shared<Entry>(Entry{loo, k, c, wp, nullptr});
    entries_.push_back(entry);
    for (std::size_t i = 0; entries_.size() > kKept && i < entries_.size();) {
        if (entries_[i]->bounds)
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    return entry;
}

std::shared_ptr<const ElefanCurveBounds> ElefanBoundsCache::fill(std::unique_lock<std::mutex>& lock, Entry& entry,
                                                                 const Builder& build)
{
    lock.unlock();
    std::shared_ptr<const ElefanCurveBounds> bounds;
    try {
        bounds = build();
    } catch (...) {
        // Waiting scorers go on without bounds.
        lock.lock();
        entry.bounds = std::make_shared<const ElefanCurveBounds>();
        built_.notify_all();
        throw;
    }
    lock.lock();
    entry.bounds = bounds ? bounds : std::make_shared<const ElefanCurveBounds>();
    built_.notify_all();
    return entry.bounds;
}

std::shared_ptr<const ElefanCurveBounds> ElefanBoundsCache::Get(float loo, float k, float c, float wp,
                                                                const Builder& build)
{
    std::unique_lock lock(mutex_);
    bool mine = false;
    const std::shared_ptr<Entry> entry = find(lock, loo, k, c, wp, mine);
    if (mine)
        return fill(lock, *entry, build);
    built_.wait(lock, [&] { return entry->bounds != nullptr; });
    return entry->bounds;
}

void ElefanBoundsCache::Prefetch(float loo, float k, float c, float wp, const Builder& build)
{
    std::unique_lock lock(mutex_);
    bool mine = false;
    const std::shared_ptr<Entry> entry = find(lock, loo, k, c, wp, mine);
    if (mine)
        fill(lock, *entry, build);
}
