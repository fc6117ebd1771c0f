#pragma once
// One service for every input box of the program: a prompt, a title and a
// default text, answered with the typed text (empty on Cancel). The
// application installs a provider that shows a real dialog; tests install a
// ScriptedInputBox that records each request and answers from a queue, so
// that no test waits on a dialog.
#include <QString>

#include <deque>
#include <memory>
#include <vector>

struct InputBoxRequest {
    QString prompt;
    QString title;
    QString defaultText;
};

class InputBoxProvider {
public:
    virtual ~InputBoxProvider() = default;
    // The typed text; empty when the user cancelled.
    virtual QString ask(const InputBoxRequest& request) = 0;
};

// Asks through the installed provider. Without one the default text is the answer.
QString InputBox(const QString& prompt, const QString& title = QString(), const QString& defaultText = QString());

// Installs a provider; the previous one is returned so that it can be put back.
std::shared_ptr<InputBoxProvider> InstallInputBoxProvider(std::shared_ptr<InputBoxProvider> provider);

// Records every request and answers from a queue; an empty queue answers as
// Cancel does (an empty text).
class ScriptedInputBox : public InputBoxProvider {
public:
    QString ask(const InputBoxRequest& request) override;
    void queueText(const QString& text) { answers_.push_back(text); }
    void queueCancel() { answers_.push_back(QString()); }
    const std::vector<InputBoxRequest>& requests() const { return requests_; }

private:
    std::deque<QString> answers_;
    std::vector<InputBoxRequest> requests_;
};

// Installs a scripted input box for the lifetime of the object.
class ScopedScriptedInputBox {
public:
    ScopedScriptedInputBox();
    ~ScopedScriptedInputBox();
    ScopedScriptedInputBox(const ScopedScriptedInputBox&) = delete;
    ScopedScriptedInputBox& operator=(const ScopedScriptedInputBox&) = delete;
    ScriptedInputBox* operator->() { return scripted_.get(); }

private:
    std::shared_ptr<ScriptedInputBox> scripted_;
    std::shared_ptr<InputBoxProvider> previous_;
};
