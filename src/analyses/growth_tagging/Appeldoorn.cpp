/*
 * Prepares, runs and evaluates a four-parameter seasonal growth fit to recapture records. The
 * largest recapture length sets the default bounds and the lower limit that the check enforces;
 * the matrix and bounds then go to FitAppeldoorn. The functions share no state, and the parameters
 * keep the order Loo, K, C, WP throughout.
 */
#include "analyses/growth_tagging/Appeldoorn.h"

#include "numerics/MarquardtFit.h"

#include <cmath>

float LargestRecaptureLength(const GinData& data)
{
    float lmax = -99;
    for (const GinRecord& r : data.records)
        lmax = std::max(lmax, r.length2);
    return lmax;
}

// For a largest length of 50, Loo starts at 55 between 50 and 100. C and WP have equal bounds of
// 0, which leaves them no room until wider ones are given.
AppeldoornBounds DefaultsAppeldoorn(float lmax)
{
    AppeldoornBounds b;
    b.minimum = {lmax, 0.1f, 0, 0};
    b.start = {1.1f * lmax, 1, 0, 0};
    b.maximum = {2 * lmax, 10, 0, 0};
    return b;
}

QString CheckAppeldoornInputs(const AppeldoornBounds& b, float lmax)
{
    if (b.minimum[0] < lmax)
        return QStringLiteral("The minimum constraint for the Loo value cannot be less than the largest tagged length.");
    static const char* names[4] = {"Loo", "K", "C", "WP"};
    for (int r = 0; r < 4; ++r)
        if (b.minimum[r] > b.start[r] || b.start[r] > b.maximum[r])
            return QStringLiteral("Please check the constraints for the %1 value.").arg(QLatin1String(names[r]));
    return {};
}

// The first pass counts the rows so that the matrix can be sized, and the second fills them. Both
// must apply the same test, or i would run past m.n.
AppeldoornMatrix BuildAppeldoornMatrix(const GinData& data)
{
    AppeldoornMatrix m;
    for (const GinRecord& r : data.records)
        m.n += r.included && HasInterval(r) ? 1 : 0;
    m.data.resize(1, m.n, 1, 4);
    int i = 0;
    for (const GinRecord& r : data.records) {
        if (!r.included || !HasInterval(r))
            continue;
        ++i;
        m.data(i, 1) = static_cast<float>(TaggingDay(r) / 365.0);
        m.data(i, 2) = r.length2 - r.length1;
        m.data(i, 3) = static_cast<float>(RecaptureDay(r) / 365.0);
        m.data(i, 4) = r.length1;
    }
    return m;
}

AppeldoornOutcome FitAppeldoorn(const AppeldoornMatrix& m, const AppeldoornBounds& b,
                                const std::function<void(int)>& progress)
{
    AppeldoornOutcome out;
    SingleArray est(1, 4), se(1, 4), fitted(0, m.n), mn(1, 4), mx(1, 4);
    StringArray marks(1, 4);
    // The fit's arrays count from 1, the bounds from 0.
    for (int j = 1; j <= 4; ++j)
        est(j) = b.start[j - 1], mn(j) = b.minimum[j - 1], mx(j) = b.maximum[j - 1];
    std::string note;
    out.ok = FitMarquardt(3, note, 4, m.n, m.data, marks, est, se, fitted, mn, mx,
                          [&](int it) {
                              if (progress)
                                  progress(it);
                          },
                          out.r2, out.adjustedR2);
    out.note = QString::fromStdString(note);
    out.converged = out.ok && NoteSaysConverged(note);
    for (int j = 1; j <= 4; ++j) {
        out.estimates[static_cast<std::size_t>(j - 1)] = est(j);
        out.standardErrors[static_cast<std::size_t>(j - 1)] = se.contains(j) ? se(j) : 0.0f;
        out.marks[static_cast<std::size_t>(j - 1)] = QString::fromStdString(marks.contains(j) ? marks(j) : "");
    }
    return out;
}

// With c = 0 the sine term vanishes: loo 100, L1 40, k 0.5 and one year give 60 × (1 - e^-0.5),
// about 23.6.
double AppeldoornIncrement(double t1, double t2, double L1, float loo, float k, float c, float wp)
{
    const double twoPi = 2 * 3.1416, ts = wp - 0.5;
    const double E = -k * (t2 - t1) - (c * k / twoPi) * (std::sin(twoPi * (t2 - ts)) - std::sin(twoPi * (t1 - ts)));
    return (loo - L1) * (1 - std::exp(E));
}

double AppeldoornCurve(double a, float loo, float k, float c, float wp)
{
    const double twoPi = 6.2832, ts = wp - 0.5;
    // At a = 0 the two sines cancel, so the length is 0.
    return loo * (1 - std::exp(-k * a - (c * k / twoPi) * (std::sin(twoPi * (a - ts)) - std::sin(twoPi * (0 - ts)))));
}
