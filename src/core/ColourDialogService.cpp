/*
 * Passes each colour request to the one provider held in a shared slot, and gives no colour while
 * that slot is empty.
 */
#include "core/ColourDialogService.h"

namespace {
std::shared_ptr<ColourDialogProvider>& providerSlot()
{
    static std::shared_ptr<ColourDialogProvider> slot;
    return slot;
}
} // namespace

std::optional<std::uint32_t> GetColour(std::uint32_t initial)
{
    // A copy, so the provider outlives the call even if another is installed meanwhile.
    auto provider = providerSlot();
    if (!provider)
        return std::nullopt;
    return provider->choose(initial);
}

std::shared_ptr<ColourDialogProvider> InstallColourDialogProvider(std::shared_ptr<ColourDialogProvider> provider)
{
    auto previous = providerSlot();
    providerSlot() = std::move(provider);
    return previous;
}

std::optional<std::uint32_t> ScriptedColourDialog::choose(std::uint32_t initial)
{
    // Recorded before the queue is checked, so requests left unanswered count too.
    requests_.push_back(initial);
    if (answers_.empty())
        return std::nullopt;
    const std::optional<std::uint32_t> answer = answers_.front();
    answers_.pop_front();
    return answer;
}

ScopedScriptedColourDialog::ScopedScriptedColourDialog()
    : scripted_(std::make_shared<ScriptedColourDialog>()), previous_(InstallColourDialogProvider(scripted_))
{
}

ScopedScriptedColourDialog::~ScopedScriptedColourDialog()
{
    // Nested scopes must end in reverse order for the right provider to return.
    InstallColourDialogProvider(previous_);
}
