// Automatic search for the growth parameters and the response-surface report.
#include "ElefanFixtures.h"
#include "analyses/growth_lf/ElefanRestructure.h"
#include "analyses/growth_lf/ElefanScore.h"
#include "analyses/growth_lf/ElefanSearch.h"
#include "analyses/growth_lf/ElefanSurfaceTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>

namespace {
// The static local is built on the first call and then shared by the tests that ask for it, so the
// stock is generated and restructured once. It is handed out as const because a change made by one
// test would carry over into the next.
const ElefanStock& stock()
{
    static const ElefanStock s = GrowingStock(5, 30);
    return s;
}

// Only the two seeds and the Loo and K steps are set. Everything else keeps the defaults of
// SearchInput, and the tests lean on that: C and WP must not move unless a test gives them a step.
SearchInput defaultSteps(float loo, float k)
{
    SearchInput in;
    in.seedLoo = loo;
    in.seedK = k;
    in.stepLoo = 0.1f;
    in.stepK = 0.1f;
    return in;
}

// Each comparison adds 0 or 1, so the sum is the number of parameters that differ. Exact
// comparison is intended, since a parameter that was not moved has to come through bit for bit.
// The starting point is left out because it may change along with any move.
int changedParameters(const SearchRow& a, const SearchRow& b)
{
    return (a.loo != b.loo) + (a.k != b.k) + (a.c != b.c) + (a.wp != b.wp);
}
} // namespace

TEST(ElefanSearch, AcceptedMovesClimbOneParameterAtATime)
{
    const ElefanStock& s = stock();
    const SearchInput in = defaultSteps(50, 0.4f);
    ASSERT_TRUE(CheckSearchInput(in, s.data).ok);
    // The run on one thread is the baseline for the parallel run at the end of the test.
    const SearchResult result = RunAutomaticSearch(s.data, s.restructured, in, RunOnThreads(1));
    ASSERT_FALSE(result.cancelled);
    // Three rows mean at least two accepted moves after the seed, so the loop below has something
    // to compare.
    ASSERT_GE(result.rows.size(), 3u);
    EXPECT_EQ(result.rows[0].loo, 50.0f);
    EXPECT_EQ(result.rows[0].k, 0.4f);
    ElefanScorer scorer(s.data, s.restructured);
    for (std::size_t i = 0; i < result.rows.size(); ++i) {
        const SearchRow& row = result.rows[i];
        // The starting point stored with a row is the one that reached its score.
        EXPECT_EQ(scorer.ComputeRn({row.loo, row.k, row.c, row.wp, row.startSample, row.startLength}), row.score)
            << "row " << i;
        // ... and it is the best over every sample and length of the file.
        EXPECT_EQ(scorer.BestStartInFileRange({row.loo, row.k, row.c, row.wp, 0, 0}).score, row.score);
        EXPECT_EQ(row.c, 0.0f); // steps 0: C and WP stay at the seed
        EXPECT_EQ(row.wp, 0.0f);
        if (i == 0)
            continue;
        // Row 0 is the seed and has no predecessor, hence the skip above.
        const SearchRow& before = result.rows[i - 1];
        EXPECT_GT(row.score, before.score) << "row " << i;
        // Exactly one change is also what makes the next step valid: if Loo is unchanged, the
        // difference in K must be the move.
        EXPECT_EQ(changedParameters(before, row), 1) << "row " << i;
        // The move is a whole number 1..6 of steps.
        const float moved = row.loo != before.loo ? (row.loo - before.loo) / 0.1f : (row.k - before.k) / 0.1f;
        // Moves go up or down, so only the size counts. From Loo 50 to 50.3 the quotient is about
        // 3; single-precision rounding leaves it slightly off a whole number, which the tolerance
        // of 0.01 absorbs.
        const float m = std::fabs(moved);
        EXPECT_NEAR(m, std::nearbyint(m), 1e-2) << "row " << i;
        EXPECT_GE(std::nearbyint(m), 1.0f);
        EXPECT_LE(std::nearbyint(m), 6.0f);
    }
    // Parallel workers give the same rows (the file is too small to pay for
    // them: spread it anyway).
    const ScopedSpreadRuns spread;
    const SearchResult parallel = RunAutomaticSearch(s.data, s.restructured, in, RunOnThreads(8));
    // Without this check the comparison could pass with one worker compared against another single
    // worker.
    EXPECT_GE(ElefanWidestRun(), 2);
    ASSERT_EQ(parallel.rows.size(), result.rows.size());
    // The values are compared without tolerance, starting points included, so a tie between two
    // starts must be settled the same way however the work is divided.
    for (std::size_t i = 0; i < result.rows.size(); ++i) {
        EXPECT_EQ(parallel.rows[i].loo, result.rows[i].loo);
        EXPECT_EQ(parallel.rows[i].k, result.rows[i].k);
        EXPECT_EQ(parallel.rows[i].startSample, result.rows[i].startSample);
        EXPECT_EQ(parallel.rows[i].startLength, result.rows[i].startLength);
        EXPECT_EQ(parallel.rows[i].score, result.rows[i].score);
    }
}

// With no step there is no trial to accept, so the result is the seed row alone, yet the passes
// are still run and reported.
TEST(ElefanSearch, ZeroStepsKeepTheSeed)
{
    const ElefanStock& s = stock();
    SearchInput in = defaultSteps(50, 0.6f);
    in.stepLoo = in.stepK = 0;
    std::vector<int> passes;
    ElefanRunControl control = RunOnThreads(2);
    // The callback writes to a local vector by reference, so the vector has to outlive the search.
    // The total must be the same at each report.
    control.progress = [&](int m, int total) {
        EXPECT_EQ(total, kSearchPasses);
        passes.push_back(m);
    };
    const SearchResult result = RunAutomaticSearch(s.data, s.restructured, in, control);
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0].loo, 50.0f);
    // Seven reports are expected: one for each of the passes 1 to 6, then 6 once more at the end.
    EXPECT_EQ(passes, (std::vector<int>{1, 2, 3, 4, 5, 6, 6}));
}

TEST(ElefanSearch, ConstantStartingPointIsKeptInEveryRow)
{
    const ElefanStock& s = stock();
    SearchInput in = defaultSteps(55, 0.5f);
    in.constantStart = true;
    in.startSample = 3;
    in.startLength = 21;
    // A step for C lets the search try C as well, which gives the 0 to 1 range check below
    // something to guard.
    in.stepC = 0.1f;
    const SearchResult result = RunAutomaticSearch(s.data, s.restructured, in, RunOnThreads(4));
    // At least one accepted move is needed, otherwise only the seed would show that the starting
    // point is kept.
    ASSERT_GE(result.rows.size(), 2u);
    ElefanScorer scorer(s.data, s.restructured);
    for (const SearchRow& row : result.rows) {
        EXPECT_EQ(row.startSample, 3.0f);
        EXPECT_EQ(row.startLength, 21.0f);
        // Scoring again with the literal 3 and 21 shows that the row's score was reached from the
        // fixed start and not from a better one.
        EXPECT_EQ(scorer.ComputeRn({row.loo, row.k, row.c, row.wp, 3, 21}), row.score);
        EXPECT_GE(row.c, 0.0f);
        EXPECT_LE(row.c, 1.0f);
    }
}

TEST(ElefanSearch, TrialsWithLooAtOrBelowTheConstantStartingLengthNeverWin)
{
    // A seed Loo just above the starting length: the Loo-down trials would put
    // Loo at or below it; they score 0 and the search still runs.
    const ElefanStock& s = stock();
    // One step of 1 down from 21.1 gives 20.1, below the starting length 21, where the curve is
    // undefined.
    SearchInput in = defaultSteps(21.1f, 0.5f);
    in.constantStart = true;
    in.startSample = 2;
    in.startLength = 21;
    in.stepLoo = 1;
    const SearchResult result = RunAutomaticSearch(s.data, s.restructured, in, RunOnThreads(1));
    for (const SearchRow& row : result.rows) {
        EXPECT_GT(row.loo, 21.0f);
        EXPECT_GT(row.score, 0.0f);
    }
}

TEST(ElefanSearch, SeedsAndStepsAreChecked)
{
    const ElefanStock& s = stock(); // smallest midlength 3, class interval 2
    struct Case {
        const char* name;
        SearchInput input;
        QString text; // empty: accepted
    };
    // Each case starts from a fresh, valid input (Loo 50, K 1) and applies its own change, so a
    // refusal can only come from that change.
    const auto with = [](auto change) {
        SearchInput in = defaultSteps(50, 1);
        change(in);
        return in;
    };
    // The cases sit on the limits. K of 0.01 and 10 are accepted, so both ends belong to the
    // range. Loo must exceed the smallest midlength 3, but 4 is enough although it is still the
    // upper limit of the first class.
    const Case cases[] = {
        {"Loo at the smallest midlength", with([](SearchInput& i) { i.seedLoo = 3; }), ElefanSeedLooMessage()},
        {"Loo inside the first class", with([](SearchInput& i) { i.seedLoo = 4; }), QString()},
        {"K 0.009", with([](SearchInput& i) { i.seedK = 0.009f; }), ElefanSeedKMessage()},
        {"K 0.01", with([](SearchInput& i) { i.seedK = 0.01f; }), QString()},
        {"K 10", with([](SearchInput& i) { i.seedK = 10; }), QString()},
        {"K 10.01", with([](SearchInput& i) { i.seedK = 10.01f; }), ElefanSeedKMessage()},
        {"C above 1", with([](SearchInput& i) { i.seedC = 1.1f; }), ElefanSeedCMessage()},
        {"WP below 0", with([](SearchInput& i) { i.seedWP = -0.1f; }), ElefanSeedWPMessage()},
        {"negative Loo step", with([](SearchInput& i) { i.stepLoo = -0.1f; }), ElefanNegativeStepMessage()},
        {"negative K step", with([](SearchInput& i) { i.stepK = -0.1f; }), ElefanNegativeStepMessage()},
        {"negative C step", with([](SearchInput& i) { i.stepC = -0.1f; }), ElefanNegativeStepMessage()},
        {"negative WP step", with([](SearchInput& i) { i.stepWP = -0.1f; }), ElefanNegativeStepMessage()},
        {"constant start at Loo", with([](SearchInput& i) {
             // The starting length equals the seed Loo of 50, which is already refused. The same
             // length passes in the next case because the start is not constant there.
             i.constantStart = true;
             i.startSample = 1;
             i.startLength = 50;
         }),
         ElefanSearchStartLengthMessage()},
        {"variable start ignores the lists", with([](SearchInput& i) { i.startLength = 50; }), QString()},
        // The first failing check is reported.
        {"K and WP wrong", with([](SearchInput& i) {
             // Both values are out of range, and the K message is expected, so K has to be checked
             // before WP.
             i.seedK = 0;
             i.seedWP = 2;
         }),
         ElefanSeedKMessage()},
    };
    for (const Case& c : cases) {
        const ElefanCheck check = CheckSearchInput(c.input, s.data);
        EXPECT_EQ(check.ok, c.text.isEmpty()) << c.name;
        EXPECT_EQ(check.message.text, c.text) << c.name;
        if (!check.ok) {
            EXPECT_EQ(check.message.title, QStringLiteral("Invalid Data")) << c.name;
        }
    }
    // The table compares messages with the functions that supply them, so the wording itself is
    // pinned here.
    EXPECT_EQ(ElefanSeedKMessage(), QStringLiteral("Please check your input for K (0.01 to 10.0)."));
}

TEST(ElefanSearch, CancelEndsTheSearch)
{
    const ElefanStock& s = stock();
    // The flag is atomic because the search may read it from worker threads while the callback
    // sets it. The control holds only its address, so it must live until the search returns.
    std::atomic<bool> cancel{false};
    ElefanRunControl control = RunOnThreads(2);
    control.cancel = &cancel;
    control.progress = [&](int, int) { cancel = true; };
    const SearchResult result = RunAutomaticSearch(s.data, s.restructured, defaultSteps(50, 0.4f), control);
    EXPECT_TRUE(result.cancelled);
    // The flag goes up at the first progress report, before any move is accepted, so a single row
    // remains.
    EXPECT_EQ(result.rows.size(), 1u);
}

TEST(ElefanSurfaceReport, TableHoldsHeaderParametersAndSurface)
{
    const ElefanStock& s = stock();
    // Loo runs from 30 to 70 and K from 0.1 to 2.1, with 21 values each: steps of 2 and 0.1.
    const ResponseSurface surface =
        ComputeELEFANResponseSurface(s.data, s.restructured, {30, 70, 0.1f, 2.1f, 0, 0, 2, 11}, RunOnThreads(2));
    SurfaceReportInput in;
    in.fileTexts = {"/data/a.lfq", "Sp. one", "Reef", "2", "61", "cm"};
    // The C and WP texts are printed as handed over and not derived from the surface, which was
    // computed with a WP of 0 while the report shows 0.50.
    in.cText = "0.00";
    in.wpText = "0.50";
    in.date = "12/12/2026";
    in.surface = &surface;
    in.looDecimals = 2;
    const std::vector<QStringList> cells = BuildSurfaceReportCells(in);
    // The 22 columns are one for K and 21 for Loo. Row 13 holds the Loo headings, rows 14 to 34
    // the 21 values of K, and row 35 stays empty.
    ASSERT_EQ(cells.size(), 35u);
    for (const QStringList& row : cells)
        ASSERT_EQ(row.size(), 22);
    // Takes column first, then row, both counted from 1 as in a spreadsheet.
    const auto cell = [&](int c, int r) { return cells[static_cast<std::size_t>(r - 1)][c - 1]; };
    EXPECT_EQ(cell(1, 1), "Tanvo II: Orv-Tessik Stock Assessment Tools");
    EXPECT_EQ(cell(1, 2), "ELEFAN 1 Method");
    EXPECT_EQ(cell(1, 3), "Report Generated: 12/12/2026");
    EXPECT_EQ(cell(1, 5), "Parameters");
    EXPECT_EQ(cell(1, 6), "Filename: /data/a.lfq");
    EXPECT_EQ(cell(1, 8), "Other identifier: Reef");
    EXPECT_EQ(cell(1, 11), "Unit of measurement: cm");
    EXPECT_EQ(cell(6, 7), "Other Growth Parameters");
    EXPECT_EQ(cell(6, 8), "Amplitude of oscillation (C): 0.00");
    EXPECT_EQ(cell(6, 9), "Winter Point (WP): 0.50");
    EXPECT_EQ(cell(1, 13), "K\\Loo");
    EXPECT_EQ(cell(2, 13), "30.00");
    EXPECT_EQ(cell(3, 13), "32.00");
    EXPECT_EQ(cell(22, 13), "70.00");
    EXPECT_EQ(cell(1, 14), "0.10");
    EXPECT_EQ(cell(1, 15), "0.20");
    EXPECT_EQ(cell(1, 34), "2.10");
    // Column 5 is the 4th Loo (36) and row 20 the 7th K (0.7), hence score(4, 7): Loo index first,
    // both counted from 1.
    EXPECT_EQ(cell(5, 20), QString::number(static_cast<double>(surface.score(4, 7)), 'f', 3));
    EXPECT_EQ(cell(5, 20).section('.', 1).size(), 3);
    EXPECT_TRUE(cell(1, 35).isEmpty());
    EXPECT_TRUE(cell(2, 1).isEmpty());

    const QString text = SurfaceReportText(cells);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 35); // rows 1..34 and the empty rest after the last line end
    // The list counts from 0, so entry 12 is row 13, the heading row.
    EXPECT_EQ(lines[12].split('\t').size(), 22);
    EXPECT_TRUE(lines[12].startsWith("K\\Loo\t30.00\t32.00"));
    EXPECT_TRUE(lines[0].startsWith("Tanvo II"));
}

TEST(ElefanSearch, ALengthAtNinetyFivePercentOfLooCountsOnAnyNumberOfThreads)
{
    // Without steps the search keeps its seed, with the best starting point
    // over every sample and every length of the file; 95 % of Loo 80 is the
    // class limit 76 cm, where a lone class in June holds a peak that only a
    // length of exactly 76 reaches. Pruning must not change the start, on any
    // number of threads and whichever piece finishes first.
    const ElefanData d = CapOnClassLimitFile();
    const ElefanRestructured r = RestructureData(d);
    ASSERT_TRUE(CheckElefanData(d, r).ok);
    const float half = d.classInterval / 2.0f;
    for (float k : {0.31f, 1.0f}) {
        float best = 0, bestSample = 0, bestLength = 0, esp = 0;
        // This exhaustive loop is the yardstick: it scores every sample from 1 and every length in
        // half-class steps with the reference score, skipping nothing but lengths at or above Loo.
        for (int s = 1; s <= d.numSamples; ++s)
            for (float l = d.smallestML; l <= d.largestML + half; l += half) {
                if (!(l < 80.0f))
                    continue;
                const float score = ReferenceRn(d, r, {80, k, 0, 0, static_cast<float>(s), l}, esp);
                // The strict comparison keeps the first of equal scores, that is the lowest sample
                // and then the shortest length. The search has to break ties the same way.
                if (score > best) {
                    best = score;
                    bestSample = static_cast<float>(s);
                    bestLength = l;
                }
            }
        SearchInput in;
        in.seedLoo = 80;
        in.seedK = k;
        ASSERT_TRUE(CheckSearchInput(in, d).ok);
        for (bool lastFirst : {false, true}) {
            // The file is far too small to pay for a second worker: spread it anyway.
            const ScopedSpreadRuns spread(lastFirst);
            for (int threadCount : {1, 2, 8})
                for (int run = 0; run < 3; ++run) {
                    // Thread timing differs from run to run, so each thread count is tried three
                    // times.
                    const SearchResult result = RunAutomaticSearch(d, r, in, RunOnThreads(threadCount));
                    ASSERT_EQ(result.rows.size(), 1u);
                    const SearchRow& row = result.rows[0];
                    const std::string where = "K " + std::to_string(k) + ", " + std::to_string(threadCount) +
                                              " threads, " + (lastFirst ? "last piece first" : "first piece first") +
                                              ", run " + std::to_string(run);
                    EXPECT_EQ(row.score, best) << where;
                    EXPECT_EQ(row.startSample, bestSample) << where;
                    EXPECT_EQ(row.startLength, bestLength) << where;
                }
            // Checked after all thread counts, because the run with one thread cannot show any
            // spreading.
            EXPECT_GE(ElefanWidestRun(), 2) << "K " << k << ": the search never ran on several workers";
        }
    }
}
