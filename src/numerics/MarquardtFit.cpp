#include "numerics/MarquardtFit.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace {
std::atomic<int> iterationCap{kMarquardtMaxIterations};
} // namespace

int MarquardtIterationCap()
{
    return iterationCap.load(std::memory_order_relaxed);
}

void SetMarquardtIterationCap(int cap)
{
    iterationCap.store(cap > 0 ? cap : kMarquardtMaxIterations, std::memory_order_relaxed);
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

enum class Ending { Converged, LambdaLarge, NoImprovement, AssumptionsNotMet, IterationCap };

class MarquardtEngine {
public:
    MarquardtEngine(int model, int p, int n, const SingleMatrix& data, SingleArray& estimates,
                    SingleArray& fittedValues, const SingleArray& minima, const SingleArray& maxima)
        : model_(model), p_(p), n_(n), data_(data), estimates_(estimates), fitted_(fittedValues), minima_(minima),
          maxima_(maxima), pp_(static_cast<std::size_t>(p)), nn_(static_cast<std::size_t>(n)),
          b_(pp_ + 1), scale_(pp_ + 1), trialParameters_(pp_ + 1), step_(pp_ + 1), solution_(pp_ + 1),
          gradient_(pp_ + 1), d_(pp_ + 1), a_(pp_ * pp_), work_(pp_ * (pp_ + 1)), j_(nn_ * pp_, 0.0),
          trial_(nn_ + 1), column_(nn_ + 1), y_(nn_ + 1), residual_(nn_ + 1)
    {
        for (int i = 1; i <= n_; ++i)
            y_[static_cast<std::size_t>(i)] = data_(i, kColumnY);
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
    // the last derivative pass, with MSE = SSE / (n - p).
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

    // R² = 1 - SSE / Syy and its adjusted form; the sums of y are accumulated
    // in 32-bit floats.
    void Statistics(double& fitStatistic, double& adjustedFitStatistic) const
    {
        float sumY = 0.0f;
        float sumY2 = 0.0f;
        for (int i = 1; i <= n_; ++i) {
            const double y = y_[static_cast<std::size_t>(i)];
            sumY = static_cast<float>(sumY + y);
            sumY2 = static_cast<float>(sumY2 + y * y);
        }
        const double syy = static_cast<double>(sumY2) - static_cast<double>(sumY) * sumY / n_;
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

    // Model values are kept as 32-bit floats, as the fitted values are.
    double EvaluateTrial(const std::vector<double>& b)
    {
        Evaluate(b, trial_);
        double ss = 0.0;
        for (int i = 1; i <= n_; ++i) {
            const std::size_t k = static_cast<std::size_t>(i);
            trial_[k] = static_cast<float>(trial_[k]);
            const double e = trial_[k] - y_[k];
            ss += e * e;
        }
        return Checked(ss, "sum of squares");
    }

    // The stop tests on a sum of squares; true when the fit has converged.
    bool ConvergedOn(double ss)
    {
        if (ss < 1e-10)
            return true;
        if (std::fabs(ss - ssPrev_) / (ss + 0.001) < 1e-8) {
            ++negligibleChanges_;
            if (negligibleChanges_ >= 2)
                return true;
        }
        return false;
    }

    void Accept(const std::vector<double>& parameters, double ss)
    {
        for (int j = 1; j <= p_; ++j)
            estimates_(j) = static_cast<float>(parameters[static_cast<std::size_t>(j)]);
        for (int i = 1; i <= n_; ++i)
            fitted_(i) = static_cast<float>(trial_[static_cast<std::size_t>(i)]);
        ssPrev_ = ss;
        ++count_;
    }

    void InitialEvaluation()
    {
        lambdaPrev_ = 0.01;
        for (int j = 1; j <= p_; ++j) {
            const std::size_t k = static_cast<std::size_t>(j);
            b_[k] = estimates_(j);
            scale_[k] = std::fabs(b_[k]) + 0.01;
        }
        const double ss = EvaluateTrial(b_);
        if (ConvergedOn(ss)) {
            status_ = 0;
        } else {
            status_ = p_;
        }
        Accept(b_, ss);
    }

    void Iteration()
    {
        DerivativePass();
        NormalEquations();
        double lambda = lambdaPrev_ / 5.0;
        int failures = 0;
        for (;;) {
            Solve(lambda);
            const double gamma = TrialPoint();
            const double ss = EvaluateTrial(trialParameters_);
            if (ConvergedOn(ss)) {
                status_ = 0;
                // A trial worse than the last accepted state is never taken.
                if (ss <= ssPrev_)
                    Accept(trialParameters_, ss, lambda);
                else
                    ++count_;
                return;
            }
            if (ss <= ssPrev_) {
                int moved = 0;
                for (int j = 1; j <= p_; ++j) {
                    const double t = trialParameters_[static_cast<std::size_t>(j)];
                    if (std::fabs(t - estimates_(j)) / (0.001 + std::fabs(t)) > 1e-5)
                        ++moved;
                }
                status_ = moved;
                if (moved == 0 && lambda > 1.0 && gamma <= 45.0)
                    status_ = -4;
                if (moved > 0 && lambda > 1.0 && gamma > 90.0)
                    status_ = -1;
                Accept(trialParameters_, ss, lambda);
                return;
            }
            ++failures;
            if (failures == 1 || lambda < 1e10) {
                lambda *= 5.0;
                continue;
            }
            // Damping limit reached without improvement: the last accepted
            // estimates and fitted values stand.
            status_ = -1;
            ++count_;
            return;
        }
    }

    void Accept(const std::vector<double>& parameters, double ss, double lambda)
    {
        lambdaPrev_ = lambda;
        Accept(parameters, ss);
    }

    // Forward differences at the current estimates (backward where the
    // forward step would pass the maximum constraint).
    void DerivativePass()
    {
        std::vector<double>& b = b_;
        for (int j = 1; j <= p_; ++j) {
            for (int k = 1; k <= p_; ++k)
                b[static_cast<std::size_t>(k)] = estimates_(k);
            const std::size_t jj = static_cast<std::size_t>(j);
            double h = 0.001 * (scale_[jj] > std::fabs(b[jj]) ? scale_[jj] : std::fabs(b[jj]));
            if (b[jj] + h <= maxima_(j)) {
                b[jj] += h;
            } else {
                b[jj] -= h;
                h = -h;
            }
            Evaluate(b, column_);
            double* J = Derivatives(j);
            for (int i = 1; i <= n_; ++i)
                J[i - 1] = Checked((column_[static_cast<std::size_t>(i)] - fitted_(i)) / h, "derivative");
        }
    }

    // Scaled normal equations A (J'J) and gradient g (J' residuals).
    void NormalEquations()
    {
        for (int i = 1; i <= n_; ++i)
            residual_[static_cast<std::size_t>(i)] = static_cast<float>(y_[static_cast<std::size_t>(i)] - fitted_(i));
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
            // A vanishing derivative column: the parameter does not move.
            if (!(A(j, j) > 1e-20)) {
                for (int k = 1; k <= p_; ++k)
                    A(j, k) = 0.0;
                gradient_[static_cast<std::size_t>(j)] = 0.0;
                A(j, j) = 1.0;
            }
        }
        gradientSquared_ = 0.0;
        for (int j = 1; j <= p_; ++j)
            gradientSquared_ += gradient_[static_cast<std::size_t>(j)] * gradient_[static_cast<std::size_t>(j)];
        for (int j = 1; j <= p_; ++j)
            d_[static_cast<std::size_t>(j)] = std::sqrt(A(j, j));
        for (int j = 1; j <= p_; ++j) {
            const double dj = d_[static_cast<std::size_t>(j)];
            gradient_[static_cast<std::size_t>(j)] /= dj;
            for (int k = 1; k <= p_; ++k)
                A(j, k) /= dj * d_[static_cast<std::size_t>(k)];
        }
        Checked(gradientSquared_, "gradient");
    }

    // Solves (A + λI) x = g by Gauss-Jordan elimination without pivoting.
    void Solve(double lambda)
    {
        const int rhs = p_ + 1;
        for (int r = 1; r <= p_; ++r) {
            for (int c = 1; c <= p_; ++c)
                B(r, c) = A(r, c);
            B(r, rhs) = gradient_[static_cast<std::size_t>(r)];
            B(r, r) += lambda;
        }
        for (int m = 1; m <= p_; ++m) {
            const double pivot = B(m, m);
            if (pivot == 0.0)
                throw ComputationalError("zero pivot");
            for (int k = m + 1; k <= rhs; ++k)
                B(m, k) /= pivot;
            for (int r = 1; r <= p_; ++r) {
                if (r == m)
                    continue;
                const double factor = B(r, m);
                for (int k = m + 1; k <= rhs; ++k)
                    B(r, k) -= B(m, k) * factor;
            }
        }
        for (int j = 1; j <= p_; ++j)
            solution_[static_cast<std::size_t>(j)] = Checked(B(j, rhs), "step");
    }

    // Builds the clamped trial point and returns the angle (degrees) between
    // the unclamped step and the gradient.
    double TrialPoint()
    {
        double dot = 0.0;
        double stepSquared = 0.0;
        for (int j = 1; j <= p_; ++j) {
            const std::size_t k = static_cast<std::size_t>(j);
            step_[k] = solution_[k] / d_[k];
            double t = estimates_(j) + step_[k];
            if (t > maxima_(j))
                t = maxima_(j);
            if (t < minima_(j))
                t = minima_(j);
            trialParameters_[k] = t;
            dot += step_[k] * (gradient_[k] * d_[k]);
            stepSquared += step_[k] * step_[k];
        }
        double c = Divide(dot, std::sqrt(stepSquared * gradientSquared_), "angle");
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
    std::vector<double> solution_;
    std::vector<double> gradient_;
    std::vector<double> d_;
    std::vector<double> a_;    // p × p
    std::vector<double> work_; // p × (p + 1)
    std::vector<double> j_;    // column j of the derivatives at offset (j - 1) n
    std::vector<double> trial_;
    std::vector<double> column_;
    std::vector<double> y_;
    std::vector<double> residual_;

    double lambdaPrev_ = 0.01;
    double ssPrev_ = 0.0;
    double gradientSquared_ = 0.0;
    int count_ = 0;
    int status_ = 0;
    int negligibleChanges_ = 0;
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
