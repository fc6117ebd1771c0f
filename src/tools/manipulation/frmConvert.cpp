/*
 * Builds the window that converts the length scale of a file by one of two formulas, and runs the
 * conversion. The option buttons choose the formula and decide whether f can be entered, while the
 * source boxes are filled by Initialize. On Proceed, convert() takes the parameters from the
 * boxes, reads the source again, lets ConvertLengths compute the new data and passes them to
 * finishWithFile. The parameter boxes are tidied for display when left, but only in ways that keep
 * the value typed.
 */
#include "tools/manipulation/frmConvert.h"

#include "common/AnalysisWindowRegistry.h"
#include "common/NumericInput.h"
#include "common/ReadOut.h"
#include "core/MessageService.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

TANVO_REGISTER_ANALYSIS_WINDOW("frmConvert", frmConvert)

namespace {
// The typed number with as many decimals as typed, at least two ("1" reads
// "1.00", "1.0234" stays); a text that is not a plain number, or whose
// formatted form would read as another value, is left as typed.
QString ShownParameter(const QString& typed)
{
    bool ok = false;
    const double v = ConvertTextToDouble(typed, &ok);
    // An empty box stays empty whatever the converter reports, so that it never turns into a 0.00
    // that looks typed.
    if (!ok || typed.trimmed().isEmpty())
        return typed;
    // Counts the digits straight after the decimal separator: "1.0234" gives 4 and the pattern
    // 0.0000, while "1.5" gives 1, raised to two decimals below, and reads "1.50".
    const QString text = typed.trimmed();
    const int point = text.indexOf(GetDecimalSeparator());
    int decimals = 0;
    if (point >= 0)
        while (point + 1 + decimals < text.size() && text.at(point + 1 + decimals).isDigit())
            ++decimals;
    const QString shown =
        FormatNumber(v, QStringLiteral("0.") + QString(std::max(2, decimals), QLatin1Char('0')));
    // The formatted text is read back and used only if it gives the same number, since convert()
    // takes its parameters from what the box shows.
    return ConvertTextToDouble(shown) == ConvertTextToDouble(typed) ? shown : typed;
}
} // namespace

frmConvert::frmConvert(QWidget* parent)
    : ToolWindow(QStringLiteral("frmConvert"), QStringLiteral("Convert data..."), parent)
{
    // Box 0 is the source, 1 and 2 are read-only file details, 3 to 5 hold d, e and f, and 6 is
    // the destination. The loops over 3 to 5 rely on this order.
    makeBoxes(txtConvert, QStringLiteral("txtConvert"), {1, 2});
    setDestinationBox(txtConvert[6], txtConvert[0]);
    const char* const captions[4] = {"...", "&Proceed", "&Cancel", "..."};
    makeButtons(cmdConvert, QStringLiteral("cmdConvert"), captions, [this](int i) { cmdConvert_Click(i); });
    auto* layout = new QVBoxLayout(this);
    addSourceRows(layout, SourceRow::AboveBox, txtConvert[0], cmdConvert[kOpen], txtConvert[1], txtConvert[2]);
    auto* function = new QGroupBox(QStringLiteral("Conversion Function"), this);
    auto* functionLayout = new QVBoxLayout(function);
    optConvert[0] = new QRadioButton(QStringLiteral("L(new) = d + e * L(old) ^ f"), function);
    optConvert[1] = new QRadioButton(QStringLiteral("L(new) = d *  W ^ e"), function);
    for (int i = 0; i < 2; ++i) {
        optConvert[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("optConvert_%1").arg(i));
        functionLayout->addWidget(optConvert[static_cast<std::size_t>(i)]);
        connect(optConvert[static_cast<std::size_t>(i)], &QRadioButton::clicked, this,
                [this, i] { optConvert_Click(i); });
    }
    layout->addWidget(function);
    auto* conversion = new QGroupBox(QStringLiteral("Conversion Parameters"), this);
    auto* conversionGrid = new QGridLayout(conversion);
    addRow(conversionGrid, 0, QStringLiteral("d ="), txtConvert[3]);
    addRow(conversionGrid, 1, QStringLiteral("e ="), txtConvert[4]);
    addRow(conversionGrid, 2, QStringLiteral("f ="), txtConvert[5]);
    layout->addWidget(conversion);
    auto* destination = new QGridLayout;
    addRow(destination, 0, QStringLiteral("Destination file:"), txtConvert[6], cmdConvert[kSave]);
    layout->addLayout(destination);
    addButtonRow(layout, {cmdConvert[kProceed], cmdConvert[kCancel]});
    // A parameter is shown with at least two decimals once the box is left,
    // and is used as typed: 0.004 stays 0.004 and 1.0234 stays 1.0234.
    for (int i = 3; i <= 5; ++i) {
        QLineEdit* box = txtConvert[static_cast<std::size_t>(i)];
        // setText does not emit editingFinished, so the handler does not call itself.
        connect(box, &QLineEdit::editingFinished, this, [box] { box->setText(ShownParameter(box->text())); });
    }
    // setChecked emits no clicked signal, so optConvert_Click does not run here. None is needed:
    // the parameter boxes are still empty and f was made editable.
    optConvert[0]->setChecked(true);
    loadTypedSource(txtConvert[0], [this](const QString& path) { Initialize(path); });
    const QString active = ActiveLFQPath();
    if (!active.isEmpty())
        Initialize(active);
}

void frmConvert::Initialize(const QString& path)
{
    loadSource(path, txtConvert[0], txtConvert[1], txtConvert[2]);
}

// The parameters are cleared because d and e change their role with the formula: d is added in the
// first and multiplies in the second, where e becomes the exponent. A click on the option already
// chosen clears them too.
void frmConvert::optConvert_Click(int index)
{
    for (int i = 3; i <= 5; ++i)
        txtConvert[static_cast<std::size_t>(i)]->clear();
    const bool power = index == 0;
    // f belongs to the first model only: locked with the second.
    SetReadOut(txtConvert[5], !power);
    if (power)
        txtConvert[5]->setStyleSheet(QStringLiteral("background-color: #FFFFFF;"));
}

void frmConvert::cmdConvert_Click(int index)
{
    switch (index) {
    case kOpen:
        if (chooseSource(txtConvert[0]))
            Initialize(txtConvert[0]->text());
        break;
    case kProceed:
        convert();
        break;
    case kCancel:
        closeTool();
        break;
    case kSave:
        chooseDestination();
        break;
    default:
        break;
    }
}

void frmConvert::convert()
{
    const bool power = optConvert[0]->isChecked();
    const ConversionModel model = power ? ConversionModel::Power : ConversionModel::Weight;
    const QString source = txtConvert[0]->text(), destination = destinationPath();
    // ok[2] counts only for the first formula, as f is locked and unused in the second.
    bool ok[3] = {};
    // As typed, not through single precision: d = 0.05 adds 0.05 to every
    // length, not 0.0500000007.
    const double d = ConvertTextToDouble(txtConvert[3]->text(), &ok[0]);
    const double e = ConvertTextToDouble(txtConvert[4]->text(), &ok[1]);
    const double f = ConvertTextToDouble(txtConvert[5]->text(), &ok[2]);
    if (!ok[0] || !ok[1] || (power && !ok[2])) {
        ShowMessage(QStringLiteral("The conversion parameters must be numbers. Please check the input."),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        return;
    }
    // d may be 0 but must be typed. A zero e or f would give all fish one length: with d = 2, e =
    // 3 and f = 0, every length becomes 2 + 3 * 1 = 5.
    if (source.isEmpty() || destination.isEmpty() || txtConvert[3]->text().isEmpty() || e == 0 || (power && f == 0)) {
        ShowMessage(QStringLiteral("Please complete the inputs before proceeding."), MsgButtons::OK,
                    MsgIcon::Exclamation, QStringLiteral("Invalid Action"));
        return;
    }
    if (refuseDestination() || !checkSourceExists(source))
        return;
    const std::optional<LFQData> data = readSourceBusy(source);
    if (!data)
        return;
    double dropped = 0;
    // With d = 1, e = 2 and f = 1 the first formula turns a length of 10 into 21; with d = 0.5 and
    // e = 2 the second turns a weight of 10 into 50.
    const ToolOutcome outcome = ConvertLengths(*data, model, d, e, power ? f : 0, &dropped);
    // An outcome without data carries the reason in its message, and must be caught here before
    // outcome.data is dereferenced below.
    if (!outcome.data) {
        ShowMessage(outcome.message, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        return;
    }
    // This only informs: the write follows whatever is answered, and the file has not been written
    // yet when the message shows.
    if (dropped > 0)
        ShowMessage(QStringLiteral("%1 fish have converted lengths below the first new class and are left out of "
                                   "the new file.")
                        .arg(NumberToText(dropped)),
                    MsgButtons::OK, MsgIcon::Information, QStringLiteral("Convert data..."));
    // notCarried is passed on so that replacing the source itself is asked about with what would
    // be lost.
    finishWithFile(*outcome.data, sourcesRead({source}),
                   QStringLiteral("The file has been saved to ") + destination + QStringLiteral("."),
                   QStringLiteral("Data Saved"), FrequencyPrecision::Single, outcome.notCarried);
}
