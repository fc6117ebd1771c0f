#pragma once
// The input box: a prompt, a title and a line to type into. Windows ask
// through AskInput; tests install a scripted responder that answers from a
// queue and records the prompts, so that no test waits on a dialog.
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

struct InputRequest {
    QString prompt;
    QString title;
    QString defaultText;
};

// The typed text; empty on Cancel. Without an installed box (a program that
// installed none) the answer is empty.
QString AskInput(const QString& prompt, const QString& title, const QString& defaultText = QString());

// Installs the box that answers (the application installs the real one).
using InputBoxProvider = std::function<QString(const InputRequest&)>;
void InstallInputBoxProvider(InputBoxProvider provider);

// Answers input boxes from a queue for its lifetime (empty, i.e. Cancel,
// once the queue is empty) and restores the real box afterwards.
class ScopedScriptedInput {
public:
    ScopedScriptedInput();
    ~ScopedScriptedInput();
    ScopedScriptedInput(const ScopedScriptedInput&) = delete;
    ScopedScriptedInput& operator=(const ScopedScriptedInput&) = delete;
    void queueAnswer(const QString& answer) { answers_.push_back(answer); }
    const std::vector<InputRequest>& requests() const { return requests_; }

private:
    std::deque<QString> answers_;
    std::vector<InputRequest> requests_;
    std::function<QString(const InputRequest&)> previous_;
};
