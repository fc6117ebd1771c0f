#pragma once
// The sample (grid column) of the grouped length-frequency file whose header
// the sample-header dialog edits, handed from the main window to the editor.
#include <cstdint>

std::int16_t CurrentSampleNo();
void SetCurrentSampleNo(std::int16_t sampleNo);
