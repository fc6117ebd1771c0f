#include "analyses/ypr/YRReferencePoints.h"

#include <algorithm>
#include <cmath>

namespace {
// The bisection for E-10 ends after about 20 halvings; the cap only guards
// against values that never compare (a NaN from inputs the window refuses).
constexpr int kMaxRefinements = 200;

float NominalE(int row)
{
    return static_cast<float>(0.05 * row);
}

CurveFunction KnifeYield(float mk, float c)
{
    return [mk, c](float e) { return static_cast<double>(RelativeYRKnifeE(e, mk, c)); };
}

CurveFunction SelectionYield(float mk, float loo, float l50Loo, const SelectionData& data)
{
    return [mk, loo, l50Loo, &data](float e) {
        float l = l50Loo;
        return RelativeYRSelection(mk, l, loo, e, data);
    };
}

} // namespace

void FillYRTable(YRTable& table, const CurveFunction& yieldAt, const CurveFunction& biomassAt)
{
    float e = 0.05f;
    for (int i = 1; i <= 20; ++i) {
        if (e >= 1.0f)
            e = 0.99f;
        table(i, 1) = static_cast<float>(yieldAt(e));
        table(i, 2) = static_cast<float>(biomassAt(e));
        e = static_cast<float>(std::floor((static_cast<double>(e) + 0.05) * 100.0 + 0.5) / 100.0);
    }
}

float ComputeE50(const YRTable& table)
{
    for (int i = 1; i <= 19; ++i) {
        const double bi = table(i, 2);
        if (bi - 0.5 > 0.0)
            continue;
        const double bp = table(i - 1, 2);
        if (bp - bi <= 0.0)
            return 0.0f;
        const double ei = NominalE(i);
        const double ep = 0.05 * (i - 1);
        return static_cast<float>(ei + (ep - ei) * (0.5 - bi) / (bp - bi));
    }
    return 1.0f;
}

float ComputeEmax(const YRTable& table, const CurveFunction& yieldAt)
{
    float result = 1.0f;
    for (int i = 1; i <= 19; ++i) {
        if (!(static_cast<float>(static_cast<double>(table(i, 1)) - table(i + 1, 1)) > 0.0f))
            continue;
        const double upper = 0.05 * (i + 1);
        double best = table(i + 1, 1);
        for (double e = 0.05 * (i - 1); e <= upper; e += 0.001) {
            const double y = yieldAt(static_cast<float>(e));
            if (y > best) {
                best = y;
                result = static_cast<float>(e);
            }
        }
        break; // only the first falling row is refined
    }
    return result;
}

float ComputeEmaxKnife(const YRTable& table, float mk, float c)
{
    return ComputeEmax(table, KnifeYield(mk, c));
}

float ComputeEmaxSelection(const YRTable& table, float mk, float loo, float l50Loo, const SelectionData& data)
{
    return ComputeEmax(table, SelectionYield(mk, loo, l50Loo, data));
}

float ComputeE10(YRTable& table, float emax, const CurveFunction& yieldAt)
{
    if (emax == 1.0f)
        return 1.0f;
    table(0, 1) = 0.0f;
    // E-10 is the E at which dY'/R/dE has fallen to a tenth of its value at
    // E = 0. Y'/R(0) = 0, so the slope at the origin is Y(h)/h, taken to
    // second order by Richardson's step (2 Y(h)/h - Y(2h)/2h); elsewhere a
    // central difference. The slope falls from the origin to 0 at E-max, so
    // bisection between them finds the point (to well within 0.001).
    constexpr double h = 0.001;
    const double y1 = yieldAt(static_cast<float>(h)), y2 = yieldAt(static_cast<float>(2 * h));
    const double target = 0.1 * (2 * y1 / h - y2 / (2 * h));
    auto slopeAbove = [&](double e) {
        const double hi = yieldAt(static_cast<float>(e + h)), lo = yieldAt(static_cast<float>(e - h));
        return (hi - lo) / (2 * h) > target;
    };
    double lo = 0, hi = emax;
    if (slopeAbove(hi))
        return emax; // the slope has not fallen by E-max (a curve that is not a maximum there)
    for (int step = 0; step < kMaxRefinements && hi - lo > 1e-6; ++step) {
        const double mid = (lo + hi) / 2;
        (slopeAbove(mid) ? lo : hi) = mid;
    }
    return static_cast<float>((lo + hi) / 2);
}

float ComputeE10Knife(YRTable& table, float emax, float mk, float c)
{
    return ComputeE10(table, emax, KnifeYield(mk, c));
}

float ComputeE10Selection(YRTable& table, float emax, float mk, float loo, float l50Loo, const SelectionData& data)
{
    return ComputeE10(table, emax, SelectionYield(mk, loo, l50Loo, data));
}
