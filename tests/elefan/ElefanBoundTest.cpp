// The bounds that let a score stop before it traces every sample must hold
// for every curve the scans and the search can score: the explained sum a
// score reaches never exceeds the bound of the samples where its cohorts lie.
#include "ElefanFixtures.h"

#include "analyses/growth_lf/ElefanData.h"
#include "analyses/growth_lf/ElefanScore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {
// Starting lengths of a sample: every half class of its range, and lengths
// whose traced length falls on a class limit or within a rounding of one.
std::vector<float> startingLengths(const ElefanData& d, int sample, float loo)
{
    std::vector<float> lengths = StartingLengths(d, sample);
    const float half = d.classInterval / 2.0f;
    const auto offset = static_cast<float>(LengthScaleOf(d.classInterval, d.largestML, d.unit).curveOffset());
    for (float b = d.smallestML - half; b < d.largestML + half; b += d.classInterval)
        for (float l : {b - offset, std::nextafter(b - offset, 0.0f), b})
            lengths.push_back(l);
    lengths.push_back(std::nextafter(loo, 0.0f));
    return lengths;
}
} // namespace

TEST(ElefanBound, ExplainedSumStaysWithinTheBoundOfTheSamples)
{
    // Files whose classes start well above 0 and at 0 (so the trace can end
    // on a length of 0), the last four in thousandths of their unit (classes
    // of 0.0005 to 0.0025, which a curve's value passes by a smaller step);
    // Loo below, at and above the file's upper limit, and Loo whose 95 % is
    // exactly a class limit (a length there still counts); slow and fast
    // growth, with and without seasonality.
    int bounded = 0, scored = 0, tighter = 0, atCap = 0;
    for (std::uint32_t seed = 1; seed <= 14; ++seed) {
        const bool thousandths = seed > 10;
        const ElefanData file = RandomElefanFile(seed, seed % 2 == 1);
        const ElefanData d = thousandths ? InThousandths(file) : file;
        const float tenths = thousandths ? 10000.0f : 10.0f; // Loo is rounded to tenths of the unit of the classes
        const ElefanRestructured r = RestructureData(d);
        ASSERT_TRUE(CheckElefanData(d, r).ok) << "seed " << seed;
        ElefanScorer scorer(d, r);
        const float upper = d.largestML + d.classInterval / 2.0f;
        std::vector<float> loos;
        for (float looFactor : {0.8f, 1.0f, 1.25f})
            loos.push_back(std::round(upper * looFactor * tenths) / tenths);
        for (float fraction : {1.0f, 0.8f}) {
            loos.push_back(LooWithCapOnClassLimit(d, fraction));
            ASSERT_GT(loos.back(), 0.0f) << "seed " << seed;
        }
        for (float loo : loos)
            for (float k : {0.01f, 0.05f, 0.3f, 1.1f, 4.0f, 10.0f})
                for (float c : {0.0f, 0.5f, 1.0f}) {
                    const float wp = 0.1f * static_cast<float>(seed);
                    const float cap = static_cast<float>(0.95 * static_cast<double>(loo));
                    for (int s = 1; s <= d.numSamples; ++s)
                        for (float l : startingLengths(d, s, loo)) {
                            if (!(l < loo))
                                continue;
                            scorer.ComputeRn({loo, k, c, wp, static_cast<float>(s), l});
                            const double esp = scorer.ExplainedSumOfPeaks();
                            const double bound = scorer.ExplainedSumBound();
                            ++scored;
                            if (upper > loo && scorer.ComputeCurveLength(scorer.ELEFANSampleTimes()(s)) == cap)
                                ++atCap;
                            if (!std::isfinite(bound))
                                continue;
                            ++bounded;
                            if (bound < r.AvailableSumOfPeaks)
                                ++tighter;
                            ASSERT_LE(esp, bound) << "seed " << seed << " Loo " << loo << " K " << k << " C " << c
                                                  << " sample " << s << " length " << l;
                        }
                }
    }
    // The bounds hold for nearly every curve, and mostly say more than that
    // no sample adds beyond its peaks; many curves put a length exactly at
    // the 95 % limit.
    EXPECT_GT(bounded, scored * 9 / 10);
    EXPECT_GT(tighter, bounded / 2);
    EXPECT_GT(atCap, 100);
}
