#include "analyses/vpa_prediction/TBPlotScales.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr GraphColor Rgb(unsigned r, unsigned g, unsigned b)
{
    return GraphColor(r | (g << 8) | (b << 16));
}

// The largest finite value, never below 0. The projection refuses results
// that are not finite, so none should arrive here; one that does is passed over
// rather than allowed to make a scale without end.
double Largest(const std::vector<double>& values)
{
    double m = 0;
    for (double v : values)
        if (std::isfinite(v))
            m = std::max(m, v);
    return m;
}

// The smallest power e >= 0 for which value / 10^e stays within limit
// (below it when strictly is set). Taken from the logarithm, then checked by
// the division itself so that powers of ten land on the same side as the
// division by 10 repeated would put them; at most a few steps for any
// finite value, none for values that are not finite.
int DecimalPower(double value, double limit, bool strictly)
{
    if (!std::isfinite(value) || !(value > 0))
        return 0;
    const auto within = [&](int e) {
        const double scaled = value / std::pow(10.0, e);
        return strictly ? scaled < limit : scaled <= limit;
    };
    int e = std::max(0, int(std::ceil(std::log10(value / limit))));
    while (e > 0 && within(e - 1))
        --e;
    while (!within(e))
        ++e;
    return e;
}
} // namespace

int TableExponent(const std::vector<double>& values) { return DecimalPower(Largest(values), 1000, false); }

QString TableHeader(const QString& name, int exponent)
{
    return name + QStringLiteral(" \n(10^ ") + QString::number(exponent) + QStringLiteral(")");
}

double TotalsAxis::heightFactor() const
{
    return 85.0 / (top * std::pow(10.0, power));
}

TotalsAxis YieldAxis(const std::vector<double>& totals)
{
    TotalsAxis a;
    // Down to one digit before the point: 95 is shown as 9.5 x 10.
    a.power = DecimalPower(Largest(totals), 10, true);
    double m = Largest(totals) / std::pow(10.0, a.power);
    a.title = QStringLiteral("Yield (10^") + QString::number(a.power) + QStringLiteral(")");
    m = std::floor((m + 0.1) * 10) / 10;
    a.top = int(std::floor(m)) + 1;
    return a;
}

TotalsAxis NamedAxis(const QString& name, double largest)
{
    const double finite = std::isfinite(largest) ? std::max(0.0, largest) : 0.0;
    TotalsAxis a;
    // Down to one digit before the point: 95 is shown as 9.5 x 10.
    a.power = DecimalPower(finite, 10, true);
    const double m = finite / std::pow(10.0, a.power);
    if (a.power == 0)
        a.title = name;
    else if (a.power == 1)
        a.title = name + QStringLiteral(" x 10");
    else
        a.title = name + QStringLiteral(" (10^") + QString::number(a.power) + QStringLiteral(")");
    a.top = int(std::floor(m)) + 1;
    return a;
}

GraphColor GroupColour(int g, int n)
{
    const double x = double(g) * 9.0 / n; // g in ninths of n
    if (x < 1)
        return Rgb(0, 255, 255);   // cyan
    if (x <= 2)
        return Rgb(0, 0, 255);     // blue
    if (x <= 3)
        return Rgb(0, 128, 0);     // dark green
    if (x <= 5)
        return Rgb(0, 255, 0);     // lime
    if (x <= 6)
        return Rgb(255, 255, 0);   // yellow
    if (x <= 7)
        return Rgb(255, 128, 0);   // orange
    if (x <= 8)
        return Rgb(255, 128, 128); // salmon
    return Rgb(255, 0, 0);         // red
}

int FirstFall(const std::vector<double>& values)
{
    for (std::size_t j = 1; j < values.size(); ++j)
        if (values[j] < values[j - 1])
            return int(j);
    return -1;
}

int FirstBelowHalfOfStep1(const std::vector<double>& values)
{
    if (values.size() < 2)
        return -1;
    for (std::size_t j = 0; j < values.size(); ++j)
        if (values[j] < values[1] / 2)
            return int(j);
    return -1;
}
