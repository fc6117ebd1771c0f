#pragma once
// The question an editor with unsaved changes asks when it is closed.
#include "core/MessageService.h"

#include <QString>

#include <functional>

// "Do you want to save changes you made to <caption>" with Yes, No and Cancel.
MsgResult AskToSaveChanges(const QString& caption);

// True when the editor may close: it is saved, or the user answers No, or
// Yes and the save succeeds. Cancel, or a save that stops or fails, keeps the
// window open with its changes.
bool MayCloseEditor(const QString& caption, bool isSaved, const std::function<bool()>& save);
