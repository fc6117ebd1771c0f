/*
 * Shows the program title, version, notice and logo in a frameless window for three seconds, then
 * opens the main window and closes itself. The constructor builds the labels and starts a one-shot
 * timer; its timeout handler does the rest, so the event loop must be running for the program to
 * get any further.
 */
#include "shell/frmSplash.h"

#include "shell/DefectReport.h"
#include "shell/LogoWidget.h"
#include "shell/Version.h"
#include "shell/frmMain.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

frmSplash::frmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), lblNotice(new QLabel(this)),
      lblVersion(new QLabel(this)), Timer1(new QTimer(this))
{
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kProgramTitle);

    auto* title = new QLabel(kProgramTitle, this);
    QFont big = title->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    title->setFont(big);
    auto* subtitle = new QLabel(QStringLiteral("Stock assessment tools for exploited fish and invertebrates"), this);
    lblNotice->setObjectName(QStringLiteral("lblNotice"));
    lblNotice->setText(QStringLiteral("Copyright (c) Orv-Tessik. All rights reserved."));
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setText(VersionText(CurrentVersion()));

    auto* text = new QVBoxLayout;
    text->addStretch();
    text->addWidget(title);
    text->addWidget(subtitle);
    text->addWidget(lblVersion);
    text->addStretch();
    text->addWidget(lblNotice);
    auto* layout = new QHBoxLayout(this);
    auto* logo = new LogoWidget(this);
    logo->setFixedSize(200, 160);
    layout->addWidget(logo);
    layout->addLayout(text);
    setStyleSheet(QStringLiteral("frmSplash { background: white; border: 1px solid gray; }"));

    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(3000);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);
    Timer1->start();
}

void frmSplash::Timer1_Timer()
{
    Timer1->stop();
    RunGuarded(QStringLiteral("frmSplash.Timer1_Timer"), [this] {
        if (!main_) {
            // Created without a parent, because a child of the splash window would be deleted
            // along with it. The main window deletes itself when closed.
            main_ = new frmMain;
            main_->setAttribute(Qt::WA_DeleteOnClose);
            main_->ShowAsStored();
        }
    });
    // Outside the guarded part, so the splash window also goes away when the main window could not
    // be created.
    close();
}
