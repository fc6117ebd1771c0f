// The frame every data-file editor is built on, pinned once over the seven
// editors: the fields and columns of their specifications, the saved flag,
// the all-or-nothing save, Save As, the report, a file fresh from its
// template and stored list values the lists do not offer.
#include "TestEnvironment.h"

#include "common/SpreadGrid.h"
#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "datafiles/DataReaders.h"
#include "editors/lf/frmLFQ.h"
#include "editors/lf/frmMSD.h"
#include "editors/lf/frmULF.h"
#include "editors/lf/frmVLF.h"
#include "editors/other/frmCAA.h"
#include "editors/other/frmGIN.h"
#include "editors/other/frmLAA.h"
#include "storage/Database.h"
#include "storage/TemplateFileSave.h"
#include "storage/EngineConnections.h"

#include <sqlite3.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest/QTest>

#include <functional>
#include <memory>

namespace {

struct EditorCase {
    const char* type;
    std::function<EditorFrame*()> make;
    const char* headerTable;
    const char* unitField; // the header field of the first list
    QStringList row;       // a row of cells typed into columns 1.. of row 1
    // What else a save needs beyond the species name and the row.
    std::function<void(EditorFrame&)> fill = {};
};

const std::vector<EditorCase>& editorCases()
{
    static const std::vector<EditorCase> cases = {
        {"LFQ", [] { return new frmLFQ; }, "Grouped_LF", "Unit_Of_Measurement", {},
         [](EditorFrame& w) {
             auto& lfq = static_cast<frmLFQ&>(w);
             lfq.txtLFQ[2]->setText("10");
             lfq.txtLFQ[3]->setText("1");
             SpreadGridModel& m = *w.grdData()->model();
             m.SetMaxCols(1);
             m.SetText(1, 0, "15/3/1998");
             m.SetText(1, 1, "5");
         }},
        {"ULF", [] { return new frmULF; }, "Ungrouped_LF", "Unit_Of_Measurement", {"12.5"}},
        {"VLF", [] { return new frmVLF; }, "Variable_LF", "Unit_Of_Measurement", {"10", "12", "3"}},
        {"MSD", [] { return new frmMSD; }, "MSD", "Unit_Of_Measurement", {"15", "3", "1998", "20", "2"}},
        {"LAA", [] { return new frmLAA; }, "LAA", "Unit_Of_Length_Measurement", {"2", "15", "1"}},
        {"CAA", [] { return new frmCAA; }, "CAA", "Unit_Of_Weight_Measurement", {"2", "700", "1"}},
        {"GIN", [] { return new frmGIN; }, "GIN", "Unit_Of_Measurement",
         {"15", "3", "1998", "12.5", "16", "3", "1999", "13"}},
    };
    return cases;
}

class EditorFrameTest : public TempDirTest {
protected:
    void TearDown() override { windows_.clear(); }

    // A window on a new file, as File New leaves it.
    EditorFrame& newWindow(const EditorCase& c, const QString& name)
    {
        return windowOfNewFile(c, CopyTemplateTo(c.type, dir_.path(), name));
    }
    EditorFrame& openWindow(const EditorCase& c, const QString& file, bool* opened = nullptr)
    {
        EditorFrame& w = adopt(c.make());
        w.SetCaption(file);
        const bool ok = w.OpenFile();
        if (opened)
            *opened = ok;
        return w;
    }
    // A window holding the species name, the case's row and what else its save needs.
    EditorFrame& filledWindow(const EditorCase& c, const QString& name) { return fill(c, newWindow(c, name)); }
    static EditorFrame& fill(const EditorCase& c, EditorFrame& w)
    {
        typeInto(species(w), "Sp");
        SpreadGridModel& m = *w.grdData()->model();
        for (int col = 1; col <= c.row.size(); ++col)
            EXPECT_TRUE(m.setData(m.index(0, col - 1), c.row[col - 1], Qt::EditRole));
        if (c.fill)
            c.fill(w);
        return w;
    }

    static QLineEdit* species(EditorFrame& w) { return static_cast<QLineEdit*>(w.HeaderFields()[0]); }
    static QComboBox* firstList(EditorFrame& w)
    {
        for (QWidget* box : w.HeaderFields())
            if (auto* list = qobject_cast<QComboBox*>(box))
                return list;
        return nullptr;
    }
    static void typeInto(QLineEdit* box, const QString& text)
    {
        box->clear();
        QTest::keyClicks(box, text);
    }
    static QByteArray bytes(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static QVariant value(const QString& file, const QString& sql)
    {
        Database db(file, Database::Mode::ReadOnly);
        return db.scalar(sql);
    }
    // Runs sql through a connection of the engine of its own, as another
    // program would, and closes it (the last connection to close checks the
    // log of a file in write-ahead-log mode into it, unless keepLog).
    static void otherConnection(const QString& file, const QString& sql, bool keepLog = false)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        if (keepLog)
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    // A new window whose file is file, of which it has read nothing (a
    // window of File New).
    EditorFrame& windowOfNewFile(const EditorCase& c, const QString& file)
    {
        EditorFrame& w = adopt(c.make());
        w.SetCaption(file);
        return w;
    }

private:
    EditorFrame& adopt(EditorFrame* w)
    {
        windows_.emplace_back(w);
        return *w;
    }
    std::vector<std::unique_ptr<EditorFrame>> windows_;
};

} // namespace

TEST_F(EditorFrameTest, NewWindowsShowTheFieldsAndColumnsOfTheirSpecifications)
{
    const QStringList misspelt = {"lenth", "lenght", "weigth", "amplitute", "shinkage"};
    for (const EditorCase& c : editorCases()) {
        SCOPED_TRACE(c.type);
        EditorFrame& w = newWindow(c, "new");
        EXPECT_EQ(w.WindowTypeCode(), c.type);
        EXPECT_EQ(w.objectName(), QStringLiteral("frm") + c.type);
        EXPECT_EQ(w.fra[0]->title(), "Headers");
        EXPECT_TRUE(w.IsSaved());
        const std::vector<HeaderFieldSpec>& specs = w.Layout().fields;
        ASSERT_EQ(w.HeaderFields().size(), specs.size());
        for (std::size_t i = 0; i < specs.size(); ++i) {
            // The tool tip names the field in the required-field message.
            EXPECT_EQ(w.HeaderFields()[i]->toolTip(), specs[i].label);
            if (QLabel* label = w.HeaderLabels()[i]) {
                EXPECT_EQ(label->text(), specs[i].label);
            }
            if (auto* list = qobject_cast<QComboBox*>(w.HeaderFields()[i])) {
                ASSERT_EQ(list->count(), specs[i].items.size());
                EXPECT_EQ(list->currentText(), specs[i].items[0]);
            }
        }
        EXPECT_EQ(species(w)->toolTip(), "Species name");
        EXPECT_NE(std::find(w.RequiredControls().begin(), w.RequiredControls().end(), species(w)),
                  w.RequiredControls().end());

        // Every column shows its title and its widest value whole.
        const SpreadGrid& grid = *w.grdData();
        const QFontMetrics metrics = grid.fontMetrics();
        const std::vector<DataColumnSpec>& columns = w.Layout().columns;
        if (!columns.empty()) {
            EXPECT_EQ(grid.Text(0, 0), w.Layout().cornerTitle);
            EXPECT_EQ(grid.MaxRows(), w.Layout().startRows);
        }
        for (int col = 1; col <= static_cast<int>(columns.size()); ++col) {
            const DataColumnSpec& spec = columns[static_cast<std::size_t>(col - 1)];
            if (spec.title != "<measurement>") {
                EXPECT_EQ(grid.Text(col, 0), spec.title);
            }
            EXPECT_GT(grid.columnWidth(col - 1), metrics.horizontalAdvance(spec.widest)) << col;
            EXPECT_GT(grid.columnWidth(col - 1), metrics.horizontalAdvance(spec.title)) << col;
        }

        // No visible text is misspelt, the report's labels included.
        QStringList texts;
        for (const QLabel* label : w.findChildren<QLabel*>())
            texts << label->text();
        for (const QGroupBox* box : w.findChildren<QGroupBox*>())
            texts << box->title();
        for (const QAbstractButton* button : w.findChildren<QAbstractButton*>())
            texts << button->text();
        if (c.fill)
            c.fill(w);
        if (w.GenerateOutput())
            for (int r = 1; r <= w.grdOutput()->MaxRows(); ++r)
                texts << w.grdOutput()->Text(1, r);
        for (const QString& text : texts)
            for (const QString& word : misspelt)
                EXPECT_FALSE(text.contains(word, Qt::CaseInsensitive)) << text.toStdString();
    }
}

TEST_F(EditorFrameTest, EveryKindOfEditClearsTheSavedFlag)
{
    ScopedScriptedResponder responder;
    for (const EditorCase& c : editorCases()) {
        const std::size_t fields = std::unique_ptr<EditorFrame>(c.make())->HeaderFields().size();
        std::vector<std::pair<QString, std::function<void(EditorFrame&)>>> edits;
        for (std::size_t i = 0; i < fields; ++i)
            edits.emplace_back(QStringLiteral("header field %1").arg(i), [i](EditorFrame& w) {
                QWidget* box = w.HeaderFields()[i];
                if (auto* text = qobject_cast<QLineEdit*>(box))
                    QTest::keyClicks(text, "7");
                else if (auto* list = qobject_cast<QComboBox*>(box))
                    emit list->activated(1);
                else if (auto* date = qobject_cast<QDateEdit*>(box))
                    date->setDate(date->date().addDays(1));
            });
        edits.emplace_back("remarks", [](EditorFrame& w) { w.rtxt->setPlainText("note"); });
        edits.emplace_back("insert row", [](EditorFrame& w) { w.InsertRow(); });
        edits.emplace_back("delete row", [](EditorFrame& w) { w.DeleteRow(); });
        if (!c.row.isEmpty())
            edits.emplace_back("cell", [&c](EditorFrame& w) {
                SpreadGridModel& m = *w.grdData()->model();
                m.setData(m.index(0, 0), c.row[0], Qt::EditRole);
            });
        for (const auto& [name, edit] : edits) {
            SCOPED_TRACE(std::string(c.type) + ": " + name.toStdString());
            EditorFrame& w = newWindow(c, "edit");
            ASSERT_TRUE(w.IsSaved());
            edit(w);
            EXPECT_FALSE(w.IsSaved());
        }
    }
}

TEST_F(EditorFrameTest, ASaveIsAllOrNothing)
{
    QTemporaryDir noTemplates;
    for (const EditorCase& c : editorCases()) {
        SCOPED_TRACE(c.type);
        ScopedScriptedResponder responder;
        EditorFrame& w = filledWindow(c, "save");
        ASSERT_TRUE(w.SaveFile()) << responder->lastText().toStdString();
        EXPECT_TRUE(w.IsSaved());
        const QByteArray saved = bytes(w.Caption());

        // A blank required field stops the save before anything is written.
        typeInto(species(w), "");
        EXPECT_FALSE(w.SaveFile());
        EXPECT_EQ(responder->lastText(), "The field Species name is required. Please fill appropriate values.");

        // A save that cannot build the new file (no template) leaves the old one.
        typeInto(species(w), "Other");
        SetProgramFolder(noTemplates.path());
        EXPECT_FALSE(w.SaveFile());
        SetProgramFolder(QString());
        EXPECT_TRUE(responder->lastText().startsWith("File Save Error. File not saved!\n"));
        EXPECT_TRUE(responder->lastText().endsWith(". The file was left as it was."))
            << responder->lastText().toStdString();
        EXPECT_EQ(bytes(w.Caption()), saved);
        EXPECT_FALSE(w.IsSaved());

        // The next save runs, and the file reads back whole.
        ASSERT_TRUE(w.SaveFile());
        EditorFrame& again = openWindow(c, w.Caption());
        EXPECT_EQ(species(again)->text(), "Other");
        EXPECT_EQ(again.grdData()->Text(1, 1), c.row.isEmpty() ? QString("5") : c.row[0]);
        EXPECT_TRUE(again.IsSaved());
    }
}

TEST_F(EditorFrameTest, SaveAsCopiesOrSavesByTheEditorsKind)
{
    for (const EditorCase& c : editorCases()) {
        SCOPED_TRACE(c.type);
        ScopedScriptedResponder responder;
        EditorFrame& w = filledWindow(c, "first");
        ASSERT_TRUE(w.SaveFile());
        const QString first = w.Caption();
        typeInto(species(w), "Changed");
        const QString copy = path(QStringLiteral("copy_%1").arg(c.type));
        ASSERT_TRUE(w.SaveFileAs(copy)) << responder->lastText().toStdString();
        const QString expected = copy + "." + QString(c.type).toLower();
        EXPECT_EQ(w.Caption(), expected);
        const bool copies = w.Layout().saveAs == SaveAsKind::Copy;
        // A copy holds the file as last saved and the edits stay pending;
        // a save writes the window into the new file.
        EXPECT_EQ(species(openWindow(c, expected))->text(), copies ? "Sp" : "Changed");
        EXPECT_EQ(w.IsSaved(), !copies);
        EXPECT_EQ(species(openWindow(c, first))->text(), "Sp");
        EXPECT_TRUE(responder->messages().empty()) << responder->lastText().toStdString();
    }
}

TEST_F(EditorFrameTest, AFileMadeFromItsTemplateOpensAsAnEmptyWindow)
{
    for (const EditorCase& c : editorCases()) {
        SCOPED_TRACE(c.type);
        ScopedScriptedResponder responder;
        EditorFrame& fresh = newWindow(c, "fresh");
        bool opened = false;
        EditorFrame& w = openWindow(c, fresh.Caption(), &opened);
        EXPECT_TRUE(opened);
        EXPECT_TRUE(responder->messages().empty()) << responder->lastText().toStdString();
        EXPECT_TRUE(w.IsSaved());
        EXPECT_EQ(species(w)->text(), "");
        EXPECT_EQ(w.grdData()->MaxRows(), fresh.grdData()->MaxRows());
        EXPECT_EQ(w.grdData()->MaxCols(), fresh.grdData()->MaxCols());
        // Nothing to save: closing asks nothing.
        EXPECT_TRUE(w.close());
        EXPECT_TRUE(responder->messages().empty());

        // A file of the type that is not such a copy is still refused.
        const QString notTemplate = path(QStringLiteral("empty_%1.db").arg(c.type));
        Database(CopyTemplateTo(c.type, dir_.path(), "other")).execute(
            QStringLiteral("DROP TABLE \"%1\"").arg(c.headerTable));
        QFile::rename(path(QStringLiteral("other.%1").arg(c.type)), notTemplate);
        openWindow(c, notTemplate, &opened);
        EXPECT_FALSE(opened);
        EXPECT_EQ(responder->lastText(),
                  FileRefusalMessage(notTemplate, QStringLiteral("the table \"%1\" is missing").arg(c.headerTable)));
    }
}

TEST_F(EditorFrameTest, AFileWithAForeignJournalBesideItIsRefusedNamingTheJournal)
{
    for (const EditorCase& c : editorCases()) {
        SCOPED_TRACE(c.type);
        ScopedScriptedResponder responder;
        const QString file = CopyTemplateTo(c.type, dir_.path(), "beside");
        QFile notes(file + "-journal");
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("not a journal of this file");
        notes.close();
        const QByteArray before = bytes(file);
        bool opened = true;
        openWindow(c, file, &opened);
        EXPECT_FALSE(opened);
        ASSERT_EQ(responder->messages().size(), 1u);
        EXPECT_TRUE(responder->lastText().contains(file + "-journal")) << responder->lastText().toStdString();
        EXPECT_EQ(bytes(file), before);
        EXPECT_EQ(bytes(file + "-journal"), QByteArray("not a journal of this file"));
        QFile::remove(file + "-journal");
    }
}

TEST_F(EditorFrameTest, AStoredListValueTheListLacksIsShownAndKept)
{
    for (const EditorCase& c : editorCases()) {
        SCOPED_TRACE(c.type);
        ScopedScriptedResponder responder;
        EditorFrame& source = filledWindow(c, "units");
        ASSERT_TRUE(source.SaveFile());
        const QString file = source.Caption();
        Database(file).execute(QStringLiteral("UPDATE \"%1\" SET \"%2\" = 'ft'").arg(c.headerTable, c.unitField));
        const int items = firstList(source)->count();

        bool opened = false;
        EditorFrame& w = openWindow(c, file, &opened);
        ASSERT_TRUE(opened);
        EXPECT_TRUE(responder->messages().empty()) << responder->lastText().toStdString();
        EXPECT_EQ(firstList(w)->currentText(), "ft");
        EXPECT_EQ(firstList(w)->count(), items + 1);
        // Kept when the file is saved again ...
        typeInto(species(w), "Sq");
        ASSERT_TRUE(w.SaveFile());
        const QString unitQuery = QStringLiteral("SELECT \"%1\" FROM \"%2\"").arg(c.unitField, c.headerTable);
        EXPECT_EQ(value(file, unitQuery).toString(), "ft");
        // ... or replaced by a value of the list.
        firstList(w)->setCurrentIndex(0);
        emit firstList(w)->activated(0);
        ASSERT_TRUE(w.SaveFile());
        EXPECT_EQ(value(file, unitQuery).toString(), firstList(source)->itemText(0));
    }
}

TEST_F(EditorFrameTest, ReportsOfTheRecordFilesLeaveOutEmptyRowsAfterTheData)
{
    struct ReportCase {
        const char* type;
        int emptyCol;  // left empty in row 1
        int extraRows; // report rows besides the data
    };
    const ReportCase cases[] = {{"LAA", 2, 14}, {"CAA", 2, 14}, {"GIN", 4, 13}};
    for (const ReportCase& rc : cases) {
        SCOPED_TRACE(rc.type);
        const EditorCase& c =
            *std::find_if(editorCases().begin(), editorCases().end(), [&rc](const EditorCase& e) {
                return QString(e.type) == rc.type;
            });
        ScopedScriptedResponder responder;
        EditorFrame& w = filledWindow(c, "report");
        SpreadGridModel& m = *w.grdData()->model();
        m.SetText(rc.emptyCol, 1, QString());
        // Enter in the last cell added rows that stay empty.
        emit w.grdData()->Advance();
        emit w.grdData()->Advance();
        ASSERT_EQ(w.grdData()->MaxRows(), 3);
        ASSERT_TRUE(w.GenerateOutput());
        EXPECT_TRUE(responder->messages().empty()) << responder->lastText().toStdString();
        const SpreadGrid& out = *w.grdOutput();
        EXPECT_EQ(out.MaxRows(), 1 + rc.extraRows);
        EXPECT_EQ(out.Text(2, 13), "1");
        EXPECT_EQ(out.Text(2 + rc.emptyCol, 13), "");
        EXPECT_FALSE(out.Text(3, 13).isEmpty());
        EXPECT_TRUE(out.Text(1, out.MaxRows()).startsWith("Remarks: "));
        EXPECT_EQ(w.grdData()->MaxRows(), 3);
    }
}

TEST_F(EditorFrameTest, AValueStillBeingTypedIsKeptWhenARowIsAdded)
{
    for (const EditorCase& c : editorCases()) {
        // The grouped editor adds class rows, the variable-class editor
        // checks the class first: both have tests of their own.
        if (c.row.isEmpty() || QString(c.type) == "VLF")
            continue;
        SCOPED_TRACE(c.type);
        ScopedScriptedResponder responder;
        EditorFrame& w = newWindow(c, "typing");
        w.show();
        SpreadGrid& grid = *w.grdData();
        const int last = grid.MaxRows();
        grid.SetActiveCell(1, last);
        grid.edit(grid.currentIndex());
        ASSERT_TRUE(grid.IsEditing());
        auto* editor = grid.viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(c.row[0]);
        emit grid.Advance();
        EXPECT_EQ(grid.Text(1, last), c.row[0]);
        EXPECT_EQ(grid.MaxRows(), last + 1);
        EXPECT_FALSE(grid.IsEditing());
    }
}

namespace {
// An editor of the shape the XY regression files will have: three header
// texts, two columns, Save As that saves the window whole into the new file,
// and the grid hooks that the midlength series of later editors use.
class XYTestEditor : public EditorFrame {
public:
    XYTestEditor() : EditorFrame(layout(), nullptr) {}

    std::vector<std::pair<int, int>> changed;
    int advances = 0;

protected:
    static FrameLayout layout()
    {
        FrameLayout f;
        f.typeCode = QStringLiteral("XYF");
        f.windowName = QStringLiteral("frmXYF");
        using Kind = HeaderFieldSpec::Kind;
        f.fields = {{Kind::Text, QStringLiteral("Graph title"), QStringLiteral("txtXYF0")},
                    {Kind::Text, QStringLiteral("X axis"), QStringLiteral("txtXYF1")},
                    {Kind::Text, QStringLiteral("Y axis"), QStringLiteral("txtXYF2")}};
        f.fields[0].requiredRank = 1;
        f.columns = {{QStringLiteral("X"), 9, 2, -1e9, 1e9}, {QStringLiteral("Y"), 9, 2, -1e9, 1e9}};
        f.dataCaption = QStringLiteral("Values");
        f.saveAs = SaveAsKind::Save;
        return f;
    }
    std::function<void()> readFile(Database& db) override
    {
        const QStringList texts = requireTexts(requireHeader(db, "XYF"), {"Graph_Title", "X_axis", "Y_axis", "Remarks"});
        Statement st = db.prepare("SELECT * FROM \"XYF_Measures\" ORDER BY rowid");
        const auto records = readCellTexts(st, {"X", "Y"});
        return [=, this] {
            for (int i = 0; i < 3; ++i)
                field<QLineEdit>(static_cast<std::size_t>(i))->setText(texts[i]);
            rtxt->setPlainText(texts[3]);
            showCellTexts(records);
        };
    }
    void writeRecords(Database& db) override
    {
        db.execute("INSERT INTO \"XYF\" VALUES (?, ?, ?, ?)",
                   {field<QLineEdit>(0)->text(), field<QLineEdit>(1)->text(), field<QLineEdit>(2)->text(),
                    rtxt->toPlainText()});
        for (int r = 1; r <= grdData_->MaxRows(); ++r)
            if (!grdData_->Text(2, r).isEmpty())
                db.execute("INSERT INTO \"XYF_Measures\" VALUES (?, ?)",
                           {grdData_->Text(1, r).toDouble(), grdData_->Text(2, r).toDouble()});
    }
    bool fillReport(SpreadGridModel& out) override
    {
        out.SetMaxCols(4);
        out.SetMaxRows(lastFilledRow() + 14);
        writeReportHeader(out, "XY Data", {"Graph title:"}, {field<QLineEdit>(0)->text()});
        return true;
    }
    void cellChanged(int col, int row) override { changed.emplace_back(col, row); }
    void advance() override
    {
        ++advances;
        EditorFrame::advance();
    }
};
} // namespace

TEST_F(EditorFrameTest, ALaterEditorGetsTheFrameWithItsOwnSaveAsAndGridHooks)
{
    ScopedScriptedResponder responder;
    XYTestEditor w;
    w.SetCaption(CopyTemplateTo("XYF", dir_.path(), "xy"));
    EXPECT_EQ(w.fra[1]->title(), "Values");
    typeInto(species(w), "Growth");
    SpreadGridModel& m = *w.grdData()->model();
    ASSERT_TRUE(m.setData(m.index(0, 1), "2.5", Qt::EditRole));
    EXPECT_EQ(w.changed, (std::vector<std::pair<int, int>>{{2, 1}}));
    emit w.grdData()->Advance();
    EXPECT_EQ(w.advances, 1);
    EXPECT_EQ(w.grdData()->MaxRows(), 2);
    ASSERT_TRUE(w.SaveFile());
    const QString first = w.Caption();

    // Save As: the new file gets the edits made since, the old one keeps its own.
    typeInto(species(w), "Mortality");
    ASSERT_TRUE(w.SaveFileAs(path("other")));
    EXPECT_EQ(w.Caption(), path("other.xyf"));
    EXPECT_TRUE(w.IsSaved());
    EXPECT_EQ(value(path("other.xyf"), "SELECT \"Graph_Title\" FROM \"XYF\"").toString(), "Mortality");
    EXPECT_EQ(value(first, "SELECT \"Graph_Title\" FROM \"XYF\"").toString(), "Growth");
    EXPECT_EQ(value(path("other.xyf"), "SELECT \"Y\" FROM \"XYF_Measures\"").toDouble(), 2.5);
    XYTestEditor reopened;
    reopened.SetCaption(path("other.xyf"));
    ASSERT_TRUE(reopened.OpenFile());
    EXPECT_EQ(species(reopened)->text(), "Mortality");
    EXPECT_EQ(reopened.grdData()->Text(2, 1), "2.5");
    EXPECT_TRUE(responder->messages().empty()) << responder->lastText().toStdString();
}

// A save rests on the file as the window read it, last saved it or (a new
// window) made it from its template: once another program has committed
// into the file since, the save asks first. No leaves the file and the
// window as they are; Yes saves; and the window's own save is never taken
// for another program's.
TEST_F(EditorFrameTest, ASaveOverAnotherProgramsCommitAsksFirst)
{
    for (const EditorCase& c : editorCases()) {
        SCOPED_TRACE(c.type);
        ScopedScriptedResponder responder;
        EditorFrame& w = filledWindow(c, "asked");
        const QString file = w.Caption();
        const QString question = QStringLiteral("The file %1 was changed by another program since it was opened "
                                                "here. Replace it with what this window shows?")
                                     .arg(QDir::toNativeSeparators(file));
        const QString theirs = QStringLiteral("INSERT INTO \"%1\" (\"%2\") VALUES ('theirs')").arg(c.headerTable, c.unitField);
        for (const char* after : {"File New", "its own save"}) {
            SCOPED_TRACE(after);
            otherConnection(file, theirs);
            const QByteArray committed = bytes(file);
            typeInto(species(w), "Mine");
            responder->clear();
            responder->queueAnswer(MsgResult::No);
            EXPECT_FALSE(w.SaveFile());
            ASSERT_EQ(responder->messages().size(), 1u) << responder->lastText().toStdString();
            const MessageRecord& asked = responder->messages().front();
            EXPECT_EQ(asked.text, question);
            EXPECT_EQ(asked.buttons, MsgButtons::YesNo);
            EXPECT_EQ(asked.title, "File Changed");
            EXPECT_EQ(bytes(file), committed);
            EXPECT_FALSE(w.IsSaved());
            EXPECT_EQ(species(w)->text(), "Mine");

            responder->clear();
            responder->queueAnswer(MsgResult::Yes);
            EXPECT_TRUE(w.SaveFile());
            EXPECT_EQ(responder->messages().size(), 1u);
            EXPECT_TRUE(w.IsSaved());
            EXPECT_EQ(species(openWindow(c, file))->text(), "Mine");
            EXPECT_EQ(value(file, QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"%2\" = 'theirs'")
                                      .arg(c.headerTable, c.unitField))
                          .toInt(),
                      0);

            // What the window saved is what it rests on now.
            typeInto(species(w), "Again");
            responder->clear();
            EXPECT_TRUE(w.SaveFile());
            EXPECT_TRUE(responder->messages().empty()) << responder->lastText().toStdString();
        }
    }
}

// File New over an older file writes the empty template into that file (its
// content, in the file itself): the window, which has read nothing of it,
// saves without a question; another program's commit after File New is
// still asked about.
TEST_F(EditorFrameTest, AWindowOfFileNewOverAnOlderFileIsAskedOnlyAboutAnotherProgramsCommit)
{
    for (const EditorCase& c : editorCases()) {
        for (const bool otherCommits : {false, true}) {
            SCOPED_TRACE(std::string(c.type) + (otherCommits ? ", another program commits" : ", alone"));
            ScopedScriptedResponder responder;
            EditorFrame& older = filledWindow(c, otherCommits ? "older2" : "older1");
            ASSERT_TRUE(older.SaveFile());
            const QString file = older.Caption();
            // Long enough that the file keeps pages the template lacks.
            otherConnection(file, QStringLiteral("UPDATE \"%1\" SET \"%2\" = hex(randomblob(40000))")
                                      .arg(c.headerTable, c.unitField));
            QString error;
            ASSERT_TRUE(CreateEmptyFileFromTemplate(file, QString::fromLatin1(c.type), &error)) << error.toStdString();
            if (otherCommits)
                otherConnection(file, QStringLiteral("INSERT INTO \"%1\" (\"%2\") VALUES ('theirs')")
                                          .arg(c.headerTable, c.unitField));
            EditorFrame& w = fill(c, windowOfNewFile(c, file));
            responder->clear();
            responder->queueAnswer(MsgResult::No);
            EXPECT_EQ(w.SaveFile(), !otherCommits);
            EXPECT_EQ(responder->saw(QStringLiteral("was changed by another program")), otherCommits)
                << responder->lastText().toStdString();
        }
    }
}

// A user working alone is never asked: open, edit, save twice, Save As and
// save, also of a file in write-ahead-log mode whose log another
// connection's close checked into it (bytes moved, no row changed).
TEST_F(EditorFrameTest, AWindowWorkingAloneIsNeverAskedAboutItsFile)
{
    int n = 0;
    for (const EditorCase& c : editorCases()) {
        for (const bool writeAheadLog : {false, true}) {
            SCOPED_TRACE(std::string(c.type) + (writeAheadLog ? ", write-ahead log" : ""));
            ScopedScriptedResponder responder;
            EditorFrame& made = filledWindow(c, QStringLiteral("alone%1").arg(++n));
            ASSERT_TRUE(made.SaveFile());
            const QString file = made.Caption();
            // In write-ahead-log mode, another program keeps the file open
            // with its last commit in the log while the window reads it, and
            // checks the log into the file as it closes.
            sqlite3* keeper = nullptr;
            if (writeAheadLog) {
                ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &keeper, SQLITE_OPEN_READWRITE, nullptr),
                          SQLITE_OK);
                const QByteArray commit = QStringLiteral("PRAGMA journal_mode = WAL; UPDATE \"%1\" SET \"%2\" = 'logged'")
                                              .arg(c.headerTable, c.unitField)
                                              .toUtf8();
                EXPECT_EQ(sqlite3_exec(keeper, commit.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
                ASSERT_GT(QFileInfo(file + "-wal").size(), 0);
            }
            EditorFrame& w = openWindow(c, file);
            if (writeAheadLog) {
                sqlite3_close(keeper);
                EXPECT_FALSE(QFileInfo::exists(file + "-wal"));
            }
            for (const char* name : {"First", "Second"}) {
                typeInto(species(w), name);
                EXPECT_TRUE(w.SaveFile());
            }
            const QString copy = path(QStringLiteral("alone_copy%1").arg(n));
            EXPECT_TRUE(w.SaveFileAs(copy));
            typeInto(species(w), "Third");
            EXPECT_TRUE(w.SaveFile());
            EXPECT_TRUE(responder->messages().empty()) << responder->lastText().toStdString();
            EXPECT_EQ(species(openWindow(c, w.Caption()))->text(), "Third");
        }
    }
}

// A save refused because another program holds the file exclusively (its
// engine's exclusive locking mode, as a program that keeps a file to itself
// uses it) says so under the title of a failed save, and the file stays as
// the other program holds it, in either journal mode.
TEST_F(EditorFrameTest, ASaveRefusedByAnotherProgramsExclusiveHoldIsAFailedSave)
{
    EnginePatience() = std::chrono::milliseconds(300);
    for (const char* mode : {"DELETE", "WAL"})
        for (const EditorCase& c : editorCases()) {
            SCOPED_TRACE(std::string(c.type) + ", journal mode " + mode);
            ScopedScriptedResponder responder;
            EditorFrame& w = filledWindow(c, QStringLiteral("held%1").arg(QLatin1String(mode)));
            ASSERT_TRUE(w.SaveFile());
            const QString file = w.Caption();
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
                      SQLITE_OK);
            const QByteArray hold = QByteArrayLiteral("PRAGMA journal_mode = ") + mode +
                                    "; PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;";
            EXPECT_EQ(sqlite3_exec(db, hold.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
            const QByteArray held = bytes(file);
            typeInto(species(w), "Mine");
            responder->clear();
            EXPECT_FALSE(w.SaveFile());
            ASSERT_EQ(responder->messages().size(), 1u);
            const MessageRecord& told = responder->messages().front();
            EXPECT_EQ(told.title, w.Layout().plainSaveFailure ? QString() : QStringLiteral("Save Failed"));
            // In the words of the editor's Save, whichever step was refused.
            EXPECT_TRUE(told.text.contains(QStringLiteral("The file %1 cannot be saved while another program")
                                               .arg(QDir::toNativeSeparators(file))))
                << told.text.toStdString();
            EXPECT_FALSE(told.text.contains(QLatin1String(".)."))) << told.text.toStdString();
            EXPECT_FALSE(w.IsSaved());
            sqlite3_close(db);
            EXPECT_EQ(bytes(file), held);
        }
}
