/*
 * Keeps one sample number for the whole process, 0 until set.
 */
#include "shell/SampleSelection.h"

namespace {
std::int16_t currentSampleNo = 0;
}

std::int16_t CurrentSampleNo() { return currentSampleNo; }
void SetCurrentSampleNo(std::int16_t sampleNo) { currentSampleNo = sampleNo; }
