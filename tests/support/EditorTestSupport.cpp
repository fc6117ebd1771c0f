/*
 * Drives the data-file editors without a person: input goes in as synthetic Qt events or model
 * edits, and file dialogs are answered from a queue filled before the command runs. Results are
 * read back from the database, the exported text or the PDF. What a helper swaps globally, such as
 * the Tables menu handler or the editor factories, is set again before the helper or its scope
 * ends.
 */
#include "EditorTestSupport.h"

#include "common/EditorRegistry.h"
#include "common/EditorWindow.h"
#include "common/SpreadGrid.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "storage/Database.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPrinter>

#include <gtest/gtest.h>

std::vector<QVariantList> FileRows(const QString& file, const QString& sql)
{
    Database db(file, Database::Mode::ReadOnly);
    return db.rows(sql);
}

void TypeInto(QLineEdit* box, const QString& text)
{
    // With everything selected, a single Backspace empties the box whatever its length.
    box->selectAll();
    QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(box, &erase);
    for (const QChar ch : text) {
        // Key code 0 is enough because QLineEdit inserts the event's text, so validators and edit
        // signals act on each character.
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(box, &key);
    }
}

bool TypeCell(SpreadGrid& grid, int col, int row, const QString& text)
{
    SpreadGridModel* m = grid.model();
    // Grid coordinates start at 1, model indexes at 0: column 1, row 1 is index(0, 0).
    return m->setData(m->index(row - 1, col - 1), text, Qt::EditRole);
}

void PressKey(QWidget* target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

void TriggerChoosing(QAction* command, const QString& path)
{
    ScopedScriptedFileDialog dialog;
    dialog->queuePath(path);
    command->trigger();
}

QPoint RightClickTablesMenu(SpreadGrid& grid, const QPoint& at)
{
    // Stays a null point unless the handler runs; a menu asked for at exactly (0, 0) would look
    // the same.
    QPoint shownAt;
    SetTablesMenuHandler([&shownAt](const QPoint& p) { shownAt = p; });
    QMouseEvent release(QEvent::MouseButtonRelease, at, grid.viewport()->mapToGlobal(at), Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &release);
    // The handler holds a reference to a local, so it must go before the return.
    SetTablesMenuHandler({});
    return shownAt;
}

ScopedEditorFactories::ScopedEditorFactories(std::initializer_list<const char*> types,
                                             const std::function<void()>& registerEditors)
{
    // Look up the current factories before registerEditors replaces them, or the destructor would
    // put back the new ones.
    for (const char* type : types)
        previous_.emplace_back(QString::fromLatin1(type), FindEditorFactory(QString::fromLatin1(type)));
    registerEditors();
}

ScopedEditorFactories::~ScopedEditorFactories()
{
    for (auto& [type, factory] : previous_)
        RegisterEditor(type, factory);
}

void ExpectDamagedFileMessage(const ScriptedMessageResponder& responder, const QString& text)
{
    // ASSERT leaves this function when the count is wrong, so messages()[0] below is never read
    // from an empty list.
    ASSERT_EQ(responder.messages().size(), 1u) << responder.lastText().toStdString();
    EXPECT_EQ(responder.messages()[0].text, text) << responder.messages()[0].text.toStdString();
    EXPECT_EQ(responder.messages()[0].title, "Invalid Data");
    EXPECT_EQ(responder.messages()[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

QStringList ExportReport(EditorWindow& window, ScopedScriptedFileDialog& dialog, const QString& answer,
                         const QString& written)
{
    dialog->queuePath(answer);
    window.Export();
    QFile tab(written);
    if (!tab.open(QIODevice::ReadOnly))
        return {};
    // A file ending in CR LF gives a final empty string: "a\r\nb\r\n" becomes "a", "b", "".
    return QString::fromUtf8(tab.readAll()).split("\r\n");
}

void ExpectTabDelimitedExportAsked(ScopedScriptedFileDialog& dialog)
{
    ASSERT_EQ(dialog->requests().size(), 1u);
    EXPECT_EQ(dialog->requests()[0].title, "Export...");
    EXPECT_EQ(dialog->requests()[0].filter, "Tab Delimited (*.tab);;All Files (*.*)");
}

qint64 ExpectPrintedAsPdf(EditorWindow& window, const QString& file, const QString& docName)
{
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    EXPECT_TRUE(window.PrintFile(printer));
    EXPECT_EQ(printer.docName(), docName);
    QFile pdf(file);
    EXPECT_TRUE(pdf.open(QIODevice::ReadOnly)) << file.toStdString();
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    // size() is the whole file's length, unaffected by the five bytes already read.
    return pdf.size();
}
