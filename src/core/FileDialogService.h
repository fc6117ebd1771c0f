#pragma once
// One service for the open, save and printer dialogs. The application installs
// a provider that shows the real Qt dialogs; tests install a scripted provider
// that answers from a queue (an empty answer is a cancelled dialog).
#include <QString>

#include <deque>
#include <memory>
#include <vector>

struct FileDialogRequest {
    enum Kind { Open, Save } kind = Open;
    QString title;
    QString filter;        // Qt filter text, e.g. "Length-frequency files (*.lfq)"
    QString initialPath;
};

class FileDialogProvider {
public:
    virtual ~FileDialogProvider() = default;
    // Returns the chosen path, or an empty string when the user cancelled;
    // `chosenFilter` is set to the filter the user picked (left empty when
    // the dialog does not say).
    virtual QString choose(const FileDialogRequest& request, QString& chosenFilter) = 0;
};

// A dialog asked for with no folder of its own (an empty path or the
// program's folder) opens in the folder used last (the setting "LastFolder"),
// else in the folder of the active file. The folder of every chosen file is
// remembered.
// That folder: the one a dialog proposed with `proposed` opens in. Windows
// that propose a file name of their own use it too, so that their default
// lies where the user last worked, not in the program's folder.
QString DialogStartingFolder(const QString& proposed = QString());
QString GetOpenFileName(const QString& title, const QString& filter, const QString& initialPath = QString());
// A name chosen without an extension gets the extension of the filter the
// user picked ("data" with "Grouped (*.lfq)" is "data.lfq"), or of the first
// filter when the picked one names none ("All Files (*.*)"). The dialog only
// asked about replacing the name as typed: when the name with its extension
// is an existing file, the user is asked (ConfirmReplaceFile) and No is a
// cancelled dialog.
QString GetSaveFileName(const QString& title, const QString& filter, const QString& initialPath = QString());
// "The file ... already exists. Do you want to replace it?" (Yes/No): true on Yes.
bool ConfirmReplaceFile(const QString& path);
// ".lfq" for "Grouped (*.lfq);;All Files (*.*)"; empty when no pattern names one.
QString DefaultExtension(const QString& filter);

std::shared_ptr<FileDialogProvider> InstallFileDialogProvider(std::shared_ptr<FileDialogProvider> provider);

class ScriptedFileDialog : public FileDialogProvider {
public:
    QString choose(const FileDialogRequest& request, QString& chosenFilter) override;
    // The next answer: a path, and the filter the user is to have picked.
    void queuePath(const QString& path, const QString& filter = QString()) { answers_.push_back({path, filter}); }
    const std::vector<FileDialogRequest>& requests() const { return requests_; }

private:
    struct Answer {
        QString path, filter;
    };
    std::deque<Answer> answers_;
    std::vector<FileDialogRequest> requests_;
};

class ScopedScriptedFileDialog {
public:
    ScopedScriptedFileDialog();
    ~ScopedScriptedFileDialog();
    ScopedScriptedFileDialog(const ScopedScriptedFileDialog&) = delete;
    ScopedScriptedFileDialog& operator=(const ScopedScriptedFileDialog&) = delete;
    ScriptedFileDialog* operator->() { return scripted_.get(); }

private:
    std::shared_ptr<ScriptedFileDialog> scripted_;
    std::shared_ptr<FileDialogProvider> previous_;
};
