/*
 * Estimates the probability of capture by length class from a catch curve, and the lengths at
 * which 25, 50 and 75 % are caught. ExtrapolateProb extends the regression line back to the
 * younger classes and compares the catch with what it predicts. MakeSelectionHandOver packs that
 * result with the file details, and ComputeCaptureProbabilities then smooths the probabilities in
 * the package and interpolates the three lengths. A single slot, shared by the whole program,
 * holds the current logit request.
 */
#include "analyses/mortality/CaptureProbabilities.h"

#include "common/NumericInput.h"
#include "numerics/DataUnit.h"

#include <algorithm>
#include <cmath>

Extrapolation ExtrapolateProb(const CatchCurve& curve, float a, int first, int last, float Z, float M,
                              float temperature)
{
    Extrapolation x;
    const int n = curve.numClasses;
    const int s = first;
    x.CaptureProbabilities.resize(0, n, 0.0f);
    x.expected.resize(1, std::max(s, 1), 0.0);
    x.lnExpected.resize(1, n, 0.0f);
    x.RegressionY = curve.RegressionY;
    x.label = ExtrapolationLabel(Z, M, temperature);
    x.scales = curve.scales;
    // Leaves before any class is indexed. The caller then gets zeroed tables, though the label and
    // scales are already set.
    if (s < 1 || s > n)
        return x;
    for (int c = s; c <= last - 1 && c <= n; ++c)
        if (x.RegressionY.contains(c) && curve.ClassCatch(c) > 0 && curve.ClassGrowthTime(c) > 0)
            x.RegressionY(c) = static_cast<float>(std::log(curve.ClassCatch(c) / curve.ClassGrowthTime(c)));

    const double F = static_cast<double>(Z) - M;
    // Mortality rises linearly with the class number, from M at class 0 to Z at class s. With Z =
    // 1.5, M = 0.5 and s = 4, class 2 gets 1.0 and class 3 gets 1.25.
    const auto mortality = [&](int i) { return M + (F / s) * i; };
    const auto dt = [&](int c) { return curve.ClassGrowthTime(c); };
    // The line gives the log of number over growth time, so its exponential is multiplied by dt to
    // get the number in class s. This anchors the loop below.
    x.expected(s) = std::exp(a - static_cast<double>(Z) * curve.CurveAge(s)) * dt(s);
    // Must run downwards, since each class is computed from the one above it. A growth time of
    // zero in class i + 1 makes the expected number zero there and in the classes below.
    for (int i = s - 1; i >= 1; --i) {
        const double meanZ = (mortality(i) + mortality(i + 1)) / 2;
        const double step = static_cast<double>(curve.CurveAge(i + 1)) - curve.CurveAge(i);
        // Survival over the age step, and the time spent in class i against that in class i + 1.
        const double ratio = dt(i + 1) > 0 ? dt(i) / dt(i + 1) : 0.0;
        x.expected(i) = x.expected(i + 1) * std::exp(meanZ * step) * ratio;
        x.lnExpected(i) = dt(i) > 0 && x.expected(i) > 0 ? static_cast<float>(std::log(x.expected(i) / dt(i))) : 0.0f;
    }
    // From s on capture is taken as complete, and below the first usable class as nil. In between,
    // the curve value is turned back from a log into a number and divided by the expected number.
    for (int c = 1; c <= n; ++c) {
        if (c >= s)
            x.CaptureProbabilities(c) = 1.0f;
        else if (c < curve.FirstUsableClass)
            x.CaptureProbabilities(c) = 0.0f;
        else
            x.CaptureProbabilities(c) =
                x.expected(c) > 0
                    ? static_cast<float>(std::exp(static_cast<double>(curve.CurveValue(c))) * dt(c) / x.expected(c))
                    : 0.0f;
    }
    // The expected values can raise the top of the axis but do not lower its bottom. The top is at
    // least 0 because largest starts there.
    float smallest = 9999, largest = 0;
    for (int c = curve.FirstUsableClass; c <= curve.LastUsableClass; ++c) {
        largest = std::max({largest, x.lnExpected(c), curve.CurveValue(c)});
        smallest = std::min(smallest, curve.CurveValue(c));
    }
    ComputeCurveYRange(smallest, largest, x.scales);
    return x;
}

QString ExtrapolationLabel(float Z, float M, float temperature)
{
    // The C locale keeps a decimal point whatever the user's settings. Z = 1.5 and M = 0.5 give
    // F=1.00 and E=0.67, and a Z of zero gives E=0.00 instead of a division by zero.
    const QLocale c = QLocale::c();
    const auto f2 = [&](double v) { return FormatNumber(v, QStringLiteral("0.00"), c); };
    return QStringLiteral("(for Z=%1; M (at %2\u00baC)=%3; F=%4; E=%5)")
        .arg(f2(Z), FormatNumber(temperature, QStringLiteral("0.0"), c), f2(M), f2(static_cast<double>(Z) - M),
             f2(Z != 0 ? (static_cast<double>(Z) - M) / Z : 0.0));
}

TemperatureCheck CheckTemperature(float T)
{
    // Both limits are themselves accepted: -2 and 31 pass.
    if (T < -2)
        return TemperatureCheck::TooCold;
    if (T > 31)
        return TemperatureCheck::TooWarm;
    return TemperatureCheck::Ok;
}

float ComputeDialogM(float Loo, float K, float T, float& usedT)
{
    // Low temperatures are replaced by an effective one, which also keeps the logarithm below
    // defined at zero and under. 3.5 becomes about 4.05 and 0 becomes about 11.7; usedT tells the
    // caller which value went in.
    if (T <= 3.5f)
        T = static_cast<float>(std::exp(2.4629 - 0.3042 * T));
    usedT = T;
    // The factors are scaled for natural logs but sum to a base-10 logarithm of M, hence the power
    // of 10 at the end. For instance, 0.28416249 on ln K equals 0.6543 on log10 K.
    const float A = static_cast<float>(-0.0066 - 0.1211697 * std::log(static_cast<double>(Loo)));
    const float B = static_cast<float>(0.28416249 * std::log(static_cast<double>(K)));
    const float C = static_cast<float>(0.20125462 * std::log(static_cast<double>(T)));
    const float S = static_cast<float>(static_cast<double>(B) + A + C);
    return static_cast<float>(std::pow(10.0, static_cast<double>(S)));
}

SelectionHandOver MakeSelectionHandOver(const CatchCurve& curve, const Extrapolation& extrapolation,
                                        const QString& filePath, const LFQHeader& header, int first, int last)
{
    SelectionHandOver h;
    h.filePath = filePath;
    h.header = header;
    h.numClasses = curve.numClasses;
    h.smallestML = curve.smallestML;
    h.classInterval = curve.classInterval;
    h.FirstUsableClass = curve.FirstUsableClass;
    h.LastUsableClass = curve.LastUsableClass;
    h.FirstSelectedPoint = first;
    h.LastSelectedPoint = last;
    h.CaptureProbabilities = extrapolation.CaptureProbabilities;
    h.FittedProbMid.resize(0, h.numClasses + 2, 0.0f);
    h.FittedProbLower.resize(0, h.numClasses + 2, 0.0f);
    // Comes last because it reads the class range, lengths and probabilities set above.
    FillLogitRecords(h);
    return h;
}

void FillLogitRecords(SelectionHandOver& h)
{
    const int n = h.numClasses;
    h.PRBTable.resize(0, 2, 0, n + 2, 0.0f);
    // Row 1 takes the mid-length and row 2 the probability, up to two classes past the first
    // selected point. With first usable class 2, selected point 5 and 20 classes, columns 2 to 7
    // are filled and the rest stay 0.
    for (int i = std::max(h.FirstUsableClass, 1); i <= h.FirstSelectedPoint + 2 && i <= n; ++i) {
        h.PRBTable(1, i) = static_cast<float>(h.midLength(i));
        h.PRBTable(2, i) = h.CaptureProbabilities.contains(i) ? h.CaptureProbabilities(i) : 1.0f;
    }
}

// Changes the package in place: the probabilities are extended and pinned at both ends, then
// smoothed, and L25, L50 and L75 are read off the smoothed curve.
void ComputeCaptureProbabilities(SelectionHandOver& h)
{
    const int n = h.numClasses;
    const int a = std::max(h.FirstUsableClass, 1), s = h.FirstSelectedPoint;
    Array1<float>& P = h.CaptureProbabilities;
    // Room for the three classes after the first selected point.
    if (P.hi() < std::max(n, s + 2)) {
        Array1<float> grown(0, std::max(n, s + 2), 1.0f);
        for (int i = P.lo(); i <= P.hi(); ++i)
            grown(i) = P(i);
        P = grown;
    }
    const int top = std::max(n, s + 2) + 2;
    h.FittedProbMid.resize(0, top, 0.0f);
    h.FittedProbLower.resize(0, top, 0.0f);
    Array1<float>& FM = h.FittedProbMid;
    Array1<float>& FL = h.FittedProbLower;
    // Pins the ends of the curve, overwriting what was there: nothing is caught just below the
    // first usable class, everything from s to s + 2.
    P(a - 1) = 0;
    P(s) = P(s + 1) = P(s + 2) = 1;
    // The smoothing reaches two classes down, so for class 1 it asks for index -1, which counts as
    // 0.
    const auto p = [&](int i) { return i < 0 ? 0.0 : static_cast<double>(P(i)); };
    // FM is the running mean of three classes at the mid-length, and FL, at the lower class limit,
    // equals the mean of FM(i - 1) and FM(i). Probabilities 0, 0.2, 0.6 and 1 for i - 2 to i + 1
    // give FM(i - 1) = 0.267, FM(i) = 0.6 and FL(i) = 0.433.
    for (int i = a; i <= s + 1; ++i) {
        FM(i) = static_cast<float>((p(i - 1) + p(i) + p(i + 1)) / 3);
        FL(i) = static_cast<float>(((p(i - 2) + p(i + 1)) / 2 + p(i - 1) + p(i)) / 3);
    }
    // Only matters when class 1 is usable: it gives the interpolation a starting point below that
    // class. Otherwise FM(1) is still 0 here.
    FM(0) = FM(0) + FM(1) / 2;
    for (int i = s + 2; i <= n; ++i)
        FM(i) = FL(i) = P(i) = 1;
    const double ci = h.classInterval;
    // Finds the first class whose FM reaches the level, then interpolates in the half step where
    // the crossing lies. With mid-lengths 10 and 12, FL = 0.433 and FM = 0.6, level 0.5 falls
    // between 11 and 12, at about 11.4.
    const auto lengthAt = [&](double level) {
        int i = a;
        while (i < s + 2 && FM(i) < level)
            ++i;
        double x1, y1, x2, y2;
        if (FL(i) >= level) {
            x1 = static_cast<float>(h.midLength(i - 1));
            y1 = FM(i - 1);
            x2 = static_cast<float>(h.midLength(i - 1) + ci / 2);
            y2 = FL(i);
        } else {
            x1 = static_cast<float>(h.midLength(i) - ci / 2);
            y1 = FL(i);
            x2 = static_cast<float>(h.midLength(i));
            y2 = FM(i);
        }
        // A flat piece has no slope to interpolate on and would divide by zero, so its left end is
        // returned.
        if (y2 == y1)
            return static_cast<float>(x1);
        return static_cast<float>(x1 + (x2 - x1) * (level - y1) / (y2 - y1));
    };
    h.L25 = lengthAt(0.25);
    h.L50 = lengthAt(0.5);
    h.L75 = lengthAt(0.75);
    h.fitted = true;
}

namespace {
// Null until something is published. Publishing replaces the earlier request, but a holder of the
// old shared pointer keeps that one alive.
std::shared_ptr<LogitRequest>& PendingLogitRequest()
{
    static std::shared_ptr<LogitRequest> request;
    return request;
}
} // namespace

void PublishLogitRequest(std::shared_ptr<LogitRequest> request)
{
    PendingLogitRequest() = std::move(request);
}

std::shared_ptr<LogitRequest> CurrentLogitRequest()
{
    return PendingLogitRequest();
}

int ProbabilityLabelStep(int d)
{
    // The step chosen here is a starting value by class count, for example 2 when d is 12.
    int step = 10;
    if (d <= 6)
        step = 1;
    else if (d <= 16)
        step = 2;
    else if (d <= 20)
        step = 5;
    // A few dozen labels over the d + 1 classes, however many they are.
    return WholeStepOfAtMostTicks(step, d + 1);
}
