#pragma once
// The header of a grouped length-frequency file: read from a file, or (for
// the component-separation windows) built from the data of the file last
// read into the shared data model.
#include "datafiles/SharedData.h"

#include <QString>

enum class LFQHeaderStatus { Ok, Empty, Failed };

// Reads Grouped_LF, counts the samples of Sample_LF (distinct numbers above 0)
// and derives the classes from the largest midlength of GLF_Measures:
// round((largest - smallest) / interval) + 1, or 0 without any record.
// Empty: Grouped_LF has no row; "The file F cannot be read: it has no header
// record." has been shown and the header is blank. Failed: the file could not
// be read (the message naming the file and why in error, RefusalOfRead;
// nothing shown).
LFQHeaderStatus ReadLFQHeader(const QString& path, LFQHeader& header, QString* error = nullptr);

// ActiveDataHeader with the limits of the first and last class and the
// sample dates of the file last read (index 0 = sample 1).
LFQHeader MakeHeaderFromActiveLFQ();
