/*
 * Lets an editor close at once when it is saved; otherwise asks, and runs the caller's save only
 * on Yes, so No and Cancel write nothing.
 */
#include "common/EditorClosing.h"

MsgResult AskToSaveChanges(const QString& caption)
{
    return ShowMessage(QStringLiteral("Do you want to save changes you made to ") + caption, MsgButtons::YesNoCancel,
                       MsgIcon::Exclamation, QStringLiteral("Unsaved Changes"));
}

bool MayCloseEditor(const QString& caption, bool isSaved, const std::function<bool()>& save)
{
    if (isSaved)
        return true;
    const MsgResult answer = AskToSaveChanges(caption);
    return answer == MsgResult::No || (answer == MsgResult::Yes && save());
}
