/*
 * Brings a box into view by climbing its chain of parents and switching each tab widget met on the
 * way, either at once or when a message passes through the tap.
 */
#include "common/BoxOnShow.h"

#include "core/MessageService.h"

#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>

void ShowBoxOnItsTab(QWidget& box)
{
    // A tab widget keeps its pages in a stacked widget of its own.
    for (QWidget* w = &box; w != nullptr; w = w->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(w) >= 0)
            tabs->setCurrentWidget(w);
    }
    box.setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(&box))
        edit->selectAll();
}

BoxShownOnMessage::BoxShownOnMessage(QWidget& box)
    : tap_([box = QPointer<QWidget>(&box), shown = false](const MessageRecord&) mutable {
          // The QPointer turns null if the box is destroyed first, and shown limits the switch to
          // the first message.
          if (box && !shown) {
              shown = true;
              ShowBoxOnItsTab(*box);
          }
      })
{
}
