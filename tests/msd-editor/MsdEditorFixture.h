#pragma once
// Shared pieces of the means-and-s.d. editor tests: editors on a fresh copy
// of the template, typing into the grid, and reading the file back.
#include "EditorTestSupport.h"
#include "TestEnvironment.h"

#include "editors/lf/frmMSD.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <utility>
#include <vector>

class QLineEdit;

class MsdEditorTest : public TempDirTest {
protected:
    void TearDown() override;

    // A window on a new file, as File New leaves it.
    frmMSD& newEditor(const QString& baseName = QStringLiteral("test"));
    // A window on an existing file, as File Open leaves it; expectLoaded
    // tells whether the file is to load.
    frmMSD& openEditor(const QString& file, bool expectLoaded = true);
    // A window holding the species name and the rows typed in (day, month,
    // year, mean, s.d.; "" leaves a cell empty), grown as the user grows it.
    frmMSD& filledEditor(const std::vector<QStringList>& rows, const QString& baseName = QStringLiteral("test"));

    static void typeInto(QLineEdit* box, const QString& text) { TypeInto(box, text); }
    static bool typeCell(frmMSD& w, int col, int row, const QString& text)
    {
        return TypeCell(*w.grdData(), col, row, text);
    }
    // Tab in the last cell: one row more, reached as the user reaches it,
    // with no cell left behind (no cell is filled on the way).
    static void addRow(frmMSD& w);
    // Moves the active cell from (col, row) elsewhere, as a click does.
    static void leaveCell(frmMSD& w, int col, int row);
    static void key(QWidget* target, int code) { PressKey(target, code); }
    // The five cells of a grid row.
    static QStringList rowTexts(frmMSD& w, int row);

    // What the window shows of its means and s.d.s (grid columns 4 and 5, for
    // every row): in the grid, the report and the export (written as
    // name_report.tab beside the files).
    struct Shown {
        QStringList grid, sd, report, reportSd, exported, exportedSd;
    };
    Shown shown(frmMSD& w, const QString& name);
    // A means file `name` in the test's folder naming the unit, with a
    // component of 15/6/1998 and 100 fish for each (mean, s.d.), stored as given.
    QString fileOfMeans(const QString& name, const char* unit, const std::vector<std::pair<double, double>>& rows);

    static QByteArray bytes(const QString& file) { return FileBytes(file); }
    static std::vector<QVariantList> rows(const QString& file, const QString& sql) { return FileRows(file, sql); }

    std::vector<QPointer<frmMSD>> editors_;
};
