/*
 * Minimises a function of several parameters by moving a simplex of n + 1 points over the n free
 * ones. MinimiseBySimplex checks the input and then repeats runs: BuildInitialSimplex places the
 * vertices, IterateSimplex ranks them and calls TakeSimplexStep until the spread or the cap ends
 * the run, and the best point seeds the next run. Points pass through IsFeasible before
 * evaluation, which also writes those within bounds into full_, the vector the objective reads.
 * vertices_, values_ and columnSums_ describe one simplex and must change together, because
 * TryVertex relies on current sums.
 */
#include "numerics/BoundedSimplex.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// 2 (a - b) / (|a| + |b|). Two values that are both 0 differ by nothing: the
// quotient 0/0 counts as 0, so that a flat objective converges instead of
// running to the cap.
double RelativeDifference(double a, double b)
{
    // The sign is kept because the restart test needs it: 3 against 1 gives 2 x 2 / 4 = 1, and 1
    // against 3 gives -1.
    const double denominator = std::fabs(a) + std::fabs(b);
    if (denominator == 0.0)
        return 0.0;
    return 2.0 * (a - b) / denominator;
}

} // namespace

SimplexOptions PackSimplexOptions(int evaluationCap, double tolerance, double reflection, double contraction,
                                  double expansion)
{
    SimplexOptions options;
    options.evaluationCap = evaluationCap;
    options.tolerance = tolerance;
    options.reflection = reflection;
    options.contraction = contraction;
    options.expansion = expansion;
    return options;
}

SimplexRanking RankSimplexVertices(std::span<const double> values)
{
    SimplexRanking r;
    if (values.size() < 2)
        return r;
    // Vertices 0 and 1 fill the two worst places first, so that these differ from the outset. With
    // values 3, 5, 4 the worst is 1 and the second worst 0; vertex 2 then takes second place, as 4
    // lies between.
    if (values[0] <= values[1]) {
        r.worst = 1;
        r.secondWorst = 0;
    } else {
        r.worst = 0;
        r.secondWorst = 1;
    }
    r.best = 0;
    for (int i = 0; i < static_cast<int>(values.size()); ++i) {
        const double v = values[static_cast<std::size_t>(i)];
        if (v <= values[static_cast<std::size_t>(r.best)])
            r.best = i;
        if (v > values[static_cast<std::size_t>(r.worst)]) {
            // The old worst has to move down before its index is overwritten.
            r.secondWorst = r.worst;
            r.worst = i;
        } else if (v > values[static_cast<std::size_t>(r.secondWorst)] && i != r.worst) {
            // The test on i keeps the worst vertex from also taking second place when the loop
            // passes over it.
            r.secondWorst = i;
        }
    }
    return r;
}

void ProjectIntoBounds(std::span<double> trial, std::span<const double> origin, std::span<const double> lower,
                       std::span<const double> upper)
{
    const std::size_t n = trial.size();
    double t = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = trial[i] - origin[i];
        // A coordinate that does not move cannot overstep if the origin is within bounds, and its
        // zero step must not become a divisor.
        if (d == 0.0)
            continue;
        // Positive only for a bound the trial point oversteps: the overshoot as
        // a fraction of the step.
        const double rLow = (lower[i] - trial[i]) / std::fabs(d);
        const double rHigh = (trial[i] - upper[i]) / std::fabs(d);
        t = std::max({t, rLow, rHigh});
    }
    // One factor for all coordinates keeps the point on its line to the origin. Origin 2, trial 6
    // and upper bound 5 give an overshoot of 1/4, so the trial lands just under 5. With no bound
    // overstepped t is 0 and the point hardly moves, so this does little for a point that breaks
    // only a model constraint.
    t = (1.0 - t) * kSimplexPullBack;
    for (std::size_t i = 0; i < n; ++i)
        trial[i] = origin[i] + t * (trial[i] - origin[i]);
}

// Static, so that the arrays can be checked before an object is built from them. Columns of bounds
// beyond the second are accepted and not read.
bool BoundedSimplex::ShapesAgree(const Array1<double>& fullTemplate, const Array1<int>& freeFlags,
                                 const Array2<double>& bounds)
{
    return !fullTemplate.empty() && freeFlags.size() == fullTemplate.size() && bounds.rows() == fullTemplate.size() &&
           bounds.cols() >= 2;
}

BoundedSimplex::BoundedSimplex(const Array1<double>& fullTemplate, const Array1<int>& freeFlags,
                               const Array2<double>& bounds, SimplexModel model)
    : model_(std::move(model)), full_(fullTemplate)
{
    // The shortest array limits the loop; parameters past its end stay fixed. Each array is read
    // by offset from its own lower bound, so their index bases may differ.
    const int count = std::min(fullTemplate.size(), std::min(freeFlags.size(), bounds.rows()));
    for (int p = 0; p < count; ++p) {
        if (freeFlags(freeFlags.lo() + p) == 0)
            continue;
        freeIndex_.push_back(p);
        // Each free parameter keeps the bounds row of its own position in the
        // full vector, for the bounds test and for the pull-back alike.
        lower_.push_back(bounds(bounds.rowLo() + p, bounds.colLo()));
        upper_.push_back(bounds(bounds.rowLo() + p, bounds.colLo() + 1));
    }
    const std::size_t n = freeIndex_.size();
    // Row v starts at v * n, the layout that row() and vertex() rely on.
    vertices_.assign((n + 1) * n, 0.0);
    values_.assign(n + 1, 0.0);
    columnSums_.assign(n, 0.0);
    trial_.assign(n, 0.0);
}

std::vector<double> BoundedSimplex::ListFree(const Array1<double>& full) const
{
    std::vector<double> free;
    free.reserve(freeIndex_.size());
    for (int p : freeIndex_)
        free.push_back(full(full.lo() + p));
    return free;
}

const Array1<double>& BoundedSimplex::Expand(std::span<const double> free)
{
    // Only free positions are written, so the fixed ones keep the template's values. The returned
    // reference is to full_, which the next expansion overwrites.
    for (std::size_t i = 0; i < freeIndex_.size() && i < free.size(); ++i)
        full_(full_.lo() + freeIndex_[i]) = free[i];
    return full_;
}

bool BoundedSimplex::IsWithinBounds(std::span<const double> free) const
{
    if (freeIndex_.empty() || free.size() != freeIndex_.size())
        return false;
    // The test is a negated acceptance so that a NaN coordinate is rejected as well.
    for (std::size_t i = 0; i < free.size(); ++i)
        if (!(lower_[i] <= free[i] && free[i] <= upper_[i]))
            return false;
    return true;
}

bool BoundedSimplex::CheckExpandedConstraints(std::span<const double> free)
{
    const Array1<double>& full = Expand(free);
    return !model_.constraints || model_.constraints(full);
}

bool BoundedSimplex::IsFeasible(std::span<const double> free)
{
    // The bounds come first: a point outside them never reaches the constraint test and leaves
    // full_ as it was.
    return IsWithinBounds(free) && CheckExpandedConstraints(free);
}

double BoundedSimplex::ComputePenalty(std::span<const double> free)
{
    return IsFeasible(free) ? 0.0 : kSimplexPenalty;
}

double BoundedSimplex::EvaluatePenalisedObjective(std::span<const double> free)
{
    // An infeasible point scores exactly the penalty; a feasible one is
    // expanded by the feasibility test and evaluated as it stands.
    if (!IsFeasible(free))
        return kSimplexPenalty;
    // Penalised points are not counted here, whereas the counter in IterateSimplex includes them.
    ++objectiveCalls_;
    return model_.objective(full_);
}

void BoundedSimplex::ProjectIntoBounds(std::span<double> trial, std::span<const double> origin) const
{
    ::ProjectIntoBounds(trial, origin, lower_, upper_);
}

std::span<double> BoundedSimplex::row(int v)
{
    const std::size_t n = freeIndex_.size();
    return std::span<double>(vertices_).subspan(static_cast<std::size_t>(v) * n, n);
}

std::span<const double> BoundedSimplex::vertex(int v) const
{
    const std::size_t n = freeIndex_.size();
    return std::span<const double>(vertices_).subspan(static_cast<std::size_t>(v) * n, n);
}

// The sums run over all n + 1 vertices, the worst included; TryVertex takes vertex h out again
// through its factors.
void BoundedSimplex::ComputeColumnSums()
{
    const int n = freeCount();
    std::fill(columnSums_.begin(), columnSums_.end(), 0.0);
    for (int v = 0; v <= n; ++v) {
        const auto x = vertex(v);
        for (int i = 0; i < n; ++i)
            columnSums_[static_cast<std::size_t>(i)] += x[static_cast<std::size_t>(i)];
    }
}

void BoundedSimplex::BuildInitialSimplex(std::span<const double> start, std::span<const double> steps)
{
    const int n = freeCount();
    for (int v = 0; v <= n; ++v) {
        auto x = row(v);
        std::copy(start.begin(), start.begin() + n, x.begin());
        if (v > 0) {
            const std::size_t i = static_cast<std::size_t>(v - 1);
            // A relative step, except for a start value of 0.
            const double step = start[i] == 0.0 ? steps[i] : start[i] * steps[i];
            // With a step of 0.1 a start value of 4 becomes 4.4 and one of -4 becomes -4.4.
            x[i] += step;
            // The start serves as origin of the pull-back and so must itself be within bounds. A
            // vertex that stays infeasible is kept with the penalty as its value.
            if (!IsFeasible(x))
                ProjectIntoBounds(x, start);
        }
        values_[static_cast<std::size_t>(v)] = EvaluatePenalisedObjective(x);
    }
}

double BoundedSimplex::TryVertex(int h, double coefficient)
{
    const int n = freeCount();
    // The centroid of the other vertices is (sum - x_h) / n, and putting it into the trial formula
    // leaves two factors and no loop over vertices. For n = 2 and coefficient -1 they are 1 and 2:
    // a sum of 9 with x_h = 1 gives 7, the mirror image of 1 about the centroid 4.
    const double fac1 = (1.0 - coefficient) / n;
    const double fac2 = fac1 - coefficient;
    auto xh = row(h);
    std::span<double> trial(trial_);
    for (int i = 0; i < n; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        trial[k] = columnSums_[k] * fac1 - xh[k] * fac2;
    }
    if (!IsFeasible(trial))
        ProjectIntoBounds(trial, xh);
    const double f = EvaluatePenalisedObjective(trial);
    if (f < values_[static_cast<std::size_t>(h)]) {
        for (int i = 0; i < n; ++i) {
            const std::size_t k = static_cast<std::size_t>(i);
            // The sum takes the difference while xh still holds the old coordinate; swapping these
            // two lines would leave the sums unchanged.
            columnSums_[k] += trial[k] - xh[k];
            xh[k] = trial[k];
        }
        values_[static_cast<std::size_t>(h)] = f;
    }
    return f;
}

void BoundedSimplex::ShrinkSimplex(int b, double coefficient)
{
    const int n = freeCount();
    const auto xb = row(b);
    for (int v = 0; v <= n; ++v) {
        if (v == b)
            continue;
        auto x = row(v);
        for (int i = 0; i < n; ++i) {
            const std::size_t k = static_cast<std::size_t>(i);
            // A coefficient of 0.5 halves the distance to vertex b. Between two points within
            // bounds the result is within bounds too, so no pull-back is made; a broken model
            // constraint earns the penalty.
            x[k] = (1.0 - coefficient) * xb[k] + coefficient * x[k];
        }
        values_[static_cast<std::size_t>(v)] = EvaluatePenalisedObjective(x);
    }
}

void BoundedSimplex::TakeSimplexStep(const SimplexRanking& ranking, const SimplexOptions& options, long& counter)
{
    const double fBest = values_[static_cast<std::size_t>(ranking.best)];
    double f = TryVertex(ranking.worst, options.reflection);
    long count = 0;
    if (f <= fBest) {
        // The reflected point is already stored as the worst vertex, so the expansion starts from
        // it: with centroid 4, a worst vertex at 1 reflects to 7 and expands to 10. If 10 is no
        // better, 7 stays.
        TryVertex(ranking.worst, options.expansion);
        count = 2;
    } else if (f < values_[static_cast<std::size_t>(ranking.secondWorst)]) {
        count = 1;
    } else {
        const double secondWorst = values_[static_cast<std::size_t>(ranking.secondWorst)];
        // This contracts from the reflected point if that beat the old worst vertex, otherwise
        // from the old one.
        f = TryVertex(ranking.worst, options.contraction);
        if (f < secondWorst) {
            count = 2;
        } else {
            ShrinkSimplex(ranking.best, options.contraction);
            // ShrinkSimplex moves n vertices without touching the sums, so they are rebuilt before
            // the next trial.
            ComputeColumnSums();
            // A shrink adds n, for the vertices it re-evaluates; the two trials before it are not
            // added.
            count = freeCount();
        }
    }
    counter += count;
}

int BoundedSimplex::IterateSimplex(const SimplexOptions& options)
{
    long counter = 0;
    ComputeColumnSums();
    int status = kSimplexSpreadConverged;
    SimplexRanking ranking;
    for (;;) {
        ranking = RankSimplexVertices(values_);
        const double fWorst = values_[static_cast<std::size_t>(ranking.worst)];
        const double fBest = values_[static_cast<std::size_t>(ranking.best)];
        const double spread = std::fabs(RelativeDifference(fWorst, fBest));
        // The cap is tested before the spread, so a run that meets both reports the cap. As the
        // test falls between steps, the last step can carry the counter past the cap.
        if (counter >= options.evaluationCap) {
            status = kSimplexCapReached;
            break;
        }
        // The comparison is strict: a tolerance of 0 is never met, and the run goes on to the cap.
        if (spread < options.tolerance) {
            status = kSimplexSpreadConverged;
            break;
        }
        TakeSimplexStep(ranking, options, counter);
    }
    // Coordinates and value are swapped together; the column sums do not depend on vertex order.
    if (ranking.best != 0) {
        auto x0 = row(0);
        auto xb = row(ranking.best);
        std::swap_ranges(x0.begin(), x0.end(), xb.begin());
        std::swap(values_[0], values_[static_cast<std::size_t>(ranking.best)]);
    }
    return status;
}

SimplexResult MinimiseBySimplex(const Array1<double>& start, const Array1<int>& freeFlags, const Array2<double>& bounds,
                                const Array1<double>& steps, const SimplexModel& model, double tolerance,
                                int evaluationCap)
{
    // The status starts as kSimplexInfeasibleStart, which the early returns below hand back
    // unchanged.
    SimplexResult result;
    if (!model.objective || !BoundedSimplex::ShapesAgree(start, freeFlags, bounds))
        return result;
    BoundedSimplex simplex(start, freeFlags, bounds, model);
    if (simplex.freeCount() == 0 || steps.size() != simplex.freeCount())
        return result;

    std::vector<double> free = simplex.ListFree(start);
    if (!simplex.IsFeasible(free))
        return result;

    double fPrevious = simplex.EvaluatePenalisedObjective(free);
    const SimplexOptions options = PackSimplexOptions(evaluationCap, tolerance);
    const double restartMargin = 100.0 * tolerance;
    const std::span<const double> stepSpan(steps.data(), static_cast<std::size_t>(steps.size()));

    // The model's local search from a point of the simplex; the point and
    // value become its minimum.
    long localEvaluations = 0;
    auto searchLocally = [&](std::vector<double>& point, double& value) {
        const Array1<double> full = simplex.Expand(point);
        SimplexLocalResult local = model.localSearch(full);
        localEvaluations += local.evaluations;
        // Only the free values are taken over. Point and value are replaced even without
        // convergence, so a failure reports where the search stopped.
        point = simplex.ListFree(local.point);
        value = local.value;
        return local.converged;
    };

    int restarts = 0;
    int status = kSimplexConverged;
    std::vector<double> bestPoint;
    double bestValue = 0.0;
    // A failure here skips the loop, and no simplex is built.
    if (model.localSearch && !searchLocally(free, fPrevious)) {
        status = kSimplexLocalSearchFailed;
        bestPoint = free;
        bestValue = fPrevious;
    }
    while (status == kSimplexConverged) {
        simplex.BuildInitialSimplex(free, stepSpan);
        const int runStatus = simplex.IterateSimplex(options);
        const auto best = simplex.vertex(0);
        bestPoint.assign(best.begin(), best.end());
        bestValue = simplex.value(0);
        // A capped run gets neither a local search nor a restart; its best vertex is the answer.
        if (runStatus == kSimplexCapReached) {
            status = kSimplexCapReached;
            break;
        }
        if (model.localSearch && !searchLocally(bestPoint, bestValue)) {
            status = kSimplexLocalSearchFailed;
            break;
        }
        // Each run starts at the previous best point, so the improvement is
        // never negative.
        const double improvement = RelativeDifference(fPrevious, bestValue);
        // With a tolerance of 1e-8 the margin is 1e-6. A fall from 100 to 99 gives 2 / 199, about
        // 0.01, and starts another run.
        if (improvement > restartMargin) {
            ++restarts;
            fPrevious = bestValue;
            free = bestPoint;
            continue;
        }
        if (model.localSearch) {
            // No lower minimum around the one this run began from: that one
            // is the answer, whatever the run's own path.
            bestPoint = free;
            bestValue = fPrevious;
        }
        break;
    }

    // full_ may still hold a later trial, so the best point is expanded again before it is copied.
    const Array1<double>& full = simplex.Expand(bestPoint);
    result.status = status;
    result.best = Array1<double>(0, full.size() - 1);
    std::copy(full.begin(), full.end(), result.best.begin());
    result.bestValue = bestValue;
    result.restarts = restarts;
    result.objectiveCalls = simplex.objectiveCalls();
    result.localEvaluations = localEvaluations;
    return result;
}
