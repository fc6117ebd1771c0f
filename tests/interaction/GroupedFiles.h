#pragma once
// Small grouped length-frequency files for the window tests, written through
// the program's own file writer.
#include "datafiles/LFQWriter.h"

#include <QString>

#include <vector>

struct GroupedSample {
    int day, month, year;
    std::vector<double> freq; // from the smallest midlength up
};

// folder/<baseName>.LFQ with the species name given, returned as its path.
QString WriteGroupedFile(const QString& folder, const QString& baseName, const QString& species, double smallestML,
                         double interval, const std::vector<GroupedSample>& samples);
