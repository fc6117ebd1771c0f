#pragma once
// Saving a sample's groups from a component-separation window: asks before a
// new means-and-s.d. file is created, writes all or nothing and says why when
// it could not. True only when the groups are in the file.
#include "datafiles/MSDWriter.h"

#include <vector>

bool SaveGroupsToMSD(const QString& msdPath, const MSDHeader& header, MSDHeaderRule rule, const MSDSampleDate& date,
                     const std::vector<MSDGroup>& groups);
