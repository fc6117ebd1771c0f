#pragma once
// The printer set-up and print dialogs of the main window, behind one service
// so that tests answer them from a script instead of a modal dialog.
#include <QString>

#include <deque>
#include <memory>
#include <vector>

class QPrinter;

enum class PrinterDialogKind { Setup, Print };

class PrinterDialogProvider {
public:
    virtual ~PrinterDialogProvider() = default;
    // Shows the dialog on the printer; false when the user cancelled.
    virtual bool choose(QPrinter& printer, PrinterDialogKind kind, const QString& title) = 0;
};

// Without an installed provider every dialog counts as cancelled.
bool ChoosePrinter(QPrinter& printer, PrinterDialogKind kind, const QString& title);
std::shared_ptr<PrinterDialogProvider> InstallPrinterDialogProvider(std::shared_ptr<PrinterDialogProvider> provider);
// The real Qt print dialogs.
void InstallQtPrinterDialogProvider();

struct PrinterDialogRequest {
    PrinterDialogKind kind;
    QString title;
};

// Answers from a queue (true: accepted); an empty queue cancels.
class ScriptedPrinterDialog : public PrinterDialogProvider {
public:
    bool choose(QPrinter& printer, PrinterDialogKind kind, const QString& title) override;
    void queueAnswer(bool accepted) { answers_.push_back(accepted); }
    const std::vector<PrinterDialogRequest>& requests() const { return requests_; }

private:
    std::deque<bool> answers_;
    std::vector<PrinterDialogRequest> requests_;
};

class ScopedScriptedPrinterDialog {
public:
    ScopedScriptedPrinterDialog();
    ~ScopedScriptedPrinterDialog();
    ScopedScriptedPrinterDialog(const ScopedScriptedPrinterDialog&) = delete;
    ScopedScriptedPrinterDialog& operator=(const ScopedScriptedPrinterDialog&) = delete;
    ScriptedPrinterDialog* operator->() { return scripted_.get(); }

private:
    std::shared_ptr<ScriptedPrinterDialog> scripted_;
    std::shared_ptr<PrinterDialogProvider> previous_;
};
