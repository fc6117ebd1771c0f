/*
 * Builds a catch without random scatter from a stock's own parameters. Ages and class times come
 * from the shared growth formulas, and DefaultInput hands over the same Loo and K, narrowed to
 * float, with every sample chosen.
 */
#include "SteadyState.h"

#include "numerics/StockFormulas.h"

#include <cmath>

double SteadyStateStock::ogive(int c) const
{
    // A squared rise: with fullClass 8, class 4 gets 0.25.
    return c >= fullClass ? 1.0 : std::pow(static_cast<double>(c) / fullClass, 2.0);
}

CatchCurveData MakeSteadyStateData(const SteadyStateStock& stock, int samples)
{
    CatchCurveData data;
    data.header.SmallestML = stock.smallestML;
    data.header.ClassInterval = stock.classInterval;
    data.header.NumClasses = stock.classes;
    data.header.NumSamples = samples;
    data.header.Unit = "cm";
    data.day.resize(1, samples, 15);
    data.month.resize(1, samples, 1);
    data.year.resize(1, samples, 2000);
    data.frequencies.resize(1, samples, 1, stock.classes, 0.0);
    // Lower edge of class 1, half an interval below its midlength: 5 - 2 / 2 = 4 by default.
    const double L1 = stock.smallestML - stock.classInterval / 2;
    const DoubleArray dt = ComputeClassGrowthTimes(L1, stock.classInterval, stock.classes, stock.Loo, stock.K);
    const DoubleArray t = ComputeClassMidpointAges(L1, stock.classInterval, stock.classes, stock.Loo, stock.K, 0);
    for (int s = 1; s <= samples; ++s) {
        // Months wrap while the year stays 2000, so sample 13 is dated January 2000 again.
        data.month(s) = static_cast<std::int16_t>((s - 1) % 12 + 1);
        for (int c = 1; c <= stock.classes; ++c)
            data.frequencies(s, c) = stock.ogive(c) * std::exp(stock.a - stock.Z * t(c)) * dt(c) / samples;
    }
    return data;
}

CatchCurveInput DefaultInput(const SteadyStateStock& stock, int samples)
{
    CatchCurveInput in;
    in.chosen.assign(static_cast<std::size_t>(samples), true);
    in.Loo = static_cast<float>(stock.Loo);
    in.K = static_cast<float>(stock.K);
    return in;
}
