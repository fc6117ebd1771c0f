/*
 * Turns dates and zero-based rows of frequencies into a header and one-based sample arrays, so
 * that a growth computation can be tested without reading a file.
 */
#include "GroupedSamplesFixture.h"

GroupedSamples MakeGroupedSamples(float sml, float ci, const std::vector<DayMonthYear>& dates,
                                  const std::vector<std::vector<double>>& freq)
{
    const int n = static_cast<int>(dates.size());
    // The first row sets the number of classes, so every later row needs at least nc values; at()
    // throws when freq is empty.
    const int nc = static_cast<int>(freq.at(0).size());
    GroupedSamples g{{}, {0, n}, {0, n}, {0, n}, {0, n, 0, nc, 0.0}};
    g.header.NumSamples = n;
    g.header.NumClasses = nc;
    g.header.SmallestML = sml;
    g.header.ClassInterval = ci;
    // Midlength of the last class: 11 + 4 * 2 = 19 for five classes of 2 from 11.
    g.header.LargestML = sml + (nc - 1) * ci;
    for (int s = 1; s <= n; ++s) {
        const DayMonthYear& d = dates[static_cast<std::size_t>(s - 1)];
        g.day(s) = static_cast<std::int16_t>(d.day);
        g.month(s) = static_cast<std::int16_t>(d.month);
        g.year(s) = static_cast<std::int16_t>(d.year);
        for (int c = 1; c <= nc; ++c)
            g.freq(s, c) = freq[static_cast<std::size_t>(s - 1)][static_cast<std::size_t>(c - 1)];
    }
    return g;
}
