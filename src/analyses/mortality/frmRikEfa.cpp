/*
 * Lets the user enter one age and shows the natural mortality computed from it. The constructor
 * builds two boxes and two buttons and wires them up; Enter in a box and the Compute button both
 * end in compute(), which reads the first box, checks its range and writes the second. Nothing is
 * kept between runs but the text in the boxes.
 */
#include "analyses/mortality/frmRikEfa.h"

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

TANVO_REGISTER_ANALYSIS_WINDOW("frmRikEfa", frmRikEfa)

frmRikEfa::frmRikEfa(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmRikEfa"));
    setWindowTitle(QStringLiteral("Rikhter and Efanov's Method..."));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Rikhter and Efanov's method uses the following relationship:"), this));
    layout->addWidget(new QLabel(QStringLiteral("M = (1.52/(t(mass.)^0.72) - 0.16"), this));
    layout->addWidget(new QLabel(QStringLiteral("where t(mass.) is the age (in year) at 'massive maturation'."), this));
    auto* params = new QGroupBox(QStringLiteral("Parameters"), this);
    auto* grid = new QGridLayout(params);
    const char* captions[2] = {"t(mass.):", "Computed mortality (M/year):"};
    for (int i = 0; i < 2; ++i) {
        txtRikEfa[static_cast<std::size_t>(i)] = new QLineEdit(params);
        txtRikEfa[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("txtRikEfa_%1").arg(i));
        grid->addWidget(new QLabel(QString::fromLatin1(captions[i]), params), i, 0);
        grid->addWidget(txtRikEfa[static_cast<std::size_t>(i)], i, 1);
        connect(txtRikEfa[static_cast<std::size_t>(i)], &QLineEdit::returnPressed, this, [this] { compute(); });
    }
    // The result is written by compute() and is no input; the box exists only once the loop has
    // run.
    MakeReadOut(txtRikEfa[1]);
    layout->addWidget(params);
    auto* buttons = new QHBoxLayout;
    const char* names[2] = {"C&ompute", "&Close"};
    for (int i = 0; i < 2; ++i) {
        cmdRikEfa[static_cast<std::size_t>(i)] = new QPushButton(QString::fromLatin1(names[i]), this);
        cmdRikEfa[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("cmdRikEfa_%1").arg(i));
        buttons->addWidget(cmdRikEfa[static_cast<std::size_t>(i)]);
        // The position in the array is the command number (0 kCompute, 1 kClose). i is captured by
        // value, since the loop variable is gone when the click comes.
        connect(cmdRikEfa[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { cmdRikEfa_Click(i); });
    }
    layout->addLayout(buttons);
}

void frmRikEfa::cmdRikEfa_Click(int index)
{
    if (index == kCompute)
        compute();
    else if (index == kClose)
        close();
}

void frmRikEfa::compute()
{
    // No M of earlier input beside input that may be refused below.
    txtRikEfa[1]->clear();
    // An entry that yields no number ends here, with the result box still empty.
    const std::optional<float> tm = ReadNumberBox(txtRikEfa[0], QStringLiteral("t(mass.)"));
    if (!tm)
        return;
    // Both limits themselves are accepted. The upper one keeps M above 0: 22 years gives 1.52/9.26
    // - 0.16 = 0.004, while from about 22.8 years on the formula turns negative.
    if (*tm < 0.1f || *tm > 22) {
        ShowMessage(QStringLiteral("Input exceeds limit (0.10 - 22 years) only. Please check entry."), MsgButtons::OK,
                    MsgIcon::Information, QStringLiteral("Invalid Data"));
        return;
    }
    txtRikEfa[1]->setText(FormatNumber(RikhterEfanovM(*tm), QStringLiteral("0.000")));
}
