/*
 * Copies the shared ActiveDataHeader and adds the outer class limits and the sample dates from the
 * shared date arrays, so a file must have been read into them first.
 */
#include "datafiles/LFQHeaderFile.h"

#include <algorithm>

LFQHeader MakeHeaderFromActiveLFQ()
{
    LFQHeader h;
    const LFQHeader& a = ActiveDataHeader;
    h.FileName = a.FileName;
    h.SpeciesName = a.SpeciesName;
    h.OtherID = a.OtherID;
    h.Unit = a.Unit;
    h.MeasurementType = a.MeasurementType;
    h.Remarks = a.Remarks;
    h.ClassInterval = a.ClassInterval;
    h.SmallestML = a.SmallestML;
    h.LargestML = a.LargestML;
    h.NumSamples = a.NumSamples;
    h.NumClasses = a.NumClasses;
    // Midlengths are class centres: a smallest midlength of 10 with interval 2 gives a lower limit
    // of 9.
    h.LowerLimit = h.SmallestML - h.ClassInterval / 2;
    h.UpperLimit = h.LargestML + h.ClassInterval / 2;
    // A negative count would become a huge size in the assign calls.
    const int n = std::max(h.NumSamples, 0);
    h.Year.assign(static_cast<std::size_t>(n), 0);
    h.Month.assign(static_cast<std::size_t>(n), 0);
    h.Day.assign(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        const int s = i + 1;
        // A sample past the end of a date array keeps its 0.
        if (s <= SampleYear.hi())
            h.Year[static_cast<std::size_t>(i)] = SampleYear(s);
        if (s <= SampleMonth.hi())
            h.Month[static_cast<std::size_t>(i)] = SampleMonth(s);
        if (s <= SampleDay.hi())
            h.Day[static_cast<std::size_t>(i)] = SampleDay(s);
    }
    return h;
}
