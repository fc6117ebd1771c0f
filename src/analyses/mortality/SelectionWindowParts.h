#pragma once
// The parts the two probability-of-capture windows (the catch curve's left
// limb and a trawl-type selection file) have alike: the L25, L50 and L75
// boxes, the logit window they hand their record to, and their report.
#include "analyses/mortality/CaptureProbabilities.h"

#include <QString>

#include <array>
#include <memory>

class QLineEdit;
class QVBoxLayout;
class QWidget;
class ReportWindow;

// The "Parameters" box with the three read-only boxes L25, L50, L75 (named
// txtProbability_0 .. 2) and below it the hint to choose an estimator.
void AddSelectionLengthBoxes(QWidget* owner, QVBoxLayout& side, std::array<QLineEdit*, 3>& boxes);

// Shows L25, L50 and L75 of the record ("0.00" and the unit) and keeps them
// as the program's current selection lengths.
void ShowSelectionLengths(const SelectionHandOver& h, const std::array<QLineEdit*, 3>& boxes);

// Takes the logit window's fit (ogive, lengths and table) into the record.
void TakeLogitFit(SelectionHandOver& into, const SelectionHandOver& fitted);

// Opens the logit window (frmLogits) as a window of owner. False when that
// window is not part of the program.
bool OpenLogitWindow(QWidget* owner);

// The report (frmOutProbability): the window's title and the heading of its
// route, file, species, other identifier, the count of what the file holds
// under its caption ("Number of samples:" of a grouped file, "Number of
// classes:" of a probabilities file), unit, what the probabilities rest on
// (h.basis), the method that gave the lengths ("Running average", "Logits";
// none before), the three lengths as shown, then the classes up to full
// selection under their heads: midlength, probability of capture and, once
// fitted, the ogive at the midlength.
std::unique_ptr<ReportWindow> MakeSelectionReport(const QWidget& window, const QString& heading,
                                                  const QString& fileName, const SelectionHandOver& h,
                                                  const QString& countCaption, const QString& count,
                                                  const QString& method, const std::array<QLineEdit*, 3>& lengths);
