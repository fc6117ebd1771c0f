// The NORMSEP fit ends at the likelihood's maximum: no worse than the
// parameters the sample was made from, no nearby point lower (an independent
// compass search from the end), and the same answer, to the digits the
// results grid shows, from starts that differ in their last digits.
#include "CompassSearch.h"
#include "MixtureSamples.h"
#include "numerics/NormalMixtureFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Cohort {
    SyntheticComponent truth;
    double startMean; // typed by the user
    double startSd;   // 0: from the default c.v.
    bool separated;   // its mean must come within half a centimetre of the truth
};

struct FitCase {
    const char* name;
    std::vector<Cohort> cohorts;
    double lowerLimit, width;
    int classes;
};

std::vector<SyntheticComponent> Truths(const FitCase& c)
{
    std::vector<SyntheticComponent> t;
    for (const Cohort& h : c.cohorts)
        t.push_back(h.truth);
    return t;
}

// The parameter vector of the generating components (proportions from their
// numbers).
Array1<double> TrueParameters(const std::vector<SyntheticComponent>& truth)
{
    const int k = static_cast<int>(truth.size());
    double total = 0.0;
    for (const SyntheticComponent& c : truth)
        total += c.number;
    Array1<double> p(0, 3 * k - 2);
    for (int j = 0; j < k; ++j) {
        const SyntheticComponent& c = truth[static_cast<std::size_t>(j)];
        p(3 * j) = c.mean;
        p(3 * j + 1) = c.sd;
        if (j < k - 1)
            p(3 * j + 2) = c.number / total;
    }
    return p;
}

Array1<double> FittedParameters(const Array2<double>& components)
{
    const int k = components.rows();
    Array1<double> p(0, 3 * k - 2);
    for (int j = 0; j < k; ++j) {
        p(3 * j) = components(j, 0);
        p(3 * j + 1) = components(j, 1);
        if (j < k - 1)
            p(3 * j + 2) = components(j, 2);
    }
    return p;
}

// The components as the results grid shows them: mean with 2 decimals, s.d.
// with 3, number with 2.
std::string AsShown(const Array2<double>& components)
{
    std::string text;
    char cell[96];
    for (int j = 0; j < components.rows(); ++j) {
        std::snprintf(cell, sizeof cell, "%.2f %.3f %.2f | ", components(j, 0), components(j, 1), components(j, 3));
        text += cell;
    }
    return text;
}

MixtureFitResult Fit(const Array1<double>& means, const Array1<double>& startSds, const Array1<double>& f,
                     double lowerLimit, double width)
{
    Array1<double> sds = startSds;
    Array1<double> proportions(0, std::max(0, means.size() - 2), 0.0);
    return FitNormalMixture(means, sds, proportions, f, 0.15, lowerLimit, width, 1e-8, kNormalMixtureModel);
}

TEST(NormalMixtureMaximum, SamplesOfTwoToSevenCohortsEndAtTheMaximum)
{
    const FitCase cases[] = {
        {"two apart", {{{20, 2, 1500}, 21, 0, true}, {{35, 3, 800}, 34, 0, true}}, 10, 0.5, 70},
        {"two overlapping", {{{30, 3, 1000}, 29.5, 2.5, true}, {{36, 3.5, 600}, 37, 4, false}}, 15, 0.5, 70},
        {"three", {{{15, 1.5, 900}, 14.4, 0, true}, {{24, 2.5, 1200}, 25, 0, true}, {{35, 3.5, 500}, 34, 0, true}},
         8, 0.5, 80},
        {"four, two of them overlapping",
         {{{20, 2, 2000}, 20.5, 2.4, true},
          {{32, 3, 1500}, 31, 3.5, false},
          {{38, 3, 800}, 39, 2.6, false},
          {{55, 4, 600}, 54, 4.5, true}},
         10,
         1.0,
         60},
        {"five",
         {{{12, 1.2, 1500}, 12.5, 1.4, true},
          {{20, 2, 1800}, 19.4, 1.7, true},
          {{29, 2.5, 1200}, 29.8, 2.9, true},
          {{38, 3, 700}, 37.2, 3.3, true},
          {{47, 3.5, 400}, 47.9, 3, true}},
         6,
         0.5,
         110},
        {"six, one centimetre off each, s.d.s from the default c.v.",
         {{{20, 2, 4000}, 21, 0, true},
          {{35, 3, 3000}, 36, 0, true},
          {{50, 3.5, 2000}, 51, 0, true},
          {{65, 4, 1500}, 66, 0, true},
          {{80, 4.5, 1000}, 81, 0, true},
          {{95, 5, 600}, 96, 0, true}},
         10,
         0.5,
         200},
        {"seven, neighbours overlapping",
         {{{10, 1, 800}, 10.4, 1.2, true},
          {{17, 1.5, 1500}, 16.5, 1.3, true},
          {{25, 2, 1300}, 25.6, 2.3, true},
          {{33, 2.5, 1100}, 32.3, 2.2, false},
          {{41, 3, 900}, 41.8, 3.4, false},
          {{49, 3.5, 700}, 48.4, 3.1, false},
          {{57, 4, 500}, 57.7, 4.6, false}},
         4,
         0.5,
         140},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<SyntheticComponent> truth = Truths(c);
        const Array1<double> f = MakeGroupedSample(truth, c.lowerLimit, c.width, c.classes);
        const int k = static_cast<int>(c.cohorts.size());
        Array1<double> means(0, k - 1), sds(0, k - 1);
        for (int j = 0; j < k; ++j) {
            means(j) = c.cohorts[static_cast<std::size_t>(j)].startMean;
            sds(j) = c.cohorts[static_cast<std::size_t>(j)].startSd;
        }
        const MixtureFitResult r = Fit(means, sds, f, c.lowerLimit, c.width);
        ASSERT_TRUE(r.fitted);
        const MixtureSample sample{f, c.lowerLimit, c.width};
        const Array1<double> fitted = FittedParameters(r.components);
        EXPECT_EQ(r.negLogLikelihood, ComputeMixtureNegLogLikelihood(fitted, sample, kNormalMixtureModel));

        // No worse than the parameters the sample was made from.
        const double atTruth = ComputeMixtureNegLogLikelihood(TrueParameters(truth), sample, kNormalMixtureModel);
        EXPECT_LE(r.negLogLikelihood, atTruth);

        // No point around the end is lower, by more than rounding.
        const Array2<double> bounds =
            StartAndBounds(means, sds, Array1<double>(0, std::max(0, k - 2), 0.0), f, c.lowerLimit, c.width).bounds;
        const CompassResult polish = CompassSearch(fitted, bounds, sample, kNormalMixtureModel, 1e-4, 1e-9);
        EXPECT_GE(polish.value, r.negLogLikelihood - 1e-10 * std::fabs(r.negLogLikelihood));

        for (int j = 0; j < k; ++j) {
            if (c.cohorts[static_cast<std::size_t>(j)].separated) {
                EXPECT_NEAR(r.components(j, 0), truth[static_cast<std::size_t>(j)].mean, 0.5) << "cohort " << j + 1;
            }
        }
    }
}

// The six cohorts of the NORMSEP benchmark: 1,000 classes of 0.1 cm from
// 10 cm, start means one centimetre above the true ones, s.d.s from the
// default c.v.
struct SixCohorts {
    std::vector<SyntheticComponent> truth{{20, 2, 4000}, {35, 3, 3000}, {50, 3.5, 2000},
                                          {65, 4, 1500}, {80, 4.5, 1000}, {95, 5, 600}};
    // A length-frequency file holds its class interval in single precision.
    double width = static_cast<double>(0.1f);
    Array1<double> frequencies = MakeGroupedSample(truth, 10.0, 0.1, 1000);

    MixtureFitResult FitFrom(double shift) const
    {
        Array1<double> means(0, 5);
        for (int j = 0; j < 6; ++j)
            means(j) = truth[static_cast<std::size_t>(j)].mean + 1.0 + shift;
        return Fit(means, Array1<double>(0, 5, 0.0), frequencies, 10.0, width);
    }
};

TEST(NormalMixtureMaximum, SixCohortsOneCentimetreOffAreSeparated)
{
    const SixCohorts six;
    const MixtureFitResult r = six.FitFrom(0.0);
    ASSERT_TRUE(r.fitted);
    const MixtureSample sample{six.frequencies, 10.0, six.width};
    EXPECT_LE(r.negLogLikelihood, ComputeMixtureNegLogLikelihood(TrueParameters(six.truth), sample, 1));
    for (int j = 0; j < 6; ++j)
        EXPECT_NEAR(r.components(j, 0), six.truth[static_cast<std::size_t>(j)].mean, 0.5) << "cohort " << j + 1;
}

TEST(NormalMixtureMaximum, StartsDifferingInTheirLastDigitsGiveTheSameAnswer)
{
    const SixCohorts six;
    const MixtureFitResult base = six.FitFrom(0.0);
    ASSERT_TRUE(base.fitted);
    for (const double shift : {1e-12, 1e-9, 1e-6}) {
        SCOPED_TRACE(shift);
        const MixtureFitResult r = six.FitFrom(shift);
        ASSERT_TRUE(r.fitted);
        EXPECT_EQ(AsShown(r.components), AsShown(base.components));
        EXPECT_NEAR(r.negLogLikelihood, base.negLogLikelihood, 1e-9 * std::fabs(base.negLogLikelihood));
    }
}

} // namespace
