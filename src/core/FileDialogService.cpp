#include "core/FileDialogService.h"

namespace {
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
    return provider->choose(FileDialogRequest{kind, title, filter, initialPath});
}
} // namespace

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

QString ScriptedFileDialog::choose(const FileDialogRequest& request)
{
    requests_.push_back(request);
    if (paths_.empty())
        return QString();
    QString path = paths_.front();
    paths_.pop_front();
    return path;
}

ScopedScriptedFileDialog::ScopedScriptedFileDialog()
    : scripted_(std::make_shared<ScriptedFileDialog>()), previous_(InstallFileDialogProvider(scripted_))
{
}

ScopedScriptedFileDialog::~ScopedScriptedFileDialog() { InstallFileDialogProvider(previous_); }
