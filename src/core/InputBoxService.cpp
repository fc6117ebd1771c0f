/*
 * Routes each input request to one process-wide function object, which a scripted scope swaps for
 * its own queue and puts back when it ends.
 */
#include "core/InputBoxService.h"

namespace {
std::function<QString(const InputRequest&)>& Responder()
{
    static std::function<QString(const InputRequest&)> responder;
    return responder;
}
} // namespace

QString AskInput(const QString& prompt, const QString& title, const QString& defaultText)
{
    const InputRequest request{prompt, title, defaultText};
    return Responder() ? Responder()(request) : QString();
}

void InstallInputBoxProvider(InputBoxProvider provider)
{
    Responder() = std::move(provider);
}

ScopedScriptedInput::ScopedScriptedInput() : previous_(Responder())
{
    // The lambda captures this, so the object must outlive its time as responder; the destructor
    // puts the former one back first.
    Responder() = [this](const InputRequest& request) {
        requests_.push_back(request);
        if (answers_.empty())
            return QString();
        QString answer = answers_.front();
        answers_.pop_front();
        return answer;
    };
}

ScopedScriptedInput::~ScopedScriptedInput()
{
    Responder() = previous_;
}
