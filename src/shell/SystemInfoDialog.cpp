/*
 * Gathers facts about the program, system and libraries as lines of text and shows them in a
 * read-only box. The text function needs no dialog, so the same report can be used elsewhere.
 */
#include "shell/SystemInfoDialog.h"

#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "shell/Version.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QSysInfo>
#include <QVBoxLayout>
#include <QtGlobal>

#include <sqlite3.h>

// Builds one "label: value" line per fact, without a line break after the last.
QString SystemInformationText()
{
    const ProgramVersion v = CurrentVersion();
    QStringList lines;
    lines << QStringLiteral("Program: %1 %2").arg(kProgramTitle, VersionText(v));
    lines << QStringLiteral("Operating system: %1").arg(QSysInfo::prettyProductName());
    lines << QStringLiteral("Kernel: %1 %2").arg(QSysInfo::kernelType(), QSysInfo::kernelVersion());
    lines << QStringLiteral("Processor: %1").arg(QSysInfo::currentCpuArchitecture());
    // qVersion() and sqlite3_libversion() report the libraries in use at run time, which can
    // differ from the headers the program was built with.
    lines << QStringLiteral("Qt version: %1").arg(QString::fromLatin1(qVersion()));
    lines << QStringLiteral("SQLite version: %1").arg(QString::fromLatin1(sqlite3_libversion()));
    lines << QStringLiteral("Program folder: %1").arg(ProgramFolder());
    lines << QStringLiteral("Settings folder: %1").arg(SettingsFolder());
    return lines.join(QLatin1Char('\n'));
}

SystemInfoDialog::SystemInfoDialog(QWidget* parent) : QDialog(parent), text_(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("SystemInfoDialog"));
    setWindowTitle(QStringLiteral("System Information"));
    text_->setReadOnly(true);
    // Taken once, when the dialog is built; later changes, such as another settings folder, do not
    // appear in an open dialog.
    text_->setPlainText(SystemInformationText());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(buttons);
    resize(520, 260);
}

// Reads the text back from the box, so it returns what is shown.
QString SystemInfoDialog::text() const
{
    return text_->toPlainText();
}
