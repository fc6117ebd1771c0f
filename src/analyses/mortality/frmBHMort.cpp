/*
 * Computes total mortality from mean length, with one class serving two windows. The flag
 * withLmax_, fixed at construction, selects the texts, the extra Lmax box and the estimator. Data
 * goes one way: compute() reads the boxes into an array with the same indexes, checks the limits
 * and the order of the lengths, calls the estimator and writes the rate into box 4. A refused
 * entry ends the run with box 4 empty.
 */
#include "analyses/mortality/frmBHMort.h"

#include "analyses/mortality/CalculatorInput.h"
#include "analyses/mortality/MortalityCalculators.h"
#include "common/AnalysisWindowRegistry.h"
#include "common/NumericInput.h"
#include "common/ReadOut.h"
#include "core/MessageService.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TANVO_REGISTER_ANALYSIS_WINDOW("frmBHMort", frmBHMort)

frmBHMort::frmBHMort(QWidget* parent) : frmBHMort(false, parent) {}

// The flag is set in the initializer list because build() already depends on it; the public
// constructor comes through here with false.
frmBHMort::frmBHMort(bool withLmax, QWidget* parent) : QWidget(parent), withLmax_(withLmax)
{
    build();
}

void frmBHMort::build()
{
    // The object name follows the flag and equals the name under which the window in question is
    // registered.
    setObjectName(withLmax_ ? QStringLiteral("frmAultErh") : QStringLiteral("frmBHMort"));
    setWindowTitle(withLmax_ ? QStringLiteral("Ault & Ehrhardt...") : QStringLiteral("Beverton & Holt..."));
    auto* layout = new QVBoxLayout(this);
    if (withLmax_) {
        layout->addWidget(new QLabel(QStringLiteral("Related to the Beverton and Holt model, in the Ault and Ehrhardt "
                                                    "model, Z from mean length, is:"),
                                     this));
        auto* equation = new QLabel(
            QStringLiteral("<table><tr><td align=center>Loo - L'<hr>Loo - Lmax</td><td valign=top>Z/K</td>"
                           "<td>&nbsp;=&nbsp;</td><td align=center>Z(Lmax - Lmean) + K(Loo - Lmean)<hr>"
                           "Z(L' - Lmean) + K(Loo - Lmean)</td></tr></table>"),
            this);
        layout->addWidget(equation);
    } else {
        layout->addWidget(new QLabel(QStringLiteral("The Beverton and Holt model, Z from mean length, is:"), this));
        layout->addWidget(new QLabel(QStringLiteral("Z = K(Loo - Lmean) / (Lmean - L')"), this));
    }
    auto* legend = new QLabel(
        QStringLiteral("where Loo and K are the parameters of the von Bertalanffy growth function, Lmean is the mean "
                       "length of the fish in a sample representing a steady-state population, and L' is the cut-off "
                       "length, the lower limit of the smallest length class included in the sample.") +
            (withLmax_ ? QStringLiteral(" Lmax is the length of the largest fish in the sample.") : QString()),
        this);
    legend->setWordWrap(true);
    layout->addWidget(legend);
    auto* params = new QGroupBox(QStringLiteral("Parameters"), this);
    auto* grid = new QGridLayout(params);
    // Six boxes are made in either window, so an index means the same entry in both and compute()
    // needs no second numbering.
    for (int i = 0; i < 6; ++i) {
        txtBHMort[static_cast<std::size_t>(i)] = new QLineEdit(params);
        txtBHMort[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("txtBHMort_%1").arg(i));
    }
    MakeReadOut(txtBHMort[4]);
    // The pairs give the order on screen, which is not the order of the indexes: with Lmax the
    // rows run 0, 1, 2, 3, 5, 4, so that the result stays last.
    std::vector<std::pair<const char*, int>> rows = {{"Asymptotic length (Loo):", 0},
                                                     {"Growth constant (K/year):", 1},
                                                     {"Mean length (Lmean):", 2},
                                                     {"Cut-off length (L'):", 3}};
    if (withLmax_)
        rows.push_back({"Maximum length (Lmax):", 5});
    rows.push_back({"Computed total mortality (Z):", 4});
    int r = 0;
    for (const auto& [caption, box] : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), params), r, 0);
        grid->addWidget(txtBHMort[static_cast<std::size_t>(box)], r, 1);
        ++r;
    }
    // Without Lmax, box 5 is in no layout row and would otherwise appear loose in the corner of
    // the group box.
    txtBHMort[5]->setVisible(withLmax_);
    layout->addWidget(params);
    auto* buttons = new QHBoxLayout;
    const char* captions[2] = {"C&ompute", "&Close"};
    for (int i = 0; i < 2; ++i) {
        cmdBHMort[static_cast<std::size_t>(i)] = new QPushButton(QString::fromLatin1(captions[i]), this);
        cmdBHMort[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("cmdBHMort_%1").arg(i));
        buttons->addWidget(cmdBHMort[static_cast<std::size_t>(i)]);
        // The index is captured by value, since the loop variable is gone by the time a button is
        // clicked.
        connect(cmdBHMort[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { cmdBHMort_Click(i); });
    }
    layout->addLayout(buttons);
    // Enter goes through the entries in screen order and ends on Compute; the result box is left
    // out because nothing is typed there.
    if (withLmax_)
        ChainEnterKeys({txtBHMort[0], txtBHMort[1], txtBHMort[2], txtBHMort[3], txtBHMort[5], cmdBHMort[kCompute]});
    else
        ChainEnterKeys({txtBHMort[0], txtBHMort[1], txtBHMort[2], txtBHMort[3], cmdBHMort[kCompute]});
}

void frmBHMort::cmdBHMort_Click(int index)
{
    if (index == kCompute)
        compute();
    else if (index == kClose)
        close();
}

// Stops at the first entry that fails. The checks together establish L' < Lmean < Loo, and with
// Lmax also Lmean < Lmax <= Loo, before an estimator is called; each check relies on those above
// it.
void frmBHMort::compute()
{
    // The previous Z would read as the result of the inputs now shown, which
    // may be refused below: it goes first.
    txtBHMort[4]->clear();
    // The names share the indexes of the boxes. Entry 4 is blank because the result box is not
    // read.
    const char* names[6] = {"Loo", "K", "Lmean", "L'", "", "Lmax"};
    float v[6] = {};
    for (int i : {0, 1, 2, 3, 5}) {
        if (i == 5 && !withLmax_)
            continue;
        // A box that yields no number ends the computation here, before the limits are looked at.
        const std::optional<float> x = ReadNumberBox(txtBHMort[static_cast<std::size_t>(i)], QString::fromLatin1(names[i]));
        if (!x)
            return;
        v[i] = *x;
    }
    const float Loo = v[0], K = v[1], Lm = v[2], Lc = v[3], Lmax = v[5];
    // Returns nothing, which lets each check show its message and leave compute() in one return
    // statement.
    const auto invalid = [](const char* text) {
        ShowMessage(QString::fromLatin1(text), MsgButtons::OK, MsgIcon::Information, QStringLiteral("Invalid Input"));
    };
    if (Loo < 0.25f || Loo > 9999)
        return invalid("Entry for Loo exceeds limits (0.25 to 9999). Please check entry.");
    if (K < 0.01f || K > 10)
        return invalid("Entry for K exceeds limits (0.01 to 10). Please check entry.");
    // Lmean below Loo keeps the numerator K(Loo - Lmean) above zero, and with it Z.
    if (Lm < 0.25f || Lm > 9999 || Lm >= Loo)
        return invalid("Entry for Lmean exceeds limits (0.25 to 9999) or is greater than Loo. Please check entry.");
    // L' below Lmean keeps the denominator Lmean - L' above zero, so the division has a positive
    // finite divisor.
    if (Lc < 0.25f || Lc > 9999 || Lc >= Lm)
        return invalid("Entry for L' exceeds limits (0.25 to 9999) or greater than Lmean. Please check entry.");
    double Z = 0;
    if (withLmax_) {
        // Lmax may equal Loo, unlike Lmean, which has to lie below it.
        if (Lmax < 0.25f || Lmax > 9999 || Lmax > Loo)
            return invalid("Entry for Lmax exceeds limits (0.25 to 9999) or greater than Loo. Please check entry.");
        // Has to come before the estimator: AultEhrhardtZ gives no value for such an Lmax, and the
        // no-root message is worded for entries where Lmax exceeds Lmean.
        if (!(Lmax > Lm))
            return invalid("Entry for Lmax is not greater than Lmean. Please check entry.");
        // With the lengths already in order, an empty result means that Lmean is too high for a
        // positive Z or that the root lies below the smallest Z shown; the message tells which.
        const std::optional<double> found = AultEhrhardtZ(Loo, K, Lm, Lc, Lmax);
        if (!found) {
            ShowMessage(AultEhrhardtNoRootMessage(Loo, Lm, Lc, Lmax), MsgButtons::OK, MsgIcon::Exclamation,
                        QStringLiteral("Ault & Ehrhardt"));
            return;
        }
        Z = *found;
    } else {
        // Loo 100, K 0.5, Lmean 40 and L' 20 give 0.5 * 60 / 20 = 1.5, shown as "1.500/year".
        Z = BevertonHoltZ(Loo, K, Lm, Lc);
    }
    txtBHMort[4]->setText(FormatNumber(Z, QStringLiteral("#0.000")) + QStringLiteral("/year"));
}
