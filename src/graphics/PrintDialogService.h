#pragma once
// The printer dialog behind one replaceable service. Before a report is
// printed the user chooses between printing it (on the printer set up in the
// printer dialog) and saving its picture as a bitmap file. The application
// installs the Qt provider (InstallQtPrintDialogProvider); tests install a
// scripted one that answers from a queue and prints to a PDF file, so that
// no test waits on a dialog. Without a provider the answer is Cancel.
#include <QString>

#include <deque>
#include <memory>

class QPrinter;

enum class PrintChoice { Cancel, Print, SaveAsBitmap };

class PrintDialogProvider {
public:
    virtual ~PrintDialogProvider() = default;
    // Asks how to output; for Print the printer is set up as the user chose.
    virtual PrintChoice choose(QPrinter& printer) = 0;
};

PrintChoice ShowPrinterDialog(QPrinter& printer);

std::shared_ptr<PrintDialogProvider> InstallPrintDialogProvider(std::shared_ptr<PrintDialogProvider> provider);

// The real dialogs: a choice between printing and saving as a bitmap, then the
// platform's printer dialog for printing.
void InstallQtPrintDialogProvider();

// Answers from a queue (Cancel once it is empty); a Print answer sends the
// output to the PDF file given with it.
class ScriptedPrintDialog : public PrintDialogProvider {
public:
    PrintChoice choose(QPrinter& printer) override;
    void queuePrint(const QString& pdfPath) { answers_.push_back({PrintChoice::Print, pdfPath}); }
    void queueSaveAsBitmap() { answers_.push_back({PrintChoice::SaveAsBitmap, QString()}); }
    void queueCancel() { answers_.push_back({PrintChoice::Cancel, QString()}); }
    int requests() const { return requests_; }

private:
    struct Answer {
        PrintChoice choice;
        QString pdfPath;
    };
    std::deque<Answer> answers_;
    int requests_ = 0;
};

class ScopedScriptedPrintDialog {
public:
    ScopedScriptedPrintDialog();
    ~ScopedScriptedPrintDialog();
    ScopedScriptedPrintDialog(const ScopedScriptedPrintDialog&) = delete;
    ScopedScriptedPrintDialog& operator=(const ScopedScriptedPrintDialog&) = delete;
    ScriptedPrintDialog* operator->() { return scripted_.get(); }

private:
    std::shared_ptr<ScriptedPrintDialog> scripted_;
    std::shared_ptr<PrintDialogProvider> previous_;
};
