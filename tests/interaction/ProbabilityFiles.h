#pragma once
// Small probabilities-of-capture files for the window tests.
#include <QString>

#include <vector>

// One class a centimetre from 10 cm with each probability given, written to
// file (species "Nemipterus", "Trawl", cm); returns file.
QString WriteProbabilityFile(const QString& file, const std::vector<float>& probabilities);
