#pragma once
// One service for every message box of the program. Windows ask through
// ShowMessage; the application installs a responder that shows a real
// QMessageBox, and tests install a ScriptedMessageResponder that records each
// message and answers as the test chose, so that no test waits on a dialog.
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

enum class MsgIcon { None, Information, Exclamation, Critical, Question };
enum class MsgButtons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgResult { OK, Cancel, Yes, No, Retry, Abort, Ignore };

struct MessageRecord {
    MsgIcon icon = MsgIcon::None;
    QString title;
    QString text;
    MsgButtons buttons = MsgButtons::OK;
};

class MessageResponder {
public:
    virtual ~MessageResponder() = default;
    virtual MsgResult respond(const MessageRecord& message) = 0;
};

// Shows a message through the installed responder. Without one (a program
// that installed none) the message goes to standard error and the default
// answer is returned: OK, or the first button of the set.
MsgResult ShowMessage(const QString& text, MsgButtons buttons = MsgButtons::OK,
                      MsgIcon icon = MsgIcon::None, const QString& title = QString());

// While one lives on a thread (the window thread, while the window of a
// wait for a lock is up and lets the windows work: LockWait.h), a message
// of that thread that only informs (OK alone) is not shown in the middle of
// the wait, where its box would hold the wait and every lock taken so far:
// ShowMessage answers OK at once, and the message is shown, in its turn,
// from the event loop once the last hold has ended. A message that asks is
// shown at once: its caller needs the answer. Holds nest.
class InformingMessagesHeld {
public:
    InformingMessagesHeld();
    ~InformingMessagesHeld();
    InformingMessagesHeld(const InformingMessagesHeld&) = delete;
    InformingMessagesHeld& operator=(const InformingMessagesHeld&) = delete;
};

// The name of the window whose handler runs, for its refusals: a warning or
// critical message shown without a title while the scope lives (the shared
// input checks show theirs so) is titled with it instead of the program's
// name. Scopes nest; the innermost names. Each thread has its own.
class ScopedRefusalTitle {
public:
    explicit ScopedRefusalTitle(const QString& windowName);
    ~ScopedRefusalTitle();
    ScopedRefusalTitle(const ScopedRefusalTitle&) = delete;
    ScopedRefusalTitle& operator=(const ScopedRefusalTitle&) = delete;

private:
    QString previous_;
};

// The text as a sentence, with a full stop added unless it ends with one, "!"
// or "?": for a message that ends with a reason handed up from elsewhere.
QString WithFinalPeriod(const QString& text);

// Installs a responder; the previous one is returned so that it can be put back.
std::shared_ptr<MessageResponder> InstallMessageResponder(std::shared_ptr<MessageResponder> responder);
std::shared_ptr<MessageResponder> CurrentMessageResponder();

// A count as the messages print it: with the thousands separators of the
// user's locale ("200,000" in English), which the C locale would leave out.
QString MessageCount(long long count);

// While it lives, every message shown first goes to `seen`, then on to the
// responder that was installed before, as it would have gone without the
// tap (with none installed, to the service's own fallback). Taps nest: each
// removes itself only while it is the one installed.
class MessageTap {
public:
    explicit MessageTap(std::function<void(const MessageRecord&)> seen);
    ~MessageTap();
    MessageTap(const MessageTap&) = delete;
    MessageTap& operator=(const MessageTap&) = delete;

private:
    std::shared_ptr<MessageResponder> tap_;
    std::shared_ptr<MessageResponder> previous_;
};

// The first button of a set: what Enter chooses in a box of that set.
MsgResult DefaultAnswer(MsgButtons buttons);

// Records every message and answers from a queue; once the queue is empty it
// gives the default answer of each box.
class ScriptedMessageResponder : public MessageResponder {
public:
    MsgResult respond(const MessageRecord& message) override;

    void queueAnswer(MsgResult answer) { answers_.push_back(answer); }
    const std::vector<MessageRecord>& messages() const { return messages_; }
    void clear() { messages_.clear(); answers_.clear(); }
    bool saw(const QString& textFragment) const;
    QString lastText() const { return messages_.empty() ? QString() : messages_.back().text; }

private:
    std::deque<MsgResult> answers_;
    std::vector<MessageRecord> messages_;
};

// Installs a scripted responder for the lifetime of the object and restores
// the previous responder afterwards.
class ScopedScriptedResponder {
public:
    ScopedScriptedResponder();
    ~ScopedScriptedResponder();
    ScopedScriptedResponder(const ScopedScriptedResponder&) = delete;
    ScopedScriptedResponder& operator=(const ScopedScriptedResponder&) = delete;
    ScriptedMessageResponder& operator*() { return *scripted_; }
    ScriptedMessageResponder* operator->() { return scripted_.get(); }

private:
    std::shared_ptr<ScriptedMessageResponder> scripted_;
    std::shared_ptr<MessageResponder> previous_;
};
