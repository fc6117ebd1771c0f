#include "numerics/BoundedSimplex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace {

Array2<double> MakeBounds(int lo, const std::vector<std::pair<double, double>>& rows)
{
    Array2<double> b(lo, lo + static_cast<int>(rows.size()) - 1, 1, 2);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        b(lo + i, 1) = rows[static_cast<std::size_t>(i)].first;
        b(lo + i, 2) = rows[static_cast<std::size_t>(i)].second;
    }
    return b;
}

Array1<int> AllFree(int lo, int n)
{
    return Array1<int>(lo, lo + n - 1, 1);
}

// 1 + (x - a)^2 + 2 (y - b)^2 on a vector indexed from its own lower bound.
SimplexModel Bowl(double a, double b)
{
    SimplexModel m;
    m.objective = [a, b](const Array1<double>& p) {
        const double x = p(p.lo()) - a;
        const double y = p(p.lo() + 1) - b;
        return 1.0 + x * x + 2.0 * y * y;
    };
    return m;
}

TEST(BoundedSimplex, FindsInteriorBoundaryAndConstrainedMinima)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> bounds;
        double centreY;   // of the bowl 1 + (x - 3)^2 + 2 (y - centreY)^2
        bool constrained; // x + y <= 2
        double x, y;      // expected minimiser
        double tolerance;
    };
    const Case cases[] = {
        {"interior", {{-10, 10}, {-10, 10}}, -1.0, false, 3.0, -1.0, 1e-4},
        {"x held at its upper bound", {{0, 2}, {-10, 10}}, -1.0, false, 2.0, -1.0, 1e-4},
        // On the line x + y = 2 the bowl centred at (3, 3) is lowest at (1/3, 5/3).
        {"on the constraint line", {{-10, 10}, {-10, 10}}, 3.0, true, 1.0 / 3.0, 5.0 / 3.0, 2e-2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimplexModel model = Bowl(3.0, c.centreY);
        if (c.constrained)
            model.constraints = [](const Array1<double>& p) { return p(1) + p(2) <= 2.0; };
        Array1<double> start(1, {0.5, 0.5});
        const SimplexResult r = MinimiseBySimplex(start, AllFree(1, 2), MakeBounds(1, c.bounds),
                                                  Array1<double>(1, {0.4, 0.4}), model, 1e-10, 100000);
        ASSERT_EQ(r.status, kSimplexConverged);
        ASSERT_EQ(r.best.lo(), 0);
        ASSERT_EQ(r.best.size(), 2);
        EXPECT_NEAR(r.best(0), c.x, c.tolerance);
        EXPECT_NEAR(r.best(1), c.y, c.tolerance);
        EXPECT_LE(r.best(0), c.bounds[0].second);
        if (c.constrained) {
            EXPECT_LE(r.best(0) + r.best(1), 2.0);
        }
        EXPECT_DOUBLE_EQ(r.bestValue, model.objective(Array1<double>(1, {r.best(0), r.best(1)})));
    }
}

TEST(BoundedSimplex, InfeasibleStartIsRefusedWithoutEvaluating)
{
    int calls = 0;
    SimplexModel model;
    model.objective = [&calls](const Array1<double>&) {
        ++calls;
        return 1.0;
    };
    model.constraints = [](const Array1<double>& p) { return p(0) < p(1); };
    const Array2<double> bounds = MakeBounds(0, {{0, 10}, {0, 10}});
    const Array1<double> steps(0, {0.4, 0.4});

    struct Case {
        const char* name;
        Array1<double> start;
        Array1<int> flags;
        Array2<double> bounds;
    };
    const Case cases[] = {
        {"below a lower bound", Array1<double>(0, {-1.0, 5.0}), AllFree(0, 2), bounds},
        {"above an upper bound", Array1<double>(0, {1.0, 10.5}), AllFree(0, 2), bounds},
        {"against the model's constraint", Array1<double>(0, {6.0, 5.0}), AllFree(0, 2), bounds},
        {"no free parameter", Array1<double>(0, {1.0, 5.0}), Array1<int>(0, 1, 0), bounds},
        {"bounds of another size", Array1<double>(0, {1.0, 5.0}), AllFree(0, 2), MakeBounds(0, {{0, 10}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SimplexResult r = MinimiseBySimplex(c.start, c.flags, c.bounds, steps, model, 1e-8, 1000);
        EXPECT_EQ(r.status, kSimplexInfeasibleStart);
        EXPECT_TRUE(r.best.empty());
    }
    EXPECT_EQ(calls, 0);
    EXPECT_STREQ(kSimplexInfeasibleStartMessage, "The start parameters provided are not adequate. Please check!");
}

TEST(BoundedSimplex, EvaluationCapStopsARunWithTheBestPointSoFar)
{
    const SimplexModel model = Bowl(3.0, -1.0);
    const Array1<double> start(0, {0.5, 0.5});
    const Array2<double> bounds = MakeBounds(0, {{-10, 10}, {-10, 10}});
    const Array1<double> steps(0, {0.4, 0.4});

    // Cap 0: only the initial simplex, whose best vertex is (0.7, 0.5).
    SimplexResult r = MinimiseBySimplex(start, AllFree(0, 2), bounds, steps, model, 1e-8, 0);
    EXPECT_EQ(r.status, kSimplexCapReached);
    EXPECT_DOUBLE_EQ(r.best(0), 0.7);
    EXPECT_DOUBLE_EQ(r.best(1), 0.5);
    EXPECT_EQ(r.restarts, 0);

    r = MinimiseBySimplex(start, AllFree(0, 2), bounds, steps, model, 1e-12, 20);
    EXPECT_EQ(r.status, kSimplexCapReached);
    EXPECT_LT(r.bestValue, model.objective(Array1<double>(0, {0.7, 0.5})));

    // At the cap the run stops even with a spread already below the tolerance.
    SimplexModel flat;
    flat.objective = [](const Array1<double>&) { return 5.0; };
    r = MinimiseBySimplex(start, AllFree(0, 2), bounds, steps, flat, 1e-8, 0);
    EXPECT_EQ(r.status, kSimplexCapReached);
}

TEST(BoundedSimplex, RestartsWhileTheyStillPayAndNotAfter)
{
    // A loose tolerance ends the first run early; restarts from its best point
    // go on while each improves by more than 100 x tolerance.
    const SimplexModel model = Bowl(3.0, -1.0);
    const SimplexResult r =
        MinimiseBySimplex(Array1<double>(0, {9.0, 8.0}), AllFree(0, 2), MakeBounds(0, {{-10, 10}, {-10, 10}}),
                          Array1<double>(0, {0.4, 0.4}), model, 1e-3, 100000);
    EXPECT_EQ(r.status, kSimplexConverged);
    EXPECT_GE(r.restarts, 1);
    EXPECT_NEAR(r.bestValue, 1.0, 0.2);

    // A start at the minimum: nothing better, no restart, the start comes back.
    const SimplexResult atMinimum =
        MinimiseBySimplex(Array1<double>(0, {3.0, -1.0}), AllFree(0, 2), MakeBounds(0, {{-10, 10}, {-10, 10}}),
                          Array1<double>(0, {0.4, 0.4}), model, 1e-8, 100000);
    EXPECT_EQ(atMinimum.status, kSimplexConverged);
    EXPECT_EQ(atMinimum.restarts, 0);
    EXPECT_EQ(atMinimum.bestValue, 1.0);
}

TEST(BoundedSimplex, RestartNeedsAnImprovementAboveTheMargin)
{
    // 1 + max(0, x - 1): from x = 3 (value 3) every run ends on the plateau at
    // exactly 1, a relative improvement of 2 (3 - 1) / (1 + 3) = 1.
    SimplexModel ramp;
    ramp.objective = [](const Array1<double>& p) { return 1.0 + std::max(0.0, p(0) - 1.0) + 0.0 * p(1); };
    struct Case {
        double tolerance; // restart margin 100 x tolerance
        int restarts;
    };
    const Case cases[] = {{0.01, 0}, {0.0099, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tolerance);
        const SimplexResult r =
            MinimiseBySimplex(Array1<double>(0, {3.0, 1.0}), AllFree(0, 2), MakeBounds(0, {{0, 10}, {0, 10}}),
                              Array1<double>(0, {0.4, 0.4}), ramp, c.tolerance, 100000);
        EXPECT_EQ(r.status, kSimplexConverged);
        EXPECT_EQ(r.bestValue, 1.0);
        EXPECT_EQ(r.restarts, c.restarts);
    }
}

// Two basins: 1 + (x - 1)^2 + (y - 1)^2, lowest (1) at (1, 1), and
// 1.5 + (x + 2)^2 + (y - 1)^2, lowest (1.5) at (-2, 1); the objective is the
// lower of the two. Its local search goes to (-2, 1) in the far basin, and in
// the near one 99 % of the way to (1, 1): a point that depends on where it
// began, and that a later run can still improve on by far less than the
// restart margin.
struct TwoBasins {
    std::vector<std::vector<double>> given, found; // the local search's points in and out
    bool converges = true;

    static double Near(double x, double y) { return 1.0 + (x - 1) * (x - 1) + (y - 1) * (y - 1); }
    static double Far(double x, double y) { return 1.5 + (x + 2) * (x + 2) + (y - 1) * (y - 1); }

    SimplexModel Model()
    {
        SimplexModel m;
        m.objective = [](const Array1<double>& p) { return std::min(Near(p(0), p(1)), Far(p(0), p(1))); };
        m.localSearch = [this](const Array1<double>& p) {
            given.push_back({p(0), p(1)});
            SimplexLocalResult r;
            if (Near(p(0), p(1)) <= Far(p(0), p(1))) {
                const double x = 1.0 + 0.01 * (p(0) - 1.0), y = 1.0 + 0.01 * (p(1) - 1.0);
                r.point = Array1<double>(0, {x, y});
                r.value = Near(x, y);
            } else {
                r.point = Array1<double>(0, {-2.0, 1.0});
                r.value = 1.5;
            }
            found.push_back({r.point(0), r.point(1)});
            r.converged = converges;
            r.evaluations = 3;
            return r;
        };
        return m;
    }
};

TEST(BoundedSimplex, ALocalSearchEndsEveryRunAndTheAnswerIsAPointItFound)
{
    // From the far basin; the first x step (-2 x -1.4 = 2.8) reaches the near one.
    TwoBasins basins;
    const SimplexResult r =
        MinimiseBySimplex(Array1<double>(0, {-1.9, 1.1}), AllFree(0, 2), MakeBounds(0, {{-10, 10}, {-10, 10}}),
                          Array1<double>(0, {-1.4, 0.4}), basins.Model(), 1e-8, 100000);
    EXPECT_EQ(r.status, kSimplexConverged);
    // Start, after the run into the near basin, after the run that gained
    // less than the margin: one restart.
    EXPECT_EQ(r.restarts, 1);
    ASSERT_EQ(basins.given.size(), 3u);
    EXPECT_EQ(basins.given[0], (std::vector<double>{-1.9, 1.1}));
    EXPECT_EQ(r.localEvaluations, 9);
    // The answer is the point the last run began from, not where that run
    // and the search after it went.
    EXPECT_EQ((std::vector<double>{r.best(0), r.best(1)}), basins.found[1]);
    EXPECT_EQ(r.bestValue, TwoBasins::Near(r.best(0), r.best(1)));
    EXPECT_NE(basins.found[2], basins.found[1]);

    // A local search that cannot confirm its minimum ends the call with the
    // point it reached.
    TwoBasins unsure;
    unsure.converges = false;
    const SimplexResult failed =
        MinimiseBySimplex(Array1<double>(0, {-1.9, 1.1}), AllFree(0, 2), MakeBounds(0, {{-10, 10}, {-10, 10}}),
                          Array1<double>(0, {-1.4, 0.4}), unsure.Model(), 1e-8, 100000);
    EXPECT_EQ(failed.status, kSimplexLocalSearchFailed);
    EXPECT_EQ(failed.best(0), -2.0);
    EXPECT_EQ(failed.bestValue, 1.5);
}

TEST(BoundedSimplex, FlatZeroObjectiveCountsAsConverged)
{
    // Both relative measures are 0/0 here: treated as no spread and no
    // improvement, the call returns at once with the start point.
    SimplexModel zero;
    zero.objective = [](const Array1<double>&) { return 0.0; };
    const SimplexResult r =
        MinimiseBySimplex(Array1<double>(0, {1.0, 2.0}), AllFree(0, 2), MakeBounds(0, {{0, 10}, {0, 10}}),
                          Array1<double>(0, {0.4, 0.4}), zero, 1e-8, 100000);
    EXPECT_EQ(r.status, kSimplexConverged);
    EXPECT_EQ(r.restarts, 0);
    EXPECT_EQ(r.bestValue, 0.0);
    EXPECT_FALSE(std::isnan(r.best(0)));
}

TEST(BoundedSimplex, FixedParametersKeepTheirTemplateValue)
{
    std::vector<double> seenMiddle;
    SimplexModel model;
    model.objective = [&seenMiddle](const Array1<double>& p) {
        seenMiddle.push_back(p(2));
        const double x = p(1) - 2.0;
        const double z = p(3) - 4.0;
        return 1.0 + x * x + z * z + p(2);
    };
    const Array1<double> start(1, {1.0, 7.0, 1.0});
    const Array1<int> flags(1, {1, 0, 1});
    const SimplexResult r = MinimiseBySimplex(start, flags, MakeBounds(1, {{0, 5}, {0, 10}, {0, 5}}),
                                              Array1<double>(1, {0.4, 0.4}), model, 1e-10, 100000);
    ASSERT_EQ(r.status, kSimplexConverged);
    ASSERT_EQ(r.best.size(), 3);
    EXPECT_NEAR(r.best(0), 2.0, 1e-4);
    EXPECT_EQ(r.best(1), 7.0);
    EXPECT_NEAR(r.best(2), 4.0, 1e-4);
    for (double v : seenMiddle)
        ASSERT_EQ(v, 7.0);
}

TEST(BoundedSimplex, PullBackLandsStrictlyInsideAlongTheLineOfApproach)
{
    const std::vector<double> lower{0.0, 0.0}, upper{1.0, 10.0};
    // Beyond the upper bound by half of its step.
    std::vector<double> trial{1.5, 5.0};
    ProjectIntoBounds(trial, std::vector<double>{0.5, 5.0}, lower, upper);
    EXPECT_DOUBLE_EQ(trial[0], 0.5 + 0.5 * kSimplexPullBack);
    EXPECT_LT(trial[0], 1.0);
    EXPECT_EQ(trial[1], 5.0);
    // Two overshoots: the larger one decides, both coordinates move.
    trial = {-1.0, 12.0};
    ProjectIntoBounds(trial, std::vector<double>{1.0, 8.0}, lower, upper);
    EXPECT_DOUBLE_EQ(trial[0], 1.0 + (-2.0) * 0.5 * kSimplexPullBack);
    EXPECT_DOUBLE_EQ(trial[1], 8.0 + 4.0 * 0.5 * kSimplexPullBack);
    // Inside the bounds: only the factor 1 - 1e-12.
    trial = {0.75, 6.0};
    ProjectIntoBounds(trial, std::vector<double>{0.25, 2.0}, lower, upper);
    EXPECT_DOUBLE_EQ(trial[0], 0.25 + 0.5 * kSimplexPullBack);
}

TEST(BoundedSimplex, RankingResolvesTiesAsDocumented)
{
    struct Case {
        std::vector<double> values;
        int worst, secondWorst, best;
    };
    const Case cases[] = {
        {{1.0, 2.0, 3.0}, 2, 1, 0},           {{3.0, 2.0, 1.0}, 0, 1, 2},
        {{1.0, 1.0, 1.0}, 1, 0, 2},      // equal 0 and 1: vertex 1 the worst; the last is best
        {{3.0, 1.0, 3.0, 1.0}, 0, 2, 3}, // equal worst: the first found stays worst
        {{2.0, 5.0, 1.0, 5.0, 1.0}, 1, 3, 4},
    };
    for (const Case& c : cases) {
        const SimplexRanking r = RankSimplexVertices(c.values);
        EXPECT_EQ(r.worst, c.worst);
        EXPECT_EQ(r.secondWorst, c.secondWorst);
        EXPECT_EQ(r.best, c.best);
    }
}

// An objective given by a table of points; every other point scores 10.
struct TableObjective {
    std::map<std::pair<double, double>, double> table;
    std::vector<std::pair<double, double>> calls;
    SimplexModel Model()
    {
        SimplexModel m;
        m.objective = [this](const Array1<double>& p) {
            const std::pair<double, double> key{p(0), p(1)};
            calls.push_back(key);
            const auto it = table.find(key);
            return it == table.end() ? 10.0 : it->second;
        };
        return m;
    }
};

TEST(BoundedSimplex, InitialSimplexStepsAbsoluteForZeroRelativeOtherwiseAndPulledBack)
{
    TableObjective f;
    BoundedSimplex simplex(Array1<double>(0, {0.0, 2.0}), AllFree(0, 2), MakeBounds(0, {{-5, 5}, {0, 2.5}}), f.Model());
    simplex.BuildInitialSimplex(std::vector<double>{0.0, 2.0}, std::vector<double>{0.5, 0.4});
    EXPECT_EQ(simplex.vertex(0)[0], 0.0);
    EXPECT_EQ(simplex.vertex(1)[0], 0.5); // absolute step from 0
    EXPECT_EQ(simplex.vertex(1)[1], 2.0);
    // 2 + 0.8 oversteps 2.5 by 0.3 of 0.8: pulled back to 0.625 of the step.
    EXPECT_DOUBLE_EQ(simplex.vertex(2)[1], 2.0 + 0.8 * 0.625 * kSimplexPullBack);
    EXPECT_LT(simplex.vertex(2)[1], 2.5);
    EXPECT_EQ(f.calls.size(), 3u);
}

TEST(BoundedSimplex, StepsCountTheirEvaluations)
{
    const std::vector<double> start{0.0, 0.0}, steps{1.0, 1.0};
    const Array2<double> bounds = MakeBounds(0, {{-5, 5}, {-5, 5}});
    const SimplexOptions options = PackSimplexOptions(1000, 1e-8);

    // Vertices (0,0)=0, (1,0)=1, (0,1)=2: the worst reflects to (1,-1).
    struct Case {
        const char* name;
        std::map<std::pair<double, double>, double> extra;
        long counted;
        std::vector<std::pair<double, double>> tried; // trial points after the initial simplex
    };
    const Case cases[] = {
        {"reflection equal to the best: expansion tried", {{{1.0, -1.0}, 0.0}}, 2, {{1.0, -1.0}, {1.5, -2.0}}},
        {"reflection between best and second worst", {{{1.0, -1.0}, 0.5}}, 1, {{1.0, -1.0}}},
        {"contraction accepted", {{{0.25, 0.5}, 0.5}}, 2, {{1.0, -1.0}, {0.25, 0.5}}},
        // The contraction still replaces the worst vertex (1 < 2) before the shrink.
        {"contraction equal to the second worst: shrink, n counted",
         {{{0.25, 0.5}, 1.0}},
         2,
         {{1.0, -1.0}, {0.25, 0.5}, {0.5, 0.0}, {0.125, 0.25}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableObjective f;
        f.table = {{{0.0, 0.0}, 0.0}, {{1.0, 0.0}, 1.0}, {{0.0, 1.0}, 2.0}};
        f.table.insert(c.extra.begin(), c.extra.end());
        BoundedSimplex simplex(Array1<double>(0, {0.0, 0.0}), AllFree(0, 2), bounds, f.Model());
        simplex.BuildInitialSimplex(start, steps);
        simplex.ComputeColumnSums();
        f.calls.clear();
        long counter = 0;
        simplex.TakeSimplexStep(RankSimplexVertices(simplex.values()), options, counter);
        EXPECT_EQ(counter, c.counted);
        EXPECT_EQ(f.calls, c.tried);
    }
}

TEST(BoundedSimplex, WorksWithOneFreeParameter)
{
    SimplexModel model;
    model.objective = [](const Array1<double>& p) { return 2.0 + (p(0) - 1.5) * (p(0) - 1.5); };
    const SimplexResult r = MinimiseBySimplex(Array1<double>(0, {4.0}), AllFree(0, 1), MakeBounds(0, {{0, 10}}),
                                              Array1<double>(0, {0.4}), model, 1e-12, 100000);
    EXPECT_EQ(r.status, kSimplexConverged);
    EXPECT_NEAR(r.best(0), 1.5, 1e-5);
}

} // namespace
