/*
 * Builds a five-box calculator whose button reads every box as a number, hands the values to
 * ComputeGrowthIndices and writes back only the entries that function filled in. Box indexes 0 to
 * 4 stand for Loo, Woo, K, φ' and φ everywhere, so the labels, the names used in messages and the
 * array of values must keep that order. The background colour of a box is the sole record that its
 * value was computed: setHighlight writes it and IsHighlighted reads it back. Colours go on after
 * a successful computation and come off at the next user edit or press of Compute.
 */
#include "analyses/growth_lf/frmPhiPrime.h"

#include "analyses/growth_lf/GrowthIndices.h"
#include "common/AnalysisWindowRegistry.h"
#include "common/NumericInput.h"
#include "core/MessageService.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TANVO_REGISTER_ANALYSIS_WINDOW("frmPhiPrime", frmPhiPrime)

namespace {
// Light orange (red 255, green 224, blue 192) marks a computed value.
const QColor kComputedColour(255, 224, 192);
// Indexed like txtPhiPrime, for use in the message about bad input. The last two names hold a
// non-ASCII letter, so they are decoded with fromUtf8; fromLatin1 would turn each φ into two wrong
// characters.
const char* const kBoxNames[5] = {"Asymptotic length (Loo)", "Asymptotic weight (Woo)", "Curvature parameter (K)",
                                  "\u03c6'", "\u03c6"};
} // namespace

frmPhiPrime::frmPhiPrime(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmPhiPrime"));
    setWindowTitle(QStringLiteral("Growth Performance Index..."));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("This routine estimates \u03c6 or \u03c6' from given growth parameters, "
                                            "or K from \u03c6' and Loo or from \u03c6 and Woo."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    // The boxes are made first, in index order, because two separate groups place them: 0 to 2 go
    // under the parameters, 3 and 4 under the indices.
    for (int i = 0; i < 5; ++i) {
        txtPhiPrime[static_cast<std::size_t>(i)] = new QLineEdit(this);
        txtPhiPrime[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("txtPhiPrime_%1").arg(i));
    }
    auto* parameters = new QGroupBox(QStringLiteral("Growth Parameters"), this);
    auto* parametersLayout = new QGridLayout(parameters);
    const char* labels[3] = {"Asymptotic length (Loo):", "Asymptotic weight (Woo):", "Curvature parameter (K):"};
    for (int i = 0; i < 3; ++i) {
        parametersLayout->addWidget(new QLabel(QString::fromLatin1(labels[i])), i, 0);
        parametersLayout->addWidget(txtPhiPrime[static_cast<std::size_t>(i)], i, 1);
    }
    layout->addWidget(parameters);
    auto* indices = new QGroupBox(QStringLiteral("Growth Performance Indices"), this);
    auto* indicesLayout = new QGridLayout(indices);
    indicesLayout->addWidget(new QLabel(QStringLiteral("\u03c6':")), 0, 0);
    indicesLayout->addWidget(txtPhiPrime[3], 0, 1);
    indicesLayout->addWidget(new QLabel(QStringLiteral("\u03c6:")), 1, 0);
    indicesLayout->addWidget(txtPhiPrime[4], 1, 1);
    layout->addWidget(indices);
    auto* note = new QLabel(QStringLiteral("Both indices are remarkably constant between populations of the same "
                                           "species, as long as similar units and definitions are used (cm and total "
                                           "length for Loo, g and live weight for Woo, 1/year for K, base-10 "
                                           "logarithms)."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* buttons = new QHBoxLayout;
    // The position of a caption is the index passed to cmdPhiPrime_Click, so this order must agree
    // with kCompute = 0 and kClose = 1.
    const char* captions[2] = {"C&ompute", "&Close"};
    for (int i = 0; i < 2; ++i) {
        cmdPhiPrime[static_cast<std::size_t>(i)] = new QPushButton(QString::fromLatin1(captions[i]), this);
        buttons->addWidget(cmdPhiPrime[static_cast<std::size_t>(i)]);
        connect(cmdPhiPrime[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
                [this, i] { cmdPhiPrime_Click(i); });
    }
    layout->addLayout(buttons);
    for (int i = 0; i < 5; ++i) {
        QLineEdit* box = txtPhiPrime[static_cast<std::size_t>(i)];
        // A change the user makes removes every highlight.
        connect(box, &QLineEdit::textEdited, this, [this] {
            // Tied to textEdited, which setText does not emit. With textChanged, writing a second
            // result in ComputeParameters would take the colour off the first, and only the last
            // box written would stay marked.
            for (int b = 0; b < 5; ++b)
                setHighlight(b, false);
        });
        // Enter moves down one box, for example from K (2) to φ' (3). Box 4 is left out since i +
        // 1 would be 5, past the end of the array.
        if (i < 4)
            connect(box, &QLineEdit::returnPressed, this,
                    [this, i] { txtPhiPrime[static_cast<std::size_t>(i + 1)]->setFocus(); });
    }
}

void frmPhiPrime::cmdPhiPrime_Click(int index)
{
    if (index == kCompute) {
        ComputeParameters();
        cmdPhiPrime[kCompute]->setText(QStringLiteral("&Re-compute"));
    } else if (index == kClose) {
        close();
    }
}

// Compares the actual background with the marking colour, so box must be 0 to 4 and no other code
// may paint a box in that colour for another purpose.
bool frmPhiPrime::IsHighlighted(int box) const
{
    return txtPhiPrime[static_cast<std::size_t>(box)]->palette().color(QPalette::Base) == kComputedColour;
}

void frmPhiPrime::setHighlight(int box, bool on)
{
    QLineEdit* edit = txtPhiPrime[static_cast<std::size_t>(box)];
    QPalette p = edit->palette();
    // Switching off restores the background of the window's own palette, not a fixed white, so an
    // unmarked box follows the colour scheme in use.
    p.setColor(QPalette::Base, on ? kComputedColour : palette().color(QPalette::Base));
    edit->setPalette(p);
}

void frmPhiPrime::ComputeParameters()
{
    // Old marks go before the input is checked: if a box is then refused, no value from an earlier
    // run is still shown as freshly computed.
    for (int b = 0; b < 5; ++b)
        setHighlight(b, false);
    std::array<double, 5> values{};
    for (int b = 0; b < 5; ++b) {
        float value = 0;
        const TypedSingle typed = ReadTypedSingle(txtPhiPrime[static_cast<std::size_t>(b)]->text(), value);
        // The value passes through a float, so it carries single precision even in the array of
        // doubles: a typed 0.1 arrives as about 0.1000000015.
        values[static_cast<std::size_t>(b)] = value;
        if (typed != TypedSingle::Number) {
            ShowMessage(QStringLiteral("The value of %1 is %2. Please check.")
                            .arg(QString::fromUtf8(kBoxNames[b]), typed == TypedSingle::OutOfRange
                                                                      ? QStringLiteral("out of range")
                                                                      : QStringLiteral("not a number")),
                        MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Input"));
            txtPhiPrime[static_cast<std::size_t>(b)]->setFocus();
            // The first bad box ends the run with the focus on it. All five are checked before any
            // is written, so a refusal leaves every text as typed.
            return;
        }
    }
    const PhiResults results = ComputeGrowthIndices(values);
    for (int b = 0; b < 5; ++b) {
        const auto& written = results.written[static_cast<std::size_t>(b)];
        // An empty entry means nothing was derived for this box: it keeps the user's text and
        // stays unmarked.
        if (!written)
            continue;
        txtPhiPrime[static_cast<std::size_t>(b)]->setText(*written);
        setHighlight(b, true);
    }
}
