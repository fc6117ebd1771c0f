#include "graphics/PrintDialogService.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {
std::shared_ptr<PrintDialogProvider>& Provider()
{
    static std::shared_ptr<PrintDialogProvider> provider;
    return provider;
}

class QtPrintDialogProvider : public PrintDialogProvider {
public:
    PrintChoice choose(QPrinter& printer) override
    {
        QWidget* parent = QApplication::activeWindow();
        QDialog choice(parent);
        choice.setWindowTitle(QStringLiteral("Print"));
        auto* layout = new QVBoxLayout(&choice);
        layout->addWidget(new QLabel(QStringLiteral("Print the report, or save the plot as a Windows bitmap?")));
        auto* buttons = new QDialogButtonBox(&choice);
        QPushButton* print = buttons->addButton(QStringLiteral("&Print..."), QDialogButtonBox::AcceptRole);
        QPushButton* save = buttons->addButton(QStringLiteral("&Save as Bitmap..."), QDialogButtonBox::AcceptRole);
        buttons->addButton(QDialogButtonBox::Cancel);
        layout->addWidget(buttons);
        PrintChoice chosen = PrintChoice::Cancel;
        QObject::connect(print, &QPushButton::clicked, &choice, [&] {
            chosen = PrintChoice::Print;
            choice.accept();
        });
        QObject::connect(save, &QPushButton::clicked, &choice, [&] {
            chosen = PrintChoice::SaveAsBitmap;
            choice.accept();
        });
        QObject::connect(buttons, &QDialogButtonBox::rejected, &choice, &QDialog::reject);
        print->setDefault(true);
        if (choice.exec() != QDialog::Accepted)
            return PrintChoice::Cancel;
        if (chosen != PrintChoice::Print)
            return chosen;
        QPrintDialog dialog(&printer, parent);
        // No printing of a selection: a report is printed whole.
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        return dialog.exec() == QDialog::Accepted ? PrintChoice::Print : PrintChoice::Cancel;
    }
};
} // namespace

PrintChoice ShowPrinterDialog(QPrinter& printer)
{
    if (!Provider()) {
        std::fprintf(stderr, "No printer dialog installed: printing cancelled.\n");
        return PrintChoice::Cancel;
    }
    return Provider()->choose(printer);
}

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

PrintChoice ScriptedPrintDialog::choose(QPrinter& printer)
{
    ++requests_;
    if (answers_.empty())
        return PrintChoice::Cancel;
    const Answer answer = answers_.front();
    answers_.pop_front();
    if (answer.choice == PrintChoice::Print) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(answer.pdfPath);
    }
    return answer.choice;
}

ScopedScriptedPrintDialog::ScopedScriptedPrintDialog()
    : scripted_(std::make_shared<ScriptedPrintDialog>()), previous_(InstallPrintDialogProvider(scripted_))
{
}

ScopedScriptedPrintDialog::~ScopedScriptedPrintDialog()
{
    InstallPrintDialogProvider(previous_);
}
