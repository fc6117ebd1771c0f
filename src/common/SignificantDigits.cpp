#include "common/SignificantDigits.h"

#include "common/NumericInput.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {
// More decimals than this read as a row of zeros: the exponent form is clearer.
constexpr int kMostDecimals = 9;
} // namespace

QString DecimalsPattern(int decimals)
{
    return decimals > 0 ? QStringLiteral("0.") + QString(decimals, QLatin1Char('0')) : QStringLiteral("0");
}

QString FormatDecimals(double value, int decimals)
{
    return FormatNumber(value, DecimalsPattern(decimals));
}

QString WholeUnitText(int count, const DataUnit& unit)
{
    return unit.power == 0 ? QString::number(count) : FormatDecimals(unit.fromUnits(count), unit.extraDecimals());
}

QString FormatSignificant(double value, int decimals, int figures)
{
    if (value == 0 || !std::isfinite(value))
        return FormatNumber(value, DecimalsPattern(decimals));
    // The position of the first significant figure: 0 for units, -3 for
    // thousandths; one higher where rounding to the figures carries into it
    // (9.99996 is 10.00).
    const double magnitude = std::fabs(value);
    int first = static_cast<int>(std::floor(std::log10(magnitude)));
    const double unit = std::pow(10.0, first - figures + 1);
    if (std::nearbyint(magnitude / unit) * unit >= std::pow(10.0, first + 1))
        ++first;
    const int needed = figures - 1 - first;
    if (needed > kMostDecimals)
        return QLocale().toString(value, 'E', figures - 1);
    return FormatNumber(value, DecimalsPattern(std::max(decimals, needed)));
}

QString FormatAtLeast(double value, int decimals)
{
    const auto single = static_cast<float>(value);
    for (int d = std::max(decimals, 0); d <= kMostDecimals; ++d) {
        const QString text = FormatDecimals(value, d);
        if (!(ConvertTextToSingle(text) < single))
            return text;
    }
    return SingleToText(single);
}
