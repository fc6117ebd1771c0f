#pragma once
// A labelled line of a report that says what its results rest on (a file,
// a parameter, a range); a wrapped line is a remark that may run over several
// lines of the page; a line with cells is a row of a table (the values of a
// length group), its cells in columns. ReportWindow::addBasis prints them.
#include "numerics/CatchSamples.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class QListWidget;
class QRadioButton;

struct ReportBasisLine {
    QString label, text;
    bool wrapped = false;
    QStringList cells{}; // a table row: printed in columns instead of text
};

using ReportBasis = std::vector<ReportBasisLine>;

// What a plot of pooled samples rests on, as the window had it when it
// computed: "Samples used:" (how many of how many, and which, by the texts
// the window's list shows them by; wrapped), "Transformation:" (the caption
// of the rule's button) and "Temporal weighting:" (applied or not applied).
// chosen runs over the samples of the file, in the list's order.
ReportBasis SampleChoiceBasis(const QListWidget& samples, const std::vector<bool>& chosen,
                              const std::array<QRadioButton*, 3>& rules, CatchTransform rule, bool temporalWeighting);
