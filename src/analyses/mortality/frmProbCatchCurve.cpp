/*
 * Asks for total mortality Z, natural mortality M and a habitat temperature, then hands the three
 * to a callback that extrapolates the catch curve. Leaving the temperature box goes through
 * eventFilter to temperatureLeft, which computes M from Loo_, K_ and the temperature and writes it
 * into both M boxes. Proceed reads its values back from the text of the boxes, so what is shown is
 * what gets used. They are stored in the shared CurrentZ, CurrentM and CurrentTemperature before
 * the callback runs, and the dialog then closes.
 */
#include "analyses/mortality/frmProbCatchCurve.h"

#include "analyses/mortality/CaptureProbabilities.h"
#include "common/HelpKey.h"
#include "common/LeaveAfterPress.h"
#include "common/NumericInput.h"
#include "common/ReadOut.h"
#include "core/MessageService.h"
#include "datafiles/SharedData.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Fixes the three decimals the boxes show, so 1.5 appears as 1.500. Proceed parses this text
// again, so digits beyond the third do not reach the extrapolation.
QString F3(double v)
{
    return FormatNumber(v, QStringLiteral("0.000"));
}

// The line is made without a parent; it gets one, and with it an owner, when its layout becomes
// part of the window's layout.
QFrame* Separator()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    return line;
}
} // namespace

// Loo and K are kept for the later computation of M, while Z is not stored: it only fills boxes 0
// and 1.
frmProbCatchCurve::frmProbCatchCurve(QWidget* curve, float Loo, float K, float Z,
                                     std::function<void(float, float, float)> extrapolate)
    : QWidget(curve), extrapolate_(std::move(extrapolate)), Loo_(Loo), K_(K)
{
    setObjectName(QStringLiteral("frmProbCatchCurve"));
    AddHelpKey(*this);
    setWindowTitle(QStringLiteral("Mortalities..."));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("The total and natural mortalities are required to extrapolate the "
                                              "probability of capture from the length-converted catch curve."));
    heading->setWordWrap(true);
    layout->addWidget(heading);
    const char* labels[5] = {"Total mortality (Z) from catch curve: ", "Total mortality (Z) to use: ",
                             "Mean annual habitat temperature: *",
                             "Natural mortality (M) from Pauly's empirical formula: ",
                             "Natural mortality (M) to use: "};
    auto* grid = new QGridLayout;
    int row = 0;
    for (int i = 0; i < 5; ++i) {
        txtProb[static_cast<std::size_t>(i)] = new QLineEdit(this);
        txtProb[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("txtProb_%1").arg(i));
        // The separator takes a grid row of its own, so from here on the row runs ahead of the
        // index: boxes 0 and 1 sit in rows 0 and 1, the line in row 2, and boxes 2 to 4 in rows 3
        // to 5.
        if (i == 2) {
            grid->addWidget(Separator(), row++, 0, 1, 2);
        }
        grid->addWidget(new QLabel(QString::fromLatin1(labels[i])), row, 0);
        grid->addWidget(txtProb[static_cast<std::size_t>(i)], row++, 1);
    }
    layout->addLayout(grid);
    layout->addWidget(Separator());
    layout->addWidget(new QLabel(QStringLiteral("* Required to estimate M given Loo (in cm) and K (/year).")));
    for (const int i : {0, 3})
        MakeReadOut(txtProb[static_cast<std::size_t>(i)]);
    for (const int i : {1, 4})
        txtProb[static_cast<std::size_t>(i)]->setStyleSheet(
            QStringLiteral("QLineEdit { background-color: rgb(255, 255, 192); }"));
    auto* buttons = new QHBoxLayout;
    cmdProb[0] = new QPushButton(QStringLiteral("&Proceed"), this);
    cmdProb[1] = new QPushButton(QStringLiteral("&Cancel"), this);
    for (int i = 0; i < 2; ++i) {
        cmdProb[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("cmdProb_%1").arg(i));
        buttons->addWidget(cmdProb[static_cast<std::size_t>(i)]);
        connect(cmdProb[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { cmdProb_Click(i); });
    }
    layout->addLayout(buttons);
    // The chain runs 1, 2, 4, Proceed, Cancel and passes over the read-outs 0 and 3. It has to
    // follow the creation of the buttons, since setTabOrder needs both widgets.
    setTabOrder(txtProb[1], txtProb[2]);
    setTabOrder(txtProb[2], txtProb[4]);
    setTabOrder(txtProb[4], cmdProb[0]);
    setTabOrder(cmdProb[0], cmdProb[1]);

    txtProb[0]->setText(F3(Z));
    txtProb[1]->setText(F3(Z));
    // The filter sits on all five boxes, but eventFilter acts only on box 2.
    for (int i = 0; i < 5; ++i)
        txtProb[static_cast<std::size_t>(i)]->installEventFilter(this);
    // Enter follows the same path as Tab. Moving on from box 2 this way also takes the focus from
    // it, so it leads to the computation of M as well.
    connect(txtProb[1], &QLineEdit::returnPressed, this, [this] { txtProb[2]->setFocus(); });
    connect(txtProb[2], &QLineEdit::returnPressed, this, [this] { txtProb[4]->setFocus(); });
    connect(txtProb[4], &QLineEdit::returnPressed, this, [this] { cmdProb[0]->setFocus(); });
    // The temperature box left by a click on Proceed computes M before
    // Proceed reads it; Cancel gives the box up.
    leaveAfterPress_ = new LeaveAfterPress(this);
    leaveAfterPress_->discardOnClick(cmdProb[1]);
}

bool frmProbCatchCurve::eventFilter(QObject* watched, QEvent* event)
{
    // A menu or another window taking the keyboard leaves the cursor in the box.
    if (watched == txtProb[2] && event->type() == QEvent::FocusOut) {
        // The cast relies on the type test above: Qt delivers FocusOut as a QFocusEvent. The event
        // is still passed to the base class below, so the box handles its own loss of focus.
        const auto& focus = *static_cast<QFocusEvent*>(event);
        if (focus.reason() != Qt::ActiveWindowFocusReason && focus.reason() != Qt::PopupFocusReason)
            leaveAfterPress_->leave(*txtProb[2], focus, [this] { return temperatureLeft(); });
    }
    return QWidget::eventFilter(watched, event);
}

// Returns true only for text that parses as a number; otherwise the user has been told why, and
// callers just stop without using value.
bool frmProbCatchCurve::readBox(int index, float& value) const
{
    const QString text = txtProb[static_cast<std::size_t>(index)]->text();
    const TypedSingle typed = ReadTypedSingle(text, value);
    if (typed == TypedSingle::Number)
        return true;
    ShowMessage(QStringLiteral("The text \"%1\" is %2. Please check input.")
                    .arg(text, typed == TypedSingle::OutOfRange ? QStringLiteral("a number out of range")
                                                                : QStringLiteral("not a number")),
                MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
    return false;
}

// Nothing is written to the boxes until the temperature has passed both checks, so a refused one
// leaves the earlier M in place. An empty box counts as accepted and also leaves M as it was.
bool frmProbCatchCurve::temperatureLeft()
{
    if (txtProb[2]->text().isEmpty())
        return true; // nothing typed yet
    float T = 0;
    if (!readBox(2, T))
        return false;
    switch (CheckTemperature(T)) {
    case TemperatureCheck::TooCold:
        ShowMessage(QStringLiteral("The temperature is too cold. Please check input."), MsgButtons::OK,
                    MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        return false;
    case TemperatureCheck::TooWarm:
        ShowMessage(QStringLiteral("The temperature is too warm. Please check input."), MsgButtons::OK,
                    MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        return false;
    case TemperatureCheck::Ok:
        break;
    }
    // ComputeDialogM gets this by reference and may change it; the box is then rewritten with the
    // temperature M was really computed for.
    float used = T;
    const float M = ComputeDialogM(Loo_, K_, T, used);
    txtProb[2]->setText(F3(used));
    txtProb[3]->setText(F3(M));
    // The M to use is overwritten too, so a value typed there by hand is replaced whenever the
    // temperature box is left with an accepted temperature.
    txtProb[4]->setText(F3(M));
    return true;
}

void frmProbCatchCurve::cmdProb_Click(int index)
{
    if (index == 1) {
        close();
        return;
    }
    float Z = 0, M = 0, T = 0;
    // The reads stop at the first failure, so the user gets one message at a time, in the order Z,
    // M, temperature.
    if (!readBox(1, Z) || !readBox(4, M) || !readBox(2, T))
        return;
    if (Z <= 0 || M <= 0) {
        // Named, and the cursor put in its box, so that the user sees which value is wanting.
        const int box = Z <= 0 ? 1 : 4;
        ShowMessage(QStringLiteral("The %1 to use is missing or not above 0. Please enter a value above 0.")
                        .arg(Z <= 0 ? QStringLiteral("total mortality (Z)") : QStringLiteral("natural mortality (M)")),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Action"));
        txtProb[static_cast<std::size_t>(box)]->setFocus();
        txtProb[static_cast<std::size_t>(box)]->selectAll();
        return;
    }
    // This is a notice only: with Z = 0.8 and M = 1.0 the user is told and the extrapolation still
    // goes ahead. Equal values pass silently.
    if (Z < M)
        ShowMessage(QStringLiteral("Please note that M entered is > Z, suggesting either: (i) wrong value of M, (ii) "
                                   "small animals have a higher mortality, (iii) wrong selection of points for catch "
                                   "curve, or (iv) assumptions of catch curve are not met."),
                    MsgButtons::OK, MsgIcon::Information, QStringLiteral("Invalid Data"));
    CurrentM = M;
    CurrentZ = Z;
    CurrentTemperature = T;
    // The callback is a member, so the dialog must stay alive until it returns; closing comes
    // last.
    extrapolate_(Z, M, T);
    close();
}
