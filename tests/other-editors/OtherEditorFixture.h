#pragma once
// Shared pieces of the record-file editor tests: windows on a fresh copy of
// a template (as File New leaves them) or on an existing file (as File Open
// leaves them), typing into their boxes and cells, and reading files back.
#include "EditorTestSupport.h"
#include "TestEnvironment.h"

#include "common/SpreadGrid.h"
#include "core/MessageService.h"
#include "editors/other/frmCAA.h"
#include "editors/other/frmLAA.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <vector>

class QLineEdit;

class OtherEditorTest : public TempDirTest {
protected:
    void TearDown() override;

    template <class Editor>
    Editor& newEditor(const QString& type, const QString& baseName = QStringLiteral("test"))
    {
        auto* w = new Editor;
        w->SetCaption(CopyTemplateTo(type, dir_.path(), baseName));
        editors_.emplace_back(w);
        return *w;
    }
    template <class Editor>
    Editor& openEditor(const QString& file, bool expectLoaded = true)
    {
        auto* w = new Editor;
        w->SetCaption(file);
        editors_.emplace_back(w);
        EXPECT_EQ(w->OpenFile(), expectLoaded);
        return *w;
    }

    // A length-at-age or catch-at-age window on a new file holding the
    // species name and the rows typed from row 1 (see typeRow), not saved.
    template <class AgeTable>
    AgeTable& filledAgeTable(const QString& type, const QString& species, const std::vector<QStringList>& rows,
                             const QString& baseName = QStringLiteral("test"))
    {
        AgeTable& w = newEditor<AgeTable>(type, baseName);
        typeInto(w.txt[0], species);
        for (std::size_t r = 0; r < rows.size(); ++r)
            typeRow(w, static_cast<int>(r) + 1, rows[r]);
        return w;
    }

    static void typeInto(QLineEdit* box, const QString& text) { TypeInto(box, text); }
    // Types into a cell as the user does; false when the grid refused the text.
    static bool typeCell(EditorFrame& w, int col, int row, const QString& text)
    {
        return TypeCell(*w.grdData(), col, row, text);
    }
    // The active cell moves from (col, row) to (toCol, toRow).
    static void moveActiveCell(EditorFrame& w, int col, int row, int toCol, int toRow);
    static void pressKey(QWidget* target, int key) { PressKey(target, key); }
    // A row of texts typed into columns 1.. of the row ("" leaves a cell alone).
    static void typeRow(EditorFrame& w, int row, const QStringList& texts);

    // A save the editor refuses with the one message said (which it
    // returns): the file as it was, the window unsaved, the cell named made
    // active; then text typed into that cell and what was said forgotten.
    static MessageRecord expectSaveRefused(EditorFrame& w, ScriptedMessageResponder& said, const QString& message,
                                           int col, int row, const QString& text);

    static QByteArray bytes(const QString& file) { return FileBytes(file); }
    static std::vector<QVariantList> rows(const QString& file, const QString& sql) { return FileRows(file, sql); }

    std::vector<QPointer<QWidget>> editors_;
};
