/*
 * Builds a separate window holding one picture, a note and a button, and turns both the button and
 * the frame's close box into hiding. The picture is only created here; this code draws nothing in
 * it.
 */
#include "analyses/growth_lf/frmPseudoCatch.h"

#include "common/HelpKey.h"
#include "graphics/PictureArea.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Qt::Window makes this a window of its own although it has a parent; without the flag it would be
// embedded in the owner. The parent still deletes it.
frmPseudoCatch::frmPseudoCatch(QWidget* owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("frmPseudoCatch"));
    AddHelpKey(*this);
    setWindowTitle(QStringLiteral("Pseudo-catch Curve"));
    auto* layout = new QVBoxLayout(this);
    picPCatch = new PictureArea(this);
    picPCatch->setObjectName(QStringLiteral("picPCatch"));
    picPCatch->setMinimumSize(420, 340);
    layout->addWidget(picPCatch, 1);
    Label1 = new QLabel(QStringLiteral("NOTE: This plot is a pseudo-catch curve to help identify the age group fully "
                                       "recruited to the fishery and size (age) not affected by gear selection. "
                                       "Identify the group with a  mouse click. "),
                        this);
    Label1->setWordWrap(true);
    layout->addWidget(Label1);
    cmdPseudo = new QPushButton(QStringLiteral("&Close this Window"), this);
    layout->addWidget(cmdPseudo);
    connect(cmdPseudo, &QPushButton::clicked, this, &QWidget::hide);
}

// Ignoring the event stops Qt from carrying out the close, so the widget and its picture survive.
void frmPseudoCatch::closeEvent(QCloseEvent* event)
{
    // Closed from its frame: hidden like its own button does, curve kept.
    event->ignore();
    hide();
}
