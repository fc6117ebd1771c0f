#pragma once
// Downhill simplex minimiser of Nelder and Mead (1965), in the form that keeps
// a running sum of the vertex coordinates (Press et al., Numerical Recipes,
// 1986), extended for bounded and constrained problems:
//   - every parameter has an inclusive lower and upper bound, and the model may
//     impose further constraints on the whole vector;
//   - parameters can be held fixed: the simplex moves only the free ones and the
//     full vector is rebuilt from a template before each evaluation;
//   - a trial point that leaves the bounds is pulled back along its line of
//     approach until it lies just inside them; a point that is still
//     infeasible scores a fixed penalty instead of being evaluated;
//   - after a run has converged the search starts again from the best point for
//     as long as a restart lowers the value by more than 100 x tolerance
//     (relative);
//   - a model may add a local search (for example Newton's method on its
//     likelihood) that takes the start and the best point of every run to the
//     nearest minimum. The simplex runs then serve to look for a lower
//     minimum around the one found: each begins at a minimum, a restart is
//     made while the minimum after a run lies lower by more than the margin,
//     and the call returns the minimum the last run began from. The answer
//     is then a minimum whatever path a run took.
// Everything is computed in double precision. No state survives a call of
// MinimiseBySimplex.
#include "numerics/BoundedArray.h"

#include <functional>
#include <span>
#include <vector>

// Status codes.
inline constexpr int kSimplexConverged = 1;          // MinimiseBySimplex: converged, no restart pays any more
inline constexpr int kSimplexSpreadConverged = 0;    // IterateSimplex: relative spread below the tolerance
inline constexpr int kSimplexCapReached = -1;        // the evaluation cap of one run was reached
inline constexpr int kSimplexLocalSearchFailed = -2; // the model's local search could not confirm a minimum
inline constexpr int kSimplexInfeasibleStart = -5;   // the start point is outside the bounds or constraints

// What the calling window shows for kSimplexInfeasibleStart.
inline constexpr const char* kSimplexInfeasibleStartMessage =
    "The start parameters provided are not adequate. Please check!";

inline constexpr double kSimplexPenalty = 1e15;            // value of an infeasible point
inline constexpr double kSimplexPullBack = 0.999999999999; // 1 - 1e-12: lands strictly inside the bounds

// The objective and the model's constraint test both see the full parameter
// vector (with the bounds of the start vector). An empty constraint test
// accepts every vector.
using SimplexObjective = std::function<double(const Array1<double>& parameters)>;
using SimplexConstraint = std::function<bool(const Array1<double>& parameters)>;

// What a local search returns: a full vector (bounds as the start's) that
// meets the bounds and constraints, no worse than the point it was given.
struct SimplexLocalResult {
    Array1<double> point;
    double value = 0.0;
    bool converged = false; // point is a local minimum
    long evaluations = 0;
};
using SimplexLocalSearch = std::function<SimplexLocalResult(const Array1<double>& parameters)>;

struct SimplexModel {
    SimplexObjective objective;
    SimplexConstraint constraints;
    SimplexLocalSearch localSearch; // optional
};

struct SimplexOptions {
    int evaluationCap = 100000;
    double tolerance = 1e-8;
    double reflection = -1.0;
    double contraction = 0.5;
    double expansion = 2.0;
};

SimplexOptions PackSimplexOptions(int evaluationCap, double tolerance, double reflection = -1.0,
                                  double contraction = 0.5, double expansion = 2.0);

// Worst (highest value), second worst and best (lowest value) vertex. The best
// is the last vertex holding the smallest value; ties for the worst keep the
// vertex found first, except that between vertices 0 and 1 an equal value
// makes vertex 1 the worst. Needs at least two vertices.
struct SimplexRanking {
    int worst = 0;
    int secondWorst = 0;
    int best = 0;
};
SimplexRanking RankSimplexVertices(std::span<const double> values);

// Moves the trial point back toward its origin until the most-violated bound
// is met, and then by a factor 1 - 1e-12 further, so that it lies strictly
// inside. All three spans are free vectors of the same length.
void ProjectIntoBounds(std::span<double> trial, std::span<const double> origin, std::span<const double> lower,
                       std::span<const double> upper);

// The simplex over the free parameters of one problem, with the procedures of
// one run. MinimiseBySimplex is the usual entry point; the class is public so
// that single steps can be checked.
class BoundedSimplex {
public:
    // fullTemplate, freeFlags and the rows of bounds correspond by position;
    // bounds has the lower bound in its first and the upper bound in its second
    // column. The sizes must agree (see ShapesAgree).
    BoundedSimplex(const Array1<double>& fullTemplate, const Array1<int>& freeFlags, const Array2<double>& bounds,
                   SimplexModel model);

    static bool ShapesAgree(const Array1<double>& fullTemplate, const Array1<int>& freeFlags,
                            const Array2<double>& bounds);

    int freeCount() const { return static_cast<int>(freeIndex_.size()); }

    // The free values of a full vector, in parameter order.
    std::vector<double> ListFree(const Array1<double>& full) const;
    // The template with the free values written into the flagged positions.
    const Array1<double>& Expand(std::span<const double> free);

    bool IsWithinBounds(std::span<const double> free) const;
    bool CheckExpandedConstraints(std::span<const double> free);
    bool IsFeasible(std::span<const double> free);
    double ComputePenalty(std::span<const double> free);
    double EvaluatePenalisedObjective(std::span<const double> free);
    void ProjectIntoBounds(std::span<double> trial, std::span<const double> origin) const;

    // Vertex 0 is the start; vertex k is the start with parameter k - 1
    // increased by its step (steps_i where the start value is 0, else start
    // value x steps_i), pulled back onto the bounds if infeasible.
    void BuildInitialSimplex(std::span<const double> start, std::span<const double> steps);
    // One run to status kSimplexSpreadConverged or kSimplexCapReached; the best
    // vertex is then vertex 0.
    int IterateSimplex(const SimplexOptions& options);
    // Reflect, expand, contract or shrink once; adds the evaluations the step
    // counts to counter.
    void TakeSimplexStep(const SimplexRanking& ranking, const SimplexOptions& options, long& counter);
    // The point c + a (x_h - c), c the centroid of the other vertices; replaces
    // vertex h when strictly better. Returns the trial value.
    double TryVertex(int h, double coefficient);
    // Every vertex but b becomes (1 - c) x_b + c x_v and is re-evaluated.
    void ShrinkSimplex(int b, double coefficient);
    void ComputeColumnSums();

    int vertexCount() const { return freeCount() + 1; }
    std::span<const double> vertex(int v) const;
    double value(int v) const { return values_[static_cast<std::size_t>(v)]; }
    std::span<const double> values() const { return values_; }
    // Calls of the model objective so far (penalised points are not evaluated).
    long objectiveCalls() const { return objectiveCalls_; }

private:
    std::span<double> row(int v);

    SimplexModel model_;
    Array1<double> full_;        // template, then the last expansion
    std::vector<int> freeIndex_; // position in the full vector of each free parameter
    std::vector<double> lower_;  // bounds of the free parameters
    std::vector<double> upper_;
    std::vector<double> vertices_;   // (n + 1) x n, row-major
    std::vector<double> values_;     // n + 1
    std::vector<double> columnSums_; // n
    std::vector<double> trial_;      // n, scratch
    long objectiveCalls_ = 0;
};

struct SimplexResult {
    int status = kSimplexInfeasibleStart; // kSimplexConverged, kSimplexCapReached, kSimplexLocalSearchFailed
                                          // or kSimplexInfeasibleStart
    Array1<double> best;                  // the full vector at the best point, indexed from 0; empty on -5
    double bestValue = 0.0;
    int restarts = 0;
    long objectiveCalls = 0;   // by the simplex
    long localEvaluations = 0; // by the model's local search
};

// Minimises model.objective from start. freeFlags: 1 a free, 0 a fixed
// parameter (one per element of start); bounds: one row per element of start,
// lower and upper bound (inclusive); steps: one per free parameter. The
// evaluation cap applies to each run separately. On kSimplexInfeasibleStart
// (also for arrays whose sizes disagree, or with no free parameter) nothing but
// the status is written; the caller shows kSimplexInfeasibleStartMessage.
// With a local search, kSimplexLocalSearchFailed comes with the point it
// stopped at.
SimplexResult MinimiseBySimplex(const Array1<double>& start, const Array1<int>& freeFlags, const Array2<double>& bounds,
                                const Array1<double>& steps, const SimplexModel& model, double tolerance,
                                int evaluationCap);
