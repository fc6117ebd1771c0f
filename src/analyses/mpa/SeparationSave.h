#pragma once
// Saving a sample's groups from a component-separation window: refused when
// the length-frequency file they were separated from has changed since
// (ResultsSave), refuses a name where no file can be written (a folder)
// before it asks anything, asks before a new means-and-s.d. file is created, writes all
// or nothing and says why when it could not. True only when the groups are in
// the file.
#include "datafiles/MSDWriter.h"

#include <vector>

class ResultSources;

bool SaveGroupsToMSD(ResultSources& sources, const QString& msdPath, const MSDHeader& header, MSDHeaderRule rule, const MSDSampleDate& date,
                     const std::vector<MSDGroup>& groups);
