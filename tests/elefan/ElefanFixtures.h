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
// The same for another growth, mortality and set of classes.
struct StockShape {
    double loo = 60, k = 0.8, c = 0.5, wp = 0.2;
    double z = 0.9;   // total mortality, per year
    int cohorts = 5;  // yearly cohorts present
    double sml = 3;   // smallest midlength
    double ci = 2;    // class interval
};
ElefanData GrowingStockData(int samples, int classes, const StockShape& shape);

// The same samples with every length in thousandths of the unit: a file in
// millimetres written in metres (classes of 2 become classes of 0.002).
ElefanData InThousandths(const ElefanData& d);

// A data set with its restructured frequencies, as the computations take them.
struct ElefanStock {
    ElefanData data;
    ElefanRestructured restructured;
};
// The stock of GrowingStockData, restructured.
ElefanStock GrowingStock(int samples, int classes);

// A run on `n` worker threads, without progress report or cancel.
ElefanRunControl RunOnThreads(int n);

// While it lives, every run spreads over as many workers as it is allowed,
// however little work it is, and with `lastFirst` hands its pieces out last
// first; the widest run is counted from its start.
class ScopedSpreadRuns {
public:
    explicit ScopedSpreadRuns(bool lastFirst = false);
    ~ScopedSpreadRuns();
    ScopedSpreadRuns(const ScopedSpreadRuns&) = delete;
    ScopedSpreadRuns& operator=(const ScopedSpreadRuns&) = delete;
};

// A Loo below the file's upper limit (so the trace stops above 95 % of Loo)
// whose 95 %, rounded to single precision as the score rounds it, is a class
// limit: the highest limit at most `fraction` of 95 % of the upper limit that
// some Loo reaches. 0 when none does.
float LooWithCapOnClassLimit(const ElefanData& d, float fraction = 1.0f);

// Two samples of 72 classes 1 cm wide whose lower limits are whole numbers
// (10 to 81; upper limit 82): 15 January with humps at 25.5, 40.5 and 55.5 cm,
// 5 June with one at 60.5 cm and a lone class of 60 fish at 76-77 cm. At
// Loo 80, 95 % of Loo is the limit 76, and some curves trace a length of
// exactly 76 in June: it counts, in the lone class.
ElefanData CapOnClassLimitFile();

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
