#pragma once
// Catches of the mortality and selection tests built in code, and the grouped
// files that hold them.
#include "analyses/mortality/Gillnet.h"
#include "numerics/BoundedArray.h"

#include <QString>

// Two samples (rows 1 and 2) caught by the two nets from a population of N
// fish per class, each net with its own curve: class i at sml + (i - 1)·ci.
Array2<double> NetCatches(GillnetModel model, double LmA, double LmB, double s, int classes, double sml, double ci,
                          double N = 1e6);

// A grouped file in the folder holding the frequencies f (sample s in row s,
// dated the 1st of month s of 2000), classes of ci from sml, in the unit
// given; the test fails when it cannot be written.
QString WriteCatchFile(const QString& folder, const QString& name, const QString& species, const QString& otherId,
                       double sml, double ci, const Array2<double>& f, const QString& unit = QStringLiteral("cm"));
