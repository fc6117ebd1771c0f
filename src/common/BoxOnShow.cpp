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

namespace {
class ShowingResponder : public MessageResponder {
public:
    ShowingResponder(QWidget& box, std::shared_ptr<MessageResponder> previous)
        : box_(&box), previous_(std::move(previous))
    {
    }

    MsgResult respond(const MessageRecord& message) override
    {
        if (box_ && !shown_) {
            shown_ = true;
            ShowBoxOnItsTab(*box_);
        }
        // The message goes on as it would have gone without this responder
        // (with none installed, to the service's own fallback).
        const std::shared_ptr<MessageResponder> self = InstallMessageResponder(previous_);
        const MsgResult answer = ShowMessage(message.text, message.buttons, message.icon, message.title);
        InstallMessageResponder(self);
        return answer;
    }

private:
    QPointer<QWidget> box_;
    std::shared_ptr<MessageResponder> previous_;
    bool shown_ = false;
};
} // namespace

BoxShownOnMessage::BoxShownOnMessage(QWidget& box)
    : showing_(std::make_shared<ShowingResponder>(box, CurrentMessageResponder()))
{
    previous_ = InstallMessageResponder(showing_);
}

BoxShownOnMessage::~BoxShownOnMessage()
{
    // Put back only what this object replaced.
    if (CurrentMessageResponder() == showing_)
        InstallMessageResponder(previous_);
}
