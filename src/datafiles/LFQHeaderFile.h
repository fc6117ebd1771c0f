#pragma once
// The header of a grouped length-frequency file, for the component-separation
// windows, built from the data of the file last read into the shared data
// model.
#include "datafiles/SharedData.h"

// ActiveDataHeader with the limits of the first and last class and the
// sample dates of the file last read (index 0 = sample 1).
LFQHeader MakeHeaderFromActiveLFQ();
