#include "analyses/growth_lf/ElefanSearch.h"

#include "analyses/growth_lf/ElefanScore.h"
#include "analyses/growth_lf/ElefanWork.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

QString ElefanSeedLooMessage()
{
    return QStringLiteral("Please check your input to Loo.");
}

QString ElefanSeedKMessage()
{
    return QStringLiteral("Please check your input for K (0.01 to 10.0).");
}

QString ElefanSeedCMessage()
{
    return QStringLiteral("Please check your input for C (0.0 to 1.0).");
}

QString ElefanSeedWPMessage()
{
    return QStringLiteral("Please check your input for WP.");
}

QString ElefanNegativeStepMessage()
{
    return QStringLiteral("Please check your input for the step sizes (0 or more).");
}

QString ElefanSearchStartLengthMessage()
{
    return QStringLiteral("Please check your input for the starting length (below the seed Loo).");
}

ElefanCheck CheckSearchInput(const SearchInput& in, const ElefanData& data)
{
    const QString title = QStringLiteral("Invalid Data");
    if (!(in.seedLoo > data.smallestML) || !std::isfinite(in.seedLoo))
        return ElefanCheck::Fail(ElefanSeedLooMessage(), title);
    if (!(in.seedK >= 0.01f && in.seedK <= 10.0f))
        return ElefanCheck::Fail(ElefanSeedKMessage(), title);
    if (!(in.seedC >= 0.0f && in.seedC <= 1.0f))
        return ElefanCheck::Fail(ElefanSeedCMessage(), title);
    if (!(in.seedWP >= 0.0f && in.seedWP <= 1.0f))
        return ElefanCheck::Fail(ElefanSeedWPMessage(), title);
    for (float step : {in.stepLoo, in.stepK, in.stepC, in.stepWP})
        if (!(step >= 0.0f) || !std::isfinite(step))
            return ElefanCheck::Fail(ElefanNegativeStepMessage(), title);
    if (in.constantStart && !(in.startLength < in.seedLoo))
        return ElefanCheck::Fail(ElefanSearchStartLengthMessage(), title);
    return ElefanCheck::Pass();
}

namespace {
struct Centre {
    float loo, k, c, wp;
};

// Scores candidate centres, with the constant or the best starting point.
// The trials of a pass are scored together: with a variable starting point
// the starting lengths of every (trial, sample) pair are split into a few
// parts, each one piece of work for the workers, so that the pieces are many
// and small enough to keep every worker busy to the end of the pass; the
// bests of the parts are merged per trial in sample, then length order.
class SearchScorer {
public:
    SearchScorer(const ElefanData& data, const ElefanRestructured& restructured, const SearchInput& input,
                 const ElefanRunControl& control)
        : data_(data), input_(input),
          workers_(input.constantStart ? 1 : workersFor(data, input, control)),
          parts_(partsFor(data, workers_)), scorers_(data, restructured, workers_),
          perPart_(static_cast<std::size_t>(8 * data.numSamples * parts_))
    {
        // Progress is the search's own, per pass.
        inner_.threads = workers_;
        inner_.cancel = control.cancel;
    }

    // Scores up to 8 centres. A trial whose starting point cannot be chosen
    // (no length below its Loo) keeps the one the trial before it left.
    void score(const Centre* centres, SearchRow* rows, int count, float& lastSample, float& lastLength)
    {
        const int pieces = data_.numSamples * parts_; // per trial
        if (!input_.constantStart) {
            // The best score any sample of a trial has reached so far.
            std::array<std::atomic<float>, 8> bestOfTrial;
            for (auto& b : bestOfTrial)
                b.store(ElefanScorer::kFileRangeThreshold, std::memory_order_relaxed);
            // The bounds of the trials' curves, built side by side first.
            if (workers_ > 1)
                ElefanParallelFor(count, workers_, inner_, [&](int index, int worker) {
                    const Centre& c = centres[index];
                    scorers_.get(worker).PrepareBoundsAhead({c.loo, c.k, c.c, c.wp, 0.0f, 0.0f});
                });
            ElefanParallelFor(count * pieces, workers_, inner_, [&](int index, int worker) {
                const int trial = index / pieces;
                const int piece = index % pieces;
                const Centre& c = centres[trial];
                perPart_[static_cast<std::size_t>(index)] = scorers_.get(worker).BestStartInFileRange(
                    {c.loo, c.k, c.c, c.wp, 0.0f, 0.0f}, piece / parts_ + 1, piece % parts_, parts_,
                    &bestOfTrial[static_cast<std::size_t>(trial)]);
            });
        }
        for (int i = 0; i < count; ++i) {
            const Centre& c = centres[i];
            SearchRow& row = rows[i];
            row = {c.loo, c.k, c.c, c.wp, lastSample, lastLength, 0.0f};
            if (input_.constantStart) {
                row.startSample = input_.startSample;
                row.startLength = input_.startLength;
                row.score = scorers_.get(0).ComputeRn({c.loo, c.k, c.c, c.wp, row.startSample, row.startLength});
            } else {
                const ElefanStart best = MergeBestStarts(&perPart_[static_cast<std::size_t>(i * pieces)], pieces,
                                                         ElefanScorer::kFileRangeThreshold);
                if (best.found) {
                    row.startSample = best.sample;
                    row.startLength = best.length;
                    row.score = best.score;
                }
            }
            lastSample = row.startSample;
            lastLength = row.startLength;
        }
    }

private:
    // A pass scores eight trials, each at every starting length of the file
    // in every sample (each score cut short by about half on average once a
    // good start is known); the seed stands for the trials.
    static int workersFor(const ElefanData& data, const SearchInput& input, const ElefanRunControl& control)
    {
        const float half = data.classInterval / 2.0f;
        const double lengths =
            static_cast<double>(HalfClassLengths(data.smallestML, data.largestML + half, half).size());
        const double evaluations = 8.0 * data.numSamples * lengths * 0.5 *
                                   ElefanWorkEstimate(data, input.seedLoo).evaluations(input.seedK);
        return ElefanWorkerCountForWork(control, 8 * data.numSamples, evaluations);
    }

    // Parts of a sample's starting lengths: enough for some 32 pieces per
    // worker in a pass, each of at least 4 lengths.
    static int partsFor(const ElefanData& data, int workers)
    {
        if (workers <= 1 || data.numSamples < 1)
            return 1;
        const float half = data.classInterval / 2.0f;
        const int lengths = static_cast<int>(HalfClassLengths(data.smallestML, data.largestML + half, half).size());
        const int wanted = (32 * workers + 8 * data.numSamples - 1) / (8 * data.numSamples);
        return std::clamp(wanted, 1, std::max(1, lengths / 4));
    }

    const ElefanData& data_;
    const SearchInput& input_;
    int workers_;
    int parts_;
    ElefanRunControl inner_;
    ElefanWorkerScorers scorers_;
    std::vector<ElefanStart> perPart_;
};
} // namespace

SearchResult RunAutomaticSearch(const ElefanData& data, const ElefanRestructured& restructured,
                                const SearchInput& in, const ElefanRunControl& control)
{
    SearchResult result;
    SearchScorer scorer(data, restructured, in, control);
    const float looFloor = data.smallestML + data.classInterval;

    float lastSample = in.startSample;
    float lastLength = in.startLength;
    const Centre seed{in.seedLoo, in.seedK, in.seedC, in.seedWP};
    SearchRow centre;
    scorer.score(&seed, &centre, 1, lastSample, lastLength);
    result.rows.push_back(centre);
    float best = centre.score;

    float m = 1.0f;
    while (m < 7.0f) {
        if (control.cancelled()) {
            result.cancelled = true;
            return result;
        }
        if (control.progress)
            control.progress(static_cast<int>(m), kSearchPasses);
        // The eight trials: each parameter m steps up and down from the
        // centre, held within its range.
        std::array<Centre, 8> centres;
        for (int i = 0; i < 8; ++i) {
            Centre t{centre.loo, centre.k, centre.c, centre.wp};
            switch (i) {
            case 0: t.loo = std::max(centre.loo + m * in.stepLoo, looFloor); break;
            case 1: t.loo = std::max(centre.loo - m * in.stepLoo, looFloor); break;
            case 2: t.k = std::min(centre.k + m * in.stepK, 10.0f); break;
            case 3: t.k = std::max(centre.k - m * in.stepK, 0.01f); break;
            case 4: t.c = std::min(centre.c + m * in.stepC, 1.0f); break;
            case 5: t.c = std::max(centre.c - m * in.stepC, 0.0f); break;
            case 6: t.wp = std::min(centre.wp + m * in.stepWP, 1.0f); break;
            default: t.wp = std::max(centre.wp - m * in.stepWP, 0.0f); break;
            }
            centres[static_cast<std::size_t>(i)] = t;
        }
        std::array<SearchRow, 8> trials;
        scorer.score(centres.data(), trials.data(), 8, lastSample, lastLength);
        if (control.cancelled()) {
            result.cancelled = true;
            return result;
        }
        // A move is taken only when its trial beats the best score and every
        // other trial of the pass; a tie at the top moves nothing.
        for (int i = 0; i < 8; ++i) {
            const SearchRow& t = trials[static_cast<std::size_t>(i)];
            if (!(t.score > best))
                continue;
            bool highest = true;
            for (int j = 0; j < 8 && highest; ++j)
                if (j != i && !(t.score > trials[static_cast<std::size_t>(j)].score))
                    highest = false;
            if (highest) {
                centre = t;
                best = t.score;
                result.rows.push_back(centre);
                m = 0.0f;
                break;
            }
        }
        m = m + 1.0f;
    }
    if (control.progress)
        control.progress(kSearchPasses, kSearchPasses);
    return result;
}
