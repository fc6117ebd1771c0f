/*
 * Estimates the selection curves of two gillnets from their catches and prepares the numbers their
 * plots need. FitGillnetSelection checks the inputs, gathers the log catch ratios of the classes
 * both nets caught, fits a line through them and turns its intercept and slope into two modes and
 * a common spread. With these set, GillnetFit::probability gives the curve of either net at any
 * length. LayoutGillnetRegression takes a finished fit and relies on its slope being above 0,
 * while the catch scale and label step stand on their own.
 */
#include "analyses/mortality/Gillnet.h"

#include "numerics/DataUnit.h"
#include "numerics/Regression.h"

#include <cmath>

double GillnetFit::probability(double L, bool bigger) const
{
    const double Lm = bigger ? LmB : LmA;
    // The curve is 1 at the mode and about 0.61 one spread away from it. The spread is a divisor,
    // so it must be set before this is called.
    if (model == GillnetModel::Normal)
        return std::exp(-(L - Lm) * (L - Lm) / (2 * s * s));
    // A length of 0 or less has no logarithm; 0 is also what the curve tends to as the length
    // falls towards 0.
    if (!(L > 0))
        return 0;
    const double d = std::log(L) - std::log(Lm);
    return std::exp(-d * d / (2 * s * s));
}

int CountGillnetOverlap(const Array2<double>& f, int A, int B)
{
    // Rows are samples and columns classes. A sample number outside the table counts as no
    // overlap, so the fit refuses it before reading any catch.
    if (A < f.rowLo() || A > f.rowHi() || B < f.rowLo() || B > f.rowHi())
        return 0;
    int n = 0;
    for (int i = f.colLo(); i <= f.colHi(); ++i)
        n += f(A, i) > 0 && f(B, i) > 0 ? 1 : 0;
    return n;
}

bool FitGillnetSelection(const Array2<double>& f, int A, int B, double sml, double ci, float mA, float mB,
                         GillnetModel model, GillnetFit& out, Array1<float>& selA, Array1<float>& selB,
                         QString& error)
{
    // Every refusal sets only the message: the fit is built in a local and the caller's fit and
    // curves are written after the last check.
    const auto refuse = [&](const QString& text) {
        error = text;
        return false;
    };
    if (A == B)
        return refuse(QStringLiteral("ERROR! The two gillnets need two different samples."));
    // The negated comparisons here and below also refuse NaN.
    if (!(mA > 0) || !(mB > 0))
        return refuse(QStringLiteral("ERROR! The mesh sizes must be greater than 0."));
    if (!(mB > mA))
        return refuse(QStringLiteral("ERROR! Please check the inputs for the mesh sizes."));
    if (CountGillnetOverlap(f, A, B) < 3)
        return refuse(QStringLiteral("ERROR! Insufficient overlap of classes to compute with confidence the "
                                     "selection parameters."));
    GillnetFit fit;
    fit.model = model;
    fit.mA = mA;
    fit.mB = mB;
    const int n = f.colHi();
    fit.x.resize(1, n, 0.0f);
    fit.lnx.resize(1, n, 0.0f);
    fit.y.resize(1, n, 0.0f);
    for (int i = 1; i <= n; ++i) {
        // Common classes are packed without gaps, as the regression reads 1 to N. With a first
        // midlength of 10, an interval of 2 and classes 3, 4 and 6 in common, x holds 14, 16 and
        // 20. The test also keeps zeros out of the division and the logarithm.
        if (!(f(A, i) > 0 && f(B, i) > 0))
            continue;
        ++fit.N;
        fit.x(fit.N) = static_cast<float>(sml + (i - 1) * ci);
        // A midlength not above 0 leaves its logarithm at 0; the log-normal model refuses such a
        // point below and the normal model does not read it.
        if (fit.x(fit.N) > 0)
            fit.lnx(fit.N) = static_cast<float>(std::log(static_cast<double>(fit.x(fit.N))));
        fit.y(fit.N) = static_cast<float>(std::log(f(B, i) / f(A, i)));
    }
    if (model == GillnetModel::LogNormal)
        for (int k = 1; k <= fit.N; ++k)
            if (!(fit.x(k) > 0))
                return refuse(QStringLiteral("ERROR! The log-normal model needs lengths greater than 0."));
    fit.regression.resize(1, 17, 0.0f);
    FitLinearRegression(model == GillnetModel::Normal ? fit.x : fit.lnx, fit.y, 1, fit.N, fit.regression);
    fit.a = fit.regression(2);
    fit.b = fit.regression(3);
    // The modes and the spread are divided by the slope, and a bigger mesh must gain on the
    // smaller one as length rises.
    if (!(fit.b > 0))
        return refuse(QStringLiteral("ERROR! The catch ratios do not rise with length (slope %1), so no selection "
                                     "curves can be estimated. Please check the samples and mesh sizes.")
                          .arg(static_cast<double>(fit.b)));
    const double a = fit.a, b = fit.b;
    double s2 = 0;
    if (model == GillnetModel::Normal) {
        // With a = -6, b = 0.2 and meshes 4 and 6 the factor is 6, the modes are 24 and 36 and the
        // squared spread is 60. An intercept above 0 makes the factor negative, which the spread
        // check below refuses.
        const double SF = -2 * a / (b * (static_cast<double>(mA) + mB));
        fit.LmA = static_cast<float>(SF * mA);
        fit.LmB = static_cast<float>(SF * mB);
        s2 = SF * (static_cast<double>(mB) - mA) / b;
    } else {
        // ln LmA + ln LmB = -2a/b and ln LmB - ln LmA = ln(mB/mA): the modes
        // depend on the meshes' ratio alone, not on their unit.
        const double lnRatio = std::log(static_cast<double>(mB) / mA);
        fit.LmA = std::exp(-a / b - lnRatio / 2);
        fit.LmB = std::exp(-a / b + lnRatio / 2);
        s2 = lnRatio / b;
    }
    if (!(s2 > 0) || !std::isfinite(s2))
        return refuse(QStringLiteral("ERROR! The fitted selection curves have no spread (its square is %1). Please "
                                     "check the samples and mesh sizes.")
                          .arg(s2));
    fit.s = std::sqrt(s2);
    selA.resize(0, n, 0.0f);
    selB.resize(0, n, 0.0f);
    for (int i = 1; i <= n; ++i) {
        // The spread and both modes must be in place by now, and the local fit is still needed, so
        // it is moved out only after this loop.
        const double L = sml + (i - 1) * ci;
        selA(i) = static_cast<float>(fit.probability(L, false));
        selB(i) = static_cast<float>(fit.probability(L, true));
    }
    out = std::move(fit);
    error.clear();
    return true;
}

GillnetRegressionLayout LayoutGillnetRegression(const GillnetFit& fit, double ci)
{
    GillnetRegressionLayout l;
    if (fit.N < 1)
        return l;
    double lo = fit.regressor(1), hi = lo;
    float ylo = fit.y(1), yhi = ylo;
    for (int k = 2; k <= fit.N; ++k) {
        lo = std::min(lo, fit.regressor(k));
        hi = std::max(hi, fit.regressor(k));
        ylo = std::min(ylo, fit.y(k));
        yhi = std::max(yhi, fit.y(k));
    }
    // The margin keeps the outer points off the plot's edges and, with an interval above 0, the
    // width above 0 for the division that follows.
    const double widen = fit.model == GillnetModel::Normal ? ci : 0.5;
    l.xmin = lo - widen;
    l.xmax = hi + widen;
    l.XS = 65 / (l.xmax - l.xmin);
    // Ratios from -0.4 to 1.3 give a range of -2 to 2, so 20 plot units for each whole step.
    l.ymin = std::floor(ylo) - 1;
    l.ymax = std::floor(yhi) + 1;
    l.YS = 80 / (l.ymax - l.ymin);
    const double a = fit.a, b = fit.b;
    double x1 = (l.ymin - a) / b;
    l.x1 = static_cast<float>(30 + (x1 - l.xmin) * l.XS);
    l.y1 = 85;
    // The rising line starts where it crosses the bottom of the range; if that lies left of the
    // plot, it starts at the left edge at its height there. The upper end is cut at the right edge
    // in the same way.
    if (l.x1 < 30) {
        l.x1 = 30;
        l.y1 = static_cast<float>(85 - (a + b * l.xmin - l.ymin) * l.YS);
    }
    const double x2 = (l.ymax - a) / b;
    l.x2 = static_cast<float>(30 + (x2 - l.xmin) * l.XS);
    l.y2 = static_cast<float>(85 - (l.ymax - l.ymin) * l.YS);
    if (l.x2 > 95) {
        l.x2 = 95;
        l.y2 = static_cast<float>(85 - (a + b * l.xmax - l.ymin) * l.YS);
    }
    return l;
}

GillnetCatchScale MakeGillnetCatchScale(double largest)
{
    GillnetCatchScale c;
    c.Cmax = largest;
    // A largest catch of 250 becomes 2.5 with p = 2, and the axis ends at 3. One of exactly 10 is
    // not scaled and gives 10.5.
    if (c.Cmax > 10) {
        while (c.Cmax >= 10) {
            c.Cmax /= 10;
            ++c.p;
        }
    }
    // The added half also keeps the top above 0 when all catches are 0, since the plot divides by
    // it.
    c.Cmax += 0.5;
    if (c.p == 0)
        c.title = QStringLiteral("Catch");
    else if (c.p == 1)
        c.title = QStringLiteral("Catch (10)");
    else
        c.title = QStringLiteral("Catch (10^%1)").arg(c.p);
    return c;
}

int GillnetLabelStep(int classes)
{
    if (classes <= 5)
        return 1;
    if (classes <= 20)
        return 4;
    // A few dozen labels, however many classes.
    return WholeStepOfAtMostTicks(10, classes);
}
