/*
 * Turns a list of samples into the two forms a grouped file is held in, a header per sample and
 * one matrix, replacing what both held before.
 */
#include "GroupedSamples.h"

#include <algorithm>

void BuildGroupedSamples(const std::vector<GroupedSample>& samples, std::vector<SampleSubheader>& headers,
                         Array2<double>& freq)
{
    std::size_t classes = 0;
    for (const GroupedSample& s : samples)
        classes = std::max(classes, s.freq.size());
    // Both indexes run from 1. Samples of 3 and 5 classes give 5 columns, and classes 4 and 5 of
    // the first keep this 0.0.
    freq.resize(1, static_cast<int>(samples.size()), 1, static_cast<int>(classes), 0.0);
    headers.clear();
    for (std::size_t k = 0; k < samples.size(); ++k) {
        SampleSubheader h;
        h.SampleNo = static_cast<int>(k) + 1;
        h.Sampling_Day = samples[k].day;
        h.Sampling_Month = samples[k].month;
        h.Sampling_Year = samples[k].year;
        h.Area = QStringLiteral("Area %1").arg(k + 1);
        headers.push_back(h);
        for (std::size_t c = 0; c < samples[k].freq.size(); ++c)
            freq(static_cast<int>(k) + 1, static_cast<int>(c) + 1) = samples[k].freq[c];
    }
}
