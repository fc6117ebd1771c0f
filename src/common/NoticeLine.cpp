/*
 * Builds the label hidden, then fills and shows it on demand; the window is asked to grow only
 * when it is visible already, after the new text is in place.
 */
#include "common/NoticeLine.h"

#include "common/WindowPlacement.h"

#include <QLabel>
#include <QString>
#include <QWidget>

QLabel* MakeNoticeLine(QWidget* parent, const QString& objectName)
{
    auto* line = new QLabel(parent);
    line->setObjectName(objectName);
    line->setWordWrap(true);
    QFont bold = line->font();
    bold.setBold(true);
    line->setFont(bold);
    line->hide();
    return line;
}

void ShowNoticeLine(QLabel& line, const QString& text)
{
    line.setText(text);
    line.show();
    if (QWidget* window = line.parentWidget(); window && window->isVisible())
        GrowToShowControls(*window);
}
