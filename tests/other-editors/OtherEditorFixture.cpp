/*
 * Shared grid steps for the editor tests and the check of a refused save; the windows gathered in
 * editors_ are deleted after each test.
 */
#include "OtherEditorFixture.h"

void OtherEditorTest::TearDown()
{
    // A QPointer turns null once its widget is destroyed, so a window already gone is not deleted
    // twice.
    for (QPointer<QWidget>& e : editors_)
        delete e.data();
    editors_.clear();
}

void OtherEditorTest::moveActiveCell(EditorFrame& w, int col, int row, int toCol, int toRow)
{
    // With no cell current, only the second move below leaves a cell, (col, row).
    w.grdData()->setCurrentIndex(QModelIndex());
    w.grdData()->SetActiveCell(col, row);
    w.grdData()->SetActiveCell(toCol, toRow);
}

void OtherEditorTest::typeRow(EditorFrame& w, int row, const QStringList& texts)
{
    // Moving on from the last cell appends the rows; the cell left is not
    // checked here (no cell is current).
    while (row > w.grdData()->MaxRows()) {
        w.grdData()->setCurrentIndex(QModelIndex());
        emit w.grdData()->Advance();
    }
    w.grdData()->setCurrentIndex(QModelIndex());
    // Columns count from 1: {"5", "", "7"} fills columns 1 and 3.
    for (int c = 0; c < texts.size(); ++c)
        if (!texts[c].isEmpty()) {
            EXPECT_TRUE(typeCell(w, c + 1, row, texts[c])) << texts[c].toStdString();
        }
}

MessageRecord OtherEditorTest::expectSaveRefused(EditorFrame& w, ScriptedMessageResponder& said, const QString& message,
                                                 int col, int row, const QString& text)
{
    const QByteArray before = bytes(w.Caption());
    said.clear();
    EXPECT_FALSE(w.SaveFile());
    EXPECT_EQ(said.messages().size(), 1u);
    // A failed EXPECT_EQ does not stop the test, so no message gives an empty record; the copy
    // outlasts clear().
    const MessageRecord refusal = said.messages().empty() ? MessageRecord{} : said.messages()[0];
    EXPECT_EQ(refusal.text, message);
    EXPECT_EQ(bytes(w.Caption()), before);
    EXPECT_FALSE(w.IsSaved());
    EXPECT_EQ(w.grdData()->ActiveCol(), col);
    EXPECT_EQ(w.grdData()->ActiveRow(), row);
    EXPECT_TRUE(typeCell(w, col, row, text));
    said.clear();
    return refusal;
}
