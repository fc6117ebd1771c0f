#include "numerics/MarquardtFit.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace {
std::atomic<int> iterationCap{kMarquardtMaxIterations};
std::atomic<double> dampingLimit{kMarquardtDampingLimit};
} // namespace

int MarquardtIterationCap()
{
    return iterationCap.load(std::memory_order_relaxed);
}

void SetMarquardtIterationCap(int cap)
{
    iterationCap.store(cap > 0 ? cap : kMarquardtMaxIterations, std::memory_order_relaxed);
}

double MarquardtDampingLimit()
{
    return dampingLimit.load(std::memory_order_relaxed);
}

void SetMarquardtDampingLimit(double limit)
{
    dampingLimit.store(limit > 0 ? limit : kMarquardtDampingLimit, std::memory_order_relaxed);
}

namespace {

constexpr double kTwoPi = 2.0 * 3.1416;

// Raised inside the engine when a computation cannot go on (overflow, a zero
// divisor, a negative variance); FitMarquardt turns it into its result.
struct ComputationalError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

double Checked(double value, const char* what)
{
    if (!std::isfinite(value))
        throw ComputationalError(what);
    return value;
}

double Divide(double numerator, double denominator, const char* what)
{
    if (denominator == 0.0)
        throw ComputationalError(what);
    return Checked(numerator / denominator, what);
}

int RequiredParameters(int model) { return model == 3 ? 4 : 5; }

enum class Ending { Converged, LambdaLarge, NoImprovement, AssumptionsNotMet, DampingLimit, IterationCap };

class MarquardtEngine {
public:
    MarquardtEngine(int model, int p, int n, const SingleMatrix& data, SingleArray& estimates,
                    SingleArray& fittedValues, const SingleArray& minima, const SingleArray& maxima)
        : model_(model), p_(p), n_(n), data_(data), estimates_(estimates), fitted_(fittedValues), minima_(minima),
          maxima_(maxima), pp_(static_cast<std::size_t>(p)), nn_(static_cast<std::size_t>(n)), b_(pp_ + 1),
          scale_(pp_ + 1), trialParameters_(pp_ + 1), step_(pp_ + 1), taken_(pp_ + 1), solution_(pp_ + 1),
          gradient_(pp_ + 1), d_(pp_ + 1), held_(pp_ + 1, 0), free_(pp_ + 1, 0), bound_(pp_ + 1, 0), part_(pp_ + 1, 0),
          index_(pp_ + 1, 0), earlier_(pp_ + 1, 0.0f), a_(pp_ * pp_), work_(pp_ * (pp_ + 1)), j_(nn_ * pp_, 0.0),
          trial_(nn_ + 1), current_(nn_ + 1), column_(nn_ + 1), y_(nn_ + 1), residual_(nn_ + 1)
    {
        for (int i = 1; i <= n_; ++i)
            y_[static_cast<std::size_t>(i)] = data_(i, kColumnY);
        // Equal constraints hold a parameter: it never takes part in a solve.
        for (int j = 1; j <= p_; ++j)
            held_[static_cast<std::size_t>(j)] = !(minima_(j) < maxima_(j));
        // The seasonal models read WP only through sin 2π(t - WP + 0.5): WP
        // is a phase of one year. Constraints that take in the whole year
        // bound no curve, and WP then wraps into [0, 1) instead of stopping
        // on 0 or 1.
        phaseWP_ = model_ != 1 && p_ >= 4 && minima_(4) <= 0.0f && maxima_(4) >= 1.0f;
    }

    // Runs the iteration until a stop test holds or the iteration cap is reached.
    Ending Run(const MarquardtProgress& progress)
    {
        count_ = 0;
        for (;;) {
            if (count_ == 0)
                InitialEvaluation();
            else
                Iteration();
            if (progress)
                progress(count_);
            if (status_ > 5)
                return Ending::AssumptionsNotMet;
            if (status_ == kStatusDampingLimit)
                return Ending::DampingLimit;
            if (status_ == -4)
                return Ending::LambdaLarge;
            if (status_ == -1)
                return Ending::NoImprovement;
            if (status_ == 0)
                return Ending::Converged;
            if (count_ >= MarquardtIterationCap())
                return Ending::IterationCap;
        }
    }

    // Asymptotic standard errors from the inverse of J'J at the derivatives of
    // the last derivative pass, with MSE = SSE / (n - p). A held parameter has
    // no derivative column: its row and column stay 0 through the inversion,
    // so the errors are those of the other parameters with it held, and its
    // own is 0.
    void StandardErrors(SingleArray& standardErrors) const
    {
        const std::size_t cols = 2 * pp_;
        std::vector<double> m(pp_ * cols, 0.0);
        auto at = [&](int r, int c) -> double& {
            return m[static_cast<std::size_t>(r - 1) * cols + static_cast<std::size_t>(c - 1)];
        };
        for (int r = 1; r <= p_; ++r) {
            for (int c = 1; c <= p_; ++c) {
                const double* jr = Derivatives(r);
                const double* jc = Derivatives(c);
                double sum = 0.0;
                for (std::size_t i = 0; i < nn_; ++i)
                    sum += jr[i] * jc[i];
                at(r, c) = sum;
            }
            at(r, p_ + r) = 1.0;
        }
        // Gauss-Jordan inversion with partial pivoting; ties keep the upper row,
        // and a zero pivot leaves its row's remaining elements 0.
        const int last = 2 * p_;
        for (int c = 1; c <= p_; ++c) {
            if (c < p_) {
                int pivot = c;
                for (int r = c + 1; r <= p_; ++r)
                    if (std::fabs(at(r, c)) > std::fabs(at(pivot, c)))
                        pivot = r;
                if (pivot != c)
                    for (int k = c; k <= last; ++k)
                        std::swap(at(c, k), at(pivot, k));
            }
            const double diagonal = at(c, c);
            for (int k = c + 1; k <= last; ++k)
                at(c, k) = diagonal == 0.0 ? 0.0 : at(c, k) / diagonal;
            for (int r = 1; r <= p_; ++r) {
                if (r == c)
                    continue;
                const double factor = at(r, c);
                for (int k = c + 1; k <= last; ++k)
                    at(r, k) -= factor * at(c, k);
            }
        }
        const float mse = static_cast<float>(Divide(ssPrev_, n_ - p_, "mean square error"));
        for (int j = 1; j <= p_; ++j) {
            const double variance = at(j, p_ + j) * static_cast<double>(mse);
            if (!(variance >= 0.0))
                throw ComputationalError("negative variance");
            standardErrors(j) = static_cast<float>(std::sqrt(variance));
        }
    }

    // R² = 1 - SSE / Syy and its adjusted form. Syy is summed from the
    // deviations from the mean, in double: the sum of y² less (Σy)²/n, in
    // single precision, loses the spread of lengths far from 0 with a narrow
    // range (the old fish of a sample, in millimetres).
    void Statistics(double& fitStatistic, double& adjustedFitStatistic) const
    {
        double sumY = 0.0;
        for (int i = 1; i <= n_; ++i)
            sumY += y_[static_cast<std::size_t>(i)];
        const double meanY = sumY / n_;
        double syy = 0.0;
        for (int i = 1; i <= n_; ++i) {
            const double dy = y_[static_cast<std::size_t>(i)] - meanY;
            syy += dy * dy;
        }
        const double r2 = 1.0 - Divide(ssPrev_, syy, "Syy");
        fitStatistic = r2;
        // With n = p + 1 there is no degree of freedom left for the adjusted
        // form: it is not available (NaN), the fit itself is.
        if (n_ - p_ - 1 == 0) {
            adjustedFitStatistic = std::numeric_limits<double>::quiet_NaN();
            return;
        }
        const double ratio = Divide(static_cast<double>(n_ - 1), static_cast<double>(n_ - p_ - 1), "n - p - 1");
        adjustedFitStatistic = 1.0 - ratio * (1.0 - r2);
    }

private:
    // Stopped at the damping limit while the free parameters still had somewhere to go.
    static constexpr int kStatusDampingLimit = -5;
    // A relative change of a parameter (|t - b| / (0.001 + |t|)) at or below
    // this is no move, and a relative change of the sum of squares
    // (|SS - SS_prev| / (SS + 0.001)) below kNegligibleChange is no change.
    static constexpr double kMoveThreshold = 1e-5;
    static constexpr double kNegligibleChange = 1e-8;
    // The gain a full Gauss-Newton step promises, relative to SS + 0.001,
    // below which the gradient counts as small whatever the step.
    static constexpr double kNegligibleGain = 1e-12;
    // Damping of the undamped step: enough to keep a singular system solvable.
    static constexpr double kUndamped = 1e-10;

    double* Derivatives(int j) { return j_.data() + static_cast<std::size_t>(j - 1) * nn_; }
    const double* Derivatives(int j) const { return j_.data() + static_cast<std::size_t>(j - 1) * nn_; }
    double& A(int r, int c) { return a_[static_cast<std::size_t>(r - 1) * pp_ + static_cast<std::size_t>(c - 1)]; }
    double& B(int r, int c)
    {
        return work_[static_cast<std::size_t>(r - 1) * (pp_ + 1) + static_cast<std::size_t>(c - 1)];
    }

    // The model at parameters b (indexed 1..p) for observations 1..n into out[1..n].
    void Evaluate(const std::vector<double>& b, std::vector<double>& out) const
    {
        const double Loo = b[1];
        const double K = b[2];
        if (model_ == 1) {
            const double t0 = b[5];
            for (int i = 1; i <= n_; ++i) {
                const double x = data_(i, kColumnX);
                out[static_cast<std::size_t>(i)] = Checked(Loo * (1.0 - std::exp(-K * (x - t0))), "model value");
            }
            return;
        }
        const double C = b[3];
        const double WP = b[4];
        const double D = C * K / kTwoPi;
        const double ts = WP - 0.5;
        if (model_ == 2) {
            const double t0 = b[5];
            const double phase0 = std::sin(kTwoPi * (t0 - ts));
            for (int i = 1; i <= n_; ++i) {
                const double x = data_(i, kColumnX);
                const double E = -K * (x - t0) - D * (std::sin(kTwoPi * (x - ts)) - phase0);
                out[static_cast<std::size_t>(i)] = Checked(Loo * (1.0 - std::exp(E)), "model value");
            }
            return;
        }
        for (int i = 1; i <= n_; ++i) {
            const double t1 = data_(i, kColumnX);
            const double t2 = data_(i, kColumnTimeRecapture);
            const double L1 = data_(i, kColumnLengthTagging);
            const double E = -K * (t2 - t1) - D * (std::sin(kTwoPi * (t2 - ts)) - std::sin(kTwoPi * (t1 - ts)));
            out[static_cast<std::size_t>(i)] = Checked((Loo - L1) * (1.0 - std::exp(E)), "model value");
        }
    }

    // Model values and sums of squares stay in double precision during the
    // fit: rounded to 32-bit floats they would blur differences of the sum of
    // squares near the optimum. The fitted values handed back are rounded, so
    // a value beyond the range of a 32-bit float is an overflow.
    double EvaluateTrial(const std::vector<double>& b)
    {
        Evaluate(b, trial_);
        double ss = 0.0;
        for (int i = 1; i <= n_; ++i) {
            const std::size_t k = static_cast<std::size_t>(i);
            Checked(static_cast<float>(trial_[k]), "model value");
            const double e = trial_[k] - y_[k];
            ss += e * e;
        }
        return Checked(ss, "sum of squares");
    }

    bool Negligible(double ss) const { return std::fabs(ss - ssPrev_) / (ss + 0.001) < kNegligibleChange; }
    bool IsPhase(int j) const { return phaseWP_ && j == 4; }
    // Whether t, a trial value of parameter j, moves it by more than a
    // negligible part of itself (a phase by more than a negligible part of
    // the year, the short way round the circle).
    bool Moves(int j, double t) const
    {
        const double from = estimates_(j);
        if (IsPhase(j)) {
            const double d = std::fabs(Wrap(t) - from);
            return std::min(d, 1.0 - d) > kMoveThreshold;
        }
        return std::fabs(t - from) / (0.001 + std::fabs(t)) > kMoveThreshold;
    }

    // The stop tests on a sum of squares; true when the fit has converged. A
    // negligible change counts only while the gradient is small: a step that
    // heavy damping has made tiny changes the sum of squares as little.
    bool ConvergedOn(double ss)
    {
        if (ss < 1e-10)
            return true;
        if (gradientSmall_ && Negligible(ss)) {
            ++negligibleChanges_;
            if (negligibleChanges_ >= 2)
                return true;
        }
        return false;
    }

    void Accept(const std::vector<double>& parameters, double ss)
    {
        for (int j = 1; j <= p_; ++j) {
            earlier_[static_cast<std::size_t>(j)] = estimates_(j);
            estimates_(j) = static_cast<float>(parameters[static_cast<std::size_t>(j)]);
        }
        ssEarlier_ = ssPrev_;
        for (int i = 1; i <= n_; ++i) {
            const std::size_t k = static_cast<std::size_t>(i);
            current_[k] = trial_[k];
            fitted_(i) = static_cast<float>(trial_[k]);
        }
        ssPrev_ = ss;
        ++count_;
    }

    void InitialEvaluation()
    {
        lambdaPrev_ = 0.01;
        for (int j = 1; j <= p_; ++j) {
            const std::size_t k = static_cast<std::size_t>(j);
            // A start outside its constraints begins on the nearer one, so that
            // a held parameter has its value from the first evaluation on.
            b_[k] = Clamp(j, estimates_(j));
            scale_[k] = std::fabs(static_cast<double>(estimates_(j))) + 0.01;
        }
        const double ss = EvaluateTrial(b_);
        status_ = ConvergedOn(ss) ? 0 : p_;
        Accept(b_, ss);
    }

    // A phase of one year as a 32-bit float in [0, 1).
    static float Wrap(double t)
    {
        const float w = static_cast<float>(t - std::floor(t));
        return w < 1.0f ? w : 0.0f;
    }

    // t within the constraints of parameter j: a phase wraps, any other
    // parameter stops on the constraint it passes.
    double Clamp(int j, double t) const
    {
        if (IsPhase(j))
            return Wrap(t);
        if (t > maxima_(j))
            t = maxima_(j);
        if (t < minima_(j))
            t = minima_(j);
        return t;
    }

    void Iteration()
    {
        DerivativePass();
        NormalEquations();
        if (TurnWinterPoint()) {
            DerivativePass();
            NormalEquations();
        }
        // The parameters that their constraints hold in this iteration, the
        // same for every solve and for the convergence test.
        MarkBoundParameters();
        // How far the free parameters still are from the least-squares
        // optimum, judged by the step an undamped solve asks for.
        gradientSmall_ = UndampedStepIsNegligible();
        // Damping shrinks by 5 an iteration, but never below kUndamped: a
        // damping that has underflowed to 0 could no longer grow.
        double lambda = std::max(lambdaPrev_ / 5.0, kUndamped);
        int failures = 0;
        for (;;) {
            if (!SolveWithBounds(lambda))
                throw ComputationalError("zero pivot");
            const int moving = TrialPoint();
            if (moving == 0 && (gradientSmall_ || !blocked_)) {
                // No parameter changes: every one is held, without a
                // derivative or on a constraint that holds it (the optimum
                // within the constraints when the gradient is small), or the
                // damping has shortened the step below the precision of the
                // estimates. At the first trial the next iteration damps
                // less; after a failed one no step between 32-bit estimates
                // does better, which is the optimum where the undamped step
                // promises a negligible fall of the sum of squares.
                if (gradientSmall_)
                    status_ = 0;
                else if (failures == 0)
                    status_ = 1;
                else
                    status_ = promisedGain_ <= kNegligibleChange * (ssPrev_ + 0.001) ? -1 : kStatusDampingLimit;
                lambdaPrev_ = lambda;
                ++count_;
                return;
            }
            // A trial that moves nothing because a parameter's step runs into
            // the constraint it sits on, while the gradient is not small,
            // fails like a worse one: more damping turns the step towards the
            // gradient, which leads that parameter inwards.
            const double ss = moving == 0 ? 0.0 : EvaluateTrial(trialParameters_);
            if (moving > 0) {
                const double gamma = Angle();
                if (ConvergedOn(ss)) {
                    status_ = 0;
                    // A trial worse than the last accepted state is never taken.
                    if (ss <= ssPrev_ && !ReturnsToEarlierPoint(ss))
                        Accept(trialParameters_, ss, lambda);
                    else
                        ++count_;
                    return;
                }
                if (ss < ssPrev_ || (ss == ssPrev_ && !ReturnsToEarlierPoint(ss))) {
                    int moved = 0;
                    for (int j = 1; j <= p_; ++j) {
                        const double t = trialParameters_[static_cast<std::size_t>(j)];
                        if (Moves(j, t))
                            ++moved;
                    }
                    // A tiny step is convergence only where the sum of squares has
                    // stopped falling and the gradient is small; under heavy
                    // damping it is merely short, and the iteration goes on.
                    const bool stoppedFalling = (ssPrev_ - ss) / (ss + 0.001) < kNegligibleChange;
                    const bool optimum = gradientSmall_ && stoppedFalling;
                    status_ = moved;
                    if (moved == 0)
                        status_ = !optimum ? 1 : (lambda > 1.0 && gamma <= 45.0 ? -4 : 0);
                    if (moved > 0 && lambda > 1.0 && gamma > 90.0 && optimum)
                        status_ = -1;
                    Accept(trialParameters_, ss, lambda);
                    return;
                }
            }
            ++failures;
            if (failures == 1 || lambda < MarquardtDampingLimit()) {
                lambda *= 5.0;
                continue;
            }
            // Damping limit reached without improvement: the last accepted
            // estimates and fitted values stand. Only where the gradient is
            // small is that the optimum.
            status_ = gradientSmall_ ? -1 : kStatusDampingLimit;
            ++count_;
            return;
        }
    }

    // Equal sums of squares count as success, so that the fit can cross a
    // flat stretch; but a trial that takes the fit back to the point it left
    // with the last step would have it swing between two points for ever.
    bool ReturnsToEarlierPoint(double ss) const
    {
        if (!(ss == ssPrev_ && ss == ssEarlier_))
            return false;
        for (int j = 1; j <= p_; ++j) {
            const std::size_t k = static_cast<std::size_t>(j);
            if (static_cast<float>(trialParameters_[k]) != earlier_[k])
                return false;
        }
        return true;
    }

    // The seasonal models with C at 0 do not depend on WP, so WP has no
    // derivative there, and a gradient that asks for a negative C stops C on
    // a minimum of 0: a saddle, not the optimum. At C = 0 the derivative of
    // the model by C is a sinusoid in WP, so the pull of the data on C is
    // P(WP) = R cos 2π(WP - w), with w the phase of the strongest pull: a
    // negative C is the same curve as a positive C with WP half a year on.
    // WP moves to w, or to the value within its constraints nearest to w
    // around the year; the model and its sum of squares stay the same, and
    // C is free to grow wherever the pull there is positive.
    bool TurnWinterPoint()
    {
        if (model_ == 1 || p_ < 4 || held_[3] || held_[4] || !free_[3])
            return false;
        if (!(estimates_(3) == 0.0f && minima_(3) == 0.0f && gradient_[3] < 0.0))
            return false;
        // P at WP and a quarter period of the model's sine later give R and w.
        constexpr double kHalfPi = 1.5707963267948966;
        const double from = estimates_(4);
        const double p0 = PullOnAmplitude(from);
        const double p1 = PullOnAmplitude(from + kHalfPi / kTwoPi);
        const double strongest = from + std::atan2(p1, p0) / kTwoPi;
        const auto pull = [&](double wp) { return std::cos(kTwoPi * (wp - strongest)); };
        double to = 0.0;
        if (IsPhase(4)) {
            to = Wrap(strongest);
        } else {
            // The period of the model in WP is 2π / kTwoPi, a hair below one
            // year; each constraint is a candidate, and so is every turn of
            // the strongest phase that lies within them.
            const double period = 2.0 * 3.141592653589793 / kTwoPi;
            to = pull(minima_(4)) >= pull(maxima_(4)) ? minima_(4) : maxima_(4);
            for (int turn = -2; turn <= 2; ++turn) {
                const double wp = strongest + turn * period;
                if (wp >= minima_(4) && wp <= maxima_(4))
                    to = wp;
            }
            to = Clamp(4, static_cast<float>(to));
            if (!(pull(to) > 0.0))
                return false;
        }
        if (static_cast<float>(to) == estimates_(4))
            return false;
        estimates_(4) = static_cast<float>(to);
        return true;
    }

    // The pull of the residuals on C at C = 0 with WP at wp: the sum of the
    // residuals times the forward difference of the model by C.
    double PullOnAmplitude(double wp)
    {
        for (int k = 1; k <= p_; ++k)
            b_[static_cast<std::size_t>(k)] = estimates_(k);
        const double h = kDerivativeStep * scale_[3];
        b_[3] = h;
        b_[4] = wp;
        Evaluate(b_, column_);
        double pull = 0.0;
        for (int i = 1; i <= n_; ++i) {
            const std::size_t k = static_cast<std::size_t>(i);
            pull += residual_[k] * (column_[k] - current_[k]);
        }
        return Checked(pull / h, "pull on C");
    }

    // A parameter on one of its constraints whose gradient points across it
    // is held there for the iteration: the damped solves leave it out, and
    // the convergence test asks only of the others that their gradient be
    // small. Where the gradient points inwards the parameter stays free,
    // even where the joint step would push it out; that step then stops on
    // the constraint, and more damping turns it inwards.
    void MarkBoundParameters()
    {
        for (int j = 1; j <= p_; ++j) {
            const std::size_t k = static_cast<std::size_t>(j);
            bound_[k] = free_[k] && !IsPhase(j) &&
                        ((estimates_(j) <= minima_(j) && gradient_[k] < 0.0) ||
                         (estimates_(j) >= maxima_(j) && gradient_[k] > 0.0));
        }
    }

    // Accepts a successful trial of damping lambda. The next iteration
    // starts with a fifth of it where the fall of the sum of squares kept at
    // least three quarters of what the linearised model promised for the
    // step, with the same damping where it kept a quarter to three quarters,
    // and with twice it where it kept less (Moré 1978): a Gauss-Newton step
    // that overshoots where the model bends (WP with a large C) would
    // otherwise swing about the optimum, gaining little at each step.
    void Accept(const std::vector<double>& parameters, double ss, double lambda)
    {
        // The step as taken, between 32-bit estimates, in scaled units.
        for (int j = 1; j <= p_; ++j) {
            const std::size_t k = static_cast<std::size_t>(j);
            double taken = parameters[k] - estimates_(j);
            if (IsPhase(j))
                taken -= std::nearbyint(taken);
            taken_[k] = taken * d_[k];
        }
        double promised = 0.0;
        for (int j = 1; j <= p_; ++j) {
            const std::size_t k = static_cast<std::size_t>(j);
            double ax = 0.0;
            for (int c = 1; c <= p_; ++c)
                ax += A(j, c) * taken_[static_cast<std::size_t>(c)];
            promised += taken_[k] * (2.0 * gradient_[k] - ax);
        }
        const double kept = promised > 0.0 ? (ssPrev_ - ss) / promised : 1.0;
        lambdaPrev_ = lambda * (kept < 0.25 ? 10.0 : kept < 0.75 ? 5.0 : 1.0);
        Accept(parameters, ss);
    }

    // Differences at the current estimates: forward, or backward where the
    // forward step would pass the maximum constraint. The step is a millionth
    // of the parameter's size (its start value's where that is larger): the
    // model values are exact to double precision, so a small step keeps the
    // derivatives free of the curvature that a larger one would mix in. A
    // held parameter gets no derivative.
    void DerivativePass()
    {
        std::vector<double>& b = b_;
        for (int j = 1; j <= p_; ++j) {
            double* J = Derivatives(j);
            const std::size_t jj = static_cast<std::size_t>(j);
            if (held_[jj]) {
                std::fill(J, J + nn_, 0.0);
                continue;
            }
            for (int k = 1; k <= p_; ++k)
                b[static_cast<std::size_t>(k)] = estimates_(k);
            double h = kDerivativeStep * (scale_[jj] > std::fabs(b[jj]) ? scale_[jj] : std::fabs(b[jj]));
            const double base = b[jj];
            if (b[jj] + h <= maxima_(j)) {
                b[jj] += h;
            } else {
                b[jj] -= h;
            }
            h = b[jj] - base; // the step as represented
            Evaluate(b, column_);
            for (int i = 1; i <= n_; ++i)
                J[i - 1] = Checked((column_[static_cast<std::size_t>(i)] - current_[static_cast<std::size_t>(i)]) / h,
                                   "derivative");
        }
    }

    // Scaled normal equations A (J'J) and gradient g (J' residuals). A held
    // parameter and one whose derivative vanished take no part in the solve.
    void NormalEquations()
    {
        for (int i = 1; i <= n_; ++i)
            residual_[static_cast<std::size_t>(i)] = y_[static_cast<std::size_t>(i)] - current_[static_cast<std::size_t>(i)];
        for (int j = 1; j <= p_; ++j) {
            const double* Jj = Derivatives(j);
            double g = 0.0;
            for (std::size_t i = 0; i < nn_; ++i)
                g += Jj[i] * residual_[i + 1];
            gradient_[static_cast<std::size_t>(j)] = g;
            for (int k = 1; k <= p_; ++k) {
                const double* Jk = Derivatives(k);
                double sum = 0.0;
                for (std::size_t i = 0; i < nn_; ++i)
                    sum += Jj[i] * Jk[i];
                A(j, k) = sum;
            }
        }
        for (int j = 1; j <= p_; ++j) {
            const std::size_t jj = static_cast<std::size_t>(j);
            free_[jj] = !held_[jj] && A(j, j) > 1e-20;
            if (!free_[jj]) {
                for (int k = 1; k <= p_; ++k)
                    A(j, k) = A(k, j) = 0.0;
                gradient_[jj] = 0.0;
                A(j, j) = 1.0;
            }
        }
        for (int j = 1; j <= p_; ++j)
            d_[static_cast<std::size_t>(j)] = std::sqrt(A(j, j));
        for (int j = 1; j <= p_; ++j) {
            const double dj = d_[static_cast<std::size_t>(j)];
            gradient_[static_cast<std::size_t>(j)] = Checked(gradient_[static_cast<std::size_t>(j)] / dj, "gradient");
            for (int k = 1; k <= p_; ++k)
                A(j, k) /= dj * d_[static_cast<std::size_t>(k)];
        }
    }

    // Solves (A + λI) x = g over the parameters that take part, by
    // Gauss-Jordan elimination without pivoting. The parameters that their
    // constraints hold for the iteration (MarkBoundParameters) stay out. A
    // parameter whose step would pass a constraint is set on it and leaves
    // the system, and the others are solved again with its step fixed, until
    // every step keeps its parameter within the constraints; one already on
    // that constraint stays there, and blocked_ says so. A phase wraps and
    // is never stopped. solution_ holds the scaled step of every parameter
    // (0 for those that do not move). False on a zero or negative pivot.
    bool SolveWithBounds(double lambda)
    {
        blocked_ = false;
        for (int j = 1; j <= p_; ++j) {
            const std::size_t k = static_cast<std::size_t>(j);
            part_[k] = free_[k] && !bound_[k];
            solution_[k] = 0.0;
        }
        for (int round = 0; round <= p_; ++round) {
            if (!SolveTakingPart(lambda))
                return false;
            bool clamped = false;
            for (int j = 1; j <= p_; ++j) {
                const std::size_t k = static_cast<std::size_t>(j);
                if (!part_[k] || IsPhase(j))
                    continue;
                const double t = estimates_(j) + solution_[k] / d_[k];
                if (t > maxima_(j) || t < minima_(j)) {
                    part_[k] = 0;
                    const double on = Clamp(j, t);
                    solution_[k] = (on - estimates_(j)) * d_[k];
                    if (on == estimates_(j))
                        blocked_ = true;
                    clamped = true;
                }
            }
            if (!clamped)
                return true;
        }
        return true;
    }

    bool SolveTakingPart(double lambda)
    {
        // Rows of the parameters that take part, in order.
        int m = 0;
        for (int j = 1; j <= p_; ++j)
            if (part_[static_cast<std::size_t>(j)])
                index_[static_cast<std::size_t>(++m)] = j;
        const int rhs = m + 1;
        for (int r = 1; r <= m; ++r) {
            const int jr = index_[static_cast<std::size_t>(r)];
            for (int c = 1; c <= m; ++c)
                B(r, c) = A(jr, index_[static_cast<std::size_t>(c)]);
            double g = gradient_[static_cast<std::size_t>(jr)];
            for (int k = 1; k <= p_; ++k)
                if (!part_[static_cast<std::size_t>(k)])
                    g -= A(jr, k) * solution_[static_cast<std::size_t>(k)];
            B(r, rhs) = g;
            B(r, r) += lambda;
        }
        for (int q = 1; q <= m; ++q) {
            const double pivot = B(q, q);
            if (!(pivot > 0.0))
                return false;
            for (int k = q + 1; k <= rhs; ++k)
                B(q, k) /= pivot;
            for (int r = 1; r <= m; ++r) {
                if (r == q)
                    continue;
                const double factor = B(r, q);
                for (int k = q + 1; k <= rhs; ++k)
                    B(r, k) -= B(q, k) * factor;
            }
        }
        for (int r = 1; r <= m; ++r)
            solution_[static_cast<std::size_t>(index_[static_cast<std::size_t>(r)])] = Checked(B(r, rhs), "step");
        return true;
    }

    // True when the gradient of the free parameters is small: the undamped
    // Gauss-Newton step of the parameters that are neither held nor held by
    // a constraint they sit on moves none of them by more than the move
    // threshold, or promises a fall of the sum of squares that is negligible
    // or below what the 32-bit estimates can resolve. At the optimum within
    // the constraints it is 0.
    bool UndampedStepIsNegligible()
    {
        for (int j = 1; j <= p_; ++j) {
            const std::size_t k = static_cast<std::size_t>(j);
            part_[k] = free_[k] && !bound_[k];
            solution_[k] = 0.0;
        }
        if (!SolveTakingPart(kUndamped))
            return false;
        // The fall of the sum of squares that the step would bring if the
        // model were linear: g'x, not below 0 since A is positive definite.
        double gain = 0.0;
        bool moves = false;
        for (int j = 1; j <= p_; ++j) {
            const std::size_t k = static_cast<std::size_t>(j);
            if (!part_[k])
                continue;
            gain += gradient_[k] * solution_[k];
            const double t = static_cast<float>(estimates_(j) + solution_[k] / d_[k]);
            if (Moves(j, t))
                moves = true;
        }
        promisedGain_ = gain;
        return !moves || gain <= std::max(kNegligibleGain * (ssPrev_ + 0.001), RoundingGain());
    }

    // The change of the sum of squares that the spacing of 32-bit floats
    // puts beyond reach near the optimum: a step between neighbouring
    // estimates moves the fitted values by up to a unit in the last place of
    // each estimate times its derivative, (sum over j of ulp_j |J_j|)^2. A fall smaller than
    // that cannot be reached by a step between 32-bit estimates: along a
    // narrow valley (Loo and K, or K and t0, making up for each other) the
    // rounding of one parameter spoils what the others gain.
    double RoundingGain() const
    {
        double shift = 0.0;
        for (int j = 1; j <= p_; ++j) {
            const std::size_t k = static_cast<std::size_t>(j);
            if (!part_[k])
                continue;
            const float b = estimates_(j);
            const double ulp =
                static_cast<double>(std::nextafter(std::fabs(b), std::numeric_limits<float>::infinity())) -
                std::fabs(b);
            shift += ulp * d_[k];
        }
        return shift * shift;
    }

    // Builds the trial point from the solution (rounded to 32-bit floats, as
    // the estimates are kept) and returns the number of parameters that
    // change.
    int TrialPoint()
    {
        int moving = 0;
        for (int j = 1; j <= p_; ++j) {
            const std::size_t k = static_cast<std::size_t>(j);
            step_[k] = solution_[k] / d_[k];
            const double t = static_cast<float>(Clamp(j, estimates_(j) + step_[k]));
            trialParameters_[k] = t;
            if (t != estimates_(j))
                ++moving;
        }
        return moving;
    }

    // The angle (degrees) between the step and the gradient of the
    // parameters that take part or were set on a constraint.
    double Angle() const
    {
        double dot = 0.0;
        double stepSquared = 0.0;
        double gradientSquared = 0.0;
        for (int j = 1; j <= p_; ++j) {
            const std::size_t k = static_cast<std::size_t>(j);
            if (!free_[k] || (!part_[k] && step_[k] == 0.0))
                continue;
            const double g = gradient_[k] * d_[k];
            dot += step_[k] * g;
            stepSquared += step_[k] * step_[k];
            gradientSquared += g * g;
        }
        double c = Divide(dot, std::sqrt(stepSquared * gradientSquared), "angle");
        const bool negative = c < 0.0;
        c = std::fabs(c);
        if (c > 1.0)
            c = 1.0;
        const double angle = c == 0.0 ? 1.570796 : std::atan(std::sqrt(1.0 - c * c) / c);
        double gamma = angle * 180.0 / 3.141593;
        if (negative)
            gamma = 180.0 - gamma;
        return gamma;
    }

    static constexpr double kDerivativeStep = 1e-6;

    const int model_;
    const int p_;
    const int n_;
    const SingleMatrix& data_;
    SingleArray& estimates_;
    SingleArray& fitted_;
    const SingleArray& minima_;
    const SingleArray& maxima_;
    const std::size_t pp_;
    const std::size_t nn_;

    // Vectors over parameters are indexed 1..p, over observations 1..n.
    std::vector<double> b_;
    std::vector<double> scale_;
    std::vector<double> trialParameters_;
    std::vector<double> step_;
    std::vector<double> taken_; // the accepted step between 32-bit estimates, scaled
    std::vector<double> solution_;
    std::vector<double> gradient_;
    std::vector<double> d_;
    std::vector<char> held_; // equal constraints
    std::vector<char> free_; // neither held nor without a derivative in this iteration
    std::vector<char> bound_; // held by a constraint it sits on for this iteration
    std::vector<char> part_; // takes part in the present solve
    std::vector<int> index_; // the parameters that take part, in order
    std::vector<float> earlier_; // the estimates before the last accepted step
    std::vector<double> a_;    // p × p
    std::vector<double> work_; // p × (p + 1)
    std::vector<double> j_;    // column j of the derivatives at offset (j - 1) n
    std::vector<double> trial_;
    std::vector<double> current_; // model values at the estimates
    std::vector<double> column_;
    std::vector<double> y_;
    std::vector<double> residual_;

    double lambdaPrev_ = 0.01;
    double ssPrev_ = 0.0;
    double ssEarlier_ = -1.0;   // the sum of squares at earlier_
    bool phaseWP_ = false;      // WP wraps around the year
    double promisedGain_ = 0.0; // the fall of the sum of squares the undamped step promises
    bool blocked_ = false;      // the last solve stopped a parameter on the constraint it sits on
    int count_ = 0;
    int status_ = 0;
    int negligibleChanges_ = 0;
    bool gradientSmall_ = false;
};

bool Covers(const SingleArray& a, int from, int to) { return a.contains(from) && a.contains(to); }

} // namespace

bool FitMarquardt(int model, std::string& note, int p, int n, const SingleMatrix& data, StringArray& marks,
                  SingleArray& estimates, SingleArray& standardErrors, SingleArray& fittedValues,
                  const SingleArray& minima, const SingleArray& maxima, const MarquardtProgress& progress,
                  double& fitStatistic, double& adjustedFitStatistic)
{
    if (model < 1 || model > 3 || p < RequiredParameters(model) || n <= p)
        return false;
    const int lastColumn = model == 3 ? kColumnLengthTagging : kColumnY;
    if (!data.contains(1, 1) || !data.contains(n, lastColumn))
        return false;
    if (!Covers(estimates, 1, p) || !Covers(minima, 1, p) || !Covers(maxima, 1, p))
        return false;
    if (!(marks.contains(1) && marks.contains(p)))
        marks.resize(1, p);
    if (!Covers(standardErrors, 1, p))
        standardErrors.resize(1, p);
    if (!Covers(fittedValues, 1, n))
        fittedValues.resize(1, n);

    try {
        MarquardtEngine engine(model, p, n, data, estimates, fittedValues, minima, maxima);
        switch (engine.Run(progress)) {
        case Ending::Converged: note = kNoteConvergenceMet; break;
        case Ending::NoImprovement: note = kNoteNoImprovement; break;
        case Ending::LambdaLarge: note = kNoteLambdaLarge; break;
        case Ending::AssumptionsNotMet: note = kNoteAssumptionsNotMet; break;
        case Ending::DampingLimit: note = kNoteDampingLimit; break;
        case Ending::IterationCap: break; // the note stays as passed
        }
        for (int j = 1; j <= p; ++j) {
            if (estimates(j) == minima(j))
                marks(j) = "*";
            if (estimates(j) == maxima(j))
                marks(j) = "**";
        }
        engine.StandardErrors(standardErrors);
        engine.Statistics(fitStatistic, adjustedFitStatistic);
    } catch (const ComputationalError&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool NoteSaysConverged(const std::string& note)
{
    return note == kNoteConvergenceMet || note == kNoteLambdaLarge || note == kNoteNoImprovement;
}
