/*
 * Estimates natural mortality M from K, the mean habitat temperature and either asymptotic length
 * or asymptotic weight, and prints the result. The option buttons choose the size measure; setMode
 * rewrites the captions, equation and note to match, and changing the option drops the estimate.
 * compute checks the boxes one by one and, when all pass, shows M and keeps the mode and input
 * texts in computed_. PrintResult reports from that snapshot when there is one, so the printed
 * inputs belong to the printed M even if the boxes were edited since.
 */
#include "analyses/mortality/frmPaulyM.h"

#include "analyses/mortality/CalculatorInput.h"
#include "analyses/mortality/MortalityCalculators.h"
#include "common/AnalysisWindowRegistry.h"
#include "common/NumericInput.h"
#include "common/ReadOut.h"
#include "core/MessageService.h"
#include "graphics/PrintDialogService.h"
#include "graphics/ReportWindow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TANVO_REGISTER_ANALYSIS_WINDOW("frmPaulyM", frmPaulyM)

namespace {
// Ends in mid-sentence on purpose: setMode appends the closing words on total length or wet
// weight.
const QString kNoteStart = QStringLiteral("NOTE: The estimate may not apply to organisms other than fish (Pisces), "
                                          "especially not to bivalves and other sessile invertebrates. Moreover, it "
                                          "is valid only if ");

void Invalid(const QString& text)
{
    ShowMessage(text, MsgButtons::OK, MsgIcon::Information, QStringLiteral("Invalid Input"));
}
} // namespace

frmPaulyM::frmPaulyM(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmPaulyM"));
    setWindowTitle(QStringLiteral("Pauly's M Equation"));
    auto* layout = new QVBoxLayout(this);
    auto* function = new QGroupBox(QStringLiteral("Function"), this);
    auto* fLayout = new QVBoxLayout(function);
    fLayout->addWidget(new QLabel(
        QStringLiteral("Pauly's M empirical equation for estimation of natural mortality (M) is :"), function));
    equation_ = new QLabel(function);
    fLayout->addWidget(equation_);
    fLayout->addWidget(new QLabel(QStringLiteral("where:"), function));
    legend_ = new QLabel(function);
    fLayout->addWidget(legend_);
    fLayout->addWidget(new QLabel(QStringLiteral("K is the VBGF growth constant (1/year), and\nT is the mean annual "
                                                 "habitat temperature (°C)."),
                                  function));
    note_ = new QLabel(function);
    note_->setWordWrap(true);
    fLayout->addWidget(note_);
    auto* range = new QLabel(QStringLiteral("The acceptable range of temperature is -2 to 31 °C; below 3.5 °C a "
                                            "transformation of the temperature is used."),
                             function);
    range->setWordWrap(true);
    fLayout->addWidget(range);
    layout->addWidget(function);

    auto* option = new QGroupBox(QStringLiteral("Option"), this);
    auto* oLayout = new QVBoxLayout(option);
    oLayout->addWidget(new QLabel(QStringLiteral("Please select the option to use:"), option));
    const char* options[2] = {"Use Loo", "Use Woo"};
    for (int i = 0; i < 2; ++i) {
        optPaulyM[static_cast<std::size_t>(i)] = new QRadioButton(QString::fromLatin1(options[i]), option);
        oLayout->addWidget(optPaulyM[static_cast<std::size_t>(i)]);
    }
    // Checked before the click handlers are connected, and a check made by code emits no clicked
    // signal anyway, so setMode(true) further down has to fill the captions for this starting
    // option.
    optPaulyM[0]->setChecked(true);
    layout->addWidget(option);

    auto* inputs = new QGroupBox(QStringLiteral("User Defined Inputs"), this);
    auto* iGrid = new QGridLayout(inputs);
    for (int i = 0; i < 4; ++i) {
        txtPaulyM[static_cast<std::size_t>(i)] = new QLineEdit(this);
        txtPaulyM[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("txtPaulyM_%1").arg(i));
    }
    // Box 3 shows the result and is made a read-out; boxes 0 to 2 take size, K and temperature.
    MakeReadOut(txtPaulyM[3]);
    sizeCaption_ = new QLabel(inputs);
    iGrid->addWidget(sizeCaption_, 0, 0);
    iGrid->addWidget(txtPaulyM[0], 0, 1);
    iGrid->addWidget(new QLabel(QStringLiteral("VBGF growth constant K (1/year):"), inputs), 1, 0);
    iGrid->addWidget(txtPaulyM[1], 1, 1);
    iGrid->addWidget(new QLabel(QStringLiteral("Mean habitat temperature (°C):"), inputs), 2, 0);
    iGrid->addWidget(txtPaulyM[2], 2, 1);
    layout->addWidget(inputs);
    auto* estimate = new QGroupBox(QStringLiteral("Estimate"), this);
    auto* eGrid = new QGridLayout(estimate);
    eGrid->addWidget(new QLabel(QStringLiteral("Estimated value of natural mortality (1/year):"), estimate), 0, 0);
    eGrid->addWidget(txtPaulyM[3], 0, 1);
    layout->addWidget(estimate);
    auto* buttons = new QHBoxLayout;
    const char* captions[3] = {"C&ompute", "&Print", "&Close"};
    for (int i = 0; i < 3; ++i) {
        cmdPaulyM[static_cast<std::size_t>(i)] = new QPushButton(QString::fromLatin1(captions[i]), this);
        cmdPaulyM[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("cmdPaulyM_%1").arg(i));
        buttons->addWidget(cmdPaulyM[static_cast<std::size_t>(i)]);
        connect(cmdPaulyM[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { cmdPaulyM_Click(i); });
    }
    layout->addLayout(buttons);
    for (int i = 0; i < 2; ++i)
        connect(optPaulyM[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this, i] {
            // The size is cleared because a length in cm means nothing as a weight in g; K and
            // temperature hold for both options and stay. The estimate and its snapshot go
            // together, so Print cannot pair an old M with the new equation. Clicking the option
            // already chosen clears them too.
            txtPaulyM[0]->clear();
            txtPaulyM[3]->clear();
            computed_.reset();
            setMode(i == 0);
        });
    ChainEnterKeys({txtPaulyM[0], txtPaulyM[1], txtPaulyM[2], cmdPaulyM[kCompute]});
    setMode(true);
    SetTopMost(this, true);
}

bool frmPaulyM::lengthMode() const
{
    return optPaulyM[0]->isChecked();
}

// Sets every text that depends on the size measure. It touches neither the boxes nor computed_;
// the option handler does that, so calling it at start-up is harmless.
void frmPaulyM::setMode(bool length)
{
    sizeCaption_->setText(length ? QStringLiteral("Asymptotic length, Loo (cm):")
                                 : QStringLiteral("Asymptotic weight, Woo (g):"));
    equation_->setText(PaulyEquationText(length));
    legend_->setText(length ? QStringLiteral("Loo is the asymptotic length (cm),")
                            : QStringLiteral("Woo is the asymptotic weight (g),"));
    note_->setText(kNoteStart + (length ? QStringLiteral("Loo refers to total length.")
                                        : QStringLiteral("Woo refers to wet weight.")));
}

void frmPaulyM::cmdPaulyM_Click(int index)
{
    if (index == kCompute)
        compute();
    else if (index == kPrint)
        PrintResult();
    else if (index == kClose)
        close();
}

// The old estimate is dropped before any check, so each early return leaves the result box empty
// and computed_ unset. Both are filled again only at the end, once all three inputs have passed.
void frmPaulyM::compute()
{
    txtPaulyM[3]->clear();
    computed_.reset();
    const bool length = lengthMode();
    // K, then the temperature, then the size: the first failing check speaks.
    const std::optional<float> K = ReadNumberBox(txtPaulyM[1], QStringLiteral("K"));
    if (!K)
        return;
    // Both limits are themselves allowed. The f suffix matters: 0.01 held as a float is slightly
    // less than the double 0.01, so against a double limit an entry of exactly 0.01 would be
    // refused.
    if (*K < 0.01f || *K > 10) {
        Invalid(QStringLiteral("The K input exceeds limit (0.01 to 10). Please correct input."));
        return;
    }
    const std::optional<float> T = ReadNumberBox(txtPaulyM[2], QStringLiteral("the temperature"));
    if (!T)
        return;
    // Emptiness is tested on the text because 0 °C lies within the range, so a value of 0 could
    // not tell an empty box from a real entry. For K and the size, 0 is below the lower limit and
    // fails by itself.
    if (txtPaulyM[2]->text().trimmed().isEmpty() || *T < -2 || *T > 31) {
        Invalid(QStringLiteral("The mean habitat temperature input exceeds limit (-2 to 31). Please correct input."));
        return;
    }
    const std::optional<float> size = ReadNumberBox(txtPaulyM[0], length ? QStringLiteral("Loo") : QStringLiteral("Woo"));
    if (!size)
        return;
    if (length && (*size < 0.5f || *size > 999999)) {
        Invalid(QStringLiteral("The Loo input exceeds limit (0.5 to 999,999 cm). Please correct input."));
        return;
    }
    // The upper limit is converted to float for the comparison and rounds to 1,000,000,000, so an
    // entry of 1E+9 passes, as the message says. The length limit of 999,999 fits a float exactly.
    if (!length && (*size < 1e-4f || *size > 999999999)) {
        Invalid(QStringLiteral("The Woo input exceeds limit (1E-4 to 1E+9 g). Please correct input."));
        return;
    }
    // The option chosen at the start of compute picks the formula; the size is passed on in the
    // unit of its caption, cm or g.
    const double M = length ? PaulyMFromLength(*size, *K, *T) : PaulyMFromWeight(*size, *K, *T);
    txtPaulyM[3]->setText(FormatNumber(M, QStringLiteral("0.00000")));
    // Keeps the texts as typed, not the parsed numbers, so the report repeats the user's own
    // digits.
    computed_ = Computed{length, {txtPaulyM[0]->text(), txtPaulyM[1]->text(), txtPaulyM[2]->text()}};
}

// Lays out the report and returns whether the form was printed. It takes any QPrinter, which keeps
// the choice of printer in the overload without arguments.
bool frmPaulyM::PrintResult(QPrinter& printer)
{
    ReportWindow report(QStringLiteral("frmOutPaulyM"), 0);
    report.setHeaderLine(2, QStringLiteral("Pauly's Empirical Equation for Natural Mortality (M)"));
    report.setGeneratedToday();
    // With an estimate, the inputs it was computed with; else the boxes as they are.
    const bool length = computed_ ? computed_->length : lengthMode();
    // If M was computed with K = 0.5 and the box was then changed to 0.8 without computing again,
    // the report prints 0.5, the value behind the M shown.
    const std::array<QString, 3> inputs =
        computed_ ? computed_->inputs
                  : std::array<QString, 3>{txtPaulyM[0]->text(), txtPaulyM[1]->text(), txtPaulyM[2]->text()};
    report.addValue(length ? QStringLiteral("Asymptotic length (Loo; in cm):")
                           : QStringLiteral("Asymptotic weight (Woo; in g):"),
                    inputs[0]);
    report.addValue(QStringLiteral("VBGF growth constant (K; 1/year):"), inputs[1]);
    report.addValue(QStringLiteral("Mean habitat temperature (°C):"), inputs[2]);
    report.addValue(QStringLiteral("Empirical equation:"), PaulyEquationText(length));
    // M is read from its box, which is cleared and filled together with computed_. With no
    // estimate the report still prints, with this value blank.
    report.addValue(QStringLiteral("Estimated natural mortality (M; 1/year):"), txtPaulyM[3]->text());
    // The note runs far beyond the page's width on one line: wrapped, its
    // last words (which length Loo must be) stay on the page.
    report.addNote(note_->text(), QStringLiteral("Remarks:"));
    return report.PrintForm(printer);
}

void frmPaulyM::PrintResult()
{
    QPrinter printer(QPrinter::HighResolution);
    // Leaving the printer dialog without a choice ends here, before any report is built.
    if (!ChooseDefaultPrinter(printer, QStringLiteral("Print")))
        return;
    // A failure is said by the print routine.
    PrintOntoOutput(printer, [this](QPrinter& onto) { return PrintResult(onto); });
}
