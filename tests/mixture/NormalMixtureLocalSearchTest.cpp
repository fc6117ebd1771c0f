// The local search of the NORMSEP fit: the likelihood's derivatives, the EM
// step, and Newton's method ending on a maximum, inside or on a constraint.
#include "CompassSearch.h"
#include "MixtureSamples.h"
#include "numerics/NormalDistribution.h"
#include "numerics/NormalMixtureFit.h"
#include "numerics/NormalMixtureLocalSearch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

namespace {

Array1<double> Values(std::initializer_list<double> v)
{
    return Array1<double>(0, v);
}

TEST(NormalMixtureLocalSearch, CdfSlopesAreThoseOfTheApproximationItself)
{
    for (const double z : {-2.5, -0.7, 0.3, 1.9, 4.0}) {
        SCOPED_TRACE(z);
        const CdfWithSlopes c = ComputeStandardNormalCdfSlopes(z);
        EXPECT_EQ(c.value, ComputeStandardNormalCdf(z));
        const double h = 1e-4;
        const double up = ComputeStandardNormalCdf(z + h), down = ComputeStandardNormalCdf(z - h);
        EXPECT_NEAR(c.slope, (up - down) / (2 * h), 1e-8);
        EXPECT_NEAR(c.curvature, (up - 2 * c.value + down) / (h * h), 1e-5);
        // Close to the true density and its derivative -z phi(z).
        const double phi = std::exp(-z * z / 2) / std::sqrt(2 * M_PI);
        EXPECT_NEAR(c.slope, phi, 2e-6);
        EXPECT_NEAR(c.curvature, -z * phi, 2e-5);
    }
}

TEST(NormalMixtureLocalSearch, DerivativesAreThoseOfTheLikelihood)
{
    // Three components over a range that cuts the first one (model 2 then
    // differs from model 1), at a point away from any maximum.
    const Array1<double> f = MakeGroupedSample({{14, 2, 300}, {22, 2.5, 500}, {31, 3, 200}}, 10.0, 1.0, 30);
    const MixtureSample sample{f, 10.0, 1.0};
    const Array1<double> at = Values({14.6, 2.3, 0.25, 21.5, 2.2, 0.5, 31.8, 3.4});
    const int n = at.size();
    for (const int model : {kNormalMixtureModel, kTruncatedMixtureModel}) {
        SCOPED_TRACE(model);
        std::vector<double> g, H;
        const double value = ComputeMixtureNegLogLikelihoodDerivatives(at, sample, model, g, H);
        EXPECT_EQ(value, ComputeMixtureNegLogLikelihood(at, sample, model));
        ASSERT_EQ(static_cast<int>(g.size()), n);
        ASSERT_EQ(static_cast<int>(H.size()), n * n);
        auto F = [&](int i, double di, int j, double dj) {
            Array1<double> p = at;
            p(i) += di;
            p(j) += dj;
            return ComputeMixtureNegLogLikelihood(p, sample, model);
        };
        for (int i = 0; i < n; ++i) {
            const double hi = 1e-4 * std::fabs(at(i));
            EXPECT_NEAR(g[static_cast<std::size_t>(i)], (F(i, hi, i, 0) - F(i, -hi, i, 0)) / (2 * hi),
                        1e-5 * (1 + std::fabs(g[static_cast<std::size_t>(i)])))
                << i;
            for (int j = 0; j < n; ++j) {
                const double hj = 1e-4 * std::fabs(at(j));
                const double second =
                    (F(i, hi, j, hj) - F(i, hi, j, -hj) - F(i, -hi, j, hj) + F(i, -hi, j, -hj)) / (4 * hi * hj);
                const double h = H[static_cast<std::size_t>(i * n + j)];
                EXPECT_NEAR(h, second, 1e-4 * (1 + std::fabs(h))) << i << ", " << j;
            }
        }
    }
}

TEST(NormalMixtureLocalSearch, EmStepRaisesTheLikelihoodAndRestsAtItsMaximum)
{
    const std::vector<SyntheticComponent> truth{{20, 2, 900}, {28, 3, 600}, {40, 4, 300}};
    const Array1<double> f = MakeGroupedSample(truth, 10.0, 0.5, 80);
    const MixtureSample sample{f, 10.0, 0.5};
    Array1<double> point = Values({18, 3, 0.3, 30, 4, 0.3, 42, 5});
    Array1<double> proposal;
    double value = ComputeMixtureEmStep(point, sample, proposal);
    EXPECT_EQ(value, ComputeMixtureNegLogLikelihood(point, sample, kNormalMixtureModel));
    for (int step = 0; step < 10; ++step) {
        const double next = ComputeMixtureNegLogLikelihood(proposal, sample, kNormalMixtureModel);
        EXPECT_LT(next, value) << step;
        value = ComputeMixtureEmStep(proposal, sample, proposal);
    }

    // Where Newton's method ends, EM proposes to stay: both see the same
    // stationary point.
    Array1<double> means = Values({20, 28, 40}), sds = Values({0, 0, 0}), proportions = Values({0, 0});
    const MixtureFitResult r =
        FitNormalMixture(means, sds, proportions, f, 0.15, 10.0, 0.5, 1e-8, kNormalMixtureModel);
    ASSERT_TRUE(r.fitted);
    const Array1<double> end =
        Values({r.components(0, 0), r.components(0, 1), r.components(0, 2), r.components(1, 0), r.components(1, 1),
                r.components(1, 2), r.components(2, 0), r.components(2, 1)});
    ComputeMixtureEmStep(end, sample, proposal);
    for (int i = 0; i < end.size(); ++i)
        EXPECT_NEAR(proposal(i), end(i), 1e-8 * std::fabs(end(i))) << i;
}

TEST(NormalMixtureLocalSearch, EndsOnTheConstraintThatBinds)
{
    struct Case {
        const char* name;
        std::vector<SyntheticComponent> truth;
        Array1<double> means, sds, proportions;
        int model;
        int bound;       // index of the parameter that ends on a bound, -1 none
        bool upper;      // which bound
        bool separation; // the first two means end at their least separation
    };
    const Case cases[] = {
        // The start mean 8 allows an s.d. of at most 4.8; the cohort has 6.
        {"s.d. on its upper bound", {{30, 6, 2000}}, Values({8}), Values({3}), Values({1}), 1, 1, true, false},
        {"the same, truncated model", {{30, 6, 2000}}, Values({8}), Values({3}), Values({1}), 2, 1, true, false},
        // A narrow and a wide cohort about the same mean: the means would
        // meet, but may come no closer than 1 % of their sum.
        {"two means pressed together",
         {{30, 1.5, 1000}, {30, 4, 1000}},
         Values({29.5, 30.5}),
         Values({1.5, 4}),
         Values({0.5}),
         1,
         -1,
         false,
         true},
        // One cohort, two components: the first takes all it may, and its
        // proportion ends on its upper bound 0.99.
        {"a component the data do not support",
         {{20, 2, 3000}},
         Values({20, 40}),
         Values({2, 2}),
         Values({0.9}),
         1,
         2,
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Array1<double> f = MakeGroupedSample(c.truth, 0.0, 1.0, 60);
        const MixtureSample sample{f, 0.0, 1.0};
        const MixtureStartVector start = StartAndBounds(c.means, c.sds, c.proportions, f, 0.0, 1.0);
        const MixtureLocalResult r = MinimiseMixtureLocally(start.parameters, start.bounds, sample, c.model);
        ASSERT_TRUE(r.converged);
        EXPECT_EQ(r.negLogLikelihood, ComputeMixtureNegLogLikelihood(r.parameters, sample, c.model));
        EXPECT_TRUE(CheckModelConstraints(r.parameters, sample, c.model));
        for (int i = 0; i < r.parameters.size(); ++i) {
            EXPECT_GE(r.parameters(i), start.bounds(i, 0)) << i;
            EXPECT_LE(r.parameters(i), start.bounds(i, 1)) << i;
        }
        if (c.bound >= 0) {
            const double limit = start.bounds(c.bound, c.upper ? 1 : 0);
            EXPECT_NEAR(r.parameters(c.bound), limit, 1e-9 * std::fabs(limit));
        }
        if (c.separation) {
            const double m1 = r.parameters(0), m2 = r.parameters(3);
            EXPECT_NEAR((m2 - m1) / (m1 + m2), 0.01, 1e-9);
        }
        // An independent search within the same bounds and constraints finds
        // nothing lower around the end.
        const CompassResult polish = CompassSearch(r.parameters, start.bounds, sample, c.model, 1e-3, 1e-9);
        EXPECT_GE(polish.value, r.negLogLikelihood - 1e-10 * std::fabs(r.negLogLikelihood));
    }
}

TEST(NormalMixtureLocalSearch, LetsGoOfABoundThatDoesNotBindAndKeepsOneThatDoes)
{
    // A cohort at 15, and a narrow and a wide one about 35. The start holds
    // the first mean on a lower bound of 13, below the maximum, and the other
    // two means at their least separation, which binds at the maximum. The
    // EM step would bring those two closer still, so it cannot be taken at
    // all: Newton's method starts with both constraints held, and must let go
    // of the bound and keep the separation.
    const std::vector<SyntheticComponent> truth{{15, 2, 800}, {35, 1.5, 1000}, {35, 4, 1000}};
    const Array1<double> f = MakeGroupedSample(truth, 0.0, 1.0, 60);
    const MixtureSample sample{f, 0.0, 1.0};
    const double m2 = 34.7;
    const Array1<double> means = Values({13, m2, m2 * 1.01 / 0.99});
    MixtureStartVector start = StartAndBounds(means, Values({2, 1.5, 4}), Values({0.27, 0.36}), f, 0.0, 1.0);
    start.bounds(0, 0) = 13;
    for (const int model : {kNormalMixtureModel, kTruncatedMixtureModel}) {
        SCOPED_TRACE(model);
        ASSERT_TRUE(CheckModelConstraints(start.parameters, sample, model));
        const MixtureLocalResult r = MinimiseMixtureLocally(start.parameters, start.bounds, sample, model);
        ASSERT_TRUE(r.converged);
        EXPECT_EQ(r.emSteps, 0);
        EXPECT_NEAR(r.parameters(0), 15, 0.2);
        const double a = r.parameters(3), b = r.parameters(6);
        EXPECT_NEAR((b - a) / (a + b), 0.01, 1e-9);
        const CompassResult polish = CompassSearch(r.parameters, start.bounds, sample, model, 1e-3, 1e-9);
        EXPECT_GE(polish.value, r.negLogLikelihood - 1e-10 * std::fabs(r.negLogLikelihood));
    }
}

TEST(NormalMixtureLocalSearch, StopsWhenCancelled)
{
    const Array1<double> f = MakeGroupedSample({{20, 2, 900}, {28, 3, 600}}, 10.0, 0.5, 60);
    const MixtureSample sample{f, 10.0, 0.5};
    const MixtureStartVector start = StartAndBounds(Values({19, 29}), Values({0, 0}), Values({0}), f, 10.0, 0.5);
    const std::atomic<bool> cancel{true};
    const MixtureLocalResult r = MinimiseMixtureLocally(start.parameters, start.bounds, sample, 1, &cancel);
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(r.converged);

    // A fit that is cancelled says so and shows nothing.
    Array1<double> sds = Values({0, 0}), proportions = Values({0});
    const MixtureFitResult fit = FitNormalMixture(Values({19, 29}), sds, proportions, f, 0.15, 10.0, 0.5, 1e-8,
                                                  kNormalMixtureModel, &cancel);
    EXPECT_FALSE(fit.fitted);
    EXPECT_EQ(fit.failure, MixtureFitFailure::Cancelled);
    EXPECT_TRUE(fit.messages.empty());
}

} // namespace
