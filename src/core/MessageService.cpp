/*
 * Passes a message to the one installed responder, or to standard error with a default answer when
 * there is none. ShowMessage first settles the title, then sets OK-only messages aside if the
 * calling thread has a hold, and only then looks for a responder. Taps and scripted scopes swap
 * the shared responder slot and put the former one back, so they should end in reverse order of
 * creation. Titles and holds belong to a thread, while the slot is common to all threads.
 */
#include "core/MessageService.h"

#include <QCoreApplication>
#include <QLocale>

#include <cstdio>
#include <utility>

namespace {
std::shared_ptr<MessageResponder>& responderSlot()
{
    static std::shared_ptr<MessageResponder> slot;
    return slot;
}

// Of the thread that opened the scope: a message shown on another thread
// meanwhile keeps its own title.
QString& refusalTitle()
{
    thread_local QString title;
    return title;
}
// The holds of informing messages on this thread, and what they hold.
struct HeldMessages {
    int depth = 0;
    std::vector<MessageRecord> held;
};

HeldMessages& heldMessages()
{
    thread_local HeldMessages messages;
    return messages;
}
} // namespace

InformingMessagesHeld::InformingMessagesHeld() { ++heldMessages().depth; }

InformingMessagesHeld::~InformingMessagesHeld()
{
    HeldMessages& messages = heldMessages();
    // Only the outermost hold releases: with two nested, depth goes from 2 to 1 and returns here,
    // then from 1 to 0 and goes on.
    if (--messages.depth > 0 || messages.held.empty())
        return;
    std::vector<MessageRecord> held;
    // The swap empties the thread's list, so that a later hold does not show the same messages
    // again.
    held.swap(messages.held);
    // Goes back through ShowMessage, so a hold that is active by then collects the messages once
    // more.
    const auto show = [held] {
        for (const MessageRecord& m : held)
            ShowMessage(m.text, m.buttons, m.icon, m.title);
    };
    // Queued on the application object, the messages are shown by the event loop of its thread;
    // without an application they are shown here, before the destructor returns.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, show, Qt::QueuedConnection);
    else
        show();
}

ScopedRefusalTitle::ScopedRefusalTitle(const QString& windowName) : previous_(refusalTitle())
{
    refusalTitle() = windowName;
}

ScopedRefusalTitle::~ScopedRefusalTitle() { refusalTitle() = previous_; }

QString MessageCount(long long count)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::DefaultNumberOptions); // the C locale leaves out its separators
    return locale.toString(count);
}

MsgResult DefaultAnswer(MsgButtons buttons)
{
    switch (buttons) {
    case MsgButtons::OK:
    case MsgButtons::OKCancel: return MsgResult::OK;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel: return MsgResult::Yes;
    case MsgButtons::RetryCancel: return MsgResult::Retry;
    case MsgButtons::AbortRetryIgnore: return MsgResult::Abort;
    }
    return MsgResult::OK;
}

QString WithFinalPeriod(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Empty text stays empty instead of becoming a lone full stop.
    if (trimmed.isEmpty() || trimmed.endsWith(QLatin1Char('.')) || trimmed.endsWith(QLatin1Char('!')) ||
        trimmed.endsWith(QLatin1Char('?')))
        return trimmed;
    return trimmed + QLatin1Char('.');
}

MsgResult ShowMessage(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title)
{
    const bool warning = icon == MsgIcon::Exclamation || icon == MsgIcon::Critical;
    // The title is settled before the message can be held, so one shown later still carries the
    // window name that was in scope when it was raised.
    const MessageRecord message{icon, title.isEmpty() && warning ? refusalTitle() : title, text, buttons};
    if (HeldMessages& messages = heldMessages(); messages.depth > 0 && buttons == MsgButtons::OK) {
        messages.held.push_back(message);
        return MsgResult::OK;
    }
    // The local copy of the pointer keeps the responder alive while it answers, even if the slot
    // is changed meanwhile, as a tap does.
    if (auto responder = responderSlot())
        return responder->respond(message);
    std::fprintf(stderr, "%s: %s\n", qPrintable(message.title), qPrintable(text));
    return DefaultAnswer(buttons);
}

std::shared_ptr<MessageResponder> InstallMessageResponder(std::shared_ptr<MessageResponder> responder)
{
    auto previous = responderSlot();
    responderSlot() = std::move(responder);
    return previous;
}

std::shared_ptr<MessageResponder> CurrentMessageResponder() { return responderSlot(); }

namespace {
class TapResponder : public MessageResponder {
public:
    TapResponder(std::function<void(const MessageRecord&)> seen, std::shared_ptr<MessageResponder> next)
        : seen_(std::move(seen)), next_(std::move(next))
    {
    }

    MsgResult respond(const MessageRecord& message) override
    {
        seen_(message);
        // The tap leaves the slot while the message travels on; otherwise ShowMessage would call
        // this same tap again without end. Messages raised before it is put back do not reach
        // seen_.
        const std::shared_ptr<MessageResponder> self = InstallMessageResponder(next_);
        const MsgResult answer = ShowMessage(message.text, message.buttons, message.icon, message.title);
        InstallMessageResponder(self);
        return answer;
    }

private:
    std::function<void(const MessageRecord&)> seen_;
    std::shared_ptr<MessageResponder> next_;
};
} // namespace

MessageTap::MessageTap(std::function<void(const MessageRecord&)> seen)
    : tap_(std::make_shared<TapResponder>(std::move(seen), CurrentMessageResponder()))
{
    previous_ = InstallMessageResponder(tap_);
}

MessageTap::~MessageTap()
{
    if (CurrentMessageResponder() == tap_)
        InstallMessageResponder(previous_);
}

MsgResult ScriptedMessageResponder::respond(const MessageRecord& message)
{
    messages_.push_back(message);
    if (answers_.empty())
        return DefaultAnswer(message.buttons);
    const MsgResult answer = answers_.front();
    answers_.pop_front();
    return answer;
}

bool ScriptedMessageResponder::saw(const QString& textFragment) const
{
    for (const auto& m : messages_)
        if (m.text.contains(textFragment))
            return true;
    return false;
}

// scripted_ is declared before previous_, so it exists by the time it is installed.
ScopedScriptedResponder::ScopedScriptedResponder()
    : scripted_(std::make_shared<ScriptedMessageResponder>()),
      previous_(InstallMessageResponder(scripted_))
{
}

ScopedScriptedResponder::~ScopedScriptedResponder() { InstallMessageResponder(previous_); }
