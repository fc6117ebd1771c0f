/*
 * Builds the About box in code: logo and program texts on top, a separator, then the disclaimer
 * beside the buttons. OK closes the box, and the other button opens the system information on top
 * of it.
 */
#include "shell/frmAbout.h"

#include "shell/DefectReport.h"
#include "shell/LogoWidget.h"
#include "shell/SystemInfoDialog.h"
#include "shell/Version.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The widgets made here get this dialog as parent, which deletes them with itself. Object names
// repeat the member names, so the widgets can be found by name.
frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent), lblVersion(new QLabel(this)), lblDescription(new QLabel(this)), lblDisclaimer(new QLabel(this)),
      cmdOK(new QPushButton(QStringLiteral("OK"), this)),
      cmdSysInfo(new QPushButton(QStringLiteral("&System Info..."), this))
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About ..."));
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDisclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));

    auto* title = new QLabel(kProgramTitle, this);
    // A label hands out its font as a copy, so the change takes effect only once it is set back.
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    title->setFont(big);
    lblVersion->setText(VersionText(CurrentVersion()));
    lblDescription->setText(QStringLiteral("Tanvo II: Orv-Tessik Stock Assessment Tools, for the assessment of "
                                           "exploited fish and invertebrate stocks."));
    lblDescription->setWordWrap(true);
    lblDisclaimer->setText(
        QStringLiteral(
            "Warning: this program is protected by copyright. All rights reserved. No part of it may be reproduced or "
            "transmitted in any form or by any means without the prior permission of the copyright holder. "
            "Applications for permission should be addressed to Orv-Tessik, ") +
        kSupportAddress + QStringLiteral("."));
    lblDisclaimer->setWordWrap(true);

    // Two lines side by side, grey and white: an etched separator.
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* logo = new LogoWidget(this);
    // Fixing the size also replaces the 160 by 120 minimum that LogoWidget sets for itself.
    logo->setFixedSize(120, 96);
    auto* head = new QHBoxLayout;
    head->addWidget(logo);
    auto* headText = new QVBoxLayout;
    headText->addWidget(title);
    headText->addWidget(lblVersion);
    headText->addWidget(lblDescription);
    // The stretch of 1 gives spare width to the texts, so the logo stays at the left edge.
    head->addLayout(headText, 1);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    // Takes up the spare height below, which keeps both buttons at the top.
    buttons->addStretch();
    auto* foot = new QHBoxLayout;
    foot->addWidget(lblDisclaimer, 1);
    foot->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(line);
    layout->addLayout(foot);
    resize(520, 300);

    // Makes Enter press OK.
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);
}

// open() returns at once, so the dialog must live on the heap rather than in this function. It
// deletes itself when closed, and as a child it also goes if the About box is destroyed first.
// Without the delete attribute, each click would leave another hidden dialog until then.
void frmAbout::StartSysInfo()
{
    RunGuarded(QStringLiteral("frmAbout.StartSysInfo"), [this] {
        auto* dialog = new SystemInfoDialog(this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
}
