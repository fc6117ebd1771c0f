#pragma once
// Automatic search for the ELEFAN I growth parameters: a pattern search
// (after Hooke and Jeeves 1961) from a seed over Loo, K, C and WP. Each pass
// tries the eight moves of one step multiple m up and down each parameter;
// a move is taken only when it beats the best score so far and every other
// trial of the pass, and then m starts again at 1. The search ends after six
// passes in a row without a move.
#include "analyses/growth_lf/ElefanData.h"
#include "analyses/growth_lf/ElefanRestructure.h"
#include "analyses/growth_lf/ElefanRunControl.h"

#include <vector>

struct SearchInput {
    float seedLoo = 0, seedK = 0, seedC = 0, seedWP = 0;
    float stepLoo = 0, stepK = 0, stepC = 0, stepWP = 0;
    // "Constant starting point": every trial passes through this sample and
    // length; otherwise each trial takes its best starting point.
    bool constantStart = false;
    float startSample = 0, startLength = 0;
};

// One row of the result table: a centre and its score.
struct SearchRow {
    float loo = 0, k = 0, c = 0, wp = 0;
    float startSample = 0, startLength = 0;
    float score = 0;
};

struct SearchResult {
    // The seed, then one row per accepted move, each scoring strictly higher;
    // the last row is the result. The starting point of a row is the one with
    // which its own score was reached.
    std::vector<SearchRow> rows;
    bool cancelled = false;
};

// Step multiples tried per pass: 1..6.
inline constexpr int kSearchPasses = 6;

// In this order: seed Loo above the smallest midlength, seed K in 0.01..10,
// seed C and WP in 0..1, no negative step, and with a constant starting
// point a starting length below the seed Loo.
ElefanCheck CheckSearchInput(const SearchInput& input, const ElefanData& data);

// Runs the search. Progress reports the step multiple of the current pass
// (of 6), as the window's progress bar shows it; with a variable starting
// point the samples of every trial, each in a few parts of its starting
// lengths, are spread over up to control.threads workers (as many as the
// work pays for).
SearchResult RunAutomaticSearch(const ElefanData& data, const ElefanRestructured& restructured,
                                const SearchInput& input, const ElefanRunControl& control = {});

// Message texts of the checks.
QString ElefanSeedLooMessage();
QString ElefanSeedKMessage();
QString ElefanSeedCMessage();
QString ElefanSeedWPMessage();
QString ElefanNegativeStepMessage();
QString ElefanSearchStartLengthMessage();
