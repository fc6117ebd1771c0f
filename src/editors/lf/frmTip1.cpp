/*
 * Shows a small modal tip and remembers whether the user wants to see it again. The stored setting
 * links the parts: a click on the check box writes "Hide" or "Show", IsWanted reads it back, and
 * showEvent closes the dialog again when the answer is no. A caller may ask IsWanted first, since
 * it is static and needs no dialog.
 */
#include "editors/lf/frmTip1.h"

#include "core/SettingsStore.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kTipKey = QStringLiteral("Tip1");
}

frmTip1::frmTip1(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTip1"));
    setWindowTitle(QStringLiteral("Tip!"));
    setModal(true);

    auto* frame = new QGroupBox(QStringLiteral("TIP! Adding more rows or classes."), this);
    auto* text1 = new QLabel(QStringLiteral("By default, 10 classes are automatically created. However, more can be "
                                            "added when the cell pointer moves to a non-existing row using either the "
                                            "<ENTER> key or down arrow key."),
                             frame);
    auto* text2 = new QLabel(QStringLiteral("Note that rows beyond the largest recorded sample will be deleted "
                                            "automatically when the file is saved to a media."),
                             frame);
    for (QLabel* l : {text1, text2}) {
        l->setWordWrap(true);
        l->setTextFormat(Qt::PlainText);
    }
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(text1);
    frameLayout->addWidget(text2);

    chkTip1 = new QCheckBox(QStringLiteral("Do not show this message again."), this);
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(chkTip1);
    layout->addWidget(cmdOK, 0, Qt::AlignRight);
    resize(420, 220);

    // clicked comes only from the user's own action, so setting the box from code would not write
    // the setting.
    connect(chkTip1, &QCheckBox::clicked, this, &frmTip1::chkTip1_Click);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
}

bool frmTip1::IsWanted()
{
    // "Show" is the default, so the tip appears until "Hide" has been stored; any other stored
    // text also counts as wanted.
    return GetSetting(kRunTimeApp, kRunTimeSection, kTipKey, QStringLiteral("Show")) != QLatin1String("Hide");
}

void frmTip1::chkTip1_Click()
{
    // Stored at the click and not on OK, so the choice holds however the dialog is then closed.
    SaveSetting(kRunTimeApp, kRunTimeSection, kTipKey,
                chkTip1->isChecked() ? QStringLiteral("Hide") : QStringLiteral("Show"));
}

void frmTip1::showEvent(QShowEvent* event)
{
    // The zero timer lets this show event finish first; accept then runs from the event loop
    // instead of closing the dialog in the middle of being shown.
    QDialog::showEvent(event);
    // Switched off by the user: close at once.
    if (!IsWanted())
        QTimer::singleShot(0, this, &QDialog::accept);
}
