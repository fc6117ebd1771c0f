#include "common/HelpKey.h"

#include <QEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace {
HelpHandler& installed()
{
    static HelpHandler handler;
    return handler;
}
} // namespace

HelpHandler SetHelpHandler(HelpHandler handler)
{
    HelpHandler previous = std::move(installed());
    installed() = std::move(handler);
    return previous;
}

void RequestHelp(QWidget& from)
{
    if (installed())
        installed()(from);
}

namespace {
// A window shown inside the main window's work area has the main window's F1;
// a second F1 there would make the key ambiguous, so the window's own key
// works only while the window stands on its own.
class HelpKeySwitch : public QObject {
public:
    HelpKeySwitch(QWidget& window, QShortcut& key) : QObject(&window), window_(window), key_(key)
    {
        window.installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange))
            key_.setEnabled(window_.isWindow());
        return false;
    }

private:
    QWidget& window_;
    QShortcut& key_;
};
} // namespace

void AddHelpKey(QWidget& window)
{
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), &window);
    key->setContext(Qt::WindowShortcut);
    key->setEnabled(window.isWindow());
    QObject::connect(key, &QShortcut::activated, &window, [w = &window] { RequestHelp(*w); });
    new HelpKeySwitch(window, *key);
}
