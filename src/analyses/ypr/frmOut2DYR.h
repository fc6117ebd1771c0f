#pragma once
// The report of both curves windows: title, date, the parameters (with the
// selection ogive's Loo, retention lengths and file) and the reference
// points, Y'/R and B'/R at ten values of E under their heads, and the plot.
#include "graphics/ReportWindow.h"

#include <QString>

#include <array>

struct Out2DYRContent {
    QString title;
    QString ratioLabel = QStringLiteral("Lc/Loo:"); // "L50/Loo:" for the selection ogive
    QString ratioText, mkText, emaxText, e10Text, e50Text;
    // The selection ogive's Loo and the probabilities-of-capture file it came
    // from; empty (and not printed) for knife-edge selection.
    QString looText, selectionFile;
    // The retention lengths L-50 and L-75 of the selection ogive, as the
    // surface window showed them; empty (and not printed) for knife-edge.
    QString l50Text, l75Text;
    // Y'/R and B'/R at E = 0.1, 0.2, ..., 0.9 and 0.99, formatted.
    std::array<QString, 10> yieldText, biomassText;
};

// The E of each table row and its label.
float Out2DYRRowE(int row);
QString Out2DYRRowLabel(int row);

class frmOut2DYR : public ReportWindow {
    Q_OBJECT
public:
    explicit frmOut2DYR(QWidget* parent = nullptr);
    void SetReport(const Out2DYRContent& content);
    const Out2DYRContent& content() const { return content_; }

private:
    Out2DYRContent content_;
};
