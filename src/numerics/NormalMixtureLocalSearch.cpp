#include "numerics/NormalMixtureLocalSearch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

constexpr int kEmStepCap = 20;
constexpr double kEmEnough = 1e-6; // an EM step gaining less than this share of the value is the last
constexpr int kIterationCap = 200;
// An undamped step below this fraction of every parameter's scale ends the search.
constexpr double kNegligibleStep = 1e-10;
// The diagonal share added to the reduced Hessian for the undamped step, so
// that a direction the likelihood does not see (a component whose density
// underflows everywhere) gets no step instead of a failed factorisation.
constexpr double kRegularisation = 1e-12;
// A held general constraint keeps this much slack, relative to the size of
// its terms, so that rounding never carries a point across it.
constexpr double kSafetySlack = 1e-12;
// A multiplier pulling inward by less than this (relative to the value, per
// unit of the constraint's scale) is not worth letting go for.
constexpr double kNegligibleMultiplier = 1e-12;
// The value resolves changes down to about this fraction of itself; below it
// the quadratic model is trusted over a comparison of two values.
constexpr double kValueResolution = 1e-13;
constexpr int kTrustedStepCap = 5;
constexpr double kInitialDamping = 1e-3;
constexpr double kDampingCap = 1e20;

// sum coefficient_t x_index_t >= bound. The sum of the proportions must stay
// strictly below its limit; the safety slack sees to that.
struct LinearConstraint {
    std::vector<int> index;
    std::vector<double> coefficient;
    double bound = 0.0;
};

double Apply(const LinearConstraint& c, const std::vector<double>& x)
{
    double s = 0.0;
    for (std::size_t t = 0; t < c.index.size(); ++t)
        s += c.coefficient[t] * x[static_cast<std::size_t>(c.index[t])];
    return s;
}

double SafetySlack(const LinearConstraint& c, const std::vector<double>& x)
{
    double size = std::fabs(c.bound);
    for (std::size_t t = 0; t < c.index.size(); ++t)
        size += std::fabs(c.coefficient[t] * x[static_cast<std::size_t>(c.index[t])]);
    return kSafetySlack * size;
}

// The mixture's constraints beyond the bounds, in the order of
// CheckMixtureConstraints: the sum of the free proportions, then the
// separation of each pair of neighbouring means.
std::vector<LinearConstraint> MixtureConstraints(int k)
{
    const MixtureFitControls& controls = InitMixtureFitControls();
    std::vector<LinearConstraint> constraints;
    if (k < 2)
        return constraints;
    LinearConstraint sum;
    for (int j = 0; j < k - 1; ++j) {
        sum.index.push_back(3 * j + 2);
        sum.coefficient.push_back(-1.0);
    }
    sum.bound = -(1.0 - controls.minProportion);
    constraints.push_back(std::move(sum));
    for (int j = 1; j < k; ++j) {
        // (m_j - m_j-1) / (m_j-1 + m_j) >= r  <=>  (1 - r) m_j - (1 + r) m_j-1 >= 0.
        LinearConstraint separation;
        separation.index = {3 * (j - 1), 3 * j};
        separation.coefficient = {-(1.0 + controls.minSeparation), 1.0 - controls.minSeparation};
        separation.bound = 0.0;
        constraints.push_back(std::move(separation));
    }
    return constraints;
}

// In-place Cholesky factor (lower triangle) of the n x n row-major matrix;
// false when it is not positive definite.
bool Cholesky(std::vector<double>& a, int n)
{
    auto A = [&a, n](int r, int c) -> double& {
        return a[static_cast<std::size_t>(r) * static_cast<std::size_t>(n) + static_cast<std::size_t>(c)];
    };
    for (int j = 0; j < n; ++j) {
        double d = A(j, j);
        for (int t = 0; t < j; ++t)
            d -= A(j, t) * A(j, t);
        if (!(d > 0.0) || !std::isfinite(d))
            return false;
        const double root = std::sqrt(d);
        A(j, j) = root;
        for (int r = j + 1; r < n; ++r) {
            double s = A(r, j);
            for (int t = 0; t < j; ++t)
                s -= A(r, t) * A(j, t);
            A(r, j) = s / root;
        }
    }
    return true;
}

void CholeskySolve(const std::vector<double>& l, int n, std::vector<double>& b)
{
    auto L = [&l, n](int r, int c) {
        return l[static_cast<std::size_t>(r) * static_cast<std::size_t>(n) + static_cast<std::size_t>(c)];
    };
    for (int r = 0; r < n; ++r) {
        double s = b[static_cast<std::size_t>(r)];
        for (int t = 0; t < r; ++t)
            s -= L(r, t) * b[static_cast<std::size_t>(t)];
        b[static_cast<std::size_t>(r)] = s / L(r, r);
    }
    for (int r = n - 1; r >= 0; --r) {
        double s = b[static_cast<std::size_t>(r)];
        for (int t = r + 1; t < n; ++t)
            s -= L(t, r) * b[static_cast<std::size_t>(t)];
        b[static_cast<std::size_t>(r)] = s / L(r, r);
    }
}

// Householder factorisation Q R of the columns given (each of length m),
// skipping a column that depends on those before it. Q's last m - rank
// columns span the directions orthogonal to every kept column.
class Orthogonaliser {
public:
    explicit Orthogonaliser(int m) : m_(m) {}

    // True when the column was independent of the earlier ones and kept.
    bool Add(std::vector<double> column)
    {
        double original = 0.0;
        for (double v : column)
            original = std::max(original, std::fabs(v));
        ApplyReflectors(column);
        const int r = rank();
        double norm = 0.0;
        for (int i = r; i < m_; ++i)
            norm += column[static_cast<std::size_t>(i)] * column[static_cast<std::size_t>(i)];
        norm = std::sqrt(norm);
        if (!(norm > 1e-12 * original))
            return false;
        // v = x + sign(x_r) |x| e_r over rows r..m-1, H = I - 2 v v' / v'v.
        const double alpha = column[static_cast<std::size_t>(r)] >= 0.0 ? -norm : norm;
        std::vector<double> v(static_cast<std::size_t>(m_), 0.0);
        for (int i = r; i < m_; ++i)
            v[static_cast<std::size_t>(i)] = column[static_cast<std::size_t>(i)];
        v[static_cast<std::size_t>(r)] -= alpha;
        double vv = 0.0;
        for (double e : v)
            vv += e * e;
        reflectors_.push_back(std::move(v));
        squares_.push_back(vv);
        std::vector<double> rColumn(column.begin(), column.begin() + r);
        rColumn.push_back(alpha);
        rColumns_.push_back(std::move(rColumn));
        return true;
    }

    int rank() const { return static_cast<int>(reflectors_.size()); }

    // Q' x.
    void ApplyReflectors(std::vector<double>& x) const
    {
        for (std::size_t h = 0; h < reflectors_.size(); ++h)
            Reflect(h, x);
    }

    // Column c of Q (c from 0 to m - 1).
    std::vector<double> QColumn(int c) const
    {
        std::vector<double> e(static_cast<std::size_t>(m_), 0.0);
        e[static_cast<std::size_t>(c)] = 1.0;
        for (std::size_t h = reflectors_.size(); h-- > 0;)
            Reflect(h, e);
        return e;
    }

    // Solves R y = (Q' g) over the first rank rows: the least-squares
    // coefficients of g on the kept columns.
    std::vector<double> LeastSquares(std::vector<double> g) const
    {
        ApplyReflectors(g);
        const int r = rank();
        std::vector<double> y(static_cast<std::size_t>(r), 0.0);
        for (int i = r - 1; i >= 0; --i) {
            double s = g[static_cast<std::size_t>(i)];
            for (int j = i + 1; j < r; ++j)
                s -= rColumns_[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] *
                     y[static_cast<std::size_t>(j)];
            y[static_cast<std::size_t>(i)] = s / rColumns_[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)];
        }
        return y;
    }

private:
    void Reflect(std::size_t h, std::vector<double>& x) const
    {
        const std::vector<double>& v = reflectors_[h];
        double dot = 0.0;
        for (std::size_t i = 0; i < v.size(); ++i)
            dot += v[i] * x[i];
        const double f = 2.0 * dot / squares_[h];
        for (std::size_t i = 0; i < v.size(); ++i)
            x[i] -= f * v[i];
    }

    int m_;
    std::vector<std::vector<double>> reflectors_;
    std::vector<double> squares_;
    std::vector<std::vector<double>> rColumns_; // column j of R: rows 0..j
};

enum class Hold { Free, Lower, Upper };

class LocalSearch {
public:
    LocalSearch(const Array1<double>& start, const Array2<double>& bounds, const MixtureSample& sample, int model)
        : sample_(sample), model_(model), n_(start.size()), x_(static_cast<std::size_t>(n_)), lower_(x_.size()),
          upper_(x_.size()), hold_(x_.size(), Hold::Free), full_(0, n_ - 1)
    {
        for (int i = 0; i < n_; ++i) {
            x_[static_cast<std::size_t>(i)] = start(start.lo() + i);
            lower_[static_cast<std::size_t>(i)] = bounds(bounds.rowLo() + i, bounds.colLo());
            upper_[static_cast<std::size_t>(i)] = bounds(bounds.rowLo() + i, bounds.colLo() + 1);
        }
        constraints_ = MixtureConstraints(CountMixtureComponents(start, model));
        held_.assign(constraints_.size(), false);
    }

    bool Feasible(const std::vector<double>& x)
    {
        for (int i = 0; i < n_; ++i) {
            const std::size_t q = static_cast<std::size_t>(i);
            if (!(lower_[q] <= x[q] && x[q] <= upper_[q]))
                return false;
        }
        return CheckModelConstraints(Full(x), sample_, model_);
    }

    MixtureLocalResult Run(const std::atomic<bool>* cancel)
    {
        MixtureLocalResult result;
        result.parameters = Full(x_);
        if (n_ < 2 || (model_ != kNormalMixtureModel && model_ != kTruncatedMixtureModel) || !Feasible(x_)) {
            result.negLogLikelihood = ComputeMixtureNegLogLikelihood(result.parameters, sample_, model_);
            return result;
        }
        result.emSteps = StepByEm(cancel);
        if (!Cancelled(cancel)) {
            HoldWhatTheStartLiesOn();
            Differentiate();
        }
        double damping = kInitialDamping;
        double growth = 2.0;
        int trusted = 0;
        bool converged = false;
        for (int iteration = 0; iteration < kIterationCap && !Cancelled(cancel); ++iteration) {
            Reduce();
            // The undamped step within the held constraints.
            Move undamped;
            const bool definite = Step(0.0, undamped);
            if (definite && Negligible(undamped.d)) {
                if (LetGo())
                    continue; // a held constraint pulls inward: search again without it
                converged = true;
                break;
            }
            if (definite && undamped.Gain(1.0) <= Resolution()) {
                // The gain is below what two values can tell apart: the
                // quadratic model decides. The next undamped step is then
                // negligible, or the search is at working precision.
                if (++trusted > kTrustedStepCap) {
                    if (LetGo())
                        continue;
                    converged = true;
                    break;
                }
                if (TakeWholeStep(undamped.d))
                    continue;
            }
            // A damped step that lowers the value; more damping while none does.
            bool moved = false;
            while (damping <= kDampingCap) {
                Move move;
                if (!Step(damping, move) || !(move.Gain(1.0) > 0.0)) {
                    damping = std::max(damping * growth, 1e-9);
                    growth *= 2.0;
                    continue;
                }
                const double ratio = TryStep(move);
                if (ratio > 0.0) {
                    damping *= std::max(1.0 / 3.0, 1.0 - std::pow(2.0 * ratio - 1.0, 3));
                    growth = 2.0;
                    moved = true;
                    break;
                }
                if (ratio == 0.0) { // a constraint was taken up without moving
                    moved = true;
                    break;
                }
                damping = std::max(damping * growth, 1e-9);
                growth *= 2.0;
            }
            if (!moved)
                break; // no damping lowers the value: not a minimum the search can confirm
            trusted = 0;
        }
        result.parameters = Full(x_);
        result.negLogLikelihood = value_;
        result.cancelled = Cancelled(cancel);
        result.converged = converged && !result.cancelled;
        result.evaluations = evaluations_;
        return result;
    }

private:
    static bool Cancelled(const std::atomic<bool>* cancel)
    {
        return cancel != nullptr && cancel->load(std::memory_order_relaxed);
    }

    // The value at x and the EM step's proposal from it. For truncated
    // components the proposal is that of untruncated ones, and the value the
    // model's own, so that a step is taken only where it pays for the model.
    double ValueAndProposal(const std::vector<double>& x, Array1<double>& proposal)
    {
        const double untruncated = ComputeMixtureEmStep(Full(x), sample_, proposal);
        ++evaluations_;
        if (model_ == kNormalMixtureModel)
            return untruncated;
        ++evaluations_;
        return ComputeMixtureNegLogLikelihood(Full(x), sample_, model_);
    }

    // EM steps from x_ while they pay; returns how many were taken.
    int StepByEm(const std::atomic<bool>* cancel)
    {
        Array1<double> proposal, nextProposal;
        double value = ValueAndProposal(x_, proposal);
        int steps = 0;
        std::vector<double> target(x_.size()), trial(x_.size());
        while (steps < kEmStepCap && !Cancelled(cancel)) {
            // The proposal moved onto the bounds it oversteps, then the
            // step towards it halved until it meets the constraints.
            for (int i = 0; i < n_; ++i) {
                const std::size_t q = static_cast<std::size_t>(i);
                target[q] = std::clamp(proposal(proposal.lo() + i), lower_[q], upper_[q]);
            }
            trial = target;
            double alpha = 1.0;
            int halvings = 0;
            while (!Feasible(trial) && ++halvings <= 30) {
                alpha *= 0.5;
                for (std::size_t q = 0; q < x_.size(); ++q)
                    trial[q] = x_[q] + alpha * (target[q] - x_[q]);
            }
            if (halvings > 30)
                break;
            const double next = ValueAndProposal(trial, nextProposal);
            if (!(next < value))
                break;
            const double gain = (value - next) / std::fabs(value);
            x_ = trial;
            value = next;
            std::swap(proposal, nextProposal);
            ++steps;
            if (gain < kEmEnough)
                break;
        }
        value_ = value;
        return steps;
    }

    const Array1<double>& Full(const std::vector<double>& x)
    {
        for (int i = 0; i < n_; ++i)
            full_(i) = x[static_cast<std::size_t>(i)];
        return full_;
    }

    double Scale(int i) const
    {
        const std::size_t q = static_cast<std::size_t>(i);
        return std::max({std::fabs(x_[q]), 1e-3 * (upper_[q] - lower_[q]), std::numeric_limits<double>::min()});
    }

    void Differentiate()
    {
        value_ = ComputeMixtureNegLogLikelihoodDerivatives(Full(x_), sample_, model_, gradient_, hessian_);
        ++evaluations_;
    }

    double H(int r, int c) const
    {
        return hessian_[static_cast<std::size_t>(r) * static_cast<std::size_t>(n_) + static_cast<std::size_t>(c)];
    }

    // The basis Z of the directions the held constraints leave free, the
    // reduced gradient Z'g and Hessian Z'HZ.
    void Reduce()
    {
        free_.clear();
        for (int i = 0; i < n_; ++i)
            if (hold_[static_cast<std::size_t>(i)] == Hold::Free)
                free_.push_back(i);
        const int nf = static_cast<int>(free_.size());
        orthogonaliser_ = Orthogonaliser(nf);
        kept_.clear();
        for (std::size_t c = 0; c < constraints_.size(); ++c) {
            if (!held_[c])
                continue;
            std::vector<double> column(static_cast<std::size_t>(nf), 0.0);
            bool any = false;
            for (std::size_t t = 0; t < constraints_[c].index.size(); ++t) {
                const auto at = std::find(free_.begin(), free_.end(), constraints_[c].index[t]);
                if (at != free_.end()) {
                    column[static_cast<std::size_t>(at - free_.begin())] = constraints_[c].coefficient[t];
                    any = true;
                }
            }
            if (any && orthogonaliser_.Add(std::move(column)))
                kept_.push_back(static_cast<int>(c));
        }
        const int r = orthogonaliser_.rank();
        dimension_ = nf - r;
        basis_.assign(static_cast<std::size_t>(nf) * static_cast<std::size_t>(dimension_), 0.0);
        for (int c = 0; c < dimension_; ++c) {
            const std::vector<double> q = r == 0 ? Unit(nf, c) : orthogonaliser_.QColumn(r + c);
            for (int i = 0; i < nf; ++i)
                basis_[static_cast<std::size_t>(i) * static_cast<std::size_t>(dimension_) +
                       static_cast<std::size_t>(c)] = q[static_cast<std::size_t>(i)];
        }
        // HZ (nf x dim), then Z'HZ and Z'g.
        std::vector<double> hz(static_cast<std::size_t>(nf) * static_cast<std::size_t>(dimension_), 0.0);
        for (int i = 0; i < nf; ++i)
            for (int c = 0; c < dimension_; ++c) {
                double s = 0.0;
                for (int t = 0; t < nf; ++t)
                    s += H(free_[static_cast<std::size_t>(i)], free_[static_cast<std::size_t>(t)]) * Z(t, c);
                hz[static_cast<std::size_t>(i) * static_cast<std::size_t>(dimension_) + static_cast<std::size_t>(c)] =
                    s;
            }
        reducedHessian_.assign(static_cast<std::size_t>(dimension_) * static_cast<std::size_t>(dimension_), 0.0);
        reducedGradient_.assign(static_cast<std::size_t>(dimension_), 0.0);
        for (int a = 0; a < dimension_; ++a) {
            for (int b = 0; b < dimension_; ++b) {
                double s = 0.0;
                for (int t = 0; t < nf; ++t)
                    s += Z(t, a) * hz[static_cast<std::size_t>(t) * static_cast<std::size_t>(dimension_) +
                                      static_cast<std::size_t>(b)];
                reducedHessian_[static_cast<std::size_t>(a) * static_cast<std::size_t>(dimension_) +
                                static_cast<std::size_t>(b)] = s;
            }
            double s = 0.0;
            for (int t = 0; t < nf; ++t)
                s += Z(t, a) * gradient_[static_cast<std::size_t>(free_[static_cast<std::size_t>(t)])];
            reducedGradient_[static_cast<std::size_t>(a)] = s;
        }
    }

    static std::vector<double> Unit(int n, int c)
    {
        std::vector<double> e(static_cast<std::size_t>(n), 0.0);
        e[static_cast<std::size_t>(c)] = 1.0;
        return e;
    }

    double Z(int i, int c) const
    {
        return basis_[static_cast<std::size_t>(i) * static_cast<std::size_t>(dimension_) + static_cast<std::size_t>(c)];
    }

    // A step d (full length, 0 for held parameters) and the two terms of the
    // quadratic model along it: the value changes by about
    // a g'd + a^2 d'Hd / 2 for the fraction a of d.
    struct Move {
        std::vector<double> d;
        double slope = 0.0;     // g'd
        double curvature = 0.0; // d'Hd
        double Gain(double a) const { return -(a * slope + 0.5 * a * a * curvature); }
    };

    // The step that minimises the quadratic model within the held
    // constraints, with the diagonal of the reduced Hessian raised by the
    // share damping (at least the regularisation). False when that matrix is
    // not positive definite.
    bool Step(double damping, Move& move) const
    {
        const int m = dimension_;
        std::vector<double>& d = move.d;
        d.assign(static_cast<std::size_t>(n_), 0.0);
        move.slope = 0.0;
        move.curvature = 0.0;
        if (m == 0)
            return true;
        double largest = 0.0;
        for (int a = 0; a < m; ++a)
            largest = std::max(largest, std::fabs(reducedHessian_[static_cast<std::size_t>(a) * (m + 1)]));
        std::vector<double> system = reducedHessian_;
        const double share = std::max(damping, kRegularisation);
        for (int a = 0; a < m; ++a) {
            const double diagonal =
                std::max(std::fabs(reducedHessian_[static_cast<std::size_t>(a) * (m + 1)]), kRegularisation * largest);
            system[static_cast<std::size_t>(a) * (m + 1)] += share * diagonal;
        }
        if (!Cholesky(system, m))
            return false;
        std::vector<double> delta(static_cast<std::size_t>(m));
        for (int a = 0; a < m; ++a)
            delta[static_cast<std::size_t>(a)] = -reducedGradient_[static_cast<std::size_t>(a)];
        CholeskySolve(system, m, delta);
        // Model decrease: -(g'd + d'Hd/2) in the reduced coordinates.
        double gd = 0.0, dhd = 0.0;
        for (int a = 0; a < m; ++a) {
            gd += reducedGradient_[static_cast<std::size_t>(a)] * delta[static_cast<std::size_t>(a)];
            double s = 0.0;
            for (int b = 0; b < m; ++b)
                s += reducedHessian_[static_cast<std::size_t>(a) * static_cast<std::size_t>(m) +
                                     static_cast<std::size_t>(b)] *
                     delta[static_cast<std::size_t>(b)];
            dhd += delta[static_cast<std::size_t>(a)] * s;
        }
        move.slope = gd;
        move.curvature = dhd;
        for (std::size_t i = 0; i < free_.size(); ++i) {
            double s = 0.0;
            for (int a = 0; a < m; ++a)
                s += Z(static_cast<int>(i), a) * delta[static_cast<std::size_t>(a)];
            d[static_cast<std::size_t>(free_[i])] = s;
        }
        return std::isfinite(gd) && std::isfinite(dhd);
    }

    double Resolution() const { return kValueResolution * (1.0 + std::fabs(value_)); }

    static std::vector<double> ScaledBy(std::vector<double> d, double alpha)
    {
        for (double& e : d)
            e *= alpha;
        return d;
    }

    bool Negligible(const std::vector<double>& d) const
    {
        for (int i = 0; i < n_; ++i)
            if (std::fabs(d[static_cast<std::size_t>(i)]) > kNegligibleStep * Scale(i))
                return false;
        return true;
    }

    // The largest fraction of d (at most 1) that keeps every constraint not
    // held; blocker names the one it runs into (-1 none, 0..n-1 a bound,
    // n + c general constraint c).
    double Reach(const std::vector<double>& d, int& blocker) const
    {
        double alpha = 1.0;
        blocker = -1;
        for (int i = 0; i < n_; ++i) {
            const std::size_t q = static_cast<std::size_t>(i);
            if (hold_[q] != Hold::Free || d[q] == 0.0)
                continue;
            const double room = d[q] < 0.0 ? x_[q] - lower_[q] : upper_[q] - x_[q];
            const double a = std::max(0.0, room) / std::fabs(d[q]);
            if (a < alpha) {
                alpha = a;
                blocker = i;
            }
        }
        for (std::size_t c = 0; c < constraints_.size(); ++c) {
            if (held_[c])
                continue;
            const double along = Apply(constraints_[c], d);
            if (!(along < 0.0))
                continue;
            const double room = Apply(constraints_[c], x_) - constraints_[c].bound - SafetySlack(constraints_[c], x_);
            const double a = std::max(0.0, room) / -along;
            if (a < alpha) {
                alpha = a;
                blocker = n_ + static_cast<int>(c);
            }
        }
        return alpha;
    }

    // A start on a bound, or on a general constraint to within its safety
    // slack, holds it from the first step; the multipliers let it go if it
    // pulls inward.
    void HoldWhatTheStartLiesOn()
    {
        for (int i = 0; i < n_; ++i) {
            const std::size_t q = static_cast<std::size_t>(i);
            const double near = kNegligibleStep * Scale(i);
            if (x_[q] - lower_[q] <= near)
                hold_[q] = Hold::Lower;
            else if (upper_[q] - x_[q] <= near)
                hold_[q] = Hold::Upper;
        }
        for (std::size_t c = 0; c < constraints_.size(); ++c)
            held_[c] = Apply(constraints_[c], x_) - constraints_[c].bound <= 2.0 * SafetySlack(constraints_[c], x_);
    }

    void HoldAt(int blocker, const std::vector<double>& d)
    {
        if (blocker < 0)
            return;
        if (blocker < n_) {
            const std::size_t q = static_cast<std::size_t>(blocker);
            hold_[q] = d[q] < 0.0 ? Hold::Lower : Hold::Upper;
        } else {
            held_[static_cast<std::size_t>(blocker - n_)] = true;
        }
    }

    // The point x + alpha d as far as the constraints let it go, with a
    // parameter that reaches its bound placed on it exactly; false when no
    // fraction of the step down to 2^-50 passes the fit's own tests.
    bool Trial(const std::vector<double>& d, std::vector<double>& trial, double& alpha, int& blocker)
    {
        alpha = Reach(d, blocker);
        for (int halving = 0; halving <= 50; ++halving) {
            trial = x_;
            for (int i = 0; i < n_; ++i)
                trial[static_cast<std::size_t>(i)] += alpha * d[static_cast<std::size_t>(i)];
            if (blocker >= 0 && blocker < n_) {
                const std::size_t q = static_cast<std::size_t>(blocker);
                trial[q] = d[q] < 0.0 ? lower_[q] : upper_[q];
            }
            if (Feasible(trial))
                return true;
            alpha *= 0.5;
            blocker = -1;
        }
        return false;
    }

    // Tries x + alpha d: > 0 the ratio of the actual to the predicted
    // decrease when the value fell (the point moved), 0 when the step only
    // took up a constraint it met at once, < 0 when it failed.
    double TryStep(const Move& move)
    {
        const std::vector<double>& d = move.d;
        const double before = value_;
        std::vector<double> trial;
        double alpha = 0.0;
        int blocker = -1;
        if (!Trial(d, trial, alpha, blocker))
            return -1.0;
        if (blocker >= 0 && Negligible(ScaledBy(d, alpha))) {
            // The point already lies on the constraint the step runs into:
            // hold it, and look for the step within it.
            HoldAt(blocker, d);
            return 0.0;
        }
        const double value = ComputeMixtureNegLogLikelihood(Full(trial), sample_, model_);
        ++evaluations_;
        const double predicted = move.Gain(alpha);
        // A step cut short by a constraint may promise less than the value
        // resolves; it is taken when the value rose by no more than that,
        // so that rounding cannot keep the constraint from being held.
        const double resolution = Resolution();
        const bool lower = value < before;
        if (!lower && !(blocker >= 0 && predicted <= resolution && value <= before + resolution))
            return -1.0;
        x_ = std::move(trial);
        HoldAt(blocker, d);
        Differentiate();
        if (!lower)
            return std::numeric_limits<double>::min();
        const double ratio = predicted > 0.0 ? (before - value) / predicted : 1.0;
        return std::max(ratio, std::numeric_limits<double>::min());
    }

    // Takes the whole step without asking whether the value fell (below the
    // value's resolution); false when a constraint stops it first.
    bool TakeWholeStep(const std::vector<double>& d)
    {
        std::vector<double> trial;
        double alpha = 0.0;
        int blocker = -1;
        if (!Trial(d, trial, alpha, blocker) || blocker >= 0 || alpha < 1.0)
            return false;
        x_ = std::move(trial);
        Differentiate();
        return true;
    }

    // At a minimum within the held constraints: lets go of the one whose
    // multiplier pulls inward most, if any does. Minimising with constraints
    // a'x >= b, the gradient is sum lambda a with every lambda >= 0 there.
    bool LetGo()
    {
        const double threshold = kNegligibleMultiplier * (1.0 + std::fabs(value_));
        std::vector<double> g(free_.size());
        for (std::size_t i = 0; i < free_.size(); ++i)
            g[i] = gradient_[static_cast<std::size_t>(free_[i])];
        const std::vector<double> lambda =
            orthogonaliser_.rank() > 0 ? orthogonaliser_.LeastSquares(g) : std::vector<double>();
        // The gradient the held general constraints account for.
        std::vector<double> explained(static_cast<std::size_t>(n_), 0.0);
        double worst = -threshold;
        int release = -1;
        for (std::size_t t = 0; t < kept_.size(); ++t) {
            const LinearConstraint& c = constraints_[static_cast<std::size_t>(kept_[t])];
            double scale = 0.0;
            for (std::size_t e = 0; e < c.index.size(); ++e) {
                explained[static_cast<std::size_t>(c.index[e])] += lambda[t] * c.coefficient[e];
                scale = std::max(scale, std::fabs(c.coefficient[e]) * Scale(c.index[e]));
            }
            if (lambda[t] * scale < worst) {
                worst = lambda[t] * scale;
                release = n_ + kept_[t];
            }
        }
        for (int i = 0; i < n_; ++i) {
            const std::size_t q = static_cast<std::size_t>(i);
            if (hold_[q] == Hold::Free)
                continue;
            const double rest = gradient_[q] - explained[q];
            const double multiplier = hold_[q] == Hold::Lower ? rest : -rest;
            if (multiplier * Scale(i) < worst) {
                worst = multiplier * Scale(i);
                release = i;
            }
        }
        if (release < 0)
            return false;
        if (release < n_)
            hold_[static_cast<std::size_t>(release)] = Hold::Free;
        else
            held_[static_cast<std::size_t>(release - n_)] = false;
        return true;
    }

    const MixtureSample& sample_;
    int model_;
    int n_;
    std::vector<double> x_, lower_, upper_;
    std::vector<Hold> hold_;
    std::vector<LinearConstraint> constraints_;
    std::vector<bool> held_;
    Array1<double> full_;

    double value_ = 0.0;
    std::vector<double> gradient_, hessian_;
    long evaluations_ = 0;

    std::vector<int> free_;
    Orthogonaliser orthogonaliser_{0};
    std::vector<int> kept_; // held general constraints in the orthogonaliser, in its order
    int dimension_ = 0;
    std::vector<double> basis_; // nf x dimension
    std::vector<double> reducedHessian_, reducedGradient_;
};

} // namespace

MixtureLocalResult MinimiseMixtureLocally(const Array1<double>& start, const Array2<double>& bounds,
                                          const MixtureSample& sample, int model, const std::atomic<bool>* cancel)
{
    if (start.empty() || bounds.rows() != start.size() || bounds.cols() < 2) {
        MixtureLocalResult r;
        r.parameters = Array1<double>(0, start.size() - 1);
        std::copy(start.begin(), start.end(), r.parameters.begin());
        return r;
    }
    LocalSearch search(start, bounds, sample, model);
    return search.Run(cancel);
}
