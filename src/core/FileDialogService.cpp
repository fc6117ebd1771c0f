#include "core/FileDialogService.h"

#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "core/ReplaceConsent.h"
#include "core/SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
const QString kLastFolderKey = QStringLiteral("LastFolder");

// The folder a dialog opens in when its caller proposes none of its own (no
// path, or the program's folder): the folder used last, else the folder of
// the active file, else what the caller gave.
QString startingFolder(const QString& proposed)
{
    if (!proposed.isEmpty() && QDir::cleanPath(proposed) != QDir::cleanPath(ProgramFolder()))
        return proposed;
    const QString last = GetSetting(kRunTimeApp, kRunTimeSection, kLastFolderKey);
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString active = ActiveFilePath();
    if (active != kNoActiveFile && !active.isEmpty()) {
        const QFileInfo file(active);
        if (file.isAbsolute() && file.dir().exists())
            return file.absolutePath();
    }
    return proposed;
}

std::shared_ptr<FileDialogProvider>& providerSlot()
{
    static std::shared_ptr<FileDialogProvider> slot;
    return slot;
}

QString ask(FileDialogRequest::Kind kind, const QString& title, const QString& filter, const QString& initialPath)
{
    auto provider = providerSlot();
    if (!provider)
        return QString(); // no dialog can be shown: behave as cancelled
    QString picked;
    QString chosen = provider->choose(FileDialogRequest{kind, title, filter, startingFolder(initialPath)}, picked);
    if (chosen.isEmpty())
        return chosen;
    if (kind == FileDialogRequest::Save && QFileInfo(chosen).suffix().isEmpty() && !chosen.endsWith(QLatin1Char('.'))) {
        const QString extension = DefaultExtension(picked);
        chosen += extension.isEmpty() ? DefaultExtension(filter) : extension;
        if (FileToReplaceAt(chosen) && !ConfirmReplaceFile(chosen))
            return QString();
    }
    // The dialog asked before it returned an existing file (or the question
    // above did): the first write into it does not ask again.
    if (kind == FileDialogRequest::Save)
        RecordReplaceConsent(chosen);
    SaveSetting(kRunTimeApp, kRunTimeSection, kLastFolderKey, QFileInfo(chosen).absolutePath());
    return chosen;
}
} // namespace

bool ConfirmReplaceFile(const QString& path)
{
    return ShowMessage(QStringLiteral("The file %1 already exists. Do you want to replace it?").arg(path),
                       MsgButtons::YesNo, MsgIcon::Question, QStringLiteral("File Exists")) == MsgResult::Yes;
}

QString DialogStartingFolder(const QString& proposed)
{
    return startingFolder(proposed);
}

QString DefaultExtension(const QString& filter)
{
    // The first pattern of the first filter that names one: "*.lfq" gives ".lfq".
    static const QRegularExpression pattern(QStringLiteral(R"(\*\.([A-Za-z0-9_]+)\b)"));
    const QRegularExpressionMatch match = pattern.match(filter);
    return match.hasMatch() ? QStringLiteral(".") + match.captured(1) : QString();
}

QString GetOpenFileName(const QString& title, const QString& filter, const QString& initialPath)
{
    return ask(FileDialogRequest::Open, title, filter, initialPath);
}

QString GetSaveFileName(const QString& title, const QString& filter, const QString& initialPath)
{
    return ask(FileDialogRequest::Save, title, filter, initialPath);
}

std::shared_ptr<FileDialogProvider> InstallFileDialogProvider(std::shared_ptr<FileDialogProvider> provider)
{
    auto previous = providerSlot();
    providerSlot() = std::move(provider);
    return previous;
}

QString ScriptedFileDialog::choose(const FileDialogRequest& request, QString& chosenFilter)
{
    requests_.push_back(request);
    if (answers_.empty())
        return QString();
    const Answer answer = answers_.front();
    answers_.pop_front();
    chosenFilter = answer.filter;
    return answer.path;
}

ScopedScriptedFileDialog::ScopedScriptedFileDialog()
    : scripted_(std::make_shared<ScriptedFileDialog>()), previous_(InstallFileDialogProvider(scripted_))
{
}

ScopedScriptedFileDialog::~ScopedScriptedFileDialog() { InstallFileDialogProvider(previous_); }
