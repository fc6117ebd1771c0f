#pragma once
// Small grouped length-frequency sets for the ELEFAN I tests, built in memory.
#include "analyses/growth_lf/ElefanData.h"
#include "analyses/growth_lf/ElefanRestructure.h"
#include "analyses/growth_lf/ElefanRunControl.h"
#include "analyses/growth_lf/ElefanScore.h"

#include <cstdint>
#include <vector>

struct ElefanSampleDate {
    int day, month;
};

// Samples with the given dates and frequencies (frequencies[s][c], every row
// the same length), smallest midlength sml and class interval ci.
ElefanData BuildElefanData(float sml, float ci, const std::vector<ElefanSampleDate>& dates,
                           const std::vector<std::vector<double>>& frequencies);

// A seasonal stock (Loo 60, K 0.8, C 0.5, WP 0.2) sampled monthly from
// January: `samples` samples of `classes` classes of 2 units from 3,
// one cohort a year, numbers falling with age. Deterministic.
ElefanData GrowingStockData(int samples, int classes);

// A data set with its restructured frequencies, as the computations take them.
struct ElefanStock {
    ElefanData data;
    ElefanRestructured restructured;
};
// The stock of GrowingStockData, restructured.
ElefanStock GrowingStock(int samples, int classes);

// A run on `n` worker threads, without progress report or cancel.
ElefanRunControl RunOnThreads(int n);

// A random grouped file: a few samples of random dates, each a mixture of
// humps of random height and width, with empty classes in between.
// Deterministic for a seed; with `fromZero` the first class starts at 0.
ElefanData RandomElefanFile(std::uint32_t seed, bool fromZero = false);

// The score written out step by step: every year of the trace evaluated,
// every class visited from the first, the whole working copy restored. The
// anchor ln(1 - L/Loo)/K is evaluated in double and rounded once.
float ReferenceRn(const ElefanData& d, const ElefanRestructured& r, const ElefanCurve& cv, float& esp);
// The same with the term A = ln(1 - L/Loo)/K of the anchor given.
float ReferenceRnWithAnchor(const ElefanData& d, const ElefanRestructured& r, const ElefanCurve& cv, float a,
                            float& esp);
