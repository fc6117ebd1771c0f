/*
 * Works a cohort backwards from its oldest age group to the population and fishing mortality of
 * each younger one, and picks axis scales for drawing the outcome. The oldest group is solved
 * directly from Ft; every step after that needs the population of the group just solved, so the
 * loop runs from old to young. Calculation stays in double and per interval, while N and F are
 * stored as float, F converted back to a yearly rate. A refusal returns a fresh result holding
 * only a message, so no partly filled arrays leave here.
 */
#include "analyses/vpa_prediction/VPAAgeStructured.h"

#include "numerics/DataUnit.h"
#include "numerics/StockFormulas.h"

#include <cmath>
#include <limits>

namespace {

VPAAgeResult refuse(const QString& message)
{
    VPAAgeResult r;
    r.message = message;
    return r;
}

// Checked before each narrowing to float: a double beyond the float range has no defined
// conversion, and NaN or infinity would spread to the younger groups.
bool storable(double v) { return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max(); }

} // namespace

VPAAgeResult ComputeAgeStructuredVPA(const std::vector<double>& catches, double M, double Ft, double dt)
{
    const int n = static_cast<int>(catches.size());
    if (n == 0)
        return refuse(QStringLiteral("The file holds no catch records. Please load a catch-at-age file first."));
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(catches[i]) || catches[i] < 0)
            return refuse(QStringLiteral("The catch of record %1 is negative or not a number. Please check the data.")
                              .arg(i + 1));
    // Written as negated comparisons so that NaN, which fails every comparison, is refused too.
    if (!(M > 0) || !(Ft > 0) || !(dt > 0))
        return refuse(QStringLiteral("M, Ft and the time interval must be positive. Please check input."));
    if (catches[n - 1] == 0)
        return refuse(QStringLiteral("The catch of the oldest age group is 0: no population can be worked back "
                                     "from it. Please check the data."));

    VPAAgeResult r;
    r.N.assign(n, 0.0f);
    r.F.assign(n, 0.0f);
    r.passes.assign(n, 0);
    r.popeF.assign(n, 0.0);
    const double m = M * dt;

    // Oldest group: the catch equation solved for N with F = Ft.
    double f = Ft * dt;
    double Z = m + f;
    // With m = 0.2, f = 0.5 and a catch of 100, Z is 0.7 and N = 100 * 0.7 / (0.5 * 0.5034), about
    // 278.
    double Nnext = catches[n - 1] * Z / (f * (1 - std::exp(-Z)));
    if (!storable(Nnext))
        return refuse(QStringLiteral("The population of the oldest group is too large to compute."));
    r.N[n - 1] = static_cast<float>(Nnext);
    r.F[n - 1] = static_cast<float>(Ft);

    for (int i = n - 2; i >= 0; --i) {
        const double C = catches[i];
        double N;
        if (C == 0) {
            // Without a catch only natural mortality acts, so N follows exactly and Newton is
            // skipped; passes and popeF keep their 0.
            N = Nnext * std::exp(m);
            f = 0;
        } else {
            // Treats the whole catch as taken at mid-interval. For Nnext = 100, C = 50 and m =
            // 0.2, pope is 122.1 + 55.3 = 177.4 and f = ln(1.774) - 0.2, about 0.373.
            const double pope = Nnext * std::exp(m) + C * std::exp(m / 2);
            f = std::log(pope / Nnext) - m;
            r.popeF[i] = f;
            // Newton's method on the catch equation from Pope's start, until
            // a step moves f by no more than 1e-9 of itself.
            const CatchEquationRoot root = SolveCatchEquation(Nnext, C, m, f, kVPAMaxNewtonPasses);
            if (root.status == CatchEquationRoot::Status::NotFinite)
                return refuse(QStringLiteral("The fishing mortality of age group %1 cannot be computed. "
                                             "Please check the data.")
                                  .arg(i + 1));
            if (root.status == CatchEquationRoot::Status::NotSettled)
                return refuse(QStringLiteral("The fishing mortality of age group %1 did not settle after %2 "
                                             "passes. Please check the data.")
                                  .arg(i + 1)
                                  .arg(kVPAMaxNewtonPasses));
            f = root.f;
            r.passes[i] = root.passes;
            N = Nnext * std::exp(m + f);
        }
        if (!storable(N) || !storable(f / dt))
            return refuse(QStringLiteral("The population of age group %1 is too large to compute.").arg(i + 1));
        r.N[i] = static_cast<float>(N);
        r.F[i] = static_cast<float>(f / dt);
        Nnext = N;
    }
    r.ok = true;
    return r;
}

int VPAAgeLabelStep(int groups)
{
    if (groups <= 15)
        return 2;
    if (groups <= 26)
        return 5;
    if (groups <= 50)
        return 10;
    // A few dozen labels, however many groups.
    return WholeStepOfAtMostTicks(25, groups);
}

VPAAgeGraphScale VPAGraphScale(const std::vector<float>& N, const std::vector<float>& F, double nDivisorLimit)
{
    double fMax = -999, nMax = -999;
    for (float v : F)
        if (v > fMax)
            fMax = v;
    for (float v : N)
        if (v > nMax)
            nMax = v;
    VPAAgeGraphScale s;
    // Floor plus 1 lies strictly above the maximum: 0.8 gives 1, and 1.0 gives 2.
    s.fTop = static_cast<int>(std::floor(fMax)) + 1;
    // With a limit of 100, a maximum of 25000 is divided three times to 25, giving exponent 3 and
    // nTop 26.
    while (nMax > nDivisorLimit) {
        ++s.exponent;
        nMax /= 10;
    }
    s.nTop = static_cast<int>(std::floor(nMax)) + 1;
    s.labelStep = VPAAgeLabelStep(static_cast<int>(N.size()));
    return s;
}
