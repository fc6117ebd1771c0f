#include "core/InputBoxService.h"

namespace {
std::shared_ptr<InputBoxProvider>& providerSlot()
{
    static std::shared_ptr<InputBoxProvider> slot;
    return slot;
}
} // namespace

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    if (auto provider = providerSlot())
        return provider->ask({prompt, title, defaultText});
    return defaultText;
}

std::shared_ptr<InputBoxProvider> InstallInputBoxProvider(std::shared_ptr<InputBoxProvider> provider)
{
    auto previous = providerSlot();
    providerSlot() = std::move(provider);
    return previous;
}

QString ScriptedInputBox::ask(const InputBoxRequest& request)
{
    requests_.push_back(request);
    if (answers_.empty())
        return QString();
    QString answer = answers_.front();
    answers_.pop_front();
    return answer;
}

ScopedScriptedInputBox::ScopedScriptedInputBox()
    : scripted_(std::make_shared<ScriptedInputBox>()), previous_(InstallInputBoxProvider(scripted_))
{
}

ScopedScriptedInputBox::~ScopedScriptedInputBox() { InstallInputBoxProvider(previous_); }
