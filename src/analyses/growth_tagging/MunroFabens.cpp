#include "analyses/growth_tagging/MunroFabens.h"

#include "numerics/ParallelFor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {
bool growing(const GinRecord& r) { return r.included && HasInterval(r) && r.length2 > r.length1; }
} // namespace

int CountGrowingRecords(const GinData& data)
{
    int c = 0;
    for (const GinRecord& r : data.records)
        c += growing(r) ? 1 : 0;
    return c;
}

int DeselectNonGrowing(GinData& data, QString& message)
{
    int d = 0;
    for (GinRecord& r : data.records)
        if (r.included && HasInterval(r) && r.length2 <= r.length1)
            r.included = false, ++d;
    message.clear();
    if (d == 1)
        message = QStringLiteral("A sample was deselected and cannot be used in the model because the recaptured "
                                 "length is either equal or less than the initial length.");
    else if (d > 1)
        message = QStringLiteral("A total of %1 were deselected and cannot be used in the model because the "
                                 "recaptured length is either equal or less than the initial length.")
                      .arg(d);
    return d;
}

namespace {
// The records Munro's K_i is computed from (included, with an interval), with
// the lengths and the time at liberty in years worked out once: the search
// computes the K_i of every record at each of up to thousands of trial values
// of Loo, and the dates need not be turned into day numbers at each of them.
struct MunroRecords {
    std::vector<float> L1, L2;
    std::vector<double> years;
};

MunroRecords CollectMunroRecords(const GinData& data)
{
    MunroRecords m;
    for (const GinRecord& r : data.records)
        if (r.included && HasInterval(r))
            m.L1.push_back(r.length1), m.L2.push_back(r.length2), m.years.push_back(DaysAtLiberty(r) / 365.0);
    return m;
}

// K_i of record i at trial value loo, or NaN when either length is not below
// loo (the record is then left out; a record used never gives NaN: both
// differences are above 0 and the years at liberty are).
double MunroKi(const MunroRecords& records, std::size_t i, double loo)
{
    const float length1 = records.L1[i], length2 = records.L2[i];
    if (!(length1 < loo) || !(length2 < loo))
        return std::numeric_limits<double>::quiet_NaN();
    return std::log((loo - length1) / (loo - length2)) / records.years[i];
}

// The sums over the K_i in record order, read from kiOf(i) (NaN: not used).
template <class KiOf>
MunroStep MunroSums(std::size_t n, KiOf&& kiOf)
{
    MunroStep s;
    float sum = 0; // the running sum is kept in single precision
    // Mean and sum of squared deviations by Welford's update in double
    // precision: the coefficient of variation is searched to its minimum,
    // where the K_i nearly agree and the plain sums would cancel (the
    // standard error as well as the coefficient of variation comes from them).
    double mean = 0, ss = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double ki = kiOf(i);
        if (std::isnan(ki))
            continue;
        sum += static_cast<float>(ki);
        ++s.used;
        const double delta = ki - mean;
        mean += delta / s.used;
        ss += delta * (ki - mean);
    }
    if (s.used == 0)
        return s;
    s.meanK = sum / s.used;
    if (s.used > 1) {
        s.se = std::sqrt(std::max(0.0, ss) / (static_cast<double>(s.used) * (s.used - 1)));
        if (mean > 0)
            s.cv = std::sqrt(std::max(0.0, ss) / (s.used - 1)) / mean;
    }
    return s;
}

// One trial value on the calling thread.
MunroStep MunroKAtSerial(const MunroRecords& records, double loo)
{
    return MunroSums(records.years.size(), [&](std::size_t i) { return MunroKi(records, i, loo); });
}

// One trial value with the K_i of a large file worked out in chunks over the
// workers into `ki`, then summed in record order as above: the same sums.
MunroStep MunroKAt(const MunroRecords& records, double loo, std::vector<double>& ki)
{
    const std::size_t n = records.years.size();
    const int workers = ParallelRangeWorkers(n, static_cast<double>(n));
    if (workers == 1)
        return MunroKAtSerial(records, loo);
    ki.resize(n);
    ParallelForRange(n, workers, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            ki[i] = MunroKi(records, i, loo);
    });
    return MunroSums(n, [&](std::size_t i) { return ki[i]; });
}

MunroStep MunroKAt(const MunroRecords& records, double loo)
{
    std::vector<double> ki;
    return MunroKAt(records, loo, ki);
}

// The scan upward from lmax in steps of h over trial values 1..trials: the
// first j whose CV is above that of j - 1, or 0 when none is. Trial values
// are computed in blocks, each spread over the workers by trial value (each
// trial's sums serial), and walked in order, so the answer and the count of
// trial values walked (added to steps) are those of the plain scan; the
// blocks double in size, so a rise found early wastes little. While a block
// would get fewer workers than the records of one trial value, the trial
// values go one at a time with their K_i spread instead. The control hears
// of each block walked and can stop the scan between trial values: -1 then.
std::int64_t MunroFirstRise(const MunroRecords& records, double lmax, double h, std::int64_t trials,
                            std::int64_t& steps, const GrowthRunControl& control)
{
    constexpr std::int64_t kLargestBlock = 1024;
    const std::size_t n = records.years.size();
    const int recordWorkers = ParallelRangeWorkers(n, static_cast<double>(n));
    std::vector<double> cvs, ki;
    double prev = std::numeric_limits<double>::infinity();
    std::int64_t block = 1;
    for (std::int64_t j = 1; j <= trials; block = std::min(2 * block, kLargestBlock)) {
        auto size = static_cast<std::size_t>(std::min(block, trials - j + 1));
        const int workers = ParallelRangeWorkers(size, static_cast<double>(n) * static_cast<double>(size));
        if (workers < recordWorkers || workers == 1) {
            // The records of one trial value keep more workers busy than a
            // block would (or there is one): trial by trial, none computed
            // past the rise.
            size = 1;
            cvs.assign(1, MunroKAt(records, lmax + h * static_cast<double>(j), ki).cv);
        } else {
            cvs.resize(size);
            ParallelForRange(size, workers, [&](std::size_t begin, std::size_t end) {
                for (std::size_t t = begin; t < end; ++t)
                    cvs[t] = control.cancelled() // the block is thrown away
                                 ? 0.0
                                 : MunroKAtSerial(records, lmax + h * static_cast<double>(
                                                                          j + static_cast<std::int64_t>(t)))
                                       .cv;
            });
        }
        if (control.cancelled())
            return -1;
        for (std::size_t t = 0; t < size; ++t, ++j) {
            ++steps;
            if (cvs[t] > prev)
                return j;
            prev = cvs[t];
        }
        control.report(static_cast<int>(1000 * (j - 1) / trials));
    }
    return 0;
}
} // namespace

MunroStep MunroKAt(const GinData& data, double loo) { return MunroKAt(CollectMunroRecords(data), loo); }

MunroResult ComputeMunro(const GinData& data, bool fixedTicked, float fixedLoo, const GrowthRunControl& control)
{
    MunroResult m;
    // The search starts from the largest tagged length and steps by a part of
    // it: a length that is not above 0 would give no step at all.
    if (const auto bad = CheckGINLengths(data)) {
        m.stop = *bad;
        return m;
    }
    for (const GinRecord& r : data.records)
        if (HasInterval(r))
            m.taggedLmax = std::max({m.taggedLmax, r.length1, r.length2});
    if (CountGrowingRecords(data) < 3) {
        m.stop = QString::fromLatin1(kTooFewSamples);
        return m;
    }
    if (fixedTicked) {
        if (fixedLoo <= m.taggedLmax) {
            m.fixedNote = QString::fromLatin1(kMunroFixedBelowLmax);
            const int decimals = GinLengthDecimals(data, 2);
            m.looNote = QStringLiteral("The fixed value of Loo, %1, is not above the largest tagged length, %2, so "
                                       "Munro's method estimated Loo.")
                            .arg(static_cast<double>(fixedLoo), 0, 'f', decimals)
                            .arg(static_cast<double>(m.taggedLmax), 0, 'f', decimals);
        } else {
            m.loo = fixedLoo;
            m.k = static_cast<float>(MunroKAt(data, fixedLoo).meanK);
            m.converged = true;
            return m;
        }
    }
    // Munro (1982): the Loo at which the per-record K agree best, that is the
    // smallest coefficient of variation of the K_i (free of the length unit,
    // unlike their standard error, which falls towards 0 as Loo grows).
    // Scan upward from the largest tagged length in steps of a thousandth of
    // it until the CV rises, then narrow the bracket by golden section.
    const double lmax = m.taggedLmax;
    const double h = kMunroScanStep * lmax;
    const MunroRecords records = CollectMunroRecords(data);
    std::vector<double> ki; // scratch of the golden section's trial values
    auto cvAt = [&](double loo) {
        ++m.steps;
        return MunroKAt(records, loo, ki).cv;
    };
    // The number of trial values is fixed by the two constants, whatever the lengths.
    const auto trials = static_cast<std::int64_t>(std::floor((kMunroLooBound - 1) / kMunroScanStep + 1e-9));
    const std::int64_t rise = MunroFirstRise(records, lmax, h, trials, m.steps, control);
    if (rise < 0) {
        m.cancelled = true;
        return m;
    }
    if (rise == 0) {
        m.stop = QString::fromLatin1(kMunroNoMinimum);
        return m;
    }
    double lo = lmax + h * static_cast<double>(rise - 2), hi = lmax + h * static_cast<double>(rise);
    lo = std::max(lo, lmax); // only interior points are computed
    const double g = (std::sqrt(5.0) - 1) / 2;
    double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
    double f1 = cvAt(x1), f2 = cvAt(x2);
    while (hi - lo > 1e-9 * lmax) {
        if (f1 <= f2) {
            hi = x2, x2 = x1, f2 = f1;
            x1 = hi - g * (hi - lo), f1 = cvAt(x1);
        } else {
            lo = x1, x1 = x2, f1 = f2;
            x2 = lo + g * (hi - lo), f2 = cvAt(x2);
        }
    }
    const double loo = f1 <= f2 ? x1 : x2;
    m.loo = static_cast<float>(loo);
    m.k = static_cast<float>(MunroKAt(records, loo, ki).meanK);
    m.converged = true;
    return m;
}

FabenRecords CollectFabenRecords(const GinData& data)
{
    FabenRecords f;
    for (const GinRecord& r : data.records)
        if (r.included && HasInterval(r)) {
            f.L1.push_back(r.length1), f.L2.push_back(r.length2), f.dt.push_back(DaysAtLiberty(r) / 365.0);
        }
    return f;
}

namespace {
// expm1(-K dt) of every record at one K: 1 - e = -expm1 without the
// cancellation of the plain difference at small K, and e = 1 + expm1, so one
// exponential per record serves every sum at that K. The exponentials, most
// of the work of a pass, are spread in chunks over the workers on a large
// file; each is the same number on any worker, and the sums over them stay
// serial in record order.
using FabenTerms = std::vector<double>;
void FillTerms(const FabenRecords& r, double K, FabenTerms& em)
{
    const std::size_t n = r.dt.size();
    em.resize(n);
    ParallelForRange(n, ParallelRangeWorkers(n, static_cast<double>(n)), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            em[i] = std::expm1(-K * r.dt[i]);
    });
}
FabenTerms TermsAt(const FabenRecords& r, double K)
{
    FabenTerms em;
    FillTerms(r, K, em);
    return em;
}

double LinfOf(const FabenRecords& r, const FabenTerms& em)
{
    double num = 0, den = 0;
    for (std::size_t i = 0; i < r.dt.size(); ++i) {
        const double q = -em[i];
        num += (r.L2[i] - r.L1[i] + q * r.L1[i]) * q; // (L2 - e L1)(1 - e)
        den += q * q;
    }
    return den > 0 ? num / den : -9999;
}

double DLinfOf(double loo, const FabenRecords& r, const FabenTerms& em)
{
    double num = 0, den = 0;
    for (std::size_t i = 0; i < r.dt.size(); ++i) {
        const double e = 1 + em[i], q = -em[i];
        num += e * r.dt[i] * (r.L2[i] + r.L1[i] * (1 - 2 * e) - 2 * loo * q);
        den += q * q;
    }
    return den > 0 ? num / den : -9999;
}

double FKOf(double loo, const FabenRecords& r, const FabenTerms& em)
{
    double s = 0;
    for (std::size_t i = 0; i < r.dt.size(); ++i) {
        const double e = 1 + em[i];
        const double A = loo - r.L1[i];
        const double resid = (r.L2[i] - r.L1[i]) + A * em[i]; // A e - B
        s += resid * A * e * r.dt[i];
    }
    return s;
}

double FKPrimeOf(double loo, const FabenRecords& r, const FabenTerms& em, double dLooDK)
{
    // F = sum (A e - B) A e dt with A = Loo - L1, B = Loo - L2, de/dK = -dt e:
    //   dF/dK at fixed Loo = -sum A dt^2 e (2 A e - B),
    //   dF/dLoo           =  sum e dt (A (2e - 1) - B).
    double partialK = 0, partialLoo = 0;
    for (std::size_t i = 0; i < r.dt.size(); ++i) {
        const double e = 1 + em[i], q = -em[i], dt = r.dt[i];
        const double A = loo - r.L1[i];
        const double resid = (r.L2[i] - r.L1[i]) - A * q; // A e - B
        partialK -= A * dt * dt * e * (A * e + resid);
        partialLoo += e * dt * (resid - A * q);
    }
    return partialK + dLooDK * partialLoo;
}

double SSQOf(double loo, const FabenRecords& r, const FabenTerms& em)
{
    double s = 0;
    for (std::size_t i = 0; i < r.dt.size(); ++i) {
        const double resid = (r.L2[i] - r.L1[i]) + (loo - r.L1[i]) * em[i];
        s += resid * resid;
    }
    return s;
}
} // namespace

double FabenLinf(const FabenRecords& r, double K) { return LinfOf(r, TermsAt(r, K)); }
double FabenDLInfDK(double loo, const FabenRecords& r, double K) { return DLinfOf(loo, r, TermsAt(r, K)); }
double FabenFK(double loo, const FabenRecords& r, double K) { return FKOf(loo, r, TermsAt(r, K)); }
double FabenFKPrime(double loo, const FabenRecords& r, double K, double dLooDK)
{
    return FKPrimeOf(loo, r, TermsAt(r, K), dLooDK);
}
double FabenSSQ(double loo, const FabenRecords& r, double K) { return SSQOf(loo, r, TermsAt(r, K)); }

std::optional<QString> FabensFreeLooRefusal(const GinData& data)
{
    const GinRecord* first = nullptr;
    for (const GinRecord& r : data.records) {
        if (!r.included || !HasInterval(r))
            continue;
        if (!first)
            first = &r;
        else if (r.length1 != first->length1 || DaysAtLiberty(r) != DaysAtLiberty(*first))
            return std::nullopt;
    }
    if (!first) // no record to fit: the start values say so
        return std::nullopt;
    return QString::fromLatin1(kFabenNoEstimate);
}

FabenResult ComputeFabens(const GinData& data, float fixedLoo, const GullandResult& start,
                          const GrowthRunControl& control)
{
    if (start.refusal.isEmpty())
        return ComputeFabens(data, fixedLoo, start.xMax, start.a, start.b, start.r, control);
    FabenResult f;
    f.stop = start.refusal;
    if (!(fixedLoo > 0))
        if (const auto none = FabensFreeLooRefusal(data))
            f.stop = *none;
    return f;
}

FabenResult ComputeFabens(const GinData& data, float fixedLoo, float largestMean, double a, double b, double r,
                          const GrowthRunControl& control)
{
    FabenResult f;
    const bool fixed = fixedLoo > 0;
    // With one length at tagging and one time at liberty the sum of squares
    // is the same for every K (Loo(K) absorbs it): an iteration would stop at
    // its start and call that an estimate.
    if (!fixed)
        if (const auto none = FabensFreeLooRefusal(data)) {
            f.stop = *none;
            return f;
        }
    const FabenRecords recs = CollectFabenRecords(data);
    auto kForLoo = [&](double loo) -> double {
        double sr = 0, sm = 0;
        int m = 0;
        for (const GinRecord& g : data.records)
            if (g.included && HasInterval(g)) {
                sr += std::fabs((g.length2 - g.length1) / DaysAtLiberty(g));
                sm += (g.length1 + g.length2) / 2.0;
                ++m;
            }
        if (m == 0 || sm / m >= loo)
            return -9999;
        return 365.0 * (sr / m) / (loo - sm / m);
    };
    double loo, K;
    if (fixed) {
        loo = fixedLoo;
        K = kForLoo(loo);
    } else {
        if (b == 0) {
            f.stop = QStringLiteral("The regression slope of the Gulland and Holt plot is 0, so no start values can "
                                    "be formed. Try fixing the Loo.");
            return f;
        }
        loo = -a / b;
        K = -365.0 * b;
    }
    if (loo <= largestMean) { // a Loo not above the largest mean length is doubled
        const int decimals = GinLengthDecimals(data, 2);
        if (fixed)
            f.looNote = QStringLiteral("The fixed value of Loo, %1, is not above the largest mean length, %2, so "
                                       "Fabens' method used twice that length, %3, as Loo.")
                            .arg(static_cast<double>(fixedLoo), 0, 'f', decimals)
                            .arg(static_cast<double>(largestMean), 0, 'f', decimals)
                            .arg(2.0 * largestMean, 0, 'f', decimals);
        loo = 2.0 * largestMean;
        K = kForLoo(loo);
    }
    f.startLoo = static_cast<float>(loo), f.startK = static_cast<float>(K);
    f.startAccepted = r < 0 && f.startLoo <= 999.0f && f.startLoo <= 3.0f * largestMean;
    if (K <= 0 && K != -9999) // growth rates rising with length: start from the mean rate instead
        K = kForLoo(loo);
    if (K == -9999 || K <= 0 || !std::isfinite(K) || loo <= 0) {
        f.stop = QStringLiteral("No start value of K can be formed from these records. Try another method to "
                                "estimate the parameters.");
        return f;
    }
    const QString overflow =
        QStringLiteral("The iteration left the range of numbers that can be computed. Try another method to "
                       "estimate the parameters.");
    // Least squares of L2 = Loo - (Loo - L1) exp(-K dt) (Fabens 1965). With Loo
    // free, Loo(K) is the least-squares Loo for each K, so the sum of squares
    // S(K) is minimised over K alone; S'(K) = -2 F(K) and S''(K) = -2 dF/dK
    // (with Loo(K) moving along). Newton's step on S' where S is convex, a step
    // downhill otherwise; each pass at most halves or doubles K and never
    // raises S.
    const double fixedUsed = loo; // the fixed Loo, or twice the largest mean length that replaced it
    // The terms at the current K serve Loo(K), F, dF/dK and the sum of
    // squares of the pass; a trial K of the step has its own.
    FabenTerms at, trial;
    bool atReady = false; // the terms of the step just taken serve the next pass
    auto looOf = [&](const FabenTerms& em) { return fixed ? fixedUsed : LinfOf(recs, em); };
    auto ssqAt = [&](double k) {
        FillTerms(recs, k, trial);
        const double l = looOf(trial);
        return l == -9999 ? std::numeric_limits<double>::infinity() : SSQOf(l, recs, trial);
    };
    constexpr double kRelativeTolerance = 1e-7;
    for (int pass = 1;; ++pass) {
        if (control.cancelled()) {
            f.cancelled = true;
            return f;
        }
        control.report(std::min(1000, 1000 * (pass - 1) / 400));
        if (pass > 400) {
            f.passes = 400;
            f.stop = QString::fromLatin1(kFabenNoConvergence);
            return f;
        }
        if (!atReady)
            FillTerms(recs, K, at);
        atReady = false;
        loo = looOf(at);
        if (loo == -9999) {
            f.stop = overflow;
            return f;
        }
        const double F = FKOf(loo, recs, at);
        const double D = FKPrimeOf(loo, recs, at, fixed ? 0.0 : DLinfOf(loo, recs, at));
        if (!std::isfinite(F) || !std::isfinite(D)) {
            f.stop = overflow;
            return f;
        }
        const bool newton = D < 0;
        double step = newton ? -F / D : (F > 0 ? K : -K / 2);
        step = std::clamp(step, -K / 2, K);
        if (newton && std::fabs(step) <= kRelativeTolerance * K) {
            K += step;
            f.passes = pass;
            break;
        }
        const double s0 = SSQOf(loo, recs, at);
        double kNew = K;
        for (double lambda = 1; lambda > 1e-12; lambda /= 2)
            if (ssqAt(K + lambda * step) <= s0) {
                kNew = K + lambda * step;
                std::swap(at, trial); // trial holds the terms at kNew
                atReady = true;
                break;
            }
        if (!std::isfinite(kNew)) {
            f.stop = overflow;
            return f;
        }
        K = kNew;
    }
    FillTerms(recs, K, at);
    loo = looOf(at); // Loo of the final K
    if (loo == -9999 || !std::isfinite(loo)) {
        f.stop = overflow;
        return f;
    }
    f.loo = static_cast<float>(loo), f.k = static_cast<float>(K), f.converged = true;
    return f;
}
