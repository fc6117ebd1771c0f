/*
 * Builds a window of five empty tab pages and two buttons, then tells the user that the routine is
 * not ready; it computes nothing.
 */
#include "analyses/mortality/frmMunro2.h"

#include "common/AnalysisWindowRegistry.h"
#include "core/MessageService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TANVO_REGISTER_ANALYSIS_WINDOW("frmMunro2", frmMunro2)

frmMunro2::frmMunro2(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMunro2"));
    setWindowTitle(QStringLiteral("M from Selection Data..."));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("M from Selection Data"), this));
    tabs = new QTabWidget(this);
    // The tab widget owns the pages, and an ampersand in a title marks the letter that follows as
    // its shortcut key.
    for (const char* page : {"&General", "Selection from &Sampling Gear", "&Selection from C&ommercial Gear",
                             "C&atch Data", "&Results"})
        tabs->addTab(new QWidget(tabs), QString::fromLatin1(page));
    layout->addWidget(tabs, 1);
    auto* buttons = new QHBoxLayout;
    const char* captions[2] = {"&Proceed", "&Close"};
    for (int i = 0; i < 2; ++i) {
        cmdMSelection[static_cast<std::size_t>(i)] = new QPushButton(QString::fromLatin1(captions[i]), this);
        buttons->addWidget(cmdMSelection[static_cast<std::size_t>(i)]);
    }
    connect(cmdMSelection[kClose], &QPushButton::clicked, this, &QWidget::close);
    layout->addLayout(buttons);
    // Shown from the constructor, so the notice comes up before the caller has the window in hand
    // to show it.
    ShowMessage(QStringLiteral("This routine is not ready yet. Please look for updates through Help > on the Web."),
                MsgButtons::OK, MsgIcon::Information, QStringLiteral("Not Available"));
}
