#pragma once
// Preparation of the samples of a grouped length-frequency file before a
// catch curve, a Jones and van Zalinge plot, a recruitment pattern or a
// length-structured cohort analysis is built from them: the choice of the
// samples, the transformation of the frequencies, the temporal weighting of
// each sample by the time it represents, and the pooling of the chosen
// samples into one catch per length class.
//
// Frequencies are indexed (sample, class), both from 1. Sample dates are read
// at the indices 1 .. number of samples of the month and day arrays (their
// lower bound may be 0 or 1).
#include "numerics/BoundedArray.h"

#include <cstdint>
#include <vector>

// Day of the year counted without 29 February: the days before the month in
// a non-leap year plus the day. A month outside 1 .. 12 counts no days before it.
int DayOfYearNoLeap(int month, int day);

// The factor by which temporal weighting multiplies each sample (1 .. n): the
// square root of the number of days that separate the sample from its nearer
// neighbour in sample-number order. The first sample's earlier neighbour is
// day 0 and the last sample's later neighbour is the first sample a year
// later; on a tie the earlier neighbour counts.
Array1<double> ComputeTemporalWeights(const Array1<std::int16_t>& month, const Array1<std::int16_t>& day,
                                      int numSamples);

// The transformation rules of the frequencies.
enum class CatchTransform { Raw = 1, PercentOfTotal = 2, SquareRootOfTotal = 3 };

// Transforms every sample (chosen or not) and, when weighting is asked for,
// multiplies each by its temporal weight. A sample whose total is 0 stays 0
// under the percentage and square-root rules.
Array2<double> PrepareCatchSamples(const Array2<double>& frequencies, CatchTransform rule, bool temporalWeighting,
                                   const Array1<std::int16_t>& month, const Array1<std::int16_t>& day);

// Where the preparation of the Powell-Wetherall plot differs from the catch
// curve's: the sample totals of the percentage and square-root rules are
// accumulated in single precision.
struct CatchSampleOptions {
    bool singlePrecisionTotals = false;
};
Array2<double> PrepareCatchSamples(const Array2<double>& frequencies, CatchTransform rule, bool temporalWeighting,
                                   const Array1<std::int16_t>& month, const Array1<std::int16_t>& day,
                                   const CatchSampleOptions& options);

// The first sample (1 .. numSamples) whose month lies outside 1 .. 12, whose
// day of the year temporal weighting cannot tell; 0 when every month is valid.
int FirstSampleWithInvalidMonth(const Array1<std::int16_t>& month, int numSamples);

// The catch per class (1 .. classes) summed over the chosen samples, in
// single precision. chosen[s - 1] tells whether sample s takes part.
Array1<float> PoolChosenSamples(const Array2<double>& frequencies, const std::vector<bool>& chosen);

// True when at least one sample is chosen.
bool AnySampleChosen(const std::vector<bool>& chosen);
