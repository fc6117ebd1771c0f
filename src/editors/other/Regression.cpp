#include "editors/other/Regression.h"

#include "common/NumericInput.h"
#include "common/SignificantDigits.h"
#include "datafiles/DataFileCheck.h"
#include "datafiles/FileFault.h"
#include "graphics/AxisTicks.h"
#include "numerics/DataUnit.h"
#include "numerics/Regression.h"
#include "storage/Database.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace {
QString F(double v, const char* pattern) { return FormatNumber(v, QString::fromLatin1(pattern)); }

bool allFinite(const std::vector<double>& v)
{
    return std::all_of(v.begin(), v.end(), [](double d) { return std::isfinite(static_cast<float>(d)); });
}
} // namespace

bool ReadXYPoints(const QString& path, XYPoints& points, QString* message)
{
    XYPoints read;
    Database db; // outside the try: a statement the engine refused is named on the same connection
    try {
        db.open(path, Database::Mode::ReadOnly);
        Statement header = db.prepare(QStringLiteral("SELECT \"Graph_Title\", \"X_axis\", \"Y_axis\" FROM \"XYF\" "
                                                     "ORDER BY rowid"));
        if (!header.step()) {
            *message = QStringLiteral("The XY file %1 has no graph title and axis labels. Please fill them in the "
                                      "file's editor and save it.")
                           .arg(QDir::toNativeSeparators(path));
            return false;
        }
        read.title = header.value(0).toString();
        read.xLabel = header.value(1).toString();
        read.yLabel = header.value(2).toString();
        Statement st = db.prepare(QStringLiteral("SELECT \"X\", \"Y\" FROM \"XYF_Measures\" ORDER BY rowid"));
        // A cell that is Null or a text of blanks only is empty. Only a text
        // can be blank: a stored number is never turned into text here.
        const auto empty = [](const QVariant& v) {
            return v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
        };
        for (long long record = 1; st.step(); ++record) {
            bool okX = true, okY = true;
            const QVariant vx = st.value(0), vy = st.value(1);
            if (empty(vx) || empty(vy)) {
                ++read.incomplete;
                continue;
            }
            const double x = vx.toDouble(&okX);
            const double y = vy.toDouble(&okY);
            if (!okX || !okY)
                throw FileFault(NoNumberFault(RecordPlace(record), okX ? QStringLiteral("Y") : QStringLiteral("X")));
            read.x.push_back(static_cast<float>(x));
            read.y.push_back(static_cast<float>(y));
        }
    } catch (const DatabaseError& e) {
        // A journal beside it or a file gone is told in its own words, not called damaged.
        *message = RefusalOfRead(path, QStringLiteral("XYF"), e, db);
        return false;
    }
    points = std::move(read);
    return true;
}

const QStringList& RegressionFunctionTexts()
{
    static const QStringList texts = {
        QStringLiteral("Y = a + b * X"),         QStringLiteral("Y = a' + b' * X"),
        QStringLiteral("log(Y) = a + b * log(X)"), QStringLiteral("ln(Y) = a + b * X"),
        QStringLiteral("Y = a + b * log(X)"),    QStringLiteral("Y/X = a + b * X"),
        QStringLiteral("ln(1-Y/C) = a + b * X"), QStringLiteral("Y^C = a + b * X"),
        QStringLiteral("Y = a + b * X^C")};
    return texts;
}

bool RegressionNeedsConstant(int function) { return function >= 7 && function <= 9; }

QString RegressionConstantTitle(int function)
{
    return QStringLiteral("Function: ") + RegressionFunctionTexts().value(function - 1);
}

namespace {
double largestY(const XYPoints& p)
{
    double m = 0;
    for (float y : p.y)
        if (y > m)
            m = y;
    return m;
}

double smallestX(const XYPoints& p) { return *std::min_element(p.x.begin(), p.x.end()); }
} // namespace

QString RegressionConstantDefault(int function, const XYPoints& points)
{
    if (function == 7)
        return F(1.25 * largestY(points), "#0.000");
    return QStringLiteral("1");
}

std::optional<QString> FitRegressionFunction(int function, const XYPoints& points, const QString& constantText,
                                             RegressionFit& fit)
{
    const std::size_t n = points.x.size();
    if (n < 2)
        return QStringLiteral("A regression needs at least two points; the file holds %1.").arg(n);
    if (std::all_of(points.x.begin(), points.x.end(), [&](float x) { return x == points.x.front(); }))
        return QStringLiteral("All X values are equal: no line can be fitted.");

    double c = 0;
    if (RegressionNeedsConstant(function)) {
        bool ok = false;
        c = ConvertTextToDouble(constantText.trimmed(), &ok);
        if (!ok || !std::isfinite(c))
            return QStringLiteral("The constant must be a number. Please try again.");
        if (function == 7 && !(c > largestY(points)))
            return QStringLiteral("Input caused an undefined results. Constant should be greater than %1. "
                                  "Please try again.")
                .arg(F(largestY(points), "#0.000"));
        if (function == 8 && !(c < 32))
            return QStringLiteral("Input caused undefined results. Constant should less than 32. Please try again.");
        if (function == 9 && !(c > 0))
            return QStringLiteral("Input caused undefined results. Constant should be greater than 0. "
                                  "Please try again.");
    }

    // Points each function cannot take; the point is named only when refused.
    for (std::size_t i = 0; i < n; ++i) {
        const double x = points.x[i], y = points.y[i];
        const auto at = [&] { return QStringLiteral(" (point %1: X = %2, Y = %3).").arg(i + 1).arg(x).arg(y); };
        if ((function == 3 || function == 5) && x <= 0)
            return QStringLiteral("The logarithm of X needs every X above 0") + at();
        if ((function == 3 || function == 4) && y <= 0)
            return QStringLiteral("The logarithm of Y needs every Y above 0") + at();
        if (function == 6 && x == 0)
            return QStringLiteral("Y/X needs every X other than 0") + at();
        // A negative number has no real power of a fraction.
        if (function == 9 && x < 0 && c != std::trunc(c))
            return QStringLiteral("X^C needs every X to be positive when C is not a whole number") + at();
    }

    std::vector<double> xt(n), yt(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = points.x[i], y = points.y[i];
        switch (function) {
        case 3: xt[i] = std::log10(x); yt[i] = std::log10(y); break;
        case 4: xt[i] = x; yt[i] = std::log(y); break;
        case 5: xt[i] = std::log(x); yt[i] = y; break; // the natural logarithm under the text "log(X)"
        case 6: xt[i] = x; yt[i] = y / x; break;
        case 7: xt[i] = x; yt[i] = std::log(1 - y / c); break;
        case 8: xt[i] = x; yt[i] = std::pow(y, c); break;
        case 9: xt[i] = std::pow(x, c); yt[i] = y; break;
        default: xt[i] = x; yt[i] = y; break;
        }
    }
    if (function == 8 && !allFinite(yt))
        return QStringLiteral("Input caused undefined results: Y^C is not a number or too large for some point. "
                              "Constant should be smaller. Please try again.");
    if (function == 9 && !allFinite(xt))
        return QStringLiteral("Input caused undefined results: X^C is too large for some point. Constant should be "
                              "smaller. Please try again.");
    if (!allFinite(xt) || !allFinite(yt))
        return QStringLiteral("The transformation gives values out of range for these data.");
    if (std::all_of(xt.begin(), xt.end(), [&](double v) { return static_cast<float>(v) == static_cast<float>(xt[0]); }))
        return QStringLiteral("All transformed X values are equal: no line can be fitted.");

    SingleArray x(1, static_cast<int>(n)), y(1, static_cast<int>(n)), stats(1, 17, 0.0F);
    for (std::size_t i = 0; i < n; ++i) {
        x(static_cast<int>(i) + 1) = static_cast<float>(xt[i]);
        y(static_cast<int>(i) + 1) = static_cast<float>(yt[i]);
    }
    if (function == 2)
        FitGMRegression(x, y, 1, static_cast<int>(n), stats);
    else
        FitLinearRegression(x, y, 1, static_cast<int>(n), stats);
    fit = RegressionFit{};
    fit.function = function;
    fit.c = c;
    for (int k = 1; k <= 17; ++k)
        fit.stats[static_cast<std::size_t>(k)] = stats(k);
    return std::nullopt;
}

std::array<QString, 13> RegressionResultTexts(const RegressionFit& fit)
{
    const auto& s = fit.stats;
    const double r = s[14];
    // Four decimals, more where a small result needs them for four significant figures.
    const auto R = [](double v) { return FormatSignificant(v, 4); };
    return {F(s[1], "#0"), R(s[2]), R(s[4]), R(s[6]),  R(s[7]),  R(s[3]), R(s[5]),
            R(s[8]),       R(s[9]), R(r),    R(r * r), R(s[15]), R(s[16])};
}

std::optional<double> RegressionCurve(const RegressionFit& fit, double x)
{
    const double a = fit.a(), b = fit.b(), c = fit.c;
    double y = 0;
    switch (fit.function) {
    case 3: y = x > 0 ? std::pow(10.0, a + b * std::log10(x)) : NAN; break;
    case 4: y = std::exp(a + b * x); break;
    case 5: y = x > 0 ? a + b * std::log(x) : NAN; break;
    case 6: y = x * (a + b * x); break;
    case 7: y = c * (1 - std::exp(a + b * x)); break;
    case 8: {
        // Y^C = a + b·x solved for Y, where a + b·x is positive.
        const double v = a + b * x;
        y = v > 0 && c != 0 ? std::pow(v, 1 / c) : NAN;
        break;
    }
    case 9: y = a + b * std::pow(x, c); break;
    default: y = a + b * x; break;
    }
    if (!std::isfinite(y))
        return std::nullopt;
    return y;
}

std::optional<QLineF> CutToBand(const QLineF& piece, double top, double bottom)
{
    QPointF a = piece.p1(), b = piece.p2();
    // The point of the piece at the height h, between a and b.
    auto at = [&a, &b](double h) {
        const double t = (h - a.y()) / (b.y() - a.y());
        return QPointF(a.x() + t * (b.x() - a.x()), h);
    };
    for (const double edge : {top, bottom}) {
        const bool aOut = edge == top ? a.y() < top : a.y() > bottom;
        const bool bOut = edge == top ? b.y() < top : b.y() > bottom;
        if (aOut && bOut)
            return std::nullopt;
        if (aOut)
            a = at(edge);
        else if (bOut)
            b = at(edge);
    }
    return QLineF(a, b);
}

std::optional<QString> PlanRegressionPlot(const XYPoints& points, const RegressionFit& fit, RegressionPlot& plot)
{
    RegressionPlot p;
    double xmax = -999, xmin = 0, ymax = -999, ymin = 0;
    for (std::size_t i = 0; i < points.x.size(); ++i) {
        xmax = std::max<double>(xmax, points.x[i]);
        xmin = std::min<double>(xmin, points.x[i]);
        ymax = std::max<double>(ymax, points.y[i]);
        ymin = std::min<double>(ymin, points.y[i]);
    }
    if (!(xmax > xmin) || !(ymax > ymin))
        return QStringLiteral("The points span no range to plot (all X or all Y are 0).");
    p.xmin = xmin;
    p.xmax = xmax;
    p.ymin = ymin;
    p.ymax = ymax;
    p.sx = 65 / (xmax - xmin);
    p.sy = 70 / (ymax - ymin);
    // Ticks at round values, with one decimal of the unit the span counts in
    // (a regression's data have no classes: whole units, or thousandths for
    // a span below one; the file names no unit). The quarters of the span
    // (9.325 of 37.3) had no labels that were their values.
    const RoundTicks x =
        RoundTicksIn(LengthScaleOf(kNoClasses, xmax - xmin, kUnnamedUnit).unit, xmin, xmax, kMostTickIntervals, 1);
    const RoundTicks y =
        RoundTicksIn(LengthScaleOf(kNoClasses, ymax - ymin, kUnnamedUnit).unit, ymin, ymax, kMostTickIntervals, 1);
    for (const double t : x.values)
        p.xTicks.push_back({t, p.acrossOf(t)});
    for (const double t : y.values)
        p.yTicks.push_back({t, p.downOf(t)});
    p.xStep = x.step, p.yStep = y.step;
    p.xDecimals = x.decimals, p.yDecimals = y.decimals;

    for (std::size_t i = 0; i < points.x.size(); ++i)
        p.points.emplace_back(p.acrossOf(points.x[i]), p.downOf(points.y[i]));

    // The fitted relation across the points shown: from x = 0.01 (where the
    // logarithms are defined), or from the smallest X when that is below, in
    // tenths of the range, the last sample exactly at the largest X. Pieces
    // join samples where the relation is defined, cut where they leave the
    // band between the heights 15 and 85, so the line reaches the highest
    // and the lowest point.
    const double step = (xmax - xmin) / 10;
    const double from = std::min(0.01, smallestX(points));
    std::optional<QPointF> previous;
    for (int k = 0;; ++k) {
        const double v = std::min(from + k * step, xmax);
        const auto y = RegressionCurve(fit, v);
        std::optional<QPointF> here;
        if (y)
            here = QPointF(p.acrossOf(v), p.downOf(*y));
        if (previous && here)
            if (const auto piece = CutToBand(QLineF(*previous, *here), 15, 85))
                p.curve.push_back(*piece);
        previous = here;
        if (v >= xmax)
            break;
    }

    const int length = static_cast<int>(points.xLabel.size());
    p.xLabelLeft = length >= 1 && length <= 15 ? 50 : (length >= 16 && length <= 25 ? 40 : 30);
    plot = std::move(p);
    return std::nullopt;
}
