// Files finer than the editors' classes, in centimetres (classes of 0.1 and
// 0.2 cm) and in metres (0.001 and 0.025 m), give what the same data in
// millimetres give, scaled, through every analysis of lengths: the digits,
// ELEFAN I's defaults (the seed of Loo as shown, to its last digit), scores
// and the search from those defaults, the maximum-length curve and the
// axes of the growth-curve and Powell-Wetherall plots. A file of the
// editors' classes in centimetres (2.5 cm) keeps its own whole-centimetre
// rules (EditorClassesTest holds them), and every axis of any of them
// carries a few dozen ticks at most. The growth performance index under the
// K-scan is that of Loo in centimetres, the same for one fish in every unit.
#include "SameStock.h"

#include "analyses/growth_lf/ElefanData.h"
#include "analyses/growth_lf/ElefanKScanPlot.h"
#include "analyses/growth_lf/ElefanRestructure.h"
#include "analyses/growth_lf/ElefanScore.h"
#include "analyses/growth_lf/ElefanSearch.h"
#include "analyses/growth_lf/ExtremeLengths.h"
#include "analyses/growth_lf/KScanTabParts.h"
#include "analyses/growth_lf/PowellWetherall.h"
#include "analyses/growth_lf/VBGFPlotEngine.h"
#include "analyses/mpa/ComponentGrid.h"
#include "common/FrequencyGrid.h"
#include "common/NumericInput.h"
#include "common/SignificantDigits.h"
#include "datafiles/LengthClasses.h"
#include "numerics/DataUnit.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>

namespace {
// What each analysis gives for one file, its lengths read in millimetres.
struct Results {
    int midDecimals = 0, lengthDecimals = 0, keptDecimals = 0;
    double looFrom = 0, looTo = 0, stepLoo = 0; // mm
    QString seed;                               // the seed of Loo as the window shows it
    double seedMm = 0;                          // and read back, in mm
    std::vector<float> scores;
    double searchLoo = 0; // mm
    float searchK = 0, searchScore = 0;
    std::size_t curvePoints = 0;
    double predictedLmax = 0; // mm
    int lmaxTop = 0;
    int vbgfTop = 0, vbgfStep = 0, vbgfTicks = 0;
    int vbgfPoints = 0;
    std::vector<double> pw; // the axes' ends, mm
    std::size_t pwLabels = 0;
};

Results Analyse(const FileCase& c)
{
    Results r;
    const LFFileCopy file = MakeStock(c);
    const LFQHeader& h = file.header;
    const UnitOfLength unit = UnitNamed(h.Unit);
    const double u = c.perMm;
    const double ci = h.ClassInterval, sml = h.SmallestML, largest = h.LargestML;

    r.midDecimals = MidlengthDecimals(ci, sml, unit, 2);
    r.lengthDecimals = LengthScaleOf(ci, largest, unit).decimals(2);
    LFQFileCopy copy;
    copy.header = h;
    r.keptDecimals = copy.lengthDecimals(); // Bhattacharya's kept means and s.d.s

    const ElefanData ed = MakeElefanData(h, file.day, file.month, file.frequencies);
    const ElefanRestructured er = RestructureData(ed);
    // Lmax as the window reads it, from the largest midlength it shows.
    const float lmax = ConvertTextToSingle(ClassLengthText(largest, ci, sml, unit));
    const ElefanDefaults d = ReadDefaultsELEFAN(lmax, ci, unit);
    r.looFrom = d.surfaceLooFrom / u, r.looTo = d.surfaceLooTo / u;
    r.stepLoo = d.stepLoo / u;
    ActiveDataHeader = h;
    r.seed = FormatDecimals(d.scanLoo, LooDecimalsOfActiveFile());
    r.seedMm = ConvertTextToDouble(r.seed) / u;
    ElefanScorer scorer(ed, er);
    for (double loo : {0.8, 0.9, 1.0, 1.1, 1.2})
        for (float k : {0.3f, 0.5f, 0.7f, 1.0f, 1.5f})
            for (float cc : {0.0f, 0.5f, 1.0f})
                for (float wp : {0.2f, 0.7f})
                    for (int sample : {1, 3, 7})
                        for (double start : {0.2, 0.3, 0.3125, 0.45})
                            r.scores.push_back(
                                scorer.ComputeRn({static_cast<float>(loo * kLooMm * u), k, cc, wp,
                                                  static_cast<float>(sample), static_cast<float>(start * kLooMm * u)}));
    // The search from the defaults as the window starts it: from the seed
    // it shows.
    SearchInput searchFromSeed = StockSearch(d, u);
    searchFromSeed.seedLoo = ConvertTextToSingle(r.seed);
    const SearchResult search = RunAutomaticSearch(ed, er, searchFromSeed);
    if (!search.rows.empty()) {
        r.searchLoo = search.rows.back().loo / u;
        r.searchK = search.rows.back().k;
        r.searchScore = search.rows.back().score;
    }

    const LmaxFit fit = FitExtremeValues(ComputeExtremeLengths(file.frequencies, sml, ci, unit));
    r.curvePoints = fit.curve.size();
    r.predictedLmax = fit.predictedLmax / u;
    r.lmaxTop = LmaxAxisTop(fit);

    const VBGFPlotData vd = MakeVBGFPlotData(h, file.day, file.month, file.year, file.frequencies);
    const VBGFPlotGeometry g = MakeVBGFPlotGeometry(vd, false);
    r.vbgfTop = g.maxLen, r.vbgfStep = g.tickStep;
    for (int l = 0; l <= g.maxLen; l += g.tickStep)
        ++r.vbgfTicks;
    VBGFCurveParams params;
    params.loo = static_cast<float>(kLooMm * u), params.k = 0.7f, params.c = 0.3f, params.wp = 0.2f;
    params.ss = 3, params.sl = static_cast<float>(100 * u);
    r.vbgfPoints = ComputePoints(vd, params).count;

    PWInput pwIn;
    pwIn.chosen.assign(12, true);
    const PWOutcome o = ComputePWPoints(file, pwIn);
    const PWScales s = ComputePWScales(o.points);
    r.pw = {s.xMin / u, s.xMax / u, s.yMin / u, s.yMax / u};
    r.pwLabels = s.xTicks().values.size() + s.yTicks().values.size();
    return r;
}
} // namespace

TEST(SameDataInMillimetres, FilesFinerThanTheEditorsClassesGiveWhatMillimetresGive)
{
    const struct {
        FileCase file;
        double classMm;
        int digits; // decimals added to those of millimetres
    } cases[] = {{{"cm", 0.1, 0.1}, 1, 1},     {{"cm", 0.1, 0.2}, 2, 1},      {{"m", 0.001, 0.001}, 1, 3},
                 {{"m", 0.001, 0.025}, 25, 3}, {{"cm", 0.1, 0.1, 260}, 1, 1}, {{"m", 0.001, 0.001, 260}, 1, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file.classes << " " << c.file.unit << " to " << c.file.highMm << " mm");
        const Results mm = Analyse({"mm", 1, c.classMm, c.file.highMm});
        const Results here = Analyse(c.file);
        EXPECT_EQ(here.midDecimals, mm.midDecimals + c.digits);
        EXPECT_EQ(here.lengthDecimals, mm.lengthDecimals + c.digits);
        EXPECT_EQ(here.keptDecimals, mm.keptDecimals + c.digits);
        // ELEFAN I: the ranges and the step of Loo of millimetres.
        EXPECT_NEAR(here.looFrom, mm.looFrom, 1e-9 * mm.looFrom);
        EXPECT_NEAR(here.looTo, mm.looTo, 1e-9 * mm.looTo);
        // The seed of Loo shown with the digits of millimetres, one or three
        // more, and the same number (0.27248 m, not 0.27247, for the 272.48
        // mm of fish to 259.5 mm, whose 32-bit length is 0.25949999 m).
        EXPECT_NEAR(here.seedMm, mm.seedMm, 1e-9 * mm.seedMm)
            << here.seed.toStdString() << " against " << mm.seed.toStdString();
        const QChar point = QLocale().decimalPoint().front();
        EXPECT_EQ(here.seed.section(point, 1).size(), mm.seed.section(point, 1).size() + c.digits)
            << here.seed.toStdString();
        EXPECT_NEAR(here.stepLoo, mm.stepLoo, 1e-9);
        // The scores of 1,800 curves: those of millimetres but for the few
        // whose traced lengths fall, in 32-bit numbers, on the other side of
        // a class limit (a curve through a limit less than a millionth
        // away: two in metres of classes of 1 mm, six in centimetres; taken
        // as hundredths of a millimetre, 162 of them in centimetres); and
        // the search ending where the millimetre file's ends.
        ASSERT_EQ(here.scores.size(), mm.scores.size());
        std::size_t differ = 0;
        for (std::size_t i = 0; i < mm.scores.size(); ++i)
            differ += std::fabs(here.scores[i] - mm.scores[i]) > 1e-6f ? 1 : 0;
        EXPECT_LE(differ, mm.scores.size() / 100) << differ << " of " << mm.scores.size() << " scores differ";
        EXPECT_NEAR(here.searchLoo, mm.searchLoo, 1e-4 * mm.searchLoo);
        EXPECT_FLOAT_EQ(here.searchK, mm.searchK);
        EXPECT_NEAR(here.searchScore, mm.searchScore, 0.0015);
        // The maximum-length curve in the steps of millimetres.
        EXPECT_EQ(here.curvePoints, mm.curvePoints);
        EXPECT_NEAR(here.predictedLmax, mm.predictedLmax, 1e-4 * mm.predictedLmax);
        EXPECT_EQ(here.lmaxTop, mm.lmaxTop);
        // The growth-curve plot: the axis and its ticks, and the curves' points.
        EXPECT_EQ(here.vbgfTop, mm.vbgfTop);
        EXPECT_EQ(here.vbgfStep, mm.vbgfStep);
        EXPECT_EQ(here.vbgfTicks, mm.vbgfTicks);
        EXPECT_EQ(here.vbgfPoints, mm.vbgfPoints);
        // Powell-Wetherall: the ends of both axes and their labels.
        ASSERT_EQ(here.pw.size(), mm.pw.size());
        for (std::size_t i = 0; i < mm.pw.size(); ++i)
            EXPECT_NEAR(here.pw[i], mm.pw[i], 1e-4 * std::max(1.0, std::fabs(mm.pw[i]))) << i;
        EXPECT_EQ(here.pwLabels, mm.pwLabels);
    }
}

// Any class width: a few dozen ticks on every length axis, and no more
// points on the maximum-length curve than the same data in millimetres give.
TEST(SameDataInMillimetres, NoAxisCarriesMoreThanAFewDozenTicks)
{
    for (const double classMm : {0.5, 1.0, 2.0, 25.0, 50.0})
        for (const auto& [unit, perMm] : {std::pair{"mm", 1.0}, std::pair{"cm", 0.1}, std::pair{"m", 0.001}}) {
            SCOPED_TRACE(testing::Message() << classMm << " mm in " << unit);
            const Results r = Analyse({unit, perMm, classMm * perMm});
            const Results mm = Analyse({"mm", 1, classMm});
            EXPECT_GE(r.vbgfTicks, 4);
            EXPECT_LE(r.vbgfTicks, kMostTicks);
            EXPECT_LE(r.lmaxTop, 4 * kMostTicks * r.vbgfStep); // the axis counts the unit of the ticks
            EXPECT_LE(r.curvePoints, mm.curvePoints);
            EXPECT_LE(r.pwLabels, 12u); // at most six ticks on either axis
        }
}

// The growth performance index under the K-scan, phi' = log10 K + 2 log10
// Loo with Loo in cm (Pauly and Munro 1984): one fish in millimetres,
// centimetres and metres gives the same labels, those of the index worked
// out from Loo in cm; a file naming no unit the program knows takes Loo as
// it is.
TEST(SameDataInMillimetres, TheGrowthPerformanceIndexTakesLooInCentimetres)
{
    // The phi' axis of the K-scan for Loo 44.1 cm: the multiples of its step
    // from phi' at K = 0.1 to phi' at K = 10, the same whatever unit holds Loo.
    const double looCm = 44.1;
    const double atOne = 2 * std::log(looCm) / std::log(10.0);
    const struct {
        const char* unit;
        double perCm;
    } units[] = {{"mm", 10}, {"cm", 1}, {"m", 0.01}, {"", 1}};
    for (const auto& u : units) {
        SCOPED_TRACE(u.unit);
        const float loo = static_cast<float>(looCm * u.perCm);
        const RoundTicks phi = KScanPhiPrimeTicks(loo, UnitNamed(u.unit));
        ASSERT_GE(phi.values.size(), 3u);
        for (const double v : phi.values) {
            EXPECT_NEAR(v / phi.step, std::nearbyint(v / phi.step), 1e-9) << v;
            EXPECT_TRUE(v >= atOne - 1 && v <= atOne + 1) << v;
            EXPECT_NEAR(KScanPhiPrimeX(v, loo, UnitNamed(u.unit)), 57.5 + 37.5 * (v - atOne), 1e-4) << v;
        }
        EXPECT_LT(phi.values.front() - phi.step, atOne - 1 + 1e-9) << "a tick left out at K = 0.1";
        EXPECT_GT(phi.values.back() + phi.step, atOne + 1 - 1e-9) << "a tick left out at K = 10";
    }
}
