#pragma once
// The parts the two component-separation windows (Bhattacharya's method and
// NORMSEP) build alike: the General page that shows the file, the sample list
// that starts on the first sample, and the notice after a sample was saved.
#include "analyses/mpa/ComponentGrid.h"
#include "graphics/LFPlotSetup.h"

#include <QString>

#include <array>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

// A page with the "Data" box: six read-only boxes under their labels (file
// name, species, other identifiers, class size, largest class size, unit) and
// the open button beside the first.
QWidget* BuildGeneralPage(std::array<QLineEdit*, 6>& boxes, QPushButton* open);

// The class layout of the window's file; the empty layout without a file.
ClassLayout FileClassLayout(const std::optional<LFQFileCopy>& file);

// Fills the list with the file's samples without signalling, then selects the
// first (which signals, so the window loads it) when there is one.
void ListSamplesFromFirst(QComboBox& samples, const LFQHeader& header);

// After the groups of a sample were saved: says so, and unless it was the last
// sample asks whether to go on, moving the list to the next sample on Yes.
void AnnounceSavedSample(QComboBox& samples, const QString& sample, bool last);
