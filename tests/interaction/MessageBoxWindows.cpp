#include "MessageBoxWindows.h"

#include "WindowWaits.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

namespace {
class WindowedResponder : public MessageResponder {
public:
    explicit WindowedResponder(std::shared_ptr<MessageResponder> next) : next_(std::move(next)) {}

    MsgResult respond(const MessageRecord& message) override
    {
        const QPointer<QWidget> behind = QApplication::activeWindow();
        {
            QLabel box(message.text);
            box.setWindowTitle(message.title);
            box.show();
            EXPECT_TRUE(ActivateWindow(&box)) << "the message's window did not become active";
        }
        if (behind) {
            EXPECT_TRUE(ActivateWindow(behind)) << "the window behind the message did not become active again";
        }
        return next_->respond(message);
    }

private:
    std::shared_ptr<MessageResponder> next_;
};
} // namespace

ScopedMessageBoxWindows::ScopedMessageBoxWindows()
    : windows_(std::make_shared<WindowedResponder>(CurrentMessageResponder()))
{
    previous_ = InstallMessageResponder(windows_);
}

ScopedMessageBoxWindows::~ScopedMessageBoxWindows()
{
    if (CurrentMessageResponder() == windows_)
        InstallMessageResponder(previous_);
}
