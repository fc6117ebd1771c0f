/*
 * Builds the side panel shared by the two selection windows, publishes the selection lengths,
 * takes over a logit fit, opens the logit window and composes the report. A SelectionHandOver
 * record carries the data between these functions, and the caller's three box pointers carry the
 * lengths as shown. AddSelectionLengthBoxes has to run first, since it fills those pointers.
 * MakeSelectionReport takes the lengths from the text of the boxes, so ShowSelectionLengths must
 * have run on the same record for the report to agree with it.
 */
#include "analyses/mortality/SelectionWindowParts.h"

#include "common/AnalysisWindowRegistry.h"
#include "common/FrequencyGrid.h"
#include "common/NumericInput.h"
#include "common/ReadOut.h"
#include "common/WindowPlacement.h"
#include "datafiles/LengthClasses.h"
#include "datafiles/SharedData.h"
#include "graphics/ReportWindow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

// Qt's parent chain (owner, group box, line edits) owns the widgets; the array keeps plain
// pointers that are valid as long as owner keeps the group box.
void AddSelectionLengthBoxes(QWidget* owner, QVBoxLayout& side, std::array<QLineEdit*, 3>& boxes)
{
    auto* params = new QGroupBox(QStringLiteral("Parameters"), owner);
    auto* grid = new QGridLayout(params);
    const char* labels[3] = {"L<sub>25</sub>", "L<sub>50</sub>", "L<sub>75</sub>"};
    for (int i = 0; i < 3; ++i) {
        // The reference makes the assignment below land in the caller's array; a plain pointer
        // copy would leave the caller with its old entry.
        auto*& box = boxes[static_cast<std::size_t>(i)];
        box = new QLineEdit(params);
        MakeReadOut(box);
        box->setObjectName(QStringLiteral("txtProbability_%1").arg(i));
        grid->addWidget(new QLabel(QString::fromLatin1(labels[i]), params), i, 0);
        grid->addWidget(box, i, 1);
    }
    side.addWidget(params);
    auto* hint = new QLabel(QStringLiteral("Please select the option to use for the estimation of the selection "
                                           "parameters."),
                            owner);
    hint->setWordWrap(true);
    side.addWidget(hint);
}

// Besides filling the boxes this sets the program-wide CurrentL25, CurrentL50 and CurrentL75, so a
// call for a record that is not the current one would change them too.
void ShowSelectionLengths(const SelectionHandOver& h, const std::array<QLineEdit*, 3>& boxes)
{
    // The shared values are taken from the record before formatting, so they keep the digits that
    // the boxes round away.
    CurrentL25 = h.L25;
    CurrentL50 = h.L50;
    CurrentL75 = h.L75;
    // With the decimals of the classes they lie among (0.0163 m, not 0.02).
    const QString pattern = ClassLabelPattern(h.smallestML, h.classInterval, UnitNamed(h.header.Unit), 2);
    const float lengths[3] = {h.L25, h.L50, h.L75};
    for (int i = 0; i < 3; ++i)
        boxes[static_cast<std::size_t>(i)]->setText(FormatNumber(lengths[i], pattern) + QLatin1Char(' ') +
                                                    h.header.Unit);
}

// Copies just what a fit produces. The header, the class limits, the capture probabilities and the
// basis lines of the receiving record stay as they were.
void TakeLogitFit(SelectionHandOver& into, const SelectionHandOver& fitted)
{
    into.FittedProbMid = fitted.FittedProbMid;
    into.FittedProbLower = fitted.FittedProbLower;
    into.L25 = fitted.L25;
    into.L50 = fitted.L50;
    into.L75 = fitted.L75;
    into.PRBTable = fitted.PRBTable;
    // From here on MakeSelectionReport adds the "Fitted ogive" column, so the flag may be set only
    // once FittedProbMid has been filled.
    into.fitted = true;
}

bool OpenLogitWindow(QWidget* owner)
{
    // The window is looked up by its registered name, which spares this code a dependency on the
    // class of the logit window.
    const AnalysisWindowFactory factory = FindAnalysisWindowFactory(QStringLiteral("frmLogits"));
    if (!factory)
        return false;
    QWidget* logits = factory();
    // A factory that returns no window still gives true: the result tells whether frmLogits is
    // registered, not whether it is on screen.
    if (!logits)
        return true;
    // The Qt::Window flag keeps it a separate window; with a parent alone it would be embedded in
    // owner. Changing the parent also hides a widget, so showing it has to come afterwards.
    logits->setParent(owner, Qt::Window);
    logits->setAttribute(Qt::WA_DeleteOnClose);
    ShowCentredOn(*logits, *owner);
    return true;
}

// The caller owns the report returned. A record without classes to list still gives a report,
// which then ends after the three lengths.
std::unique_ptr<ReportWindow> MakeSelectionReport(const QWidget& window, const QString& heading,
                                                  const QString& fileName, const SelectionHandOver& h,
                                                  const QString& countCaption, const QString& count,
                                                  const QString& method, const std::array<QLineEdit*, 3>& lengths)
{
    auto report = std::make_unique<ReportWindow>(QStringLiteral("frmOutProbability"));
    report->setHeaderLine(2, window.windowTitle() + QStringLiteral(": ") + heading);
    report->setGeneratedToday();
    report->addValue(QStringLiteral("Filename: "), fileName);
    report->addValue(QStringLiteral("Species name:"), h.header.SpeciesName);
    report->addValue(QStringLiteral("Other identifier:"), h.header.OtherID);
    report->addValue(countCaption, count);
    report->addValue(QStringLiteral("Unit of measurement:"), h.header.Unit);
    report->addBasis(h.basis);
    // Which of the two methods gave the lengths printed.
    if (!method.isEmpty())
        report->addValue(QStringLiteral("Method:"), method);
    report->addValue(QStringLiteral("L-25:"), lengths[0]->text());
    report->addValue(QStringLiteral("L-50:"), lengths[1]->text());
    report->addValue(QStringLiteral("L-75:"), lengths[2]->text());
    // The probabilities the lengths are read from, class by class up to the
    // third class of full selection (all 1 beyond it).
    const int first = std::max(h.FirstUsableClass, 1);
    // With FirstSelectedPoint 8 of 20 classes the rows end at class 10. Where the first selected
    // point is the last class, say 12 of 12, the sum of 14 is cut back to 12.
    const int last = std::min(h.FirstSelectedPoint + 2, h.numClasses);
    if (first > last)
        return report;
    const QString lengthFormat = ClassLabelPattern(h.smallestML, h.classInterval, UnitNamed(h.header.Unit), 2);
    // A class outside the array counts as 1, that is fully selected, so the rows and the ranges
    // can be built without a bounds check of their own.
    const auto number = [](const Array1<float>& a, int i) { return a.contains(i) ? a(i) : 1.0f; };
    const auto value = [&number](const Array1<float>& a, int i) {
        return FormatNumber(number(a, i), QStringLiteral("0.000"));
    };
    // Each column headed with the range of the values it shows: the catch
    // curve's ratios of observed to expected catch rise above 1.
    const auto range = [&](const Array1<float>& a) {
        // Starting from the first class listed is sound because the early return above has ruled
        // out an empty span.
        float lowest = number(a, first), highest = lowest;
        for (int i = first + 1; i <= last; ++i) {
            lowest = std::min(lowest, number(a, i));
            highest = std::max(highest, number(a, i));
        }
        return QStringLiteral(" (%1 to %2)")
            .arg(FormatNumber(lowest, QStringLiteral("0.000")), FormatNumber(highest, QStringLiteral("0.000")));
    };
    // Heads and cells are built in the same order and under the same test of h.fitted; a column
    // added here needs its cell in the loop below.
    QStringList heads{QStringLiteral("Probability of capture") + range(h.CaptureProbabilities)};
    if (h.fitted)
        heads << QStringLiteral("Fitted ogive") + range(h.FittedProbMid);
    report->addRow(QStringLiteral("Mid-Length (") + h.header.Unit + QStringLiteral(")"), heads);
    for (int i = first; i <= last; ++i) {
        QStringList cells{value(h.CaptureProbabilities, i)};
        if (h.fitted)
            cells << value(h.FittedProbMid, i);
        report->addRow(FormatNumber(h.midLength(i), lengthFormat), cells);
    }
    return report;
}
