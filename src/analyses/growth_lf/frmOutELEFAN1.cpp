/*
 * Fills the ELEFAN 1 report with captioned lines, for a single set of parameters or for an
 * automatic search. The constructor puts the captions into lblData_ once; fillBlocks then stores
 * each value beside its caption and sends the pair to the printed lines. Two tables of index pairs
 * tie captions to values, because the numbering of lblData_ does not follow the printed order.
 * Both entry points call fillBlocks first, since it clears the lines of the report before.
 */
#include "analyses/growth_lf/frmOutELEFAN1.h"

#include "graphics/PictureArea.h"

#include <QImage>
#include <QStringList>

namespace {
// Caption label and value label of each line of the two blocks.
constexpr std::array<std::pair<int, int>, 6> kFileLines{{{0, 5}, {1, 6}, {2, 7}, {3, 8}, {4, 9}, {11, 10}}};
// Together the two tables use each index from 0 to 25 once. Their order is the printed order and
// must match that of the caption and value arrays: the last pair, {25, 24}, puts "Score:" in 25
// and its value in 24.
constexpr std::array<std::pair<int, int>, 7> kParameterLines{
    {{23, 13}, {22, 14}, {21, 15}, {20, 16}, {19, 17}, {12, 18}, {25, 24}}};
} // namespace

frmOutELEFAN1::frmOutELEFAN1(QWidget* parent) : ReportWindow(QStringLiteral("frmOutELEFAN1"), 1, parent)
{
    setHeaderLine(2, QStringLiteral("Header 2"));
    setHeaderLine(3, QStringLiteral("Header 3"));
    // The value slots keep this text until a report is set; the caption slots are overwritten just
    // below.
    lblData_.fill(QStringLiteral("Data(0)"));
    const std::array<QString, 6> fileCaptions{
        QStringLiteral("Filename: "),  QStringLiteral("Species name:"),      QStringLiteral("Other identifier:"),
        QStringLiteral("Class size:"), QStringLiteral("Largest midlength:"), QStringLiteral("Unit of measurement:")};
    const std::array<QString, 7> parameterCaptions{QStringLiteral("Asymptotic length (Loo): "),
                                                   QStringLiteral("VBGF growth constant (K):"),
                                                   QStringLiteral("Amplitude of oscillation (C):"),
                                                   QStringLiteral("\"Winter Point\" (WP):"),
                                                   QStringLiteral("Starting Sample:"),
                                                   QStringLiteral("Starting length:"),
                                                   QStringLiteral("Score:")};
    for (std::size_t i = 0; i < kFileLines.size(); ++i)
        lblData_[static_cast<std::size_t>(kFileLines[i].first)] = fileCaptions[i];
    for (std::size_t i = 0; i < kParameterLines.size(); ++i)
        lblData_[static_cast<std::size_t>(kParameterLines[i].first)] = parameterCaptions[i];
}

void frmOutELEFAN1::SetReport(const QString& date, const std::array<QString, 6>& fileValues,
                              const std::array<QString, 7>& parameterValues, const ReportBasis& basis)
{
    fillBlocks(QStringLiteral("ELEFAN 1 Method"), date, fileValues, parameterValues);
    // Lines print in the order they are added, so the basis comes after the parameters and before
    // the plot heading.
    addBasis(basis);
    addValue(QStringLiteral("Plot  ---------------"), QString());
}

void frmOutELEFAN1::SetSearchReport(const QString& date, const std::array<QString, 6>& fileValues,
                                    const std::vector<std::array<QString, 7>>& rows, const ReportBasis& basis)
{
    // A search without rows gets seven empty parameters, because back() on an empty vector is
    // undefined.
    fillBlocks(QStringLiteral("ELEFAN 1 Method: Automatic Search"), date, fileValues,
               rows.empty() ? std::array<QString, 7>{} : rows.back());
    addBasis(basis);
    addValue(QStringLiteral("Search Results ----------------"), QStringLiteral("Loo / K / C / WP / SS / SL / Rn"));
    int base = 0;
    for (const std::array<QString, 7>& row : rows) {
        QStringList values;
        for (const QString& value : row)
            values << value;
        // Rows are numbered from 1 in the order given, and the seven values follow the order named
        // in the heading line above: the first row reads "Base 1:" and then Loo / K / C and so on.
        addValue(QStringLiteral("Base %1:").arg(++base), values.join(QStringLiteral(" / ")));
    }
    picOut(0)->setPicture(QImage()); // no plot: nothing below the rows
}

void frmOutELEFAN1::fillBlocks(const QString& heading, const QString& date, const std::array<QString, 6>& fileValues,
                               const std::array<QString, 7>& parameterValues)
{
    setHeaderLine(2, heading);
    setHeaderLine(3, QStringLiteral("Report Generated: ") + date);
    // Without this, a second report from the same window would be appended to the first.
    clearValues();
    addValue(QStringLiteral("File ----------------"), QString());
    for (std::size_t i = 0; i < kFileLines.size(); ++i) {
        lblData_[static_cast<std::size_t>(kFileLines[i].second)] = fileValues[i];
        // The caption is read back from lblData_, where the constructor put it. For i = 5 the pair
        // {11, 10} prints the caption in slot 11 with the value in slot 10.
        addValue(lblData_[static_cast<std::size_t>(kFileLines[i].first)], fileValues[i]);
    }
    addValue(QStringLiteral("Parameters  ---------------"), QString());
    for (std::size_t i = 0; i < kParameterLines.size(); ++i) {
        lblData_[static_cast<std::size_t>(kParameterLines[i].second)] = parameterValues[i];
        addValue(lblData_[static_cast<std::size_t>(kParameterLines[i].first)], parameterValues[i]);
    }
}
