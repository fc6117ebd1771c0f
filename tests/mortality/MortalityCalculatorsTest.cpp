// The mortality calculators' worked values and edges.
#include "analyses/mortality/MortalityCalculators.h"
#include "common/NumericInput.h"

#include "HeldLatch.h"
#include "MeanLengthRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <optional>
#include <vector>

namespace {
// Numbers evenly spread between lo and hi, the same on every run.
class Uniform {
public:
    explicit Uniform(std::uint32_t seed) : seed_(seed) {}
    double operator()(double lo, double hi)
    {
        seed_ = seed_ * 1664525u + 1013904223u;
        return lo + (hi - lo) * (seed_ >> 8) / 16777216.0;
    }

private:
    std::uint32_t seed_;
};

// AultEhrhardtZ of the entries (under a guard against a hang) against root,
// the largest positive root solved here (none: no Z above 0 solves the
// equation): a Z exactly when that root is at least 0.001, within 1e-6 of it
// (1e-9 of it where doubles lie farther apart); without one, the message says
// whether a root lies below 0.001 or none at all. The Z found, if any.
std::optional<double> ExpectAultEhrhardtAt(const MeanLengthEntries& e, std::optional<double> root)
{
    SCOPED_TRACE(testing::Message() << std::setprecision(9) << e.Loo << " " << e.K << " " << e.Lm << " " << e.Lc << " "
                                    << e.Lmax);
    std::optional<double> Z;
    {
        const HangGuard guard("Ault and Ehrhardt's root");
        Z = AultEhrhardtZ(e.Loo, e.K, e.Lm, e.Lc, e.Lmax);
    }
    const bool reachable = root && *root >= kAultEhrhardtMinZ;
    EXPECT_EQ(Z.has_value(), reachable) << std::setprecision(17) << (Z ? *Z : -1.0) << " for " << (root ? *root : -1.0);
    if (Z && reachable) {
        EXPECT_LE(std::abs(*Z - *root), std::max(1e-6, 1e-9 * *root)) << std::setprecision(17) << *Z << " " << *root;
    }
    if (!Z) {
        const QString text = AultEhrhardtNoRootMessage(e.Loo, e.Lm, e.Lc, e.Lmax);
        EXPECT_EQ(text.startsWith(QStringLiteral("No Z above 0 solves")), !root) << text.toStdString();
    }
    return Z;
}
} // namespace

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

TEST(MortalityCalculators, BevertonHoltZ)
{
    EXPECT_EQ(FormatNumber(BevertonHoltZ(100, 0.5, 50, 30), "#0.000"), "1.250");
}

// Ault and Ehrhardt's Z is the root of its equation nearest the Beverton and
// Holt value, as solved here on a grid, to 1e-6; the shown digits hold it.
TEST(MortalityCalculators, AultEhrhardtZIsTheRootOfItsEquation)
{
    struct Case {
        MeanLengthEntries e;
        const char* Z; // as shown; none: no root of at least 0.001
    };
    const Case cases[] = {
        {{100, 0.5, 50, 30, 90}, "1.218"},
        // A flat stretch near the Beverton and Holt value (25): Lmean halfway
        // between L' and Lmax makes Z = K a root.
        {{100, 0.5, 50, 49, 51}, "0.500"},
        // A Beverton and Holt value below 0.02 (0.0167).
        {{100, 0.01, 50, 20, 90}, "0.015"},
        {{100, 0.01, 20, 1, 90}, "0.042"},
        {{100, 0.5, 50, 45, 56}, "1.735"},
        // Beverton and Holt 250: a root 0.04 below it, next to the right
        // side's pole.
        {{100, 1, 50, 49.8, 52}, "249.962"},
        // Beverton and Holt 1000, the root (Z = K, Lmean halfway) 990 below
        // it.
        {{100, 10, 50, 49.5, 50.5}, "10.000"},
        // Lmean above the mean length at Z near 0 (46.39): no positive root.
        {{100, 0.5, 50, 30, 60}, nullptr},
        // The only positive root lies below 0.001 (at 0.0004).
        {{100, 0.01, 68.8, 30, 90}, nullptr},
    };
    for (const Case& c : cases) {
        const MeanLengthEntries& e = c.e;
        SCOPED_TRACE(testing::Message() << e.Loo << " " << e.K << " " << e.Lm << " " << e.Lc << " " << e.Lmax);
        const std::vector<double> roots = MeanLengthRoots(e);
        const std::optional<double> Z = AultEhrhardtZ(e.Loo, e.K, e.Lm, e.Lc, e.Lmax);
        if (!c.Z) {
            EXPECT_FALSE(Z.has_value()) << *Z;
            EXPECT_TRUE(roots.empty() || roots.back() < kAultEhrhardtMinZ);
            continue;
        }
        ASSERT_TRUE(Z.has_value());
        ASSERT_FALSE(roots.empty());
        EXPECT_NEAR(*Z, roots.back(), 1e-6);
        // The shown digits are those of the root: of the three-decimal values
        // the sides come closest at the shown one.
        EXPECT_EQ(FormatNumber(*Z, "#0.000"), c.Z);
        EXPECT_EQ(FormatNumber(roots.back(), "#0.000"), c.Z);
        const double shown = QString::fromLatin1(c.Z).toDouble();
        for (const double next : {shown - 0.001, shown + 0.001})
            if (next > 0 && next < MeanLengthPole(e)) {
                EXPECT_LT(std::abs(MeanLengthSidesApart(e, shown)), std::abs(MeanLengthSidesApart(e, next))) << next;
            }
    }
    // Lmax = Loo: the left side is infinite for Z > 0, the reciprocal form's 0
    // where the right side's denominator vanishes, at the Beverton and Holt value.
    for (const MeanLengthEntries& e : {MeanLengthEntries{100, 0.5, 50, 30, 100}, MeanLengthEntries{80, 0.01, 40, 39.5, 80},
                                       MeanLengthEntries{9999, 10, 20, 0.25, 9999}}) {
        const std::optional<double> Z = AultEhrhardtZ(e.Loo, e.K, e.Lm, e.Lc, e.Lmax);
        ASSERT_TRUE(Z.has_value()) << e.Loo;
        const std::vector<double> roots = MeanLengthRoots(e);
        ASSERT_EQ(roots.size(), 1u) << e.Loo;
        EXPECT_NEAR(*Z, roots.back(), 1e-6) << e.Loo;
        EXPECT_EQ(roots.back(), e.K * (e.Loo - e.Lm) / (e.Lm - e.Lc)) << e.Loo;
    }
    // Generated entries: a root exactly when Lmean lies below the mean length
    // at Z near 0, and the one found is the grid's largest whenever that is at
    // least 0.001.
    Uniform uniform(12345);
    int found = 0, none = 0;
    for (int i = 0; i < 300; ++i) {
        MeanLengthEntries e{};
        e.Loo = uniform(5, 500);
        e.K = std::exp(uniform(std::log(0.01), std::log(10.0)));
        e.Lc = uniform(0.25, 0.9 * e.Loo);
        e.Lm = uniform(e.Lc + 0.001 * e.Loo, 0.999 * e.Loo);
        e.Lmax = uniform(e.Lm + 0.0005 * e.Loo, e.Loo);
        SCOPED_TRACE(testing::Message() << e.Loo << " " << e.K << " " << e.Lm << " " << e.Lc << " " << e.Lmax);
        const std::vector<double> roots = MeanLengthRoots(e);
        EXPECT_EQ(!roots.empty(), e.Lm < AultEhrhardtMeanAtZeroZ(e.Loo, e.Lc, e.Lmax));
        const bool reachable = !roots.empty() && roots.back() >= kAultEhrhardtMinZ;
        const std::optional<double> Z = AultEhrhardtZ(e.Loo, e.K, e.Lm, e.Lc, e.Lmax);
        ASSERT_EQ(Z.has_value(), reachable);
        if (Z) {
            EXPECT_NEAR(*Z, roots.back(), 1e-6);
            ++found;
        } else {
            ++none;
        }
    }
    // Both outcomes were met.
    EXPECT_GT(found, 50);
    EXPECT_GT(none, 50);
}

// Entries as the window reads them (single precision) whose Beverton and
// Holt value lies far above 1, up to billions: Lmean a few floats above L'.
// The search ends (where a bisection to 1e-6 would never end above 2^33) and
// finds the root, or says truly that none lies at or above 0.001.
TEST(MortalityCalculators, AultEhrhardtEndsWithTheRootFarAboveOne)
{
    const auto single = [](double v) { return static_cast<double>(static_cast<float>(v)); };
    const auto entries = [&single](double Loo, double K, double Lm, double Lc, double Lmax) {
        return MeanLengthEntries{single(Loo), single(K), single(Lm), single(Lc), single(Lmax)};
    };
    const struct {
        MeanLengthEntries e;
        double Z; // the root, to the digits given
    } typed[] = {
        // Lmax = Loo: the root is the Beverton and Holt value.
        {entries(9999, 2.4086103, 0.2500028, 0.25, 9999), 8.5967e9},
        {entries(9999, 10, 0.39305639, 0.39304748, 9999), 1.12207e10},
        // A float Beverton and Holt value more than 0.01 off the root.
        {entries(823.3266, 0.18289, 226.76004, 226.75996, 823.3266), 1430074.9},
    };
    for (const auto& c : typed) {
        const MeanLengthEntries& e = c.e;
        const std::vector<double> roots = MeanLengthRoots(e);
        ASSERT_EQ(roots.size(), 1u) << e.Loo << " " << e.K << " " << e.Lm << " " << e.Lc << " " << e.Lmax;
        EXPECT_NEAR(roots.back(), c.Z, 1e-5 * c.Z);
        EXPECT_TRUE(ExpectAultEhrhardtAt(e, roots.back()).has_value());
    }
    // Generated entries: Lmean 1 to 64 floats above L', Lmax = Loo or between
    // Lmean and Loo. A root found is the one solved here; none found means none
    // at or above 0.001, and the message says which.
    Uniform uniform(271828);
    int found = 0, aboveFloatSpacing = 0;
    for (int i = 0; i < 200; ++i) {
        const double Loo = single(uniform(1, 9999));
        const double K = single(std::exp(uniform(std::log(0.01), std::log(10.0))));
        float Lc = static_cast<float>(uniform(0.25, 0.9 * Loo));
        float Lm = Lc;
        for (int k = static_cast<int>(uniform(1, 65)); k > 0; --k)
            Lm = std::nextafter(Lm, 1e30f);
        const double Lmax = i % 2 ? Loo : single(uniform(Lm, Loo));
        const MeanLengthEntries e{Loo, K, Lm, Lc, Lmax};
        if (!(e.Lmax > e.Lm))
            continue;
        const std::vector<double> roots = MeanLengthRoots(e);
        if (ExpectAultEhrhardtAt(e, roots.empty() ? std::nullopt : std::optional<double>(roots.back()))) {
            ++found;
            aboveFloatSpacing += roots.back() > 262144 ? 1 : 0;
        }
    }
    // Roots above 2^18, where a float's spacing exceeds the old steps of 0.01.
    EXPECT_GT(aboveFloatSpacing, 50);
    EXPECT_GT(found, 150);
}

// Entries as the window reads them (single precision) with Lmax a few parts
// in a million or less of Loo - L' above L': both sides of the equation are
// 1 - O(1e-8), and the mean length moves by parts in 1e8 of Lmax - L' as Z
// runs from 0 to the root. The answer is the root of the mean length of the
// model worked out here by quadrature over ages in long double, or none, with
// the message that says why.
TEST(MortalityCalculators, AultEhrhardtHoldsItsDigitsWhereLmaxLiesCloseToLCut)
{
    const auto single = [](double v) { return static_cast<double>(static_cast<float>(v)); };
    const auto check = [](const MeanLengthEntries& e) { return ExpectAultEhrhardtAt(e, MeanLengthRootByAges(e)); };
    const struct {
        MeanLengthEntries e;
        const char* Z; // as shown; none: no Z above 0 solves the equation
    } typed[] = {
        // Lmean above the mean length between L' and Lmax at Z near 0
        // (3040.49988): no positive root (a search of the equation's sides in
        // double once found 0.098).
        {{single(9999), single(10), single(3040.5), single(3040.49707), single(3040.50269)}, nullptr},
        // The root 0.011169 (Lmean halfway between L' and Lmax: Z = K), where
        // such a search once stopped at 90.231.
        {{single(9999), single(0.0111686103), single(124.358719), single(124.35865), single(124.358788)}, "0.011"},
    };
    for (const auto& c : typed) {
        const MeanLengthEntries& e = c.e;
        check(e);
        const std::optional<double> Z = AultEhrhardtZ(e.Loo, e.K, e.Lm, e.Lc, e.Lmax);
        if (c.Z) {
            ASSERT_TRUE(Z.has_value()) << c.Z;
            EXPECT_EQ(FormatNumber(*Z, "#0.000"), c.Z);
        } else {
            EXPECT_FALSE(Z.has_value()) << *Z;
            EXPECT_FALSE(MeanLengthRootByAges(e).has_value());
            EXPECT_TRUE(AultEhrhardtNoRootMessage(e.Loo, e.Lm, e.Lc, e.Lmax)
                            .startsWith(QStringLiteral("No Z above 0 solves the equation for these entries: Lmean "
                                                       "(3040.50) must be below 3040.50")));
        }
    }
    // Generated entries: Lmax from 1e-7 to 6e-5 of Loo - L' above L', Lmean
    // between them.
    Uniform uniform(314159);
    int found = 0, none = 0;
    for (int i = 0; i < 300; ++i) {
        const double Loo = single(uniform(5, 9999));
        const double K = single(std::exp(uniform(std::log(0.01), std::log(10.0))));
        const double Lc = single(uniform(0.25, 0.9 * Loo));
        const double Lmax = single(Lc + std::exp(uniform(std::log(1e-7), std::log(6e-5))) * (Loo - Lc));
        const double Lm = single(uniform(Lc, Lmax));
        if (!(Lc < Lm && Lm < Lmax))
            continue; // no float between them
        (check({Loo, K, Lm, Lc, Lmax}) ? found : none) += 1;
    }
    // Both outcomes were met.
    EXPECT_GT(found, 50);
    EXPECT_GT(none, 50);
}

// Why no root was found, in the words the window shows.
TEST(MortalityCalculators, AultEhrhardtNoRootMessages)
{
    const struct {
        MeanLengthEntries e;
        const char* start;
    } cases[] = {
        {{100, 0.5, 50, 30, 60}, "No Z above 0 solves the equation for these entries: Lmean (50.00) must be below 46.39"},
        {{100, 0.01, 68.8, 30, 90}, "The root of the equation lies below 0.001/year: Lmean (68.80) is too close to 69.17"},
    };
    for (const auto& c : cases) {
        const MeanLengthEntries& e = c.e;
        EXPECT_FALSE(AultEhrhardtZ(e.Loo, e.K, e.Lm, e.Lc, e.Lmax).has_value()) << c.start;
        const QString text = AultEhrhardtNoRootMessage(e.Loo, e.Lm, e.Lc, e.Lmax);
        EXPECT_TRUE(text.startsWith(QString::fromLatin1(c.start))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("Please check the entries."))) << text.toStdString();
    }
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
