#pragma once
// The printer choice of every window, behind one replaceable service: the
// main window's Print and Printer Setup, and the Print buttons of the
// analysis windows, which first ask whether to print or to save (the
// question names what would be saved: a bitmap, a table).
//
// Wherever the program prints, the output can go to a PDF file: the
// platform's print dialog offers it beside the printers, and on a machine
// without any printer the user is told so and asked for a PDF file name
// instead of being shown an empty printer list.
//
// The application installs the Qt provider (InstallQtPrintDialogProvider);
// tests install a scripted one that answers from a queue and prints to PDF
// files, so that no test waits on a dialog. Without a provider every dialog
// counts as cancelled.
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QPrinter;

enum class PrintChoice { Cancel, Print, Save, SaveAsBitmap = Save };
// Direct: no dialog; the output goes to the default printer.
enum class PrinterDialogKind { Setup, Print, Question, Direct };

// The question asked before a window prints: its text and the caption of the
// button that saves instead.
struct PrintOrSaveQuestion {
    QString text;
    QString saveButton;
};
// "Print the report, or save the plot as a BMP image?"
PrintOrSaveQuestion SavePlotAsBitmapQuestion();

class PrintDialogProvider {
public:
    virtual ~PrintDialogProvider() = default;
    // True when at least one printer is installed.
    virtual bool printerAvailable() = 0;
    // Print, Save or Cancel.
    virtual PrintChoice askPrintOrSave(const PrintOrSaveQuestion& question) = 0;
    // The print or page set-up dialog on the printer; false when cancelled.
    virtual bool showPrinterDialog(QPrinter& printer, PrinterDialogKind kind, const QString& title) = 0;
    // Sets the printer to the default printer, without a dialog.
    virtual void useDefaultPrinter(QPrinter& printer, const QString& title) = 0;
};

// The main window's Print (kind Print) and Printer Setup (kind Setup). True
// when the printer is set up to print: on the chosen printer, or into the
// PDF file chosen when no printer is installed.
bool ChoosePrinter(QPrinter& printer, PrinterDialogKind kind, const QString& title);

// The Print buttons of the analysis windows: the question first, then for
// Print the printer as ChoosePrinter sets it up. Cancel when the user
// cancelled any step.
PrintChoice ShowPrinterDialog(QPrinter& printer, const PrintOrSaveQuestion& question);
// With the question of a plot saved as a bitmap.
PrintChoice ShowPrinterDialog(QPrinter& printer);

// The Print buttons that print at once, without a dialog: the default
// printer; on a machine without any printer the user is told so and asked
// for a PDF file name instead. False when the user cancelled that (or no
// provider is installed).
bool ChooseDefaultPrinter(QPrinter& printer, const QString& title);

// Prints with print onto the printer as the user set it up. When its output
// goes into a PDF file, that file is written through the export routine
// (WriteExportFile): a name where no file can be written (a folder) is
// refused before anything is asked, an editor open on it is asked about, the
// report is printed into a file beside it, and only a complete PDF file
// replaces it. True when printed. When false the user has been told why, as
// every print is, whichever window prints: the export routine's refusal
// naming the file and the cause ("The file F cannot be written: there is a
// folder of that name.", "... the disk that holds the folder D is full."),
// or for a printer "The report could not be printed. Please check the
// printer and try again."; nothing more when the user kept an existing file
// (error is then the kept-file reason, IsDeclinedWrite) or when print said
// why itself (a report refused since its files changed). error holds the
// reason; the callers say nothing more.
bool PrintOntoOutput(QPrinter& printer, const std::function<bool(QPrinter&)>& print, QString* error = nullptr);

std::shared_ptr<PrintDialogProvider> InstallPrintDialogProvider(std::shared_ptr<PrintDialogProvider> provider);
// The real dialogs: a small question box and the platform's print dialogs.
void InstallQtPrintDialogProvider();

// One dialog shown through the service: a question (its text as title), a
// print dialog or a page set-up dialog.
struct PrinterDialogRequest {
    PrinterDialogKind kind = PrinterDialogKind::Print;
    QString title;
    QString saveButton; // questions only
};

// Answers from a queue; an empty queue cancels. A Print answer answers the
// question with Print and accepts the printer dialog that follows, sending
// the output to the PDF file given with it (none: the printer stays as it
// is). A printer is installed unless the test says otherwise.
class ScriptedPrintDialog : public PrintDialogProvider {
public:
    bool printerAvailable() override { return printerAvailable_; }
    PrintChoice askPrintOrSave(const PrintOrSaveQuestion& question) override;
    bool showPrinterDialog(QPrinter& printer, PrinterDialogKind kind, const QString& title) override;
    // Recorded as a Direct request; the output goes to the PDF file that
    // setDefaultPrinterOutput gave (none: the printer stays as it is).
    void useDefaultPrinter(QPrinter& printer, const QString& title) override;

    void setDefaultPrinterOutput(const QString& pdfPath) { defaultPrinterPdf_ = pdfPath; }
    void queuePrint(const QString& pdfPath = QString()) { answers_.push_back({PrintChoice::Print, pdfPath}); }
    void queueSave() { answers_.push_back({PrintChoice::Save, QString()}); }
    void queueSaveAsBitmap() { queueSave(); }
    void queueCancel() { answers_.push_back({PrintChoice::Cancel, QString()}); }
    // The printer dialog alone: accepted or cancelled.
    void queueAnswer(bool accepted) { accepted ? queuePrint() : queueCancel(); }
    void setPrinterAvailable(bool available) { printerAvailable_ = available; }
    const std::vector<PrinterDialogRequest>& requests() const { return requests_; }

private:
    struct Answer {
        PrintChoice choice;
        QString pdfPath;
    };
    std::deque<Answer> answers_;
    std::vector<PrinterDialogRequest> requests_;
    bool printerAvailable_ = true;
    QString defaultPrinterPdf_;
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
