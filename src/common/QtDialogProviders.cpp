#include "common/QtDialogProviders.h"

#include "core/FileDialogService.h"
#include "core/InputBoxService.h"
#include "core/MessageService.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {
class QtMessageResponder : public MessageResponder {
public:
    MsgResult respond(const MessageRecord& m) override
    {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(m.title.isEmpty() ? QApplication::applicationName() : m.title);
        box.setText(m.text);
        switch (m.icon) {
        case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
        case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
        case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
        case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
        }
        QMessageBox::StandardButtons buttons;
        switch (m.buttons) {
        case MsgButtons::OK: buttons = QMessageBox::Ok; break;
        case MsgButtons::OKCancel: buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
        case MsgButtons::YesNo: buttons = QMessageBox::Yes | QMessageBox::No; break;
        case MsgButtons::YesNoCancel: buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
        case MsgButtons::RetryCancel: buttons = QMessageBox::Retry | QMessageBox::Cancel; break;
        case MsgButtons::AbortRetryIgnore: buttons = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore; break;
        }
        box.setStandardButtons(buttons);
        switch (box.exec()) {
        case QMessageBox::Ok: return MsgResult::OK;
        case QMessageBox::Yes: return MsgResult::Yes;
        case QMessageBox::No: return MsgResult::No;
        case QMessageBox::Retry: return MsgResult::Retry;
        case QMessageBox::Abort: return MsgResult::Abort;
        case QMessageBox::Ignore: return MsgResult::Ignore;
        default: return MsgResult::Cancel;
        }
    }
};

class QtFileDialogProvider : public FileDialogProvider {
public:
    QString choose(const FileDialogRequest& r) override
    {
        QWidget* parent = QApplication::activeWindow();
        if (r.kind == FileDialogRequest::Open)
            return QFileDialog::getOpenFileName(parent, r.title, r.initialPath, r.filter);
        return QFileDialog::getSaveFileName(parent, r.title, r.initialPath, r.filter);
    }
};
} // namespace

void InstallQtDialogProviders()
{
    InstallMessageResponder(std::make_shared<QtMessageResponder>());
    InstallFileDialogProvider(std::make_shared<QtFileDialogProvider>());
    InstallInputBoxProvider([](const InputRequest& request) {
        bool ok = false;
        const QString text = QInputDialog::getText(QApplication::activeWindow(), request.title, request.prompt,
                                                   QLineEdit::Normal, request.defaultText, &ok);
        return ok ? text : QString();
    });
}
