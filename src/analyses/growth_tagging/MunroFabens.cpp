#include "analyses/growth_tagging/MunroFabens.h"

#include <cmath>
#include <limits>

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

MunroStep MunroKAt(const GinData& data, double loo)
{
    MunroStep s;
    float sum = 0; // the running sum is kept in single precision
    double sum2 = 0;
    for (const GinRecord& r : data.records) {
        if (!r.included || !HasInterval(r) || !(r.length1 < loo) || !(r.length2 < loo))
            continue;
        const double ki = std::log((loo - r.length1) / (loo - r.length2)) / (DaysAtLiberty(r) / 365.0);
        sum += static_cast<float>(ki);
        sum2 += ki * ki;
        ++s.used;
    }
    if (s.used == 0)
        return s;
    s.meanK = sum / s.used;
    if (s.used > 1) {
        const double var = std::max(0.0, (sum2 - static_cast<double>(sum) * sum / s.used));
        s.se = std::sqrt(var / (static_cast<double>(s.used) * (s.used - 1)));
    }
    return s;
}

MunroResult ComputeMunro(const GinData& data, bool fixedTicked, float fixedLoo)
{
    MunroResult m;
    for (const GinRecord& r : data.records)
        if (HasInterval(r))
            m.taggedLmax = std::max({m.taggedLmax, r.length1, r.length2});
    if (CountGrowingRecords(data) < 3) {
        m.stop = QString::fromLatin1(kTooFewSamples);
        return m;
    }
    if (fixedTicked) {
        if (fixedLoo <= m.taggedLmax)
            m.fixedNote = QString::fromLatin1(kMunroFixedBelowLmax);
        else {
            m.loo = fixedLoo;
            m.k = static_cast<float>(MunroKAt(data, fixedLoo).meanK);
            m.converged = true;
            return m;
        }
    }
    double prev = 10000;
    for (std::int64_t k = 1; k <= kMunroMaxSteps; ++k) {
        const float loo = m.taggedLmax + 0.01f * static_cast<float>(k);
        const MunroStep s = MunroKAt(data, loo);
        m.steps = k;
        if (s.se > prev || prev - s.se < 0.001) {
            m.loo = loo, m.k = static_cast<float>(s.meanK), m.converged = true;
            return m;
        }
        prev = s.se;
    }
    m.stop = QStringLiteral("The search for Loo did not end after %1 steps. Try fixing the Loo.").arg(kMunroMaxSteps);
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

double FabenLinf(const FabenRecords& r, double K)
{
    double num = 0, den = 0;
    for (std::size_t i = 0; i < r.dt.size(); ++i) {
        const double e = std::exp(-K * r.dt[i]);
        num += (r.L2[i] - e * r.L1[i]) * (1 - e);
        den += (1 - e) * (1 - e);
    }
    return den > 0 ? num / den : -9999;
}

double FabenDLInfDK(double loo, const FabenRecords& r, double K)
{
    double num = 0, den = 0;
    for (std::size_t i = 0; i < r.dt.size(); ++i) {
        const double e = std::exp(-K * r.dt[i]);
        num += e * r.dt[i] * (r.L2[i] + r.L1[i] * (1 - 2 * e) - 2 * loo * (1 - e));
        den += (1 - e) * (1 - e);
    }
    return den > 0 ? num / den : -9999;
}

double FabenFK(double loo, const FabenRecords& r, double K)
{
    double s = 0;
    for (std::size_t i = 0; i < r.dt.size(); ++i) {
        const double e = std::exp(-K * r.dt[i]);
        const double A = loo - r.L1[i], B = loo - r.L2[i];
        s += (A * e - B) * A * e * r.dt[i];
    }
    return s;
}

double FabenFKPrime(double loo, const FabenRecords& r, double K)
{
    const double dl = FabenDLInfDK(loo, r, K);
    double s = 0;
    for (std::size_t i = 0; i < r.dt.size(); ++i) {
        const double e = std::exp(-K * r.dt[i]);
        const double A = loo - r.L1[i], B = loo - r.L2[i];
        s += e * r.dt[i] * (dl * (B + A * (1 - 2 * e)) + A * e * (2 * A * e - B));
    }
    return s;
}

FabenResult ComputeFabens(const GinData& data, float fixedLoo, float largestMean, double a, double b, double r)
{
    FabenResult f;
    const bool fixed = fixedLoo > 0;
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
        loo = 2.0 * largestMean;
        K = kForLoo(loo);
    }
    f.startLoo = static_cast<float>(loo), f.startK = static_cast<float>(K);
    f.startAccepted = r < 0 && f.startLoo <= 999.0f && f.startLoo <= 3.0f * largestMean;
    if (K == -9999 || K == 0 || !std::isfinite(K) || loo <= 0) {
        f.stop = QStringLiteral("No start value of K can be formed from these records. Try another method to "
                                "estimate the parameters.");
        return f;
    }
    float currentK = static_cast<float>(K);
    float P = 1;
    const QString overflow =
        QStringLiteral("The iteration left the range of numbers that can be computed. Try another method to "
                       "estimate the parameters.");
    for (int c = 1;; ) {
        const double k = currentK;
        if (!fixed) {
            loo = FabenLinf(recs, k);
            if (loo == -9999) {
                f.stop = overflow;
                return f;
            }
        }
        const double F = FabenFK(loo, recs, k), G = FabenFKPrime(loo, recs, k);
        if (G == 0 || !std::isfinite(F) || !std::isfinite(G)) {
            f.stop = overflow;
            return f;
        }
        const double kNew = k - F / G;
        if (k == 0 || P == 0 || !std::isfinite(kNew)) {
            f.stop = overflow;
            return f;
        }
        const double dK = (kNew - k) / k;
        const double dL = (loo - P) / P;
        currentK = static_cast<float>(kNew);
        P = static_cast<float>(loo);
        ++c;
        f.passes = c - 1;
        if (c > 400) {
            f.stop = QString::fromLatin1(kFabenNoConvergence);
            return f;
        }
        if (std::fabs(dK) <= 0.001 || (!fixed && std::fabs(dL) <= 0.001))
            break;
    }
    f.loo = static_cast<float>(loo), f.k = currentK, f.converged = true;
    return f;
}
