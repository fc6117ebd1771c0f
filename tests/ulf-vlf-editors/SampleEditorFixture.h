#pragma once
// Shared pieces of the ungrouped and variable-class editor tests: windows on
// a fresh copy of a template or on an existing file, typing into cells as
// the user does, moving the active cell, keys on the grid, and reading the
// file back.
#include "EditorTestSupport.h"
#include "TestEnvironment.h"

#include "editors/lf/frmULF.h"
#include "editors/lf/frmVLF.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

class QLineEdit;
class SpreadGrid;

class SampleEditorTest : public TempDirTest {
protected:
    void TearDown() override;

    // A window on a new file, as File New leaves it.
    template <class Editor>
    Editor& newEditor(const QString& baseName = QStringLiteral("test"))
    {
        auto* w = new Editor;
        w->SetCaption(CopyTemplateTo(w->WindowTypeCode(), dir_.path(), baseName));
        editors_.emplace_back(w);
        return *w;
    }
    // A window on an existing file, as File Open leaves it; opened tells whether OpenFile succeeded.
    template <class Editor>
    Editor& openEditor(const QString& file, bool* opened = nullptr)
    {
        auto* w = new Editor;
        w->SetCaption(file);
        editors_.emplace_back(w);
        const bool ok = w->OpenFile();
        if (opened)
            *opened = ok;
        else
            EXPECT_TRUE(ok) << file.toStdString();
        return *w;
    }

    static void typeInto(QLineEdit* box, const QString& text) { TypeInto(box, text); }
    // Types into a cell as the user does; false when the cell refused the text.
    static bool typeCell(SpreadGrid& grid, int col, int row, const QString& text)
    {
        return TypeCell(grid, col, row, text);
    }
    // Types the rows of a table into the grid from row 1 ("" leaves a cell
    // empty), growing the grid when needed.
    static void typeRows(SpreadGrid& grid, const std::vector<QStringList>& rows);
    // Makes (col, row) the active cell as a click on it does.
    static void moveTo(SpreadGrid& grid, int col, int row);
    static void pressKey(SpreadGrid& grid, int key);

    static QByteArray bytes(const QString& file) { return FileBytes(file); }
    static std::vector<QVariantList> rows(const QString& file, const QString& sql) { return FileRows(file, sql); }
    static void execute(const QString& file, const QString& sql);

    std::vector<QPointer<EditorWindow>> editors_;
};
