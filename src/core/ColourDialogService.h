#pragma once
// One service for the colour dialog, beside the file dialogs. The application
// installs a provider that shows the real dialog; tests install a scripted
// provider that answers from a queue (no answer is a cancelled dialog).
// Colours are Windows colour values, &HBBGGRR.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

class ColourDialogProvider {
public:
    virtual ~ColourDialogProvider() = default;
    // The chosen colour, or nothing when the user cancelled.
    virtual std::optional<std::uint32_t> choose(std::uint32_t initial) = 0;
};

// Asks for a colour starting from `initial`; nothing when cancelled or when
// no dialog can be shown.
std::optional<std::uint32_t> GetColour(std::uint32_t initial);

std::shared_ptr<ColourDialogProvider> InstallColourDialogProvider(std::shared_ptr<ColourDialogProvider> provider);

class ScriptedColourDialog : public ColourDialogProvider {
public:
    std::optional<std::uint32_t> choose(std::uint32_t initial) override;
    void queueColour(std::uint32_t colour) { answers_.push_back(colour); }
    void queueCancel() { answers_.push_back(std::nullopt); }
    // The initial colour of every dialog shown.
    const std::vector<std::uint32_t>& requests() const { return requests_; }

private:
    std::deque<std::optional<std::uint32_t>> answers_;
    std::vector<std::uint32_t> requests_;
};

class ScopedScriptedColourDialog {
public:
    ScopedScriptedColourDialog();
    ~ScopedScriptedColourDialog();
    ScopedScriptedColourDialog(const ScopedScriptedColourDialog&) = delete;
    ScopedScriptedColourDialog& operator=(const ScopedScriptedColourDialog&) = delete;
    ScriptedColourDialog* operator->() { return scripted_.get(); }

private:
    std::shared_ptr<ScriptedColourDialog> scripted_;
    std::shared_ptr<ColourDialogProvider> previous_;
};
