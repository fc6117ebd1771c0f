/*
 * Shows refusals through one message box with a fixed title and cuts a window's caption down to
 * its bare name.
 */
#include "common/ActionRefusal.h"

#include "core/MessageService.h"

#include <QWidget>

void RefuseAction(const QString& text)
{
    ShowMessage(text, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Action"));
}

void RefuseNothingToPrint()
{
    RefuseAction(QStringLiteral("There is no result to print. Please compute it first."));
}

QString WindowNameOf(const QWidget* window)
{
    QString name = window->windowTitle().trimmed();
    // The dots go first: the bracket cut below needs "]" as the last character.
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    const qsizetype bracket = name.indexOf(QLatin1String(" ["));
    if (bracket > 0 && name.endsWith(QLatin1Char(']')))
        name.truncate(bracket);
    return name.trimmed();
}
