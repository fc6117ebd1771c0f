// The component-separation engines: Bhattacharya's picking, estimate, accept
// and subtract; the results grid and its stored groups; NORMSEP's start values,
// fit and results.
#include "SeparationSamples.h"
#include "TestEnvironment.h"

#include "analyses/mpa/BhattacharyaAnalysis.h"
#include "analyses/mpa/ComponentGrid.h"
#include "analyses/mpa/NormsepAnalysis.h"
#include "analyses/mpa/SeparationReport.h"
#include "common/NumericInput.h"
#include "common/SpreadGrid.h"
#include "common/SpreadGridModel.h"
#include "graphics/ReportWindow.h"
#include "numerics/Bhattacharya.h"
#include "numerics/NormalMixtureFit.h"

#include <cmath>

namespace {

// Five classes give four differences, each the natural logarithm of a class's count over the count
// of the class before it: 20/10 gives ln 2 and 20/40 gives ln 0.5.
TEST(BhattacharyaAnalysisTest, LogDifferencesAreZeroBesideAnEmptyClass)
{
    BhattacharyaAnalysis a;
    a.LoadSample(MakeSample({10, 20, 0, 40, 20}), 2);
    ASSERT_EQ(a.boundaries().size(), 4);
    EXPECT_FLOAT_EQ(a.boundaries()(0), 11.0f);
    EXPECT_NEAR(a.logDifferences()(0), std::log(2.0), 1e-6);
    // The third class is empty, so the steps 20 to 0 and 0 to 40 have no finite logarithm. Both
    // are stored as exactly 0, hence the exact comparison here and the tolerance on the two real
    // logarithms.
    EXPECT_EQ(a.logDifferences()(1), 0.0f);
    EXPECT_EQ(a.logDifferences()(2), 0.0f);
    EXPECT_NEAR(a.logDifferences()(3), std::log(0.5), 1e-6);
}

// Each row of the table plays a series of clicks on a fresh analysis and checks the outcome of the
// last click together with the selection it leaves. Points are counted from 1, so 0 as a click
// means no point was hit, and 0 as first or second means that end is not chosen.
TEST(BhattacharyaAnalysisTest, PickingOrderAndRefusals)
{
    // A single normal component of mean 20, s.d. 2 over classes of 1 from 10.
    const SampleLF s = MakeMixtureSample({{20, 2, 5000}}, 10, 1, 20);
    struct Case {
        const char* name;
        std::vector<int> clicks;
        PickOutcome last;
        int first, second;
    };
    // For a normal curve the log differences fall in a straight line that crosses zero at the
    // mean. With mean 20, s.d. 2 and classes of 1, the value at length x is about (20 - x) / 4, so
    // the stretch from 17 to 23 runs from about 0.75 down to -0.75 and can be estimated. A refused
    // second click keeps the first point, so the user can try again from there.
    const Case cases[] = {
        {"first click selects", {PointAt(s, 18)}, PickOutcome::FirstPoint, PointAt(s, 18), 0},
        {"same point twice", {PointAt(s, 18), PointAt(s, 18)}, PickOutcome::NotRightOfFirst, PointAt(s, 18), 0},
        {"left of first", {PointAt(s, 20), PointAt(s, 18)}, PickOutcome::NotRightOfFirst, PointAt(s, 20), 0},
        {"nowhere", {0}, PickOutcome::NoPoint, 0, 0},
        {"falling stretch", {PointAt(s, 17), PointAt(s, 23)}, PickOutcome::Estimated, PointAt(s, 17), PointAt(s, 23)},
        {"complete selection ignores clicks",
         {PointAt(s, 17), PointAt(s, 23), PointAt(s, 24)},
         PickOutcome::NoPoint,
         PointAt(s, 17),
         PointAt(s, 23)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BhattacharyaAnalysis a;
        a.LoadSample(s, 2);
        // Overwritten by every click, so that after the loop it holds the outcome of the last one;
        // earlier outcomes in a row are not checked.
        PickOutcome out = PickOutcome::NoPoint;
        for (int p : c.clicks)
            out = a.Pick(p);
        EXPECT_EQ(out, c.last);
        EXPECT_EQ(a.first(), c.first);
        EXPECT_EQ(a.last(), c.second);
    }
}

// Two ways a valid pair of points can still fail. Both clear the first point and leave no estimate
// pending, unlike a click that is not right of the first, which keeps the selection.
TEST(BhattacharyaAnalysisTest, RisingStretchAndUnestimableNumberDropTheSelection)
{
    BhattacharyaAnalysis rising;
    rising.LoadSample(MakeSample({5, 10, 20, 40, 20, 5}), 2);
    rising.Pick(1);
    // The counts double from class to class up to 40, so points 1 to 3 all have the value ln 2.
    // Their line is flat, and a slope of zero is refused just as a rising one is.
    EXPECT_EQ(rising.Pick(3), PickOutcome::NonNegativeSlope);
    EXPECT_EQ(rising.first(), 0);
    EXPECT_FALSE(rising.pending());

    // A barely falling line far above zero puts the mean thousands of classes
    // away: the picked classes hold no share of it, so no number of fish.
    const double f2 = std::exp(5.001), f3 = f2 * std::exp(5.0);
    // The two differences are 5.001 and 5.0, a slope of -0.001 a class. The line therefore reaches
    // zero 5.0 / 0.001 = 5000 classes beyond the second point. The slope is negative, so it passes
    // the slope test and is refused only when the number is worked out.
    BhattacharyaAnalysis far;
    far.LoadSample(MakeSample({1, f2, f3}), 2);
    far.Pick(1);
    EXPECT_EQ(far.Pick(2), PickOutcome::NoNumber);
    EXPECT_EQ(far.first(), 0);
    EXPECT_FALSE(far.pending());
}

// Both differences touch an empty class and are set to 0, so neither counts as a point. Picking
// must then answer NoPoint even for an index that exists.
TEST(BhattacharyaAnalysisTest, ASampleOfOneClassHasNoPoints)
{
    BhattacharyaAnalysis a;
    a.LoadSample(MakeSample({0, 12, 0}), 2);
    EXPECT_FALSE(a.HasPoints());
    EXPECT_EQ(a.Pick(1), PickOutcome::NoPoint);
}

// Follows two groups through pick, estimate and accept in order from the left. The second group
// can only be picked once accepting the first has taken its classes out of the remaining
// frequencies.
TEST(BhattacharyaAnalysisTest, AcceptRoundsZeroesAndComparesWithThePreviousGroup)
{
    const SampleLF s = MakeMixtureSample({{20, 2, 3000}, {32, 3, 2000}}, 10, 1, 35);
    BhattacharyaAnalysis a;
    a.LoadSample(s, 2);
    a.Pick(PointAt(s, 16));
    ASSERT_EQ(a.Pick(PointAt(s, 22)), PickOutcome::Estimated);
    // Copied before Accept, which drops the pending estimate; the accepted group is compared with
    // this copy below. The last point is saved for the same reason, since Accept also ends the
    // selection.
    const BhattacharyaEstimate e = *a.pending();
    EXPECT_FALSE(e.separation) << "the first group has no index";
    const int last = a.last();
    ASSERT_TRUE(a.Accept());
    const BhattacharyaGroup& g = a.groups().front();
    // Accepting rounds the mean and the s.d. to two decimals, while the number keeps the value of
    // the estimate.
    EXPECT_FLOAT_EQ(g.mean, std::round(e.mean * 100.0f) / 100.0f);
    EXPECT_FLOAT_EQ(g.sd, std::round(e.sd * 100.0f) / 100.0f);
    EXPECT_FLOAT_EQ(g.number, e.number);
    // Point p lies between classes p and p + 1, so the last picked point touches class last + 1,
    // and zeroing runs up to and including that class. The remaining frequencies are indexed from
    // 0, which makes index last + 1 the first class left untouched.
    for (int p = 1; p <= last + 1; ++p)
        EXPECT_EQ(a.remaining()(p - 1), 0.0f) << "class " << p;
    EXPECT_GT(a.remaining()(last + 1), 0.0f) << "beyond the zeroed classes the second group remains";
    EXPECT_EQ(a.first(), 0);
    EXPECT_FALSE(a.pending());

    a.Pick(PointAt(s, 29));
    ASSERT_EQ(a.Pick(PointAt(s, 35)), PickOutcome::Estimated);
    const BhattacharyaEstimate e2 = *a.pending();
    ASSERT_TRUE(e2.separation);
    // The index is the distance of the means over the average s.d.: (32 - 20) / ((2 + 3) / 2) =
    // 4.8. The wide tolerance allows for means and s.d.s that are estimated from the picked
    // stretch.
    EXPECT_NEAR(*e2.separation, 12.0 / 2.5, 0.5);
    // The index shown before Accept is that of the group as it is kept.
    ASSERT_TRUE(a.Accept());
    const BhattacharyaGroup g1 = a.groups().front(), g2 = a.groups().back();
    ASSERT_TRUE(g2.separation);
    // Exact equality holds only if the pending estimate already computes its index from the
    // rounded mean and s.d.; an index from the unrounded values would change on Accept.
    EXPECT_EQ(*g2.separation, *e2.separation);
    // The values are widened to double before they are subtracted and added, so no
    // single-precision rounding enters the difference or the sum.
    EXPECT_DOUBLE_EQ(*g2.separation, (double(g2.mean) - g1.mean) / ((double(g1.sd) + g2.sd) / 2));
}

TEST(BhattacharyaAnalysisTest, TheSameGroupsHaveOneSeparationIndexInBothWindows)
{
    // Groups found by Bhattacharya's method, then read into NORMSEP's grid
    // (from the file) and fitted there (the fit's grid): one index.
    const SampleLF s = MakeMixtureSample({{20, 2, 3000}, {34, 3, 2000}}, 10, 1, 60);
    BhattacharyaAnalysis a;
    a.LoadSample(s, 2);
    // One stretch around each mean, the left one first, because each Accept changes the
    // frequencies that the next pick works on.
    for (const auto& [from, to] : {std::pair{16.0, 22.0}, std::pair{31.0, 38.0}}) {
        a.Pick(PointAt(s, from));
        ASSERT_EQ(a.Pick(PointAt(s, to)), PickOutcome::Estimated);
        ASSERT_TRUE(a.Accept());
    }
    ASSERT_EQ(a.groups().size(), 2u);
    const std::vector<MSDGroup> stored = a.groupsForFile();
    SpreadGrid grid;
    ResetResultGrid(grid, BuildResultGridSpec(true, LengthScale{}));
    ASSERT_TRUE(LoadStoredGroups(grid, stored, 2));
    bool ok = false;
    // Compared without a tolerance: the cell's text has to carry enough digits to give back the
    // same double, so a text cut to two decimals would fail here.
    EXPECT_EQ(ConvertTextToDouble(grid.model()->Text(kSICol, 2), &ok), *a.groups()[1].separation);
    EXPECT_TRUE(ok);
    // Laid out as a fit returns it: mean, s.d., proportion, number. The proportion in column 2
    // stays 0, as the index needs only the means and the s.d.s.
    Array2<double> fitted(0, 1, 0, 3, 0.0);
    for (int i = 0; i < 2; ++i) {
        fitted(i, 0) = stored[std::size_t(i)].mean;
        fitted(i, 1) = stored[std::size_t(i)].sd;
        fitted(i, 3) = stored[std::size_t(i)].population;
    }
    SpreadGrid fit;
    const ResultGridSpec spec = BuildResultGridSpec(true, LengthScale{});
    ResetResultGrid(fit, spec);
    WriteNORMSEPResults(fit, spec, fitted);
    EXPECT_EQ(ConvertTextToDouble(fit.model()->Text(kSICol, 2)), *a.groups()[1].separation);
}

// The first group has no index at all, whereas a group whose s.d. and that of the group before sum
// to zero has the sentinel. Both the overlap warning and the text have to tell the sentinel from a
// real index.
TEST(BhattacharyaAnalysisTest, SeparationOfStoredGroupsAndItsSentinel)
{
    BhattacharyaAnalysis a;
    // Worked indices: 10 / ((2 + 3) / 2) = 4 for the second group, 10 / ((3 + 0) / 2) = 6.67 for
    // the third. The fourth would divide by (0 + 0) / 2, so it gets the sentinel.
    a.SetStoredGroups({{20, 2, 100}, {30, 3, 50}, {40, 0, 10}, {50, 0, 5}});
    ASSERT_EQ(a.groups().size(), 4u);
    EXPECT_FALSE(a.groups()[0].separation);
    EXPECT_FLOAT_EQ(*a.groups()[1].separation, 4.0f);
    EXPECT_FLOAT_EQ(*a.groups()[2].separation, 10.0f / 1.5f);
    EXPECT_EQ(*a.groups()[3].separation, kNoEstimate);
    BhattacharyaEstimate sentinel;
    sentinel.separation = kNoEstimate;
    EXPECT_FALSE(sentinel.overlaps()) << "an undefined index gives no overlap warning";
    sentinel.separation = 1.5;
    EXPECT_TRUE(sentinel.overlaps());
    sentinel.separation = -1.5;
    EXPECT_TRUE(sentinel.overlaps()) << "a group left of the one before overlaps it as much";
    // The warning follows the index as shown, rounded once to two decimals:
    // an index of 2 that double arithmetic leaves a hair below 2 is "2.00".
    const struct {
        // The warning is due when the shown index is below 2 in size. So 1.995, shown as 2.00,
        // gives none although it is below 2, while 1.994, shown as 1.99, does; the sign plays no
        // part.
        double index;
        const char* shown;
        bool warned;
    } edges[] = {{1.9999999999999998, "2.00", false}, {2.0, "2.00", false},    {1.995, "2.00", false},
                 {1.994, "1.99", true},               {-1.9999999999999998, "-2.00", false}, {21.065, "21.07", false}};
    for (const auto& edge : edges) {
        BhattacharyaEstimate e;
        e.separation = edge.index;
        EXPECT_EQ(SeparationIndexText(edge.index), edge.shown) << edge.index;
        EXPECT_EQ(e.overlaps(), edge.warned) << edge.index;
    }
    EXPECT_EQ(SeparationIndexText(kNoEstimate), "n.a");
}

// Runs the whole cycle on mixtures with known answers, one pair of picks for each component, and
// expects the groups in the order they were accepted.
TEST(BhattacharyaAnalysisTest, RecoversKnownComponentsPickedOnEachStretch)
{
    struct Case {
        const char* name;
        std::vector<KnownComponent> components;
        // boundary lengths of the two picks of each group
        std::vector<std::pair<double, double>> picks;
    };
    const Case cases[] = {
        {"two components", {{20, 2, 3000}, {34, 3, 2000}}, {{16, 22}, {31, 38}}},
        {"three components", {{20, 2, 4000}, {34, 3, 2500}, {52, 4, 1500}}, {{16, 22}, {31, 38}, {48, 56}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SampleLF s = MakeMixtureSample(c.components, 10, 1, 60);
        BhattacharyaAnalysis a;
        a.LoadSample(s, 2);
        for (const auto& [from, to] : c.picks) {
            a.Pick(PointAt(s, from));
            ASSERT_EQ(a.Pick(PointAt(s, to)), PickOutcome::Estimated) << "stretch " << from << " to " << to;
            ASSERT_TRUE(a.Accept());
        }
        ASSERT_EQ(a.groups().size(), c.components.size());
        for (std::size_t i = 0; i < c.components.size(); ++i) {
            // The method reads a straight line through a few class boundaries, so it is held only
            // to a mean within one class width and an s.d. within half of the true one: for s.d.
            // 4, anything from 2 to 6.
            EXPECT_NEAR(a.groups()[i].mean, c.components[i].mean, s.ClassInterval) << "group " << i + 1;
            EXPECT_NEAR(a.groups()[i].sd, c.components[i].sd, 0.5 * c.components[i].sd) << "group " << i + 1;
        }
    }
}

// ---- the results grid

TEST(ComponentGridTest, LayoutsOfBothWindows)
{
    for (const bool approx : {false, true}) {
        struct {
            bool approx;
        } c{approx};
        SCOPED_TRACE(c.approx);
        SpreadGrid grid;
        // Text left in a cell before the reset, at column 2 and row 3, since cells are addressed
        // column first. The row count of 0 checked below shows that the reset cleared it.
        grid.model()->SetText(2, 3, QStringLiteral("left over"));
        ResetResultGrid(grid, BuildResultGridSpec(c.approx, LengthScale{}));
        SpreadGridModel& m = grid;
        EXPECT_EQ(m.MaxCols(), 5);
        EXPECT_EQ(m.MaxRows(), 10);
        EXPECT_EQ(m.DataRowCnt(), 0);
        // The view counts its columns from 0 while the cell texts count from 1, with 0 for the row
        // headings. View column 0 is therefore the column headed Approx. Mean.
        EXPECT_EQ(grid.isColumnHidden(0), !c.approx) << "the start-mean column shows in NORMSEP only";
        EXPECT_GT(grid.ColWidth(2), 0.0);
        const QString headers[] = {"Group", "Approx. Mean", "Computed Mean", "S.D.", "Population", "S.I."};
        for (int col = 0; col <= 5; ++col)
            EXPECT_EQ(m.Text(col, 0), headers[col]);
        // NORMSEP's fitted s.d.s a decimal beyond the means; Bhattacharya's
        // with the decimals it keeps them with, the means'.
        EXPECT_EQ(m.Format(3, 1).decimals, c.approx ? 3 : 2);
        EXPECT_EQ(m.Format(2, 1).decimals, 2);
        // Classes of 0.001 m, kept as the same classes in millimetres are:
        // five decimals for the means, and for Bhattacharya's s.d.s.
        const ResultGridSpec metres = BuildResultGridSpec(c.approx, LengthScaleOf(0.001, 0.05, UnitNamed("m")));
        EXPECT_EQ(metres.Decimals, (std::vector<int>{5, 5, c.approx ? 6 : 5, 2, 3}));
        // Row 1 has no group before it to be compared with, so its index cell is plain static
        // text; from row 2 on the cell holds a number.
        EXPECT_EQ(m.Format(5, 1).type, CellType::Static);
        EXPECT_EQ(m.Format(5, 2).type, CellType::Number);
    }
}

TEST(ComponentGridTest, StoredGroupsFillTheGrid)
{
    struct Case {
        const char* name;
        std::vector<MSDGroup> groups;
        std::vector<QString> indices; // column 5, rows 1..
    };
    // The rows stay in stored order, so a mean below the one above gives a negative index: (20 -
    // 30) / 2.5 = -4. In the case with more decimals the full digits give 10 / 2.504, about 3.994,
    // where the two-decimal texts would give exactly 4.
    const Case cases[] = {
        {"one group", {{20.456, 2.5, 100}}, {"n.a."}},
        {"two groups", {{20, 2, 100}, {30, 3, 50}}, {"n.a.", "4"}},
        {"a mean below the row above", {{30, 3, 100}, {20, 2, 50}}, {"n.a.", "-4"}},
        // Every digit of the stored values, not of their two-decimal texts.
        {"stored with more decimals",
         {{20.004, 2.004, 100}, {30.004, 3.004, 50}},
         {"n.a.", NumberToText((30.004 - 20.004) / ((2.004 + 3.004) / 2))}},
        {"s.d.s summing to zero", {{20, 0, 100}, {30, 0, 50}}, {"n.a.", "n.a."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpreadGrid grid;
        ResetResultGrid(grid, BuildResultGridSpec(true, LengthScale{}));
        SpreadGridModel& m = grid;
        ASSERT_TRUE(LoadStoredGroups(m, c.groups, 2));
        EXPECT_EQ(m.DataRowCnt(), static_cast<int>(c.groups.size()));
        for (std::size_t i = 0; i < c.indices.size(); ++i)
            EXPECT_EQ(m.Text(kSICol, static_cast<int>(i) + 1), c.indices[i]);
        EXPECT_EQ(m.Text(kMeanCol, 1), FormatNumber(c.groups[0].mean, QStringLiteral("0.00")));
        EXPECT_EQ(m.Text(kApproxMeanCol, 1), m.Text(kMeanCol, 1)) << "stored means become start estimates";
    }
    SpreadGrid grid;
    ResetResultGrid(grid, BuildResultGridSpec(true, LengthScale{}));
    grid.model()->SetText(kApproxMeanCol, 1, QStringLiteral("25"));
    // With no stored groups the loader reports false and writes nothing, so start means the user
    // has typed survive.
    EXPECT_FALSE(LoadStoredGroups(grid, {}, 2));
    EXPECT_EQ(grid.model()->Text(kApproxMeanCol, 1), QStringLiteral("25")) << "no groups leave the grid alone";
}

// Twelve groups are more than the ten rows the grid has after a reset, so loading must add rows.
// The last one is mean 10 + 5 * 11 = 65 with population 10 * 12 = 120.
TEST(ComponentGridTest, EveryStoredGroupIsLoadedAndReadBack)
{
    std::vector<MSDGroup> groups;
    for (int i = 0; i < 12; ++i)
        groups.push_back({10.0 + 5 * i, 1.0, 10.0 * (i + 1)});
    SpreadGrid grid;
    ResetResultGrid(grid, BuildResultGridSpec(false, LengthScale{}));
    ASSERT_TRUE(LoadStoredGroups(grid, groups, 2));
    EXPECT_EQ(grid.MaxRows(), 12);
    const std::vector<MSDGroup> back = ReadGroupsFromGrid(grid, false);
    ASSERT_EQ(back.size(), 12u);
    EXPECT_DOUBLE_EQ(back[11].mean, 65.0);
    EXPECT_DOUBLE_EQ(back[11].population, 120.0);
}

TEST(ComponentGridTest, GroupsReadFromTheGrid)
{
    SpreadGrid grid;
    ResetResultGrid(grid, BuildResultGridSpec(false, LengthScale{}));
    SpreadGridModel& m = grid;
    // rows: full; population empty; mean empty; mean 0
    m.SetText(kMeanCol, 1, "20");
    m.SetText(kSDCol, 1, "2");
    m.SetText(kPopulationCol, 1, "100");
    m.SetText(kMeanCol, 2, "30");
    m.SetText(kSDCol, 2, "3");
    m.SetText(kSDCol, 3, "1");
    m.SetText(kMeanCol, 4, "0");
    // An empty mean reads as 0, so rows 3 and 4 both come back here with mean 0. The second
    // reading, which takes only positive means, drops them both and keeps rows 1 and 2.
    const std::vector<MSDGroup> every = ReadGroupsFromGrid(m, false);
    ASSERT_EQ(every.size(), 4u);
    EXPECT_EQ(every[1].population, 0.0) << "an empty population is written as 0";
    EXPECT_EQ(every[2].mean, 0.0);
    const std::vector<MSDGroup> positive = ReadGroupsFromGrid(m, true);
    ASSERT_EQ(positive.size(), 2u);
    EXPECT_EQ(positive[1].mean, 30.0);
}

// ---- NORMSEP

TEST(NormsepAnalysisTest, StartEstimatesFromTheGrid)
{
    struct Case {
        const char* name;
        std::vector<std::array<const char*, 3>> rows; // approx. mean, s.d., population
        const char* message;
        std::vector<double> means, sds, proportions;
    };
    // The proportions have one entry fewer than the means, because the last share follows from the
    // others: populations 30 and 10 give 30 / 40 = 0.75 alone. An empty s.d. or population becomes
    // 0. A null message marks the rows that must succeed.
    const Case cases[] = {
        {"empty grid", {}, kNoStartMeansMessage, {}, {}, {}},
        {"a row without mean", {{"20", "", ""}, {"", "3", ""}}, kMissingStartMeanMessage, {}, {}, {}},
        {"one component", {{"20", "", ""}}, nullptr, {20}, {0}, {}},
        {"means only", {{"20", "", ""}, {"30", "", ""}, {"45", "", ""}}, nullptr, {20, 30, 45}, {0, 0, 0}, {0, 0}},
        {"populations 30 and 10", {{"20", "2", "30"}, {"30", "3", "10"}}, nullptr, {20, 30}, {2, 3}, {0.75}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpreadGrid grid;
        ResetResultGrid(grid, BuildResultGridSpec(true, LengthScale{}));
        SpreadGridModel& m = grid;
        for (std::size_t r = 0; r < c.rows.size(); ++r) {
            m.SetText(kApproxMeanCol, static_cast<int>(r) + 1, c.rows[r][0]);
            m.SetText(kSDCol, static_cast<int>(r) + 1, c.rows[r][1]);
            m.SetText(kPopulationCol, static_cast<int>(r) + 1, c.rows[r][2]);
        }
        QString message;
        const std::optional<NormsepStart> start = GatherStartEstimates(m, &message);
        if (c.message) {
            EXPECT_FALSE(start);
            EXPECT_EQ(message, QString::fromLatin1(c.message));
            // Refused rows end here, as there is no start value to look into.
            continue;
        }
        ASSERT_TRUE(start);
        EXPECT_EQ(start->means.values(), c.means);
        EXPECT_EQ(start->sds.values(), c.sds);
        EXPECT_EQ(start->proportions.values(), c.proportions);
    }
}

TEST(NormsepAnalysisTest, AFitsResultsStartOnlyTheRowsTheyStillDescribe)
{
    // The grid after a fit of one component started at 30: s.d. 7.1, 5000 fish.
    const NormsepFitTrace oneWide{{"30"}, {"7.1"}, {"5000"}};
    // ... and after a fit of two components started at 17 and 35.
    const NormsepFitTrace two{{"17", "35"}, {"2", "3"}, {"3000", "2000"}};
    struct Case {
        const char* name;
        const NormsepFitTrace* trace;
        std::vector<std::array<const char*, 3>> rows; // approx. mean, s.d., population
        std::vector<double> sds, proportions;
    };
    // A value still equal to what the fit wrote is used only while its row keeps the mean that fit
    // started from; a value typed over it counts as the user's own, as in 400 / (400 + 100) = 0.8.
    // Shares depend on all components together, so moving or adding one mean sets every fitted
    // share back to 0, while the s.d.s of unmoved rows stay. Without a trace the cells are taken
    // as they stand.
    const Case cases[] = {
        {"new means over the wide fit", &oneWide, {{"17", "7.1", "5000"}, {"35", "", ""}}, {0, 0}, {0}},
        {"s.d. and number typed over the fit", &oneWide, {{"17", "2.5", "400"}, {"35", "", "100"}}, {2.5, 0}, {0.8}},
        {"refit with the same means", &two, {{"17", "2", "3000"}, {"35", "3", "2000"}}, {2, 3}, {0.6}},
        {"one mean moved", &two, {{"17", "2", "3000"}, {"38", "3", "2000"}}, {2, 0}, {0}},
        {"a third mean added", &two, {{"17", "2", "3000"}, {"35", "3", "2000"}, {"45", "", ""}}, {2, 3, 0}, {0, 0}},
        {"no trace", nullptr, {{"17", "7.1", "5000"}, {"35", "", ""}}, {7.1, 0}, {1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpreadGrid grid;
        ResetResultGrid(grid, BuildResultGridSpec(true, LengthScale{}));
        SpreadGridModel& m = grid;
        m.SetMaxRows(static_cast<int>(c.rows.size()));
        for (std::size_t r = 0; r < c.rows.size(); ++r) {
            m.SetText(kApproxMeanCol, static_cast<int>(r) + 1, c.rows[r][0]);
            m.SetText(kSDCol, static_cast<int>(r) + 1, c.rows[r][1]);
            m.SetText(kPopulationCol, static_cast<int>(r) + 1, c.rows[r][2]);
        }
        const std::optional<NormsepStart> start = GatherStartEstimates(m, nullptr, c.trace);
        ASSERT_TRUE(start);
        EXPECT_EQ(start->sds.values(), c.sds);
        EXPECT_EQ(start->proportions.values(), c.proportions);
    }
}

// Eleven components go into a ten-row grid. Component i lands in row i + 1, so the equal means of
// components 1 and 2 show in row 3, and the zero s.d.s of components 3 and 4 in row 5.
TEST(NormsepAnalysisTest, ResultsIntoTheGrid)
{
    // rows: mean, s.d., proportion, number
    Array2<double> fit(0, 10, 0, 3);
    for (int i = 0; i <= 10; ++i) {
        fit(i, 0) = 10.0 + 4 * i;
        fit(i, 1) = 1.0;
        fit(i, 2) = 1.0 / 11;
        fit(i, 3) = 10.0 * (i + 1);
    }
    fit(2, 0) = fit(1, 0); // equal means: an index of exactly 0
    fit(3, 1) = 0.0;
    fit(4, 1) = 0.0; // s.d.s summing to 0 between rows 4 and 5
    SpreadGrid grid;
    ResetResultGrid(grid, BuildResultGridSpec(true, LengthScale{}));
    SpreadGridModel& m = grid;
    // An old index in the cell that must become 0: skipping the write for a zero result would
    // leave 9.99 standing.
    m.SetText(kSICol, 3, QStringLiteral("9.99"));
    WriteNORMSEPResults(grid, BuildResultGridSpec(true, LengthScale{}), fit);
    EXPECT_EQ(m.MaxRows(), 11) << "the grid grows to every component";
    EXPECT_EQ(m.Text(kSICol, 1), QStringLiteral("n.a."));
    EXPECT_DOUBLE_EQ(ConvertTextToDouble(m.Text(kSICol, 2)), 4.0);
    EXPECT_DOUBLE_EQ(ConvertTextToDouble(m.Text(kSICol, 3)), 0.0) << "a zero index replaces the old cell";
    EXPECT_EQ(m.Text(kSICol, 5), QStringLiteral("n.a."));
    EXPECT_DOUBLE_EQ(ConvertTextToDouble(m.Text(kPopulationCol, 11)), 110.0);
    EXPECT_EQ(ReadGroupsFromGrid(m, true).size(), 11u);
    EXPECT_EQ(m.Format(kMeanCol, 11).type, CellType::Number);
}

TEST(NormsepAnalysisTest, FitRecoversKnownComponents)
{
    struct Case {
        const char* name;
        std::vector<KnownComponent> components;
        std::vector<double> startMeans;
    };
    const Case cases[] = {
        {"two components", {{20, 2, 3000}, {34, 3, 2000}}, {19, 35}},
        {"three components", {{20, 2, 4000}, {34, 3, 2500}, {52, 4, 1500}}, {21, 33, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SampleLF s = MakeMixtureSample(c.components, 10, 1, 60);
        NormsepStart start;
        const int k = static_cast<int>(c.startMeans.size());
        start.means.resize(0, k - 1);
        start.sds.resize(0, k - 1, 0.0);
        // One share fewer than components, so the upper bound is k - 2; for two components this is
        // a single entry. The zeros here and in the s.d.s give the fit nothing but the means to
        // start from.
        start.proportions.resize(0, k - 2, 0.0);
        for (int i = 0; i < k; ++i)
            start.means(i) = c.startMeans[static_cast<std::size_t>(i)];
        NormsepAnalysis a;
        a.LoadSample(s);
        const MixtureFitResult& r = a.Fit(start);
        ASSERT_TRUE(r.fitted);

        // The same as the fit called directly.
        Array1<double> sds = start.sds, props = start.proportions;
        Array1<double> f(0, s.NumClasses - 1);
        // The direct fit gets its frequencies counted from 0, while the sample's array has its own
        // lower bound, so each index is shifted by that bound.
        for (int i = 0; i < s.NumClasses; ++i)
            f(i) = s.Frequencies(s.Frequencies.lo() + i);
        // Must take the same settings as the analysis uses, or the comparison of the four result
        // columns below fails although both fits are sound.
        const MixtureFitResult direct =
            FitNormalMixture(start.means, sds, props, f, 0.15, s.LowerLimit, s.ClassInterval, 1e-8, 1);
        ASSERT_TRUE(direct.fitted);
        for (int i = 0; i < k; ++i)
            for (int col = 0; col < 4; ++col)
                EXPECT_DOUBLE_EQ(r.components(i, col), direct.components(i, col));

        for (int i = 0; i < k; ++i) {
            const KnownComponent& kc = c.components[static_cast<std::size_t>(i)];
            EXPECT_NEAR(r.components(i, 0), kc.mean, 0.2) << "component " << i + 1;
            EXPECT_NEAR(r.components(i, 1), kc.sd, 0.2) << "component " << i + 1;
            // The number may be off by 3 percent, which is 90 fish for a component of 3000 and 60
            // for one of 2000.
            EXPECT_NEAR(r.components(i, 3), kc.number, 0.03 * kc.number) << "component " << i + 1;
        }
    }
}

// Start means must increase from one component to the next. With 30 before 20 the run returns an
// unfitted result whose first message names the reason, so a caller can show it as it is.
TEST(NormsepAnalysisTest, FitFailuresComeWithTheirTexts)
{
    const SampleLF s = MakeMixtureSample({{20, 2, 3000}}, 10, 1, 30);
    NormsepStart start;
    start.means = Array1<double>(0, {30, 20}); // not increasing
    start.sds = Array1<double>(0, {0, 0});
    start.proportions = Array1<double>(0, {0});
    const MixtureFitResult r = RunNormsepFit(start, s);
    EXPECT_FALSE(r.fitted);
    ASSERT_FALSE(r.messages.empty());
    EXPECT_EQ(r.messages.front(), std::string(kMixtureUnusableMeansMessage));
}

} // namespace

// ---- the reports


namespace {
TEST(SeparationReportTest, EveryGroupIsListed)
{
    SpreadGrid grid;
    ResetResultGrid(grid, BuildResultGridSpec(false, LengthScale{}));
    std::vector<MSDGroup> groups;
    for (int i = 0; i < 12; ++i)
        groups.push_back({10.0 + 5 * i, 1.0, 10.0 * (i + 1)});
    // The fourth group, which would have had mean 25. It keeps its row in the report in both runs,
    // so the groups after it do not change their numbers.
    groups[3].mean = 0; // prints as an empty line where only positive means count
    ASSERT_TRUE(LoadStoredGroups(grid, groups, 2));
    LFQFileCopy file;
    file.path = QStringLiteral("/x.lfq");
    file.header.SpeciesName = QStringLiteral("Upeneus");
    file.header.NumClasses = 60;
    file.header.ClassInterval = 2;
    file.header.NumSamples = 2;
    file.header.Year = {1990, 1991};
    file.header.Month = {3, 5};
    file.header.Day = {12, 4};
    for (const bool positiveOnly : {true, false}) {
        SCOPED_TRACE(positiveOnly);
        const auto report = MakeSeparationReport("frmOutBhattac", "heading", file, 2, grid, positiveOnly);
        // Six values about the file, one for the sample, one more, then the twelve groups. Group g
        // is therefore value 7 + g: the first is 8, the zeroed fourth is 11 and the last is 19.
        ASSERT_EQ(report->valueCount(), 6 + 1 + 1 + 12);
        EXPECT_EQ(report->valueText(0), "/x.lfq");
        EXPECT_EQ(report->valueText(1), "Upeneus");
        EXPECT_EQ(report->valueText(3), "60");
        EXPECT_EQ(report->valueLabel(5), "Class interval:");
        EXPECT_EQ(report->valueText(5), "2");
        // The groups are those of the second sample, named by number and date.
        EXPECT_EQ(report->valueLabel(6), "Sample:");
        // Sample 2 takes the second entry of the year, month and day lists; the date is written
        // day first with two digits each, so day 4 of month 5 is 04/05.
        EXPECT_EQ(report->valueText(6), "# 2 (04/05/1991)");
        EXPECT_EQ(report->valueLabel(8), "1");
        EXPECT_TRUE(report->valueText(8).endsWith("n.a."));
        EXPECT_EQ(report->valueLabel(19), "12");
        // Bhattacharya's s.d.s with the decimals they are kept with, the means'.
        EXPECT_TRUE(report->valueText(19).startsWith("65.00\t1.00\t120\t5.000"));
        EXPECT_EQ(report->valueText(11).isEmpty(), positiveOnly);
    }
    // Without a file (nothing loaded) the report still prints, naming no sample.
    const auto empty = MakeSeparationReport("frmOutNORMSEP_Simplex", "heading", std::nullopt, 1, grid, false);
    // The values about the file and the sample keep their places and are merely empty, so the
    // positions of the groups do not depend on a file being loaded.
    EXPECT_TRUE(empty->valueText(0).isEmpty());
    EXPECT_TRUE(empty->valueText(5).isEmpty());
    EXPECT_TRUE(empty->valueText(6).isEmpty());
}
} // namespace
