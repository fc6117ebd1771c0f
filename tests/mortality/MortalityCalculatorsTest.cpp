// The mortality calculators' worked values and edges.
#include "analyses/mortality/MortalityCalculators.h"
#include "common/NumericInput.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(MortalityCalculators, PaulyEquation)
{
    EXPECT_EQ(FormatNumber(PaulyMFromLength(30, 0.5, 25), "0.00000"), "1.07539");
    EXPECT_EQ(FormatNumber(PaulyMFromWeight(500, 0.5, 25), "0.00000"), "1.04403");
    // 3.5 °C is transformed, 3.6 °C is not.
    EXPECT_NEAR(PaulyEffectiveTemperature(3.5), std::exp(2.4629 - 0.3042 * 3.5), 1e-12);
    EXPECT_NEAR(PaulyEffectiveTemperature(3.5), 4.05, 0.01);
    EXPECT_EQ(PaulyEffectiveTemperature(3.6), 3.6);
    EXPECT_GT(PaulyEffectiveTemperature(-2), 0);
}

TEST(MortalityCalculators, ZFromMeanLength)
{
    EXPECT_EQ(FormatNumber(BevertonHoltZ(100, 0.5, 50, 30), "#0.000"), "1.250");
    struct Case {
        double Loo, K, Lm, Lc, Lmax;
        const char* Z;
    };
    const Case cases[] = {
        {100, 0.5, 50, 30, 90, "1.230"},
        // A Beverton and Holt value of about 0.02: that value itself.
        {100, 0.01, 50, 25, 90, "0.020"},
        // Lmax = Loo (R = 0) is a valid input.
        {100, 0.5, 50, 30, 100, nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<double> Z = AultEhrhardtZ(c.Loo, c.K, c.Lm, c.Lc, c.Lmax);
        ASSERT_TRUE(Z.has_value()) << c.Lmax;
        if (c.Z) {
            EXPECT_EQ(FormatNumber(*Z, "#0.000"), c.Z);
        }
        EXPECT_GT(*Z, 0);
    }
    // The found Z solves the equation within the walk's tolerance.
    const double Z = *AultEhrhardtZ(100, 0.5, 50, 30, 90);
    const double lhs = std::pow(10.0 / 70.0, Z / 0.5);
    const double rhs = (Z * (30 - 50) + 0.5 * 50) / (Z * (90 - 50) + 0.5 * 50);
    EXPECT_LT(std::abs(lhs - rhs), 0.005);
    // A walk that meets no difference below the tolerance ends at the step limit.
    EXPECT_FALSE(AultEhrhardtZ(100, 0.01, 20, 1, 90).has_value());
}

TEST(MortalityCalculators, RikhterEfanovAndHoenig)
{
    const std::pair<double, const char*> rik[] = {{0.1, "7.817"}, {1, "1.360"}, {2, "0.763"}, {22, "0.004"}};
    for (const auto& [tm, M] : rik)
        EXPECT_EQ(FormatNumber(RikhterEfanovM(tm), "0.000"), M) << tm;

    EXPECT_EQ(FormatNumber(HoenigModel1(10), "0.000"), "0.438");
    struct Row {
        std::int64_t N;
        float c1, c2;
    };
    const Row rows[] = {{5, 0.583f, 0.416f},     {20, 0.311f, 0.117f},     {22, 0.3026f, 0.111f},
                        {130, 0.193f, 0.0465f},  {999, 0.13702f, 0.025f},   {1000, 0.137f, 0.025f},
                        {5000, 0.137f, 0.025f},  {1000000000000, 0.137f, 0.025f}};
    for (const Row& r : rows) {
        const HoenigCoefficients c = HoenigC1C2(r.N);
        EXPECT_NEAR(c.c1, r.c1, 1e-4) << r.N;
        EXPECT_NEAR(c.c2, r.c2, 1e-4) << r.N;
    }
    const HoenigModel2Result twenty = HoenigModel2(10, 2, 20);
    EXPECT_EQ(FormatNumber(twenty.Z, "0.000"), "0.402");
    EXPECT_EQ(FormatNumber(twenty.se, "0.000"), "0.138");
    EXPECT_EQ(FormatNumber(HoenigModel2(10, 2, 22).Z, "0.000"), "0.413");
}
