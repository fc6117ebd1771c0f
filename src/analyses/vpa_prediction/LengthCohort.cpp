/*
 * Turns length-frequency samples into a catch per length class, runs a length-based cohort
 * analysis backward from a terminal class, and lays the outcome out as a species table. The data
 * is first copied out of the shared arrays, so the later steps work only on what they are passed.
 * Catch preparation and the cohort run both report refused input through a message and an ok flag
 * that is set last, so a caller must test ok before using the numbers. Class numbers start at 1
 * while the vectors start at 0, hence the index shifts throughout.
 */
#include "analyses/vpa_prediction/LengthCohort.h"

#include "numerics/StockFormulas.h"

#include <cmath>
#include <limits>

namespace {
// NaN and infinity are refused as well as finite values beyond the float range.
bool storable(double v) { return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max(); }
} // namespace

LengthCohortData CopyActiveLengthCohortData()
{
    LengthCohortData d{ActiveDataHeader, LFFrequencies};
    // The readers keep the sample dates in the shared arrays.
    const int samples = LFFrequencies.rows();
    // The shared date arrays are indexed from 1 and the header vectors from 0. A sample without an
    // entry keeps 0 for that part of its date.
    d.header.Day.assign(static_cast<std::size_t>(samples), 0);
    d.header.Month.assign(static_cast<std::size_t>(samples), 0);
    d.header.Year.assign(static_cast<std::size_t>(samples), 0);
    for (int s = 1; s <= samples; ++s) {
        const auto at = static_cast<std::size_t>(s - 1);
        d.header.Day[at] = SampleDay.contains(s) ? SampleDay(s) : 0;
        d.header.Month[at] = SampleMonth.contains(s) ? SampleMonth(s) : 0;
        d.header.Year[at] = SampleYear.contains(s) ? SampleYear(s) : 0;
    }
    return d;
}

CatchInputResult ComputeLengthCatches(const LengthCohortData& data, const CatchInputOptions& options)
{
    CatchInputResult r;
    if (!AnySampleChosen(options.chosen)) {
        r.message = QStringLiteral("No data was selected. Please select at least one sample to include in the "
                                   "analysis to continue.");
        r.title = QStringLiteral("Invalid Action");
        return r;
    }
    const int samples = data.frequencies.rows();
    Array1<std::int16_t> month(1, samples, 0), day(1, samples, 0);
    for (int s = 1; s <= samples; ++s) {
        const auto at = static_cast<std::size_t>(s - 1);
        month(s) = at < data.header.Month.size() ? static_cast<std::int16_t>(data.header.Month[at]) : 0;
        day(s) = at < data.header.Day.size() ? static_cast<std::int16_t>(data.header.Day[at]) : 0;
    }
    if (options.temporalWeighting) {
        // Sample numbers start at 1, so a result of 0 means that no sample was found at fault.
        if (const int bad = FirstSampleWithInvalidMonth(month, samples)) {
            r.message = QStringLiteral("Sample %1 has no valid month, so temporal weighting cannot be applied.")
                            .arg(bad);
            r.title = QStringLiteral("Invalid Data");
            return r;
        }
    }
    CatchSampleOptions precision;
    precision.singlePrecisionTotals = true;
    const Array2<double> prepared =
        PrepareCatchSamples(data.frequencies, options.rule, options.temporalWeighting, month, day, precision);
    std::vector<bool> chosen = options.chosen;
    // Samples without a flag count as not chosen, and flags beyond the last sample are dropped.
    chosen.resize(static_cast<std::size_t>(samples), false);
    const Array1<float> pooled = PoolChosenSamples(prepared, chosen);
    const double unit = std::pow(10.0, options.catchExponent);
    for (int c = pooled.lo(); c <= pooled.hi(); ++c) {
        const double v = static_cast<double>(pooled(c)) * unit;
        // The range is tested in double, before the narrowing to float. With an exponent of 3 a
        // pooled catch of 2.5 becomes 2500. A refusal part way leaves the earlier classes in
        // catches, with ok still unset.
        if (!storable(v)) {
            r.message = QStringLiteral("The catches are too large to compute with. Please lower the unit of the "
                                       "catches (10^x).");
            r.title = QStringLiteral("Invalid Input");
            return r;
        }
        r.catches.push_back(static_cast<float>(v));
    }
    r.ok = true;
    return r;
}

int RequiredPlusGroups(double smallestMidLength, double classInterval, int classes, double Loo)
{
    // Half an interval below the smallest mid-length is the lower limit of the first class: 10.5
    // with an interval of 1 gives 10.
    return CountClassesAboveLength(smallestMidLength - classInterval / 2, classInterval, classes, Loo);
}

LengthCohortResult ComputeLengthCohort(const LengthCohortInput& in)
{
    LengthCohortResult r;
    const int n = static_cast<int>(in.catches.size());
    const int T = in.terminalClass;
    if (n == 0 || T < 1 || T > n) {
        r.message = QStringLiteral("The number of plus groups leaves no length class for the analysis (at least "
                                   "one class must lie below Loo). Please check Loo and the number of plus "
                                   "groups.");
        return r;
    }
    const double CI = in.classInterval;
    const double L0 = in.smallestMidLength - CI / 2;
    r.terminalClass = T;
    r.classInterval = CI;
    r.C = in.catches;
    r.N.assign(n, 0.0f);
    // Ft stands in every class at first; the backward loop replaces it below T, so T and the
    // classes above it keep it.
    r.F.assign(n, in.Ft);
    r.B.assign(n, 0.0f);
    for (int i = 1; i <= n; ++i)
        r.midLength.push_back(in.smallestMidLength + (i - 1) * CI);

    // The terminal class takes in the catches of all classes above it: with T = 3 and catches of
    // 30, 20 and 10 in classes 3 to 5, CT is 60.
    float CT = in.catches[static_cast<std::size_t>(T - 1)];
    for (int i = T + 1; i <= n; ++i)
        CT += in.catches[static_cast<std::size_t>(i - 1)];
    const DoubleArray dt = ComputeClassGrowthTimes(L0, CI, n, in.Loo, in.K);

    auto at = [](int i) { return static_cast<std::size_t>(i - 1); };
    r.N[at(T)] = ComputeNumberDying(CT, in.M, in.Ft);
    r.C[at(T)] = CT;
    // Runs downward because each class is solved from the number entering the next one, starting
    // from the terminal number set above. With T = 1 nothing is left to solve.
    for (int i = T - 1; i >= 1; --i) {
        const SingleArray s = SolveClassF(r.N[at(i + 1)], in.catches[at(i)], in.M, dt(i));
        r.N[at(i)] = s(0);
        r.F[at(i)] = s(1);
    }
    // These catches are already part of CT, so clearing them keeps the total catch unchanged.
    for (int i = T + 1; i <= n; ++i) {
        r.C[at(i)] = 0;
        r.N[at(i)] = 0;
    }
    // Mean weight of a class: the weight integrated over the lengths it spans,
    // divided by the width integrated over.
    for (int i = 1; i < T; ++i) {
        const double L = L0 + (i - 1) * CI;
        const double meanWeight = IntegrateClassWeight(static_cast<float>(L), static_cast<float>(CI), in.a, in.b) / CI;
        // Deaths divided by total mortality give the mean number present: 1000 falling to 800 with
        // M 0.2 and F 0.3 gives 200 / 0.5 = 400, which is then multiplied by the mean weight.
        const double deaths = static_cast<double>(r.N[at(i)]) - r.N[at(i + 1)];
        const double Z = static_cast<double>(in.M) + r.F[at(i)];
        r.B[at(i)] = static_cast<float>(deaths / Z * meanWeight);
    }
    const double LT = L0 + (T - 1) * CI;
    // With classes pooled into it, the terminal class reaches up to Loo; otherwise it is one
    // interval wide. For LT = 16, an interval of 2 and Loo = 25 the width is 9 or 2. A width of
    // zero or less gives weight 0 and avoids the division.
    const double w = T < n ? in.Loo - LT : CI;
    const double terminalWeight =
        w > 0 ? IntegrateClassWeight(static_cast<float>(LT), static_cast<float>(w), in.a, in.b) / w : 0.0;
    // No survivors leave the terminal class, so its whole number counts as deaths.
    r.B[at(T)] = static_cast<float>(r.N[at(T)] / (static_cast<double>(in.M) + in.Ft) * terminalWeight);
    // Checked after everything is computed, so a division by a zero mortality, which yields
    // infinity or NaN, is also caught here.
    for (int i = 1; i <= n; ++i)
        if (!storable(r.N[at(i)]) || !storable(r.B[at(i)]) || !std::isfinite(r.F[at(i)])) {
            r.message = QStringLiteral("The population of length class %1 is too large to compute. Please lower "
                                       "the unit of the catches.")
                            .arg(i);
            return r;
        }
    r.ok = true;
    return r;
}

SpeciesTable SpeciesTableFromLengthCohort(const LengthCohortInput& in, const LengthCohortResult& result,
                                          const QString& speciesName)
{
    SpeciesTable t;
    t.hasHeader = true;
    SpeciesTableHeader& h = t.header;
    const double L0 = in.smallestMidLength - in.classInterval / 2;
    h.speciesName = speciesName;
    h.remarks = QStringLiteral("File generated from length-structured VPA.");
    h.lowerLimit = L0;
    h.classSize = in.classInterval;
    h.noGroups = result.terminalClass;
    h.ft = in.Ft;
    h.m = in.M;
    h.loo = in.Loo;
    h.k = in.K;
    // The recruits are the number entering the first length class, or 0 when the analysis stopped
    // before filling N.
    h.recruit = result.N.empty() ? 0.0f : result.N.front();
    h.a = in.a;
    h.b = in.b;
    for (std::size_t i = 0; i < result.F.size(); ++i) {
        // Rows are keyed by the lower limit of the class, not its mid-length: from 10 with an
        // interval of 2 they run 10, 12, 14.
        const double lower = L0 + static_cast<double>(i) * in.classInterval;
        t.fArray.push_back({lower, result.F[i]});
        t.values.push_back({lower, 1.0});
    }
    return t;
}
