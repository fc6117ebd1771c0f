#include "common/ActingWindow.h"

#include "core/ReplaceConsent.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <atomic>
#include <set>

namespace {
// Read by writes made off the window thread too.
std::atomic<const QObject*> acting{nullptr};

class ActionWatch : public QObject {
public:
    using QObject::QObject;

protected:
    // A press reaches the widget and then perhaps its parents, all of one
    // window: beginning the action again changes nothing.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::MouseButtonPress && type != QEvent::KeyPress) || !watched->isWidgetType() ||
            QApplication::activeModalWidget() || QApplication::activePopupWidget())
            return false;
        const QObject* window = ActingWindowOf(static_cast<QWidget*>(watched));
        if (!window)
            return false;
        acting.store(window);
        // Its destruction clears it, so that no later window at the same
        // address inherits its consents.
        if (tracked_.insert(window).second)
            connect(window, &QObject::destroyed, this, [this, window] {
                tracked_.erase(window);
                const QObject* expected = window;
                acting.compare_exchange_strong(expected, nullptr);
            });
        BeginActionOf(window);
        return false;
    }

private:
    std::set<const QObject*> tracked_;
};
} // namespace

const QObject* ActingWindowOf(QWidget* widget)
{
    if (!widget)
        return nullptr;
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
            return sub->widget() ? static_cast<const QObject*>(sub->widget()) : sub;
        if (qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            return w;
    }
    QWidget* top = widget->window();
    if (auto* main = qobject_cast<QMainWindow*>(top))
        if (auto* area = qobject_cast<QMdiArea*>(main->centralWidget()))
            if (QMdiSubWindow* sub = area->activeSubWindow())
                return sub->widget() ? static_cast<const QObject*>(sub->widget()) : sub;
    return top;
}

void TrackActingWindow()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    qApp->installEventFilter(new ActionWatch(qApp));
    InstallActingWindowSource([] { return acting.load(); });
}
