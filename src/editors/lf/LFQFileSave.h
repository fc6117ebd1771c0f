#pragma once
// Saving a grouped length-frequency file all or nothing. The new file is
// built beside the old one, from the empty template, with the header, the
// sample headers and the frequency matrix written in one transaction; it
// replaces the old file only once it is complete. Whatever fails on the way
// (template missing, folder write-protected, disk full, a value the file
// refuses), the old file stays exactly as it was.
#include "datafiles/SharedData.h"
#include "numerics/BoundedArray.h"

#include <QString>

#include <vector>

// frequencies(s, c): sample s = 1 .. n, class c = 1 .. m; one sample header
// per sample, header k stored as sample k. False, with the reason in error,
// when the file could not be written.
bool SaveLFQFileAtomically(const QString& path, const LFQHeader& header, const std::vector<SampleSubheader>& subheaders,
                           const Array2<double>& frequencies, QString* error = nullptr);
