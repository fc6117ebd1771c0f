#pragma once
// The small buttons that the windows analysing a grouped length-frequency
// file share: "..." to open another file and "?" beside temporal weighting.
#include <QString>

// The open dialog of "...": title "Open...", grouped frequencies, in the
// program's folder. Empty when cancelled.
QString AskGroupedFileName();

// The help message of "?" beside the temporal-weighting check box.
void ShowTemporalWeightingHelp();
