/*
 * Keeps one handler for the whole program in a function-local static; while it is empty, dialogs
 * run through exec().
 */
#include "editors/lf/ModalDialogs.h"

namespace {
ModalDialogHandler& handler()
{
    static ModalDialogHandler h;
    return h;
}
} // namespace

int RunModalDialog(QDialog& dialog)
{
    if (handler())
        return handler()(dialog);
    return dialog.exec();
}

ModalDialogHandler InstallModalDialogHandler(ModalDialogHandler h)
{
    ModalDialogHandler previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}
