/*
 * Fits mixtures of normal components to length-frequency classes: it completes start values, sets
 * bounds, and computes the negative log-likelihood, its derivatives and an EM step. Parameters
 * travel in one packed vector, mean, s.d. and proportion for each component in turn, with the last
 * proportion left out because it is 1 minus the others; k components thus take 3k - 1 values.
 * Start values go through ValidateMixtureStart, BuildMixtureStart and ExpandBoundsForModel in that
 * order. The likelihood functions unpack the vector with CollectTerms and share the loop in
 * WalkClasses, each passing a visitor for its own sums. Their scratch buffers are per thread.
 */
#include "numerics/NormalMixture.h"

#include "numerics/ArrayHelpers.h"
#include "numerics/NormalDistribution.h"

#include <algorithm>
#include <cmath>

namespace {

// Element at position p (from 0) of an array, whatever its lower bound.
double At(const Array1<double>& a, int p)
{
    return a(a.lo() + p);
}
double& At(Array1<double>& a, int p)
{
    return a(a.lo() + p);
}

// Resizes to n elements, keeping the lower bound (0 for an empty array) and
// the values already there; new elements are 0.
void ResizeKeeping(Array1<double>& a, int n)
{
    // Returning early leaves an array of the right size untouched, its lower bound included.
    if (a.size() == n)
        return;
    const int lo = a.empty() ? 0 : a.lo();
    Array1<double> resized(lo, lo + n - 1, 0.0);
    for (int p = 0; p < std::min(n, a.size()); ++p)
        resized(lo + p) = At(a, p);
    a = std::move(resized);
}

// With a lower limit of 10 and five classes of width 2 the range ends at 20. Together with
// lowerLimit this is the truncation interval of model 2.
double UpperEnd(const MixtureSample& sample)
{
    return sample.lowerLimit + sample.frequencies.size() * sample.classWidth;
}

// Classes are counted from 0: with a lower limit of 10 and a width of 2, class 0 has its midpoint
// at 11 and class 4 at 19.
double Midpoint(const MixtureSample& sample, int i)
{
    return sample.lowerLimit + sample.classWidth / 2.0 + i * sample.classWidth;
}

// What one component contributes at a class midpoint: p x phi (model 1) or
// p x phi / (Phi(U) - Phi(L0)) (model 2).
struct ComponentTerm {
    double mean;
    double sd;
    double proportion;
    double truncatedMass; // model 2 only; 0 when the range holds nothing
};

// Refills the caller's buffer, so its capacity is reused from one evaluation to the next. The
// truncated mass depends on the parameters but not on the class, and computing it here saves two
// distribution function calls per component and class. A model number without components leaves
// the list empty.
void CollectTerms(const Array1<double>& parameters, const MixtureSample& sample, int model,
                  std::vector<ComponentTerm>& terms)
{
    terms.clear();
    const int k = CountMixtureComponents(parameters, model);
    const double upper = UpperEnd(sample);
    for (int j = 1; j <= k; ++j) {
        const MixtureComponentParams c = SplitMixtureParams(parameters, j, model);
        double mass = 1.0;
        if (model == kTruncatedMixtureModel)
            mass = ComputeNormalCdf(upper, c.mean, c.sd) - ComputeNormalCdf(sample.lowerLimit, c.mean, c.sd);
        terms.push_back({c.mean, c.sd, c.proportion, mass});
    }
}

// The component's density at x without its proportion: phi (model 1) or
// phi / (Phi(U) - Phi(L0)) (model 2).
double ComponentShape(const ComponentTerm& t, double x, int model)
{
    if (model == kNormalMixtureModel)
        return ComputeNormalPdf(x, t.mean, t.sd);
    if (model == kTruncatedMixtureModel) {
        // A range that holds none of the component would mean dividing by 0; such a component
        // contributes nothing instead.
        if (!(t.truncatedMass > 0.0))
            return 0.0;
        return ComputeNormalPdf(x, t.mean, t.sd) / t.truncatedMass;
    }
    return 0.0;
}

double ComponentDensity(const ComponentTerm& t, double x, int model)
{
    return t.proportion * ComponentShape(t, x, model);
}

// Walks the classes with fish: at each midpoint x the shape of every
// component (ComponentShape) and the mixture density; where that density is
// positive, calls visit(f, x, density, shapes). Returns -sum f ln(density)
// over those classes: the negative log-likelihood, summed the same way for
// every caller, so that their values agree to the last bit.
template <class Visit>
double WalkClasses(const std::vector<ComponentTerm>& terms, const MixtureSample& sample, int model,
                   std::vector<double>& shapes, Visit&& visit)
{
    // The visitor receives this buffer by reference and the next class overwrites it, so a visitor
    // must use the shapes before it returns.
    shapes.resize(terms.size());
    const int nc = sample.frequencies.size();
    double logLikelihood = 0.0;
    for (int i = 0; i < nc; ++i) {
        const double f = At(sample.frequencies, i);
        // An empty class adds 0 × ln(density) to the sum, so it can be skipped before the
        // exponentials are computed.
        if (!(f > 0.0))
            continue;
        const double x = Midpoint(sample, i);
        double density = 0.0;
        for (std::size_t j = 0; j < terms.size(); ++j) {
            shapes[j] = ComponentShape(terms[j], x, model);
            density += terms[j].proportion * shapes[j];
        }
        // The logarithm of 0 would turn the whole sum infinite, so such a class is left out of the
        // sum and of the visitor's totals alike.
        if (!(density > 0.0))
            continue;
        // Three fish in a class of density 0.1 add 3 × ln 0.1 = -6.908 here, and so 6.908 to the
        // returned value.
        logLikelihood += f * std::log(density);
        visit(f, x, density, shapes);
    }
    return -logLikelihood;
}

} // namespace

// Despite its name it resets nothing: the controls are built once, on the first call, and later
// calls return the same constant object.
const MixtureFitControls& InitMixtureFitControls()
{
    static const MixtureFitControls controls;
    return controls;
}

// Requires positive means in an order where each neighbouring pair is far enough apart relative to
// its sum. Means of 10 and 12 have a separation of 2 / 22 = 0.091, which is compared with
// minSeparation. The negated comparisons make NaN fail.
bool ValidateMixtureParams(const Array1<double>& means)
{
    const MixtureFitControls& c = InitMixtureFitControls();
    if (means.empty() || !(At(means, 0) > 0.0))
        return false;
    for (int p = 1; p < means.size(); ++p) {
        const double previous = At(means, p - 1);
        const double current = At(means, p);
        if (!(current > 0.0))
            return false;
        if (!((current - previous) / (previous + current) >= c.minSeparation))
            return false;
    }
    return true;
}

// Completes the standard deviations and proportions in place, with 0 standing for a value not
// given. The return value reports on the means alone, and the filling runs even when it is false,
// so a caller has to test the result before using the arrays.
bool ValidateMixtureStart(const Array1<double>& means, Array1<double>& sds, Array1<double>& proportions,
                          double lowerLimit, double classWidth, double defaultCv)
{
    (void)lowerLimit;
    const MixtureFitControls& c = InitMixtureFitControls();
    const bool usable = ValidateMixtureParams(means);
    const int k = means.size();

    // Standard deviations.
    ResizeKeeping(sds, k);
    int given = 0;
    for (double s : sds)
        if (s != 0.0)
            ++given;
    // With no standard deviation given, each component gets the default coefficient of variation
    // times its mean.
    if (given == 0) {
        for (int p = 0; p < k; ++p)
            At(sds, p) = defaultCv * At(means, p);
    } else if (given < k) {
        double sumCv = 0.0;
        for (int p = 0; p < k; ++p)
            if (At(sds, p) > 0.0 && At(means, p) != 0.0)
                sumCv += At(sds, p) / At(means, p);
        // The missing values take the average coefficient of variation of the given ones, but at
        // least minCv. Means 10, 20, 30 with s.d. 1, 0, 6 have coefficients 0.1 and 0.2; the
        // average 0.15 gives the middle component an s.d. of 3, as long as minCv is no larger.
        const double cv = std::max(sumCv / given, c.minCv);
        for (int p = 0; p < k; ++p)
            if (At(sds, p) == 0.0)
                At(sds, p) = cv * At(means, p);
    }
    // Comes after the filling so that the class width bounds the derived values as well as the
    // given ones.
    if (k > 0)
        sds = ApplyLowerBound(sds, classWidth);

    // Proportions: k - 1 free ones, the last implied.
    if (k <= 1) {
        // A single component has no free proportion, yet the array still gets one element of 1.
        // ExpandBoundsForModel does not copy it into the packed vector.
        ResizeKeeping(proportions, 1);
        At(proportions, 0) = 1.0;
        return usable;
    }
    ResizeKeeping(proportions, k - 1);
    int givenProportions = 0;
    double sumGiven = 0.0;
    for (double p : proportions) {
        if (p != 0.0) {
            ++givenProportions;
            sumGiven += p;
        }
    }
    // Giving 1/k to each of the k - 1 free proportions leaves 1/k for the implied last one too.
    if (givenProportions == 0) {
        FillDouble(proportions, 1.0 / k);
    } else if (givenProportions < k - 1) {
        // The missing ones and the implied last one share the remainder.
        const double share = (1.0 - sumGiven) / (k - givenProportions);
        for (double& p : proportions)
            if (p == 0.0)
                p = share;
    }
    return usable;
}

// Derives the bounds from the start means, limits and controls; the start s.d. and proportions do
// not enter. The means must already be in ascending order, since each one is bounded by its
// neighbours.
MixtureStartBounds BuildMixtureStart(const Array1<double>& means, const Array1<double>& sds,
                                     const Array1<double>& proportions, double lowerLimit, double classWidth,
                                     const Array1<double>& frequencies)
{
    (void)sds;
    (void)proportions;
    const MixtureFitControls& c = InitMixtureFitControls();
    const int k = means.size();
    const double upperEnd = lowerLimit + frequencies.size() * classWidth;
    const double rise = 1.0 + c.meanMargin;
    const double fall = 1.0 - c.meanMargin;

    MixtureStartBounds b;
    b.means.resize(0, k - 1, 0, 1);
    for (int j = 0; j < k; ++j) {
        // An inner mean has to stay clear of both neighbours' start values by the margin. With
        // start means 20, 30, 40 and a margin of 0.05, say, the middle one may move between 21 and
        // 38. The first and last have no neighbour on one side and take their limit from the data
        // range.
        const double lower = j == 0 ? lowerLimit / 2.0 : std::max(0.0, rise * At(means, j - 1));
        const double upper = j == k - 1 ? c.maxMeanFactor * upperEnd : std::max(0.0, fall * At(means, j + 1));
        b.means(j, 0) = lower;
        b.means(j, 1) = upper;
    }

    Array1<double> sdLower(0, k - 1);
    for (int j = 0; j < k; ++j)
        sdLower(j) = c.minCv * At(means, j);
    // Half a class width serves as a floor here, while ValidateMixtureStart applies a whole class
    // width to the start values, which leaves the search some room below them.
    sdLower = ApplyLowerBound(sdLower, classWidth / 2.0);
    b.sds.resize(0, k - 1, 0, 1);
    for (int j = 0; j < k; ++j) {
        b.sds(j, 0) = sdLower(j);
        b.sds(j, 1) = c.maxCv * At(means, j);
    }

    // There are k - 1 rows, one per free proportion, so a single component has none.
    b.proportions.resize(0, k - 2, 0, 1);
    for (int j = 0; j < k - 1; ++j) {
        b.proportions(j, 0) = c.minProportion;
        b.proportions(j, 1) = c.maxProportion;
    }
    return b;
}

// Interleaves the separate arrays into the packed vector, with the bounds in the same row order.
// For two components the order is mean 1, s.d. 1, proportion 1, mean 2, s.d. 2.
// SplitMixtureParams, the derivatives and the EM step index by this layout, so a change here has
// to be made there too.
MixtureStartVector ExpandBoundsForModel(const Array1<double>& means, const Array1<double>& sds,
                                        const Array1<double>& proportions, const MixtureStartBounds& bounds)
{
    const int k = means.size();
    MixtureStartVector v;
    // Without components 3k - 1 would be -1; the maximum makes that an empty vector.
    const int n = std::max(0, 3 * k - 1);
    v.parameters.resize(0, n - 1);
    v.bounds.resize(0, n - 1, 0, 1);
    for (int j = 0; j < k; ++j) {
        const int m = 3 * j;
        v.parameters(m) = At(means, j);
        v.parameters(m + 1) = At(sds, j);
        v.bounds(m, 0) = bounds.means(j, 0);
        v.bounds(m, 1) = bounds.means(j, 1);
        v.bounds(m + 1, 0) = bounds.sds(j, 0);
        v.bounds(m + 1, 1) = bounds.sds(j, 1);
        if (j < k - 1) {
            v.parameters(m + 2) = At(proportions, j);
            v.bounds(m + 2, 0) = bounds.proportions(j, 0);
            v.bounds(m + 2, 1) = bounds.proportions(j, 1);
        }
    }
    return v;
}

// Inverts the length 3k - 1: 2 values are one component, 5 are two and 8 are three. The integer
// division rounds down, so a length that does not fit the pattern is not reported.
int CountMixtureComponents(const Array1<double>& parameters, int model)
{
    if (model < 1 || model > 10)
        return 0;
    return (parameters.size() + 1) / 3;
}

// Components are numbered from 1 here, unlike the positions in the vector. A number outside 1 to k
// returns the default values of the struct.
MixtureComponentParams SplitMixtureParams(const Array1<double>& parameters, int j, int model)
{
    const int k = CountMixtureComponents(parameters, model);
    MixtureComponentParams c;
    if (j < 1 || j > k)
        return c;
    const int m = 3 * (j - 1);
    c.mean = At(parameters, m);
    c.sd = At(parameters, m + 1);
    if (k == 1) {
        c.proportion = 1.0;
    } else if (j < k) {
        c.proportion = At(parameters, m + 2);
    } else {
        double others = 0.0;
        for (int i = 1; i < k; ++i)
            others += At(parameters, 3 * (i - 1) + 2);
        // A trial vector may have free proportions that add up to more than 1. With 0.7 and 0.5
        // the remainder would be -0.2; holding it at 0 keeps the component from adding a negative
        // density.
        c.proportion = std::max(0.0, 1.0 - others);
    }
    return c;
}

// Tests the conditions that tie several parameters together, which separate lower and upper bounds
// cannot express. A single component has no such ties and passes at once.
bool CheckMixtureConstraints(const Array1<double>& parameters, int model)
{
    const MixtureFitControls& c = InitMixtureFitControls();
    const int k = CountMixtureComponents(parameters, model);
    if (k < 2)
        return true;
    double sum = 0.0;
    for (int j = 1; j < k; ++j)
        sum += At(parameters, 3 * (j - 1) + 2);
    // Requires the implied last proportion to be larger than minProportion. A NaN sum fails as
    // well.
    if (!(sum < 1.0 - c.minProportion))
        return false;
    for (int j = 2; j <= k; ++j) {
        const double previous = At(parameters, 3 * (j - 2));
        const double current = At(parameters, 3 * (j - 1));
        // The same separation rule as in ValidateMixtureParams, here on the packed vector; the
        // sign of the means is not tested.
        if (!((current - previous) / (previous + current) >= c.minSeparation))
            return false;
    }
    return true;
}

// Model numbers outside 1 to 9 fail before the parameters are looked at, whereas
// CountMixtureComponents accepts 10 as well. The sample does not influence the answer.
bool CheckModelConstraints(const Array1<double>& parameters, const MixtureSample& sample, int model)
{
    (void)sample;
    if (model < 1 || model > 9)
        return false;
    return CheckMixtureConstraints(parameters, model);
}

// Rows are classes and columns components, both from 0. An entry is the component's proportion
// times its density at the class midpoint, not an integral over the class; times the class width
// it approximates a probability. Empty classes get values too, unlike in WalkClasses.
Array2<double> ComputeComponentClassProbabilities(const Array1<double>& parameters, const MixtureSample& sample,
                                                  int model)
{
    std::vector<ComponentTerm> terms;
    CollectTerms(parameters, sample, model, terms);
    const int nc = sample.frequencies.size();
    const int k = static_cast<int>(terms.size());
    Array2<double> densities(0, nc - 1, 0, k - 1, 0.0);
    for (int i = 0; i < nc; ++i) {
        const double x = Midpoint(sample, i);
        for (int j = 0; j < k; ++j)
            densities(i, j) = ComponentDensity(terms[static_cast<std::size_t>(j)], x, model);
    }
    return densities;
}

// Adds up the components of each class. The totals are the mixture density that WalkClasses takes
// the logarithm of.
Array1<double> ComputeMixtureClassProbabilities(const Array1<double>& parameters, const MixtureSample& sample,
                                                int model)
{
    const Array2<double> densities = ComputeComponentClassProbabilities(parameters, sample, model);
    const int nc = sample.frequencies.size();
    Array1<double> total(0, nc - 1, 0.0);
    for (int i = 0; i < nc; ++i) {
        double sum = 0.0;
        for (int j = densities.colLo(); j <= densities.colHi(); ++j)
            sum += densities(i, j);
        total(i) = sum;
    }
    return total;
}

// For a model other than the two mixture models the shapes are 0, no class counts and the result
// is 0, so a low value means something only with a supported model.
double ComputeMixtureNegLogLikelihood(const Array1<double>& parameters, const MixtureSample& sample, int model)
{
    // Called for every simplex evaluation: the same sums as
    // ComputeMixtureClassProbabilities, without building the matrix. The
    // per-thread buffers grow once and are reused.
    thread_local std::vector<ComponentTerm> terms;
    thread_local std::vector<double> shapes;
    CollectTerms(parameters, sample, model, terms);
    return WalkClasses(terms, sample, model, shapes, [](double, double, double, const std::vector<double>&) {});
}

namespace {

// The part of the derivatives of ln(phi / M) that comes from the truncated
// mass M = Phi((U - m)/s) - Phi((L0 - m)/s) of model 2 (zeros for model 1):
// -dlnM/dm, -dlnM/ds and the second derivatives of -ln M.
struct MassTerms {
    // The letters name the parameters differentiated by: m and s for the first derivatives, mm, ms
    // and ss for the second.
    double m = 0.0, s = 0.0, mm = 0.0, ms = 0.0, ss = 0.0;
};

// Sums the derivatives of M over both limits, then converts them to derivatives of -ln M. The
// slopes belong to the same approximation that produced truncatedMass, so value and derivatives
// agree. Zeros for model 1 let the caller add the terms without asking for the model.
MassTerms ComputeMassTerms(const ComponentTerm& t, const MixtureSample& sample, int model)
{
    MassTerms r;
    if (model != kTruncatedMixtureModel || !(t.truncatedMass > 0.0) || !(t.sd > 0.0))
        return r;
    // For a limit B, u = (B - m)/s: du/dm = -1/s, du/ds = -u/s, d2u/dmds = 1/s^2,
    // d2u/ds2 = 2u/s^2.
    double mm = 0.0, ms = 0.0, ss = 0.0, m = 0.0, sd = 0.0;
    const double limits[2] = {UpperEnd(sample), sample.lowerLimit};
    for (int b = 0; b < 2; ++b) {
        // M is the value at the upper limit minus the value at the lower one, hence the opposite
        // signs.
        const double sign = b == 0 ? 1.0 : -1.0;
        const double u = (limits[b] - t.mean) / t.sd;
        const CdfWithSlopes phi = ComputeStandardNormalCdfSlopes(u);
        m += sign * (-phi.slope / t.sd);
        sd += sign * (-phi.slope * u / t.sd);
        mm += sign * (phi.curvature / (t.sd * t.sd));
        // By the chain rule the mixed derivative is Phi'' (-1/s)(-u/s) + Phi' / s²; the next line
        // follows in the same way from (u/s)² and 2u/s².
        ms += sign * ((phi.curvature * u + phi.slope) / (t.sd * t.sd));
        ss += sign * ((phi.curvature * u * u + 2.0 * phi.slope * u) / (t.sd * t.sd));
    }
    const double M = t.truncatedMass;
    r.m = -m / M;
    r.s = -sd / M;
    // The second derivative of ln M is M''/M - (M'/M)², negated here because M stands in the
    // denominator of the shape.
    r.mm = -(mm / M - (m / M) * (m / M));
    r.ms = -(ms / M - (m / M) * (sd / M));
    r.ss = -(ss / M - (sd / M) * (sd / M));
    return r;
}

} // namespace

// Fills the gradient in the order of the packed vector and the Hessian as an n × n matrix stored
// by rows. Both are cleared first, so nothing accumulates between calls, and for other models they
// stay 0. The class sums run in the visitor addClass, which builds on the logarithmic derivatives
// of each component's shape.
double ComputeMixtureNegLogLikelihoodDerivatives(const Array1<double>& parameters, const MixtureSample& sample,
                                                 int model, std::vector<double>& gradient, std::vector<double>& hessian)
{
    const int n = parameters.size();
    gradient.assign(static_cast<std::size_t>(n), 0.0);
    hessian.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0);
    if (model != kNormalMixtureModel && model != kTruncatedMixtureModel)
        return 0.0;

    thread_local std::vector<ComponentTerm> terms;
    CollectTerms(parameters, sample, model, terms);
    const int k = static_cast<int>(terms.size());
    std::vector<MassTerms> mass(static_cast<std::size_t>(k));
    for (int j = 0; j < k; ++j)
        mass[static_cast<std::size_t>(j)] = ComputeMassTerms(terms[static_cast<std::size_t>(j)], sample, model);

    // Per class: the first and second derivatives of ln b_j, b_j the shape
    // of component j, by its mean and s.d.
    std::vector<double> lm(static_cast<std::size_t>(k)), ls(lm.size()), lmm(lm.size()), lms(lm.size()), lss(lm.size());
    std::vector<double> dP(static_cast<std::size_t>(n));
    auto H = [&hessian, n](int r, int c) -> double& {
        return hessian[static_cast<std::size_t>(r) * static_cast<std::size_t>(n) + static_cast<std::size_t>(c)];
    };
    const int last = k - 1;
    thread_local std::vector<double> shapes;
    auto addClass = [&](double f, double x, double density, const std::vector<double>& b) {
        for (int j = 0; j < k; ++j) {
            const ComponentTerm& t = terms[static_cast<std::size_t>(j)];
            const std::size_t q = static_cast<std::size_t>(j);
            const double z = t.sd > 0.0 ? (x - t.mean) / t.sd : 0.0;
            const double s2 = t.sd * t.sd;
            const MassTerms& mt = mass[q];
            // Derivatives of ln phi, to which the mass terms are added. For mean 20, s.d. 2 and x
            // = 23, z is 1.5, and without mass terms lm = 0.75, ls = 0.625, lmm = -0.25, lms =
            // -0.75 and lss = -1.4375.
            lm[q] = z / t.sd + mt.m;
            ls[q] = (z * z - 1.0) / t.sd + mt.s;
            lmm[q] = -1.0 / s2 + mt.mm;
            lms[q] = -2.0 * z / s2 + mt.ms;
            lss[q] = (1.0 - 3.0 * z * z) / s2 + mt.ss;
        }
        // Gradient of the density.
        std::fill(dP.begin(), dP.end(), 0.0);
        for (int j = 0; j < k; ++j) {
            const std::size_t q = static_cast<std::size_t>(j);
            const double a = terms[q].proportion * b[q];
            dP[static_cast<std::size_t>(3 * j)] = a * lm[q];
            dP[static_cast<std::size_t>(3 * j + 1)] = a * ls[q];
            // Raising a free proportion lowers the implied last one by the same amount, so the
            // density changes by the difference of the two shapes.
            if (j < last)
                dP[static_cast<std::size_t>(3 * j + 2)] = b[q] - b[static_cast<std::size_t>(last)];
        }
        // -f ln P: gradient -f dP/P, Hessian f (dP dP'/P^2 - d2P/P).
        const double g = f / density;
        const double outer = g / density;
        for (int r = 0; r < n; ++r) {
            const double vr = dP[static_cast<std::size_t>(r)];
            // A zero derivative contributes nothing to the gradient or to its row of the outer
            // product, which saves the inner loop.
            if (vr == 0.0)
                continue;
            gradient[static_cast<std::size_t>(r)] -= g * vr;
            const double scaled = outer * vr;
            // Columns start at the diagonal, so this touches the upper triangle alone; the
            // mirroring at the end relies on that.
            double* row = &H(r, 0);
            for (int c = r; c < n; ++c)
                row[c] += scaled * dP[static_cast<std::size_t>(c)];
        }
        // Subtracts the d2P/P part. The density is a sum over components, so second derivatives
        // between the mean or s.d. of different components are 0 and need no entries. Within one
        // component, d2P/dm² is a (lm² + lmm), and the others have the same form.
        for (int j = 0; j < k; ++j) {
            const std::size_t q = static_cast<std::size_t>(j);
            const double a = terms[q].proportion * b[q];
            const int im = 3 * j, is = 3 * j + 1;
            H(im, im) -= g * a * (lm[q] * lm[q] + lmm[q]);
            H(im, is) -= g * a * (lm[q] * ls[q] + lms[q]);
            H(is, is) -= g * a * (ls[q] * ls[q] + lss[q]);
            if (j < last) {
                // d2P/dp_j dm_j = b_j lm_j; the last proportion is 1 minus the
                // others, so d2P/dp_j dm_last = -b_last lm_last.
                const int ip = 3 * j + 2;
                const std::size_t z = static_cast<std::size_t>(last);
                H(im, ip) -= g * b[q] * lm[q];
                H(is, ip) -= g * b[q] * ls[q];
                // The sign is positive because -g meets the -b of the implied proportion. For j <
                // last the row 3j + 2 lies before the column 3 last, so these entries also fall in
                // the upper triangle.
                H(ip, 3 * last) += g * b[z] * lm[z];
                H(ip, 3 * last + 1) += g * b[z] * ls[z];
            }
        }
    };
    // The returned value comes from the same loop as ComputeMixtureNegLogLikelihood, so the two
    // can be compared exactly.
    const double value = WalkClasses(terms, sample, model, shapes, addClass);
    // The upper triangle was filled (row <= column): mirror it.
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < r; ++c)
            H(r, c) = H(c, r);
    return value;
}

// Performs one expectation-maximisation step for the untruncated normal mixture. The value
// returned is the negative log-likelihood of the parameters passed in, not of the proposal, so
// judging the step takes another evaluation. The proposal is not checked against bounds or
// CheckMixtureConstraints.
double ComputeMixtureEmStep(const Array1<double>& parameters, const MixtureSample& sample, Array1<double>& proposal)
{
    // parameters and proposal may be the same array.
    Array1<double> next(parameters.lo(), parameters.hi());
    // Starting from a copy lets a component without fish, or one whose variance vanishes, keep its
    // present values.
    std::copy(parameters.begin(), parameters.end(), next.begin());
    thread_local std::vector<ComponentTerm> terms;
    CollectTerms(parameters, sample, kNormalMixtureModel, terms);
    const std::size_t k = terms.size();
    // Per component: its share of the fish, and the first two moments of
    // their lengths about the component's present mean.
    std::vector<double> share(k, 0.0), first(k, 0.0), second(k, 0.0);
    double fish = 0.0;
    thread_local std::vector<double> shapes;
    auto shareClass = [&](double f, double x, double density, const std::vector<double>& b) {
        // Counts the fish of the visited classes alone, the same ones that feed the shares, so the
        // shares add up to this total.
        fish += f;
        for (std::size_t j = 0; j < k; ++j) {
            // Divides the fish of the class among the components by their part of the density.
            // With 10 fish and parts of 0.03 and 0.01 the components receive 7.5 and 2.5.
            const double r = f * terms[j].proportion * b[j] / density;
            const double d = x - terms[j].mean;
            share[j] += r;
            first[j] += r * d;
            second[j] += r * d * d;
        }
    };
    const double value = WalkClasses(terms, sample, kNormalMixtureModel, shapes, shareClass);
    for (std::size_t j = 0; j < k; ++j) {
        if (!(share[j] > 0.0))
            continue;
        // The moments are taken about the old mean, so the first gives the shift of the mean and
        // the second has to be corrected by its square. A share of 4 with moments 2 and 5 gives a
        // shift of 0.5 and a variance of 1.25 - 0.25 = 1.
        const double shift = first[j] / share[j];
        const double variance = second[j] / share[j] - shift * shift;
        const int m = static_cast<int>(3 * j);
        At(next, m) = terms[j].mean + shift;
        // A component whose fish lie in a single class has a variance of 0, or slightly below
        // through rounding; its old s.d. then stays.
        if (variance > 0.0)
            At(next, m + 1) = std::sqrt(variance);
        // The last component has no slot for its proportion. A positive share implies that fish is
        // positive, so the division is defined.
        if (j + 1 < k)
            At(next, m + 2) = share[j] / fish;
    }
    // The result is moved in after the last read of parameters, which is what allows both
    // arguments to be the same array.
    proposal = std::move(next);
    return value;
}

// Returns one row per component: mean, s.d., proportion and number of fish. With 200 fish and a
// first proportion of 0.6, two components get 120 and 80. The last proportion is the remainder
// after the running sum, so the rows have to be filled in order.
Array2<double> UnpackMixtureParams(const Array1<double>& parameters, double totalFrequency)
{
    const int k = (parameters.size() + 1) / 3;
    Array2<double> result(0, k - 1, 0, 3, 0.0);
    double others = 0.0;
    for (int j = 0; j < k; ++j) {
        double proportion = 1.0;
        if (k >= 2) {
            if (j < k - 1) {
                proportion = At(parameters, 3 * j + 2);
                others += proportion;
            } else {
                proportion = 1.0 - others;
            }
        }
        result(j, 0) = At(parameters, 3 * j);
        result(j, 1) = At(parameters, 3 * j + 1);
        result(j, 2) = proportion;
        result(j, 3) = proportion * totalFrequency;
    }
    return result;
}
