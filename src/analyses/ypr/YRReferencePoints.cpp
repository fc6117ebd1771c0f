#include "analyses/ypr/YRReferencePoints.h"

#include <algorithm>
#include <cmath>

namespace {
// The chord search halves its spacing every step; in single precision it ends
// long before this. The cap only guards against values that never compare
// (a NaN from inputs the window refuses).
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

float SelectionChordE(float e)
{
    return e >= 1.0f ? 0.99f : e;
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

float ComputeE10(YRTable& table, float emax, const CurveFunction& yieldAt,
                 const std::function<float(float)>& clampForChord)
{
    const float s0 = static_cast<float>(yieldAt(0.001f) / 0.001);
    const float t = 0.1f * s0;
    if (emax == 1.0f)
        return 1.0f;
    table(0, 1) = 0.0f;
    int found = 0;
    for (int i = 3; i <= 20; ++i) {
        if ((static_cast<double>(table(i, 1)) - table(i - 1, 1)) / 0.05 <= t) {
            found = i;
            break;
        }
    }
    if (found == 0)
        return static_cast<float>(1.0 - 0.05);
    const int i = found;
    auto slopeDistance = [&](int row) {
        return static_cast<float>(std::fabs((static_cast<double>(table(row, 1)) - table(row - 1, 1)) / 0.05 - t));
    };
    auto chordDistance = [t](double y1, double y2, double e1, double e2) {
        return static_cast<float>(std::fabs(std::fabs((y1 - y2) / (e1 - e2)) - t));
    };
    float ea = NominalE(i - 2), eb = NominalE(i - 1), ec = NominalE(i);
    double ya = table(i - 2, 1), yb = table(i - 1, 1);
    float da = slopeDistance(i - 2), db = slopeDistance(i - 1), dc = slopeDistance(i);
    // When the starting distances already meet the tolerance, b is the answer.
    float refined = eb;
    for (int step = 0; step < kMaxRefinements; ++step) {
        if (std::fabs(da - db) < 0.000001f || std::fabs(dc - db) < 0.000001f)
            break;
        const float ep = static_cast<float>(
            ec - (static_cast<double>(eb) - ea) * (0.5 + 1.0 / (1.0 + std::fabs(da - db) / std::fabs(dc - db))));
        const double yp = yieldAt(ep);
        refined = ep;
        if (ea - ep == 0.0f)
            break;
        if (ep > eb) {
            const float newDb = chordDistance(yb, yp, eb, ep);
            ea = eb;
            ya = yb;
            da = db;
            eb = ep;
            yb = yp;
            db = newDb;
            ec = static_cast<float>(2.0 * ep - ea);
            if (ep - ec == 0.0f) {
                da = dc = db;
            } else {
                const float chordE = clampForChord ? clampForChord(ec) : ec;
                dc = chordDistance(yieldAt(ec), yp, chordE, ep);
            }
        } else {
            const float newDb = static_cast<float>(std::fabs(std::fabs(ya - yp) / std::fabs(static_cast<double>(ea) - ep) - t));
            ec = eb;
            dc = db;
            eb = ep;
            yb = yp;
            db = newDb;
            const float enew = static_cast<float>(2.0 * ep - ec);
            if (ea - enew == 0.0f) {
                da = dc = db;
            } else {
                const double y = yieldAt(enew);
                da = chordDistance(ya, y, ea, enew);
                ea = enew;
                ya = y;
            }
        }
    }
    return std::max(0.0f, static_cast<float>(static_cast<double>(refined) - 0.05));
}

float ComputeE10Knife(YRTable& table, float emax, float mk, float c)
{
    return ComputeE10(table, emax, KnifeYield(mk, c));
}

float ComputeE10Selection(YRTable& table, float emax, float mk, float loo, float l50Loo, const SelectionData& data)
{
    return ComputeE10(table, emax, SelectionYield(mk, loo, l50Loo, data), SelectionChordE);
}
