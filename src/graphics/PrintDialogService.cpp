/*
 * Picks where a report is printed and then runs the print onto it. The choosing functions ask one
 * shared provider for the dialogs and leave the answer in the QPrinter itself, as its output
 * format and file name. PrintOntoOutput reads that answer back, so a choosing function has to run
 * first. A PDF goes through the export routine and is checked for completeness, while other output
 * goes straight to the printer. The scripted provider takes the place of the Qt one and answers
 * from a queue.
 */
#include "graphics/PrintDialogService.h"

#include "common/ExportFile.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/ReplaceConsent.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Returns a reference so that InstallPrintDialogProvider can assign through it; the pointer is
// null until the first install.
std::shared_ptr<PrintDialogProvider>& Provider()
{
    static std::shared_ptr<PrintDialogProvider> provider;
    return provider;
}

// The file a printer prints into, when it prints into a PDF file.
QString PdfOutputOf(const QPrinter& printer)
{
    // A PDF printer without a file name also gives an empty string, and PrintOntoOutput then
    // treats it like a real printer.
    return printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
}

// Shared by the message box and the error text, so that both give the same reason.
const QString kPrinterFailed =
    QStringLiteral("The report could not be printed. Please check the printer and try again.");

// The PDF printer loses the errors of its writes: a file the disk refused
// part of ends before the trailer's end-of-file mark.
bool IsCompletePdf(const QString& path)
{
    QFile file(path);
    // The mark itself is five bytes long, so a shorter file cannot hold it.
    if (!file.open(QIODevice::ReadOnly) || file.size() < 5)
        return false;
    // Reads just the tail: a file of 1000 bytes is read from 936, one of 40 bytes from 0.
    file.seek(std::max<qint64>(0, file.size() - 64));
    return file.readAll().contains("%%EOF");
}

// Must run before the print creates anything, because a name that does not exist yet has nothing
// to replace and gets no consent.
void RecordPdfConsent(const QPrinter& printer)
{
    const QString pdf = PdfOutputOf(printer);
    if (!pdf.isEmpty() && QFileInfo::exists(pdf))
        RecordReplaceConsent(pdf);
}

class QtPrintDialogProvider : public PrintDialogProvider {
public:
    bool printerAvailable() override { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

    PrintChoice askPrintOrSave(const PrintOrSaveQuestion& question) override
    {
        // The dialog lives on the stack and owns the layout, labels and buttons made with new
        // below, so none of them is deleted by hand.
        QDialog choice(QApplication::activeWindow());
        choice.setWindowTitle(QStringLiteral("Print"));
        auto* layout = new QVBoxLayout(&choice);
        layout->addWidget(new QLabel(question.text));
        auto* buttons = new QDialogButtonBox(&choice);
        // Both buttons have the accept role, so the box's accepted signal could not tell them
        // apart; each button's own click notes the choice before it closes the dialog.
        QPushButton* print = buttons->addButton(QStringLiteral("&Print..."), QDialogButtonBox::AcceptRole);
        QPushButton* save = buttons->addButton(question.saveButton, QDialogButtonBox::AcceptRole);
        buttons->addButton(QDialogButtonBox::Cancel);
        layout->addWidget(buttons);
        PrintChoice chosen = PrintChoice::Cancel;
        QObject::connect(print, &QPushButton::clicked, &choice, [&] {
            chosen = PrintChoice::Print;
            choice.accept();
        });
        QObject::connect(save, &QPushButton::clicked, &choice, [&] {
            chosen = PrintChoice::Save;
            choice.accept();
        });
        // Cancel, Escape and closing the window all end as rejected, which leaves the choice at
        // Cancel.
        QObject::connect(buttons, &QDialogButtonBox::rejected, &choice, &QDialog::reject);
        print->setDefault(true);
        return choice.exec() == QDialog::Accepted ? chosen : PrintChoice::Cancel;
    }

    bool showPrinterDialog(QPrinter& printer, PrinterDialogKind kind, const QString& title) override
    {
        QWidget* parent = QApplication::activeWindow();
        // Page set-up returns from here without recording any consent; the other kinds go on to
        // the print dialog.
        if (kind == PrinterDialogKind::Setup) {
            QPageSetupDialog dialog(&printer, parent);
            dialog.setWindowTitle(title);
            return dialog.exec() == QDialog::Accepted;
        }
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(title);
        // No selection, no page range: a report is printed whole. Printing
        // to a file stays offered: it is the PDF output.
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // The dialog asked before it accepted an existing file to print into.
        RecordPdfConsent(printer);
        return true;
    }

    void useDefaultPrinter(QPrinter& printer, const QString&) override
    {
        // Without a default printer, the first one installed.
        QString name = QPrinterInfo::defaultPrinterName();
        if (name.isEmpty())
            name = QPrinterInfo::availablePrinterNames().value(0);
        // A printer object that last wrote a PDF is put back to native output, since PdfOutputOf
        // goes by the format and would otherwise still report the old file.
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(name);
    }
};

// Without any printer the output goes to a PDF file the user names.
bool ChoosePdfFile(QPrinter& printer, const QString& title)
{
    // Refusing here, or leaving the file name empty below, returns before the printer is changed.
    if (ShowMessage(QStringLiteral("No printer is installed. The report can be printed to a PDF file instead."),
                    MsgButtons::OKCancel, MsgIcon::Information, title) != MsgResult::OK)
        return false;
    QString name =
        GetSaveFileName(QStringLiteral("Print to PDF File"), QStringLiteral("PDF files (*.pdf);;All files (*.*)"));
    if (name.isEmpty())
        return false;
    // "survey" becomes "survey.pdf", while "survey.out" keeps its extension.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".pdf");
    // The format is set explicitly because the name may carry an extension other than pdf.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(name);
    return true;
}
} // namespace

PrintOrSaveQuestion SavePlotAsBitmapQuestion()
{
    return {QStringLiteral("Print the report, or save the plot as a BMP image?"),
            QStringLiteral("&Save as Bitmap...")};
}

bool ChoosePrinter(QPrinter& printer, PrinterDialogKind kind, const QString& title)
{
    // A copy of the shared pointer keeps the provider alive while its dialog runs, even if another
    // one is installed meanwhile.
    const auto provider = Provider();
    if (!provider)
        return false;
    // The PDF fallback is for printing; Setup goes to the provider even when no printer is
    // installed.
    if (kind == PrinterDialogKind::Print && !provider->printerAvailable())
        return ChoosePdfFile(printer, title);
    return provider->showPrinterDialog(printer, kind, title);
}

PrintChoice ShowPrinterDialog(QPrinter& printer, const PrintOrSaveQuestion& question)
{
    const auto provider = Provider();
    if (!provider)
        return PrintChoice::Cancel;
    const PrintChoice choice = provider->askPrintOrSave(question);
    // Save and Cancel leave the printer untouched; the saving itself is up to the caller.
    if (choice != PrintChoice::Print)
        return choice;
    return ChoosePrinter(printer, PrinterDialogKind::Print, QStringLiteral("Print")) ? PrintChoice::Print
                                                                                     : PrintChoice::Cancel;
}

PrintChoice ShowPrinterDialog(QPrinter& printer)
{
    return ShowPrinterDialog(printer, SavePlotAsBitmapQuestion());
}

bool ChooseDefaultPrinter(QPrinter& printer, const QString& title)
{
    const auto provider = Provider();
    if (!provider)
        return false;
    if (!provider->printerAvailable())
        return ChoosePdfFile(printer, title);
    provider->useDefaultPrinter(printer, title);
    return true;
}

bool PrintOntoOutput(QPrinter& printer, const std::function<bool(QPrinter&)>& print, QString* error)
{
    const QString pdf = PdfOutputOf(printer);
    if (pdf.isEmpty()) {
        bool told = false; // by the print itself
        bool printed = false;
        {
            // A message heard while print runs means the failure has been explained, so no second
            // box follows.
            const MessageTap tap([&told](const MessageRecord&) { told = true; });
            printed = print(printer);
        }
        if (!printed && !told)
            ShowMessage(kPrinterFailed, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Print Failed"));
        // The caller gets this general reason even when print showed a message of its own; on
        // success error is left alone.
        if (!printed && error)
            *error = kPrinterFailed;
        return printed;
    }
    // The printer keeps the name the user chose (the main window's printer
    // serves the next Print too), whatever happens.
    struct Restore {
        QPrinter& printer;
        QString name;
        // Runs on every way out, an exception thrown by print included.
        ~Restore() { printer.setOutputFileName(name); }
    } restore{printer, pdf};
    return WriteExportFile(
        pdf, ExportKind::PdfFile,
        [&](const QString& building, QString*) {
            // The print callback has to end its document before it returns: the PDF trailer is
            // written at the end, and the completeness check reads the file right afterwards.
            printer.setOutputFileName(building);
            // No reason of its own: where the print or its file fell short,
            // the disk is asked why (ReplaceFileWhole).
            const bool printed = print(printer) && IsCompletePdf(building);
            printer.setOutputFileName(pdf);
            return printed;
        },
        error);
}

// Hands back the provider it replaces so that the caller can reinstall it; installing null makes
// the choosing functions act as cancelled.
std::shared_ptr<PrintDialogProvider> InstallPrintDialogProvider(std::shared_ptr<PrintDialogProvider> provider)
{
    auto previous = Provider();
    Provider() = std::move(provider);
    return previous;
}

void InstallQtPrintDialogProvider()
{
    InstallPrintDialogProvider(std::make_shared<QtPrintDialogProvider>());
}

PrintChoice ScriptedPrintDialog::askPrintOrSave(const PrintOrSaveQuestion& question)
{
    // Recorded before the queue is looked at, so a question that finds no answer still shows in
    // requests().
    requests_.push_back({PrinterDialogKind::Question, question.text, question.saveButton});
    if (answers_.empty())
        return PrintChoice::Cancel;
    // After queuePrint("a.pdf") the question returns Print and leaves the answer queued;
    // showPrinterDialog then takes it with its path. Without a printer ChoosePdfFile runs instead
    // of that dialog, so the answer is removed here.
    const PrintChoice choice = answers_.front().choice;
    // A Print answer stays queued for the printer dialog that follows, which
    // is shown only when a printer is installed.
    if (choice != PrintChoice::Print || !printerAvailable_)
        answers_.pop_front();
    return choice;
}

bool ScriptedPrintDialog::showPrinterDialog(QPrinter& printer, PrinterDialogKind kind, const QString& title)
{
    requests_.push_back({kind, title, QString()});
    if (answers_.empty())
        return false;
    // Copied, since pop_front destroys the queued element.
    const Answer answer = answers_.front();
    answers_.pop_front();
    // A Save answer that reaches the printer dialog is used up and counts as cancelled.
    if (answer.choice != PrintChoice::Print)
        return false;
    if (!answer.pdfPath.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(answer.pdfPath);
        RecordPdfConsent(printer); // as the platform's dialog asks
    }
    return true;
}

void ScriptedPrintDialog::useDefaultPrinter(QPrinter& printer, const QString& title)
{
    // Takes nothing from the answer queue, because no dialog is shown for this kind.
    requests_.push_back({PrinterDialogKind::Direct, title, QString()});
    if (!defaultPrinterPdf_.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(defaultPrinterPdf_);
        RecordPdfConsent(printer); // it stands for a printer, which asks nothing
    }
}

// scripted_ has to be declared before previous_ in the class, as members are initialised in that
// order and the second initialiser installs the first.
ScopedScriptedPrintDialog::ScopedScriptedPrintDialog()
    : scripted_(std::make_shared<ScriptedPrintDialog>()), previous_(InstallPrintDialogProvider(scripted_))
{
}

// Nested scopes must end in reverse order, or an older provider would be put back over a newer
// one.
ScopedScriptedPrintDialog::~ScopedScriptedPrintDialog()
{
    InstallPrintDialogProvider(previous_);
}
