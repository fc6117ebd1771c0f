#pragma once
// Small grouped length-frequency files for the window tests, written through
// the program's own file writer.
#include "GroupedSamples.h"

#include <QString>

#include <vector>

// folder/<baseName>.LFQ with the species name given, returned as its path.
QString WriteGroupedFile(const QString& folder, const QString& baseName, const QString& species, double smallestML,
                         double interval, const std::vector<GroupedSample>& samples);
