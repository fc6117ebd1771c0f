/*
 * Turns typed tmax, N and tc into estimates of Z and shows them in read-out boxes. The six text
 * boxes share one array: 0 to 2 are the inputs tmax, N and tc, 3 is Z of Model 1, 4 and 5 are Z
 * and its standard error for Model 2. A button press goes through cmdHoenig_Click to compute,
 * which checks one box at a time and stops at the first refusal. modelsChanged keeps the N and tc
 * boxes in step with the Model 2 check box.
 */
#include "analyses/mortality/frmHoenig.h"

#include "analyses/mortality/CalculatorInput.h"
#include "analyses/mortality/MortalityCalculators.h"
#include "common/ActionRefusal.h"
#include "common/AnalysisWindowRegistry.h"
#include "common/NumericInput.h"
#include "common/ReadOut.h"
#include "core/MessageService.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

TANVO_REGISTER_ANALYSIS_WINDOW("frmHoenig", frmHoenig)

namespace {
// Yellow marks a box that takes input, grey one that is disabled.
const QString kYellow = QStringLiteral("background-color: #FFFFC0");
const QString kGrey = QStringLiteral("background-color: #C0C0C0");
}

frmHoenig::frmHoenig(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmHoenig"));
    setWindowTitle(QStringLiteral("Hoenig Model..."));
    auto* layout = new QVBoxLayout(this);
    // The boxes are made before the groups that show them; adding one to a group's grid makes that
    // group its parent. Their order matters, since the labels below and compute address them by
    // index.
    for (int i = 0; i < 6; ++i) {
        txtHoenig[static_cast<std::size_t>(i)] = new QLineEdit(this);
        txtHoenig[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("txtHoenig_%1").arg(i));
    }
    auto* params = new QGroupBox(QStringLiteral("Parameters"), this);
    auto* pGrid = new QGridLayout(params);
    const char* labels[3] = {"tmax:", "N:", "tc:"};
    for (int i = 0; i < 3; ++i) {
        pGrid->addWidget(new QLabel(QString::fromLatin1(labels[i]), params), i, 0);
        pGrid->addWidget(txtHoenig[static_cast<std::size_t>(i)], i, 1);
        txtHoenig[static_cast<std::size_t>(i)]->setStyleSheet(kYellow);
    }
    layout->addWidget(params);
    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    auto* oGrid = new QGridLayout(options);
    const char* models[2] = {"Model 1", "Model 2"};
    const char* notes[2] = {"requires only tmax, the maximum age (in years) observed in a stock, related to Z by "
                            "ln(Z) = 1.44-0.984 ln(tmax).",
                            "given also tc and N: Z= 1/(c1 (tmax-tc)) and s.e.(Z) = SQR(c2 * Z^2), c1 and c2 being "
                            "functions of N."};
    for (int i = 0; i < 2; ++i) {
        chkHoenig[static_cast<std::size_t>(i)] = new QCheckBox(QString::fromLatin1(models[i]), options);
        chkHoenig[static_cast<std::size_t>(i)]->setChecked(true);
        auto* note = new QLabel(QString::fromLatin1(notes[i]), options);
        note->setWordWrap(true);
        oGrid->addWidget(chkHoenig[static_cast<std::size_t>(i)], i, 0);
        oGrid->addWidget(note, i, 1);
        // clicked is emitted when the user acts, not on setChecked, so code that sets a check box
        // itself has to call modelsChanged afterwards.
        connect(chkHoenig[static_cast<std::size_t>(i)], &QCheckBox::clicked, this, [this] { modelsChanged(); });
    }
    layout->addWidget(options);
    auto* results = new QGroupBox(QStringLiteral("Results"), this);
    auto* rGrid = new QGridLayout(results);
    rGrid->addWidget(new QLabel(QStringLiteral("Model 1"), results), 0, 0);
    rGrid->addWidget(new QLabel(QStringLiteral("Z:"), results), 1, 0);
    rGrid->addWidget(txtHoenig[3], 1, 1);
    rGrid->addWidget(new QLabel(QStringLiteral("Model 2"), results), 0, 2);
    rGrid->addWidget(new QLabel(QStringLiteral("Z:"), results), 1, 2);
    rGrid->addWidget(txtHoenig[4], 1, 3);
    rGrid->addWidget(new QLabel(QStringLiteral("s.e.(Z):"), results), 2, 2);
    rGrid->addWidget(txtHoenig[5], 2, 3);
    for (int i = 3; i < 6; ++i)
        MakeReadOut(txtHoenig[static_cast<std::size_t>(i)], Qt::red);
    layout->addWidget(results);
    auto* buttons = new QHBoxLayout;
    const char* captions[2] = {"C&ompute", "&Close"};
    for (int i = 0; i < 2; ++i) {
        cmdHoenig[static_cast<std::size_t>(i)] = new QPushButton(QString::fromLatin1(captions[i]), this);
        cmdHoenig[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("cmdHoenig_%1").arg(i));
        buttons->addWidget(cmdHoenig[static_cast<std::size_t>(i)]);
        connect(cmdHoenig[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { cmdHoenig_Click(i); });
    }
    layout->addLayout(buttons);
    // Enter in tmax goes to N, or to Compute while Model 2 is off.
    connect(txtHoenig[0], &QLineEdit::returnPressed, this, [this] {
        if (txtHoenig[1]->isEnabled())
            txtHoenig[1]->setFocus();
        else
            cmdHoenig[kCompute]->setFocus();
    });
    // tmax is left out of this chain because its next stop depends on whether N is enabled.
    ChainEnterKeys({txtHoenig[1], txtHoenig[2], cmdHoenig[kCompute]});
}

// Called after a click on either check box, though it is the state of Model 2 that decides;
// repeating it with that state unchanged changes nothing.
void frmHoenig::modelsChanged()
{
    const bool model2 = chkHoenig[1]->isChecked();
    for (int i : {1, 2}) {
        QLineEdit* box = txtHoenig[static_cast<std::size_t>(i)];
        box->setEnabled(model2);
        box->setStyleSheet(model2 ? kYellow : kGrey);
        // Turning Model 2 off discards N and tc, so they must be typed again when it is turned
        // back on.
        if (!model2)
            box->clear();
    }
}

void frmHoenig::cmdHoenig_Click(int index)
{
    if (index == kClose) {
        close();
        return;
    }
    if (index != kCompute)
        return;
    // One model is enough to go on; the message appears when both are off.
    if (!chkHoenig[0]->isChecked() && !chkHoenig[1]->isChecked()) {
        ShowMessage(QStringLiteral("No model was selected to compute Z."), MsgButtons::OK, MsgIcon::Information,
                    QStringLiteral("No Selection"));
        return;
    }
    compute();
}

void frmHoenig::compute()
{
    // A named variable lasts to the end of the function and so covers each check below; a
    // temporary would be gone after this statement.
    const ScopedRefusalTitle named(WindowNameOf(this));
    // Cleared before the first check, so that a refused input leaves no result of earlier inputs
    // on show.
    for (int i = 3; i < 6; ++i)
        txtHoenig[static_cast<std::size_t>(i)]->clear();
    if (!ValidateTmax(txtHoenig[0]->text()))
        return;
    const float tmax = ConvertTextToSingle(txtHoenig[0]->text());
    // Shown before N and tc are looked at, so it stays when Model 2 is refused. By the formula in
    // the window's note, tmax 10 gives ln(Z) = 1.44 - 0.984 x 2.303 = -0.826, shown as 0.438.
    txtHoenig[3]->setText(FormatNumber(HoenigModel1(tmax), QStringLiteral("0.000")));
    if (!chkHoenig[1]->isChecked())
        return;
    if (!ValidateSampleSize(txtHoenig[1]->text()))
        return;
    // N up to 1e12 is read whole (halves to the even neighbour); every N from
    // 1000 on uses the table's last row.
    const std::int64_t N = static_cast<std::int64_t>(std::nearbyint(ConvertTextToDouble(txtHoenig[1]->text())));
    // The test is on the rounded number: 4.5 becomes 4 and is refused, 4.6 becomes 5 and passes.
    if (N < 5) {
        ShowMessage(QStringLiteral("Model 2 needs a sample of at least 5 animals (N from 5 up). Please check input."),
                    MsgButtons::OK, MsgIcon::Exclamation, WindowNameOf(this));
        return;
    }
    if (!ValidateTc(txtHoenig[2]->text()))
        return;
    const float tc = ConvertTextToSingle(txtHoenig[2]->text());
    // Model 2 divides by tmax - tc, so equal ages are refused as well. Written as a negation, the
    // test also refuses a value that is not a number.
    if (!(tc < tmax)) {
        ShowMessage(QStringLiteral("tc must be smaller than tmax. Please adjust the values and try again."),
                    MsgButtons::OK, MsgIcon::None, WindowNameOf(this));
        return;
    }
    const HoenigModel2Result r = HoenigModel2(tmax, tc, N);
    txtHoenig[4]->setText(FormatNumber(r.Z, QStringLiteral("0.000")));
    txtHoenig[5]->setText(FormatNumber(r.se, QStringLiteral("0.000")));
}
