#pragma once
// Samples of a grouped length-frequency file built in code: one sample
// header per sample with its date, and the frequency matrix.
#include "datafiles/SharedData.h"
#include "numerics/BoundedArray.h"

#include <vector>

struct GroupedSample {
    int day, month, year;
    std::vector<double> freq; // one per class from the smallest midlength
};

// headers: sample k numbered k (from 1) with its date and the area
// "Area <k>"; freq(s, c): class c of sample s, as many classes as the
// longest sample has, the missing ones 0.
void BuildGroupedSamples(const std::vector<GroupedSample>& samples, std::vector<SampleSubheader>& headers,
                         Array2<double>& freq);
