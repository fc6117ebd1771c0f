#pragma once
// Small grouped length-frequency files for the window tests, written through
// the program's own file writer and its one way into a data file (so that a
// second write of the same name is a change every window holding it learns of).
#include "GroupedSamples.h"

#include <QString>

#include <vector>

// folder/<baseName>.LFQ with the species name given, returned as its path;
// a file of that name is replaced without a question.
QString WriteGroupedFile(const QString& folder, const QString& baseName, const QString& species, double smallestML,
                         double interval, const std::vector<GroupedSample>& samples);
