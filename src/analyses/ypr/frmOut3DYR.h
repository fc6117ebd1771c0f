#pragma once
// The report of both surface windows: title, date, the parameters (for the
// selection ogive the probabilities-of-capture file, then M/K and Loo) and
// the chart on white.
#include "core/ReportStamp.h"
#include "graphics/ReportWindow.h"

#include <QString>

class frmOut3DYR : public ReportWindow {
    Q_OBJECT
public:
    explicit frmOut3DYR(QWidget* parent = nullptr);
    // secondLabel, secondValue and selectionFile stay empty (and are not
    // printed) for the knife-edge report.
    void SetReport(const QString& title, const QString& mkText, const QString& secondLabel = QString(),
                   const QString& secondValue = QString(), const QString& selectionFile = QString());
};
