#pragma once
// The ELEFAN I report: the three header lines, the file block, the growth
// parameters at the maximum of the K-scan (or of its trend line), what they
// rest on and the plot.
#include "graphics/ReportWindow.h"

#include <QString>

#include <array>
#include <vector>

class frmOutELEFAN1 : public ReportWindow {
    Q_OBJECT
public:
    explicit frmOutELEFAN1(QWidget* parent = nullptr);

    // fileValues: file name, species name, other identifier, class size,
    // largest class size, unit of measurement. parameterValues: Loo, K, C,
    // WP, starting sample, starting length, score. basis: what the values
    // rest on (the K scanned, the starting point, the maximum taken), printed
    // after them.
    void SetReport(const QString& date, const std::array<QString, 6>& fileValues,
                   const std::array<QString, 7>& parameterValues, const ReportBasis& basis = {});

    // The automatic search: the file block, the parameters of its last row
    // (the highest score) and every row of the search, in order, without a
    // plot. Each row: Loo, K, C, WP, starting sample, starting length, score.
    // basis: what the search started from (seeds, steps, starting point),
    // printed before the rows.
    void SetSearchReport(const QString& date, const std::array<QString, 6>& fileValues,
                         const std::vector<std::array<QString, 7>>& rows, const ReportBasis& basis = {});

    // Caption or value of the report's data line i (0..25), as laid out:
    // captions 0..4 and 11 with values 5..10; captions 23, 22, 21, 20, 19, 12
    // and 25 with values 13..18 and 24.
    QString lblData(int i) const { return i >= 0 && i < 26 ? lblData_[static_cast<std::size_t>(i)] : QString(); }

private:
    void fillBlocks(const QString& heading, const QString& date, const std::array<QString, 6>& fileValues,
                    const std::array<QString, 7>& parameterValues);
    std::array<QString, 26> lblData_;
};
