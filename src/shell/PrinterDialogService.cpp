/*
 * Sends requests for a printer dialog to one provider held for the whole process. Installing a
 * provider swaps the shared slot and hands back the old one, so a caller can restore it. The Qt
 * provider blocks in a real dialog; the scripted one answers from its queue at once.
 */
#include "shell/PrinterDialogService.h"

#include <QApplication>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace {
// A function-local static is built on first use, so a provider can be installed even during static
// initialisation elsewhere.
std::shared_ptr<PrinterDialogProvider>& providerSlot()
{
    static std::shared_ptr<PrinterDialogProvider> slot;
    return slot;
}

class QtPrinterDialogProvider : public PrinterDialogProvider {
public:
    bool choose(QPrinter& printer, PrinterDialogKind kind, const QString& title) override
    {
        QWidget* parent = QApplication::activeWindow();
        if (kind == PrinterDialogKind::Setup) {
            QPageSetupDialog dialog(&printer, parent);
            dialog.setWindowTitle(title);
            return dialog.exec() == QDialog::Accepted;
        }
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(title);
        // No selection, no page range: the report is printed whole.
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        return dialog.exec() == QDialog::Accepted;
    }
};
} // namespace

bool ChoosePrinter(QPrinter& printer, PrinterDialogKind kind, const QString& title)
{
    // The copied pointer keeps the provider alive for the whole call, even if another is installed
    // while its dialog is open.
    auto provider = providerSlot();
    return provider && provider->choose(printer, kind, title);
}

// Passing null removes the provider, after which ChoosePrinter returns false.
std::shared_ptr<PrinterDialogProvider> InstallPrinterDialogProvider(std::shared_ptr<PrinterDialogProvider> provider)
{
    auto previous = providerSlot();
    providerSlot() = std::move(provider);
    return previous;
}

void InstallQtPrinterDialogProvider()
{
    InstallPrinterDialogProvider(std::make_shared<QtPrinterDialogProvider>());
}

bool ScriptedPrinterDialog::choose(QPrinter&, PrinterDialogKind kind, const QString& title)
{
    // Recorded before the queue is looked at, so requests that an empty queue cancels are listed
    // too.
    requests_.push_back({kind, title});
    if (answers_.empty())
        return false;
    const bool accepted = answers_.front();
    answers_.pop_front();
    return accepted;
}

// scripted_ is declared before previous_ and so is built first; the second initialiser installs it
// and needs it ready. Nested scopes must end in reverse order to restore the right provider.
ScopedScriptedPrinterDialog::ScopedScriptedPrinterDialog()
    : scripted_(std::make_shared<ScriptedPrinterDialog>()), previous_(InstallPrinterDialogProvider(scripted_))
{
}

ScopedScriptedPrinterDialog::~ScopedScriptedPrinterDialog()
{
    InstallPrinterDialogProvider(previous_);
}
