#include "analyses/ypr/YRFormulas.h"

#include "analyses/ypr/YRFormulaTerms.h"

#include <cmath>

namespace {
// The single-precision rounding of 3U and of the first term (and of the last
// when it is rounded) moves the bracket below by at most this much: 3U and
// the first term lie below 4, the last below 1.
constexpr double kBracketRounding = 4e-7;

// The bracket with c = 1 − U, over the common denominator, with no
// difference of nearly equal terms (Beverton and Holt 1966, expanded in x):
//   A(x) = (c³ + 3c²(1 + c)x + c(6 + 3c + 2c²)x² + 6x³) / ((1 + x)(1 + 2x)(1 + 3x)),
// every term of it positive for 0 <= c <= 1 and x >= 0.
double ExactBracket(double c, double x)
{
    const double numerator = c * c * c + 3.0 * c * c * (1.0 + c) * x + c * (6.0 + 3.0 * c + 2.0 * c * c) * x * x +
                             6.0 * x * x * x;
    return numerator / ((1.0 + x) * (1.0 + 2.0 * x) * (1.0 + 3.0 * x));
}

// The bracket A(x) = 1 − 3U/(1 + x) + 3U²/(1 + 2x) − U³/(1 + 3x) of the
// knife-edge formulas; 3U and the first term are single precision, and the
// last one too when roundLast is set. Where that sum lies within its own
// rounding of 0 (Lc/Loo near 0 and E near 1, or a large M/K, where the
// bracket is near c³ or 6x³) it tells nothing of the value, not even its
// sign (-1.2e-7 for 6e-15): the bracket is then taken exactly.
double Bracket(double u, float x, bool roundLast)
{
    const float threeU = static_cast<float>(3.0 * u);
    const float first = static_cast<float>(threeU / (1.0 + x));
    double last = u * u * u / (1.0 + 3.0 * x);
    if (roundLast)
        last = static_cast<float>(last);
    const double bracket = 1.0 - first + 3.0 * u * u / (1.0 + 2.0 * x) - last;
    if (std::fabs(bracket) <= kBracketRounding && u >= 0.0 && u <= 1.0)
        return ExactBracket(1.0 - u, x);
    return bracket;
}

float KnifeYR(float mk, float c, float e, bool roundLast)
{
    const double u = 1.0 - static_cast<double>(c);
    const float m = ExploitedTerm(mk, e);
    return static_cast<float>(e * std::pow(u, static_cast<double>(mk)) * Bracket(u, m, roundLast));
}

enum class SumKind { Yield, Biomass };

// The common part of both selection sums; returns the sum as a double (the
// biomass form adds in single precision and floors it itself).
double SelectionSum(SumKind kind, float mk, float& l50Loo, float loo, float& e, const SelectionData& data,
                    SelectionUsed* used)
{
    if (l50Loo <= 0.0f)
        l50Loo = kL50LooClamp;
    if (kind == SumKind::Yield) {
        if (e >= 1.0f)
            e = kSelectionYREClamp;
    } else if (e >= 1.0f) {
        e = kKnifeEClamp;
    }
    const float currentL50 = static_cast<float>(static_cast<double>(l50Loo) * loo);
    if (used)
        *used = SelectionUsed{currentL50, 0.0f, false};
    if (currentL50 <= 0.0f)
        return 0.0;
    const int n = data.rowCount;
    const bool given = !data.retention.empty();
    float currentL75 = 0.0f;
    if (!given) {
        if (data.l50 <= 0.0f)
            return 0.0;
        currentL75 = static_cast<float>(static_cast<double>(data.l75) * (static_cast<double>(currentL50) / data.l50));
    } else {
        currentL75 = static_cast<float>(static_cast<double>(data.l75) *
                                        (data.l50 > 0.0f ? static_cast<double>(currentL50) / data.l50 : 0.0));
    }
    if (used) {
        used->l75 = currentL75;
        used->l75Set = true;
    }
    // The formulas need classes of a constant positive step and an ogive that rises.
    if (n < 1 || !(data.classWidth > 0.0f) || !(mk > 0.0f) || !(loo > 0.0f))
        return 0.0;
    if (given && static_cast<int>(data.retention.size()) < n)
        return 0.0;
    if (!given && !(currentL75 > currentL50))
        return 0.0;
    const float ci = data.classWidth;
    const std::vector<float> retention =
        given ? data.retention : LogisticRetention(currentL50, currentL75, data.firstLength, ci, n);

    // Class values at c = L_i/Loo (index 1..n, n + 1 stays 0) and survival G_i (index 0..n).
    std::vector<float> classValue(static_cast<std::size_t>(n) + 2, 0.0f);
    std::vector<double> survival(static_cast<std::size_t>(n) + 1, 0.0);
    survival[0] = 1.0;
    const float m = ExploitedTerm(mk, e);
    const float m0 = static_cast<float>(1.0 / mk);
    const float f = static_cast<float>(static_cast<double>(mk) * e / (1.0 - e)); // F/K
    const float lastStart = static_cast<float>(static_cast<double>(loo) - ci);
    float length = data.firstLength;
    for (int i = 1; i <= n; ++i) {
        // A class at or beyond Loo adds nothing (its G before it is 0); it is
        // evaluated at u = 0 so that no power of a negative base arises.
        const double u = std::max(0.0, 1.0 - static_cast<double>(length) / loo);
        if (kind == SumKind::Yield) {
            const float power = static_cast<float>(std::pow(u, static_cast<double>(mk)));
            classValue[static_cast<std::size_t>(i)] =
                static_cast<float>(RoundedBracket(u, m) * (static_cast<double>(power) * e));
        } else {
            classValue[static_cast<std::size_t>(i)] =
                static_cast<float>((1.0 - e) * RoundedBracket(u, m) / RoundedBracket(u, m0));
        }
        double ratio = 0.0;
        if (lastStart > length) {
            const double g = static_cast<double>(f) * retention[static_cast<std::size_t>(i - 1)];
            const float endBase = static_cast<float>(1.0 - (static_cast<double>(length) + ci) / loo);
            const float startBase = static_cast<float>(1.0 - static_cast<double>(length) / loo);
            const double denominator = std::pow(static_cast<double>(startBase), g);
            if (denominator != 0.0)
                ratio = std::pow(static_cast<double>(endBase), g) / denominator;
        }
        survival[static_cast<std::size_t>(i)] = survival[static_cast<std::size_t>(i - 1)] * ratio;
        length += ci;
    }

    if (kind == SumKind::Yield) {
        classValue[static_cast<std::size_t>(n)] = 0.0f;
        double sum = 0.0;
        for (int i = 1; i <= n - 1; ++i) {
            const auto k = static_cast<std::size_t>(i);
            sum += static_cast<float>((classValue[k] * survival[k - 1] - classValue[k + 1] * survival[k]) *
                                      retention[k - 1]);
        }
        return sum;
    }
    float sum = 0.0f;
    for (int i = 1; i <= n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        sum += static_cast<float>((classValue[k] * survival[k - 1] - classValue[k + 1] * survival[k]) *
                                  retention[k - 1]);
    }
    return sum;
}
} // namespace

float RelativeYRKnife(float mk, float c, float& e)
{
    if (e >= 1.0f)
        e = kKnifeEClamp;
    return KnifeYR(mk, c, e, false);
}

float RelativeYRKnifeE(float e, float mk, float c)
{
    return KnifeYR(mk, c, e, true);
}

float RelativeBRKnife(float mk, float c, float& e)
{
    if (e >= 1.0f)
        e = kKnifeEClamp;
    const double u = 1.0 - static_cast<double>(c);
    const float m = ExploitedTerm(mk, e);
    const float m0 = static_cast<float>(1.0 / mk);
    return static_cast<float>((1.0 - e) * Bracket(u, m, false) / Bracket(u, m0, false));
}

std::vector<float> LogisticRetention(float l50, float l75, float firstLength, float classWidth, int rowCount)
{
    std::vector<float> p(static_cast<std::size_t>(std::max(rowCount, 0)), 0.0f);
    const float t1 = static_cast<float>(std::log(3.0) * l50 / (static_cast<double>(l75) - l50));
    const float t2 = static_cast<float>(static_cast<double>(t1) / l50);
    for (int i = 1; i <= rowCount; ++i) {
        const double length = static_cast<double>(i - 1) * classWidth + firstLength;
        const float denominator = static_cast<float>(1.0 + std::exp(static_cast<double>(t1) - t2 * length));
        p[static_cast<std::size_t>(i - 1)] = static_cast<float>(1.0 / denominator);
    }
    return p;
}

double RelativeYRSelection(float mk, float& l50Loo, float loo, float& e, const SelectionData& data,
                           SelectionUsed* used)
{
    return SelectionSum(SumKind::Yield, mk, l50Loo, loo, e, data, used);
}

float RelativeBRSelection(float mk, float& l50Loo, float loo, float& e, const SelectionData& data,
                          SelectionUsed* used)
{
    const float sum = static_cast<float>(SelectionSum(SumKind::Biomass, mk, l50Loo, loo, e, data, used));
    return sum < 0.00001f ? 0.0f : sum;
}

float MaxYRKnife(float mk)
{
    float best = 0.0f;
    for (int i = 0; i < 30; ++i) {
        const float c = static_cast<float>(i / 30.0);
        for (int j = 0; j < 20; ++j) {
            float e = static_cast<float>(j / 20.0);
            const float y = RelativeYRKnife(mk, c, e);
            if (y > best)
                best = y;
        }
    }
    const double target = static_cast<double>(best) * 1.1;
    return YRAxisTopHolding(best, target, std::nearbyint(target * 100.0) / 100.0);
}

float YRAxisTopHolding(double largest, double target, double rounded)
{
    if (rounded >= largest * kYRScanPeakAllowance)
        return static_cast<float>(rounded);
    return static_cast<float>(std::ceil(target * 100.0) / 100.0);
}
