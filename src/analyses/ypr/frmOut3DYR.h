#pragma once
// The report of both surface windows: title, date, the parameters (for the
// selection ogive the probabilities-of-capture file, then M/K, Loo and the
// retention lengths L-50 and L-75 of the ogive) and the chart on white.
#include "core/ReportStamp.h"
#include "graphics/ReportWindow.h"

#include <QString>

class frmOut3DYR : public ReportWindow {
    Q_OBJECT
public:
    explicit frmOut3DYR(QWidget* parent = nullptr);
    // more: the parameters printed after M/K; more and selectionFile stay
    // empty (and are not printed) for the knife-edge report.
    void SetReport(const QString& title, const QString& mkText, const ReportBasis& more = {},
                   const QString& selectionFile = QString());
};
