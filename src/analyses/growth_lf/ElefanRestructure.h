#pragma once
// Restructuring of length frequencies, the first step of ELEFAN I (Pauly and
// David 1981; Pauly 1987): within each sample a class above its five-class
// running average becomes a positive value (a peak), one below it a negative
// value (a trough), and the troughs are scaled to balance the peaks. The
// available sum of peaks (ASP) is the largest score a growth curve can collect.
#include "analyses/growth_lf/ElefanData.h"
#include "numerics/BoundedArray.h"

struct ElefanRestructured {
    // R(s, c), s = 0..N, c = 0..NC+2; sample 0 and classes 0, NC+1, NC+2 hold 0.
    Array2<float> RestructuredFrequencies;
    float AvailableSumOfPeaks = 0;
};

// Preconditions: N >= 1, NC >= 1, CI > 0 (CheckElefanData tests them).
ElefanRestructured RestructureData(const ElefanData& data);

// Refuses data that cannot be scored: a non-positive class interval, lengths
// too large for steps of half a class to change them in single precision
// (ElefanLengthStepsDistinct), a sampling month outside 1..12, or samples without a
// peak to score (ASP = 0: no fish, or single-class samples only).
ElefanCheck CheckElefanData(const ElefanData& data, const ElefanRestructured& restructured);

// Whether steps of half a class change every length of the file, in single precision.
bool ElefanLengthStepsDistinct(const ElefanData& data);

// Message texts of CheckElefanData.
QString ElefanNoFishMessage();
QString ElefanClassIntervalMessage();
QString ElefanMonthMessage(int sample);
QString ElefanLengthStepMessage();
