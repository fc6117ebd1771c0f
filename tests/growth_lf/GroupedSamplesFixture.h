#pragma once
// A grouped length-frequency file built in memory, as the readers leave it
// for the growth computations: the header and the sample arrays.
#include "datafiles/SharedData.h"
#include "numerics/BoundedArray.h"

#include <cstdint>
#include <vector>

struct DayMonthYear {
    int day, month, year;
};

// Samples 1..n (index 0 unused) of classes 1..nc of `ci` from midlength
// `sml`; freq[s] is the row of sample s + 1.
struct GroupedSamples {
    LFQHeader header;
    Array1<std::int16_t> day, month, year;
    Array2<double> freq;
};

GroupedSamples MakeGroupedSamples(float sml, float ci, const std::vector<DayMonthYear>& dates,
                                  const std::vector<std::vector<double>>& freq);
