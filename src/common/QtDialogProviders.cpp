/*
 * Puts Qt's modal dialogs behind the core services for messages, file names, typed text and
 * colours, so that core code can ask the user without knowing Qt widgets. The install function
 * hands one object of each kind to its service. A request then opens a dialog over the active
 * window, blocks until the user answers, and comes back translated into the core's own types. The
 * objects hold no state, so one of each serves every request.
 */
#include "common/QtDialogProviders.h"

#include "common/ActingWindow.h"

#include "core/ColourDialogService.h"
#include "core/FileDialogService.h"
#include "core/InputBoxService.h"
#include "core/MessageService.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace {
class QtMessageResponder : public MessageResponder {
public:
    MsgResult respond(const MessageRecord& m) override
    {
        // With no active window the parent is null and the box opens as a window of its own.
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
        // A question asked in the middle of a busy operation (a write that
        // asks before replacing a file) shows the ordinary pointer.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        // Override cursors form a stack, so each set needs its restore: this pair uncovers
        // whatever busy pointer was showing before.
        const int clicked = box.exec();
        QApplication::restoreOverrideCursor();
        // Escape or the close button counts as the box's escape button: No in a Yes/No box, OK
        // where OK is the only button.
        switch (clicked) {
        case QMessageBox::Ok: return MsgResult::OK;
        case QMessageBox::Yes: return MsgResult::Yes;
        case QMessageBox::No: return MsgResult::No;
        case QMessageBox::Retry: return MsgResult::Retry;
        case QMessageBox::Abort: return MsgResult::Abort;
        case QMessageBox::Ignore: return MsgResult::Ignore;
        // The Cancel button arrives here too, having no case of its own.
        default: return MsgResult::Cancel;
        }
    }
};

class QtFileDialogProvider : public FileDialogProvider {
public:
    QString choose(const FileDialogRequest& r, QString& chosenFilter) override
    {
        QWidget* parent = QApplication::activeWindow();
        // The open dialog accepts existing files only, while the save dialog takes a new name and
        // asks before an existing one is chosen. Both return an empty path on Cancel and write the
        // filter in use to chosenFilter.
        if (r.kind == FileDialogRequest::Open)
            return QFileDialog::getOpenFileName(parent, r.title, r.initialPath, r.filter, &chosenFilter);
        return QFileDialog::getSaveFileName(parent, r.title, r.initialPath, r.filter, &chosenFilter);
    }
};

// The input box: the typed text, or an empty text on Cancel.
class QtInputBoxProvider : public InputBoxProvider {
public:
    QString ask(const InputBoxRequest& request) override
    {
        bool ok = false;
        const QString text = QInputDialog::getText(QApplication::activeWindow(), request.title, request.prompt,
                                                   QLineEdit::Normal, request.defaultText, &ok);
        return ok ? text : QString();
    }
};

// Colours pass as &HBBGGRR.
class QtColourDialogProvider : public ColourDialogProvider {
public:
    std::optional<std::uint32_t> choose(std::uint32_t initial) override
    {
        // Red sits in the lowest byte, the reverse of the usual RRGGBB order: 0x0080FF gives red
        // 255, green 128, blue 0. Bits above the third byte are ignored.
        const QColor start(static_cast<int>(initial & 0xFF), static_cast<int>((initial >> 8) & 0xFF),
                           static_cast<int>((initial >> 16) & 0xFF));
        const QColor chosen = QColorDialog::getColor(start, QApplication::activeWindow());
        // Cancel yields an invalid colour, passed on as no value so that it can't be mistaken for
        // black, which is 0.
        if (!chosen.isValid())
            return std::nullopt;
        return static_cast<std::uint32_t>(chosen.red()) | (static_cast<std::uint32_t>(chosen.green()) << 8) |
               (static_cast<std::uint32_t>(chosen.blue()) << 16);
    }
};
} // namespace

void InstallQtDialogProviders()
{
    InstallMessageResponder(std::make_shared<QtMessageResponder>());
    InstallFileDialogProvider(std::make_shared<QtFileDialogProvider>());
    InstallInputBoxProvider(std::make_shared<QtInputBoxProvider>());
    InstallColourDialogProvider(std::make_shared<QtColourDialogProvider>());
    TrackActingWindow();
}
