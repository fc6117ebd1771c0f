/*
 * Puts the header of a length-frequency file and the groups found in one of its samples into
 * words, as six text boxes and as a printable report. The report is built from top to bottom:
 * heading, file lines, sample, then either the reason for a missing fit or one line per grid row.
 * Group figures are read back from the text of the grid's cells, so the grid is the only source of
 * the printed results. Both functions take what they show as arguments and change neither the file
 * nor the grid.
 */
#include "analyses/mpa/SeparationReport.h"

#include "analyses/mpa/ComponentGrid.h"
#include "common/FrequencyGrid.h"
#include "common/NumericInput.h"
#include "common/SignificantDigits.h"
#include "common/SpreadGridModel.h"
#include "graphics/LFPlotSetup.h"
#include "graphics/ReportWindow.h"

#include <QLineEdit>

namespace {
QString F(double v, const char* pattern)
{
    return FormatNumber(v, QString::fromLatin1(pattern));
}
} // namespace

void FillGeneralBoxes(const std::array<QLineEdit*, 6>& boxes, const QString& path, const LFQHeader& h)
{
    // The order of the six texts must match the labels BuildGeneralPage puts beside the boxes.
    boxes[0]->setText(path);
    boxes[1]->setText(h.SpeciesName);
    boxes[2]->setText(h.OtherID);
    const UnitOfLength unit = UnitNamed(h.Unit);
    boxes[3]->setText(ClassIntervalText(h.ClassInterval, h.SmallestML, unit));
    // The largest midlength is worked out, not stored: the smallest plus one interval for each
    // class after the first. With 20 classes of 2 cm starting at 5 cm it is 19 * 2 + 5 = 43.
    boxes[4]->setText(
        ClassRowText((h.NumClasses - 1) * h.ClassInterval + h.SmallestML, h.ClassInterval, h.SmallestML, unit));
    boxes[5]->setText(h.Unit);
}

std::unique_ptr<ReportWindow> MakeSeparationReport(const QString& windowName, const QString& heading,
                                                   const std::optional<LFQFileCopy>& file, int sample,
                                                   const SpreadGridModel& grid, bool positiveMeansOnly,
                                                   const QString& noFitReason, bool startMeans)
{
    // Without a file an empty header takes its place, so the plain header lines need no test of
    // their own.
    const LFQHeader header = file ? file->header : LFQHeader();
    auto report = std::make_unique<ReportWindow>(windowName);
    report->setHeaderLine(2, heading);
    report->setGeneratedToday();
    report->addValue(QStringLiteral("Filename: "), file ? file->path : QString());
    report->addValue(QStringLiteral("Species name:"), header.SpeciesName);
    report->addValue(QStringLiteral("Other identifier:"), header.OtherID);
    report->addValue(QStringLiteral("Number of classes:"), QString::number(header.NumClasses));
    report->addValue(QStringLiteral("Unit of measurement:"), header.Unit);
    report->addValue(QStringLiteral("Class interval:"),
                     file ? ClassIntervalText(header.ClassInterval, header.SmallestML, UnitNamed(header.Unit))
                          : QString());
    // The groups below are those of one sample of the file.
    QString sampleText;
    // Samples count from 1. A number outside the file leaves the sample line blank instead of
    // asking for a date that does not exist.
    if (file && sample >= 1 && sample <= file->samples()) {
        const MSDSampleDate date = file->date(sample);
        sampleText = SampleListItem(sample, date.year, date.month, date.day);
    }
    report->addValue(QStringLiteral("Sample:"), sampleText);
    if (!noFitReason.isEmpty()) {
        // What the grid still holds are start values, not a result.
        report->addValue(QStringLiteral("Group"), QStringLiteral("none: no fit"));
        report->addNote(noFitReason);
        return report;
    }
    const int rows = grid.DataRowCnt();
    // The decimals a mean is kept with; without a file, those of whole
    // units. A fitted s.d. (NORMSEP's, fitted from start means) one more;
    // Bhattacharya's method keeps its s.d.s with the means' decimals.
    const int meanDecimals = file ? file->lengthDecimals() : 2;
    const int sdDecimals = startMeans ? meanDecimals + 1 : meanDecimals;
    if (rows > 0)
        report->addValue(QStringLiteral("Group"), QStringLiteral("Mean\ts.d.\tPopulation\tS.I."));
    for (int r = 1; r <= rows; ++r) {
        bool hasMean = false;
        const double mean = ConvertTextToDouble(grid.Text(kMeanCol, r), &hasMean);
        // Written as !(mean > 0) so that a mean that is not a number is dropped too. The skipped
        // row still prints as an empty line, which keeps the group numbers equal to the grid rows:
        // with row 2 empty, the groups are numbered 1 and 3.
        if (positiveMeansOnly ? !(mean > 0) : !hasMean) {
            report->addValue(QString(), QString());
            continue;
        }
        bool isNumber = false;
        const double si = ConvertTextToDouble(grid.Text(kSICol, r), &isNumber);
        // The tabs follow the four column headings above. The first group has no group before it
        // to be separated from, so its S.I. is n.a. whatever the cell holds; later rows print n.a.
        // when the cell is not a number.
        report->addValue(F(r, "0"), FormatDecimals(mean, meanDecimals) + QLatin1Char('\t') +
                                        FormatDecimals(ConvertTextToDouble(grid.Text(kSDCol, r)), sdDecimals) +
                                        QLatin1Char('\t') + F(ConvertTextToDouble(grid.Text(kPopulationCol, r)), "0") +
                                        QLatin1Char('\t') +
                                        (r == 1 || !isNumber ? QStringLiteral("n.a.") : F(si, "0.000")));
    }
    // The start means are joined as the text in the grid, one per row, including rows that printed
    // as an empty line above.
    if (startMeans) {
        QStringList starts;
        for (int r = 1; r <= rows; ++r)
            starts << grid.Text(kApproxMeanCol, r).trimmed();
        report->addNote(starts.join(QStringLiteral(", ")), QStringLiteral("Start means of the fit:"));
    }
    return report;
}
