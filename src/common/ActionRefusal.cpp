#include "common/ActionRefusal.h"

#include "core/MessageService.h"

void RefuseAction(const QString& text)
{
    ShowMessage(text, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Action"));
}

void RefuseNothingToPrint()
{
    RefuseAction(QStringLiteral("There is no result to print. Please compute it first."));
}
