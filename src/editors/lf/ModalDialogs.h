#pragma once
// Modal dialogs of the length-frequency editors (the sample header, the tip
// window) are shown through one function, so that a test can answer them
// through a handler instead of waiting on a modal event loop.
#include <QDialog>

#include <functional>

using ModalDialogHandler = std::function<int(QDialog& dialog)>;

// Shows the dialog modally and returns its result (QDialog::Accepted or
// Rejected); with a handler installed, the handler acts on the dialog instead.
int RunModalDialog(QDialog& dialog);

// Installs a handler; the previous one is returned so that it can be put back.
ModalDialogHandler InstallModalDialogHandler(ModalDialogHandler handler);

// A handler for the lifetime of the object.
class ScopedModalDialogHandler {
public:
    explicit ScopedModalDialogHandler(ModalDialogHandler handler)
        : previous_(InstallModalDialogHandler(std::move(handler)))
    {
    }
    ~ScopedModalDialogHandler() { InstallModalDialogHandler(std::move(previous_)); }
    ScopedModalDialogHandler(const ScopedModalDialogHandler&) = delete;
    ScopedModalDialogHandler& operator=(const ScopedModalDialogHandler&) = delete;

private:
    ModalDialogHandler previous_;
};
