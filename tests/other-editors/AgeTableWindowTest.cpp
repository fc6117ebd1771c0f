// The length-at-age and catch-at-age windows: their new state, the filling
// of empty cells, rows, keys, the saved flag and closing.
#include "OtherEditorFixture.h"

#include "common/EditorRegistry.h"
#include "core/MessageService.h"

#include <QApplication>
#include <QMouseEvent>

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

namespace {
struct NewWindowCase {
    const char* type;
    QStringList titles;
    std::vector<QStringList> lists;
};
} // namespace

TEST_F(OtherEditorTest, NewWindowsShowOneEmptyRowAndTheirDefaults)
{
    const NewWindowCase cases[] = {
        {"LAA",
         {"Age", "Length", "W.F."},
         {{"cm", "mm", "in", "g", "kg"},
          {"Total length (TL)", "Standard length (SL)", "Fork length (FL)", "Shell length (SL)", "Mantle length (ML)",
           "Others/Unknown"},
          {"years", "month"}}},
        {"CAA", {"Age", "Catch", "W.F."}, {{"numbers", "tonnes", "kilograms", "grams"}, {"years", "month"}}},
    };
    for (const NewWindowCase& c : cases) {
        SCOPED_TRACE(c.type);
        AgeTableEditor& w = QString(c.type) == "LAA" ? static_cast<AgeTableEditor&>(newEditor<frmLAA>(c.type))
                                                     : static_cast<AgeTableEditor&>(newEditor<frmCAA>(c.type));
        EXPECT_EQ(w.WindowTypeCode(), c.type);
        EXPECT_TRUE(w.IsSaved());
        const SpreadGrid& g = *w.grdData();
        EXPECT_EQ(g.MaxRows(), 1);
        EXPECT_EQ(g.MaxCols(), 3);
        EXPECT_EQ(g.Text(0, 0), "Obs");
        for (int col = 1; col <= 3; ++col)
            EXPECT_EQ(g.Text(col, 0), c.titles[col - 1]);
        EXPECT_EQ(w.fra[0]->title(), "Headers");
        EXPECT_EQ(w.fra[1]->title(), "Frequencies");
        EXPECT_EQ(w.dt->date(), QDate(2000, 7, 10));
        ASSERT_EQ(w.cmb.size(), c.lists.size());
        for (std::size_t i = 0; i < c.lists.size(); ++i) {
            QStringList items;
            for (int k = 0; k < w.cmb[i]->count(); ++k)
                items << w.cmb[i]->itemText(k);
            EXPECT_EQ(items, c.lists[i]);
            EXPECT_EQ(w.cmb[i]->currentIndex(), 0);
        }
        EXPECT_EQ(w.txt[0]->toolTip(), "Species name");
        // The grid refuses values outside a column's limits.
        EXPECT_FALSE(typeCell(w, 1, 1, "0"));
        EXPECT_FALSE(typeCell(w, 3, 1, "1000"));
        EXPECT_FALSE(typeCell(w, 2, 1, "abc"));
        EXPECT_TRUE(typeCell(w, 3, 1, "0"));
        EXPECT_TRUE(typeCell(w, 2, 1, "99999999.999"));
    }
}

TEST_F(OtherEditorTest, LeavingAnEmptyCellFillsIt)
{
    struct Case {
        const char* name;
        QStringList row; // before
        int leftCol;
        QStringList after;
    };
    const Case cases[] = {
        {"empty age", {"", "", ""}, 1, {"0.001", "", ""}},
        {"empty length and weight", {"", "", ""}, 2, {"", "1", "1"}},
        {"filled length, empty weight", {"", "12", ""}, 2, {"", "12", "1"}},
        {"empty length, weight kept", {"3", "", "0.5"}, 2, {"3", "1", "0.5"}},
        {"empty weight stays empty", {"", "", ""}, 3, {"", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmLAA& w = newEditor<frmLAA>("LAA");
        typeRow(w, 1, c.row);
        emit w.grdData()->Advance(); // a second row to move to
        moveActiveCell(w, c.leftCol, 1, c.leftCol, 2);
        for (int col = 1; col <= 3; ++col)
            EXPECT_EQ(w.grdData()->Text(col, 1), c.after[col - 1]) << col;
        // A fill changes what is saved.
        EXPECT_EQ(w.IsSaved(), c.row == c.after && c.row.join("").isEmpty());
    }
    // The catch column of the twin fills the same way.
    frmCAA& caa = newEditor<frmCAA>("CAA");
    emit caa.grdData()->Advance();
    moveActiveCell(caa, 2, 1, 2, 2);
    EXPECT_EQ(caa.grdData()->Text(2, 1), "1");
    EXPECT_EQ(caa.grdData()->Text(3, 1), "1");
}

TEST_F(OtherEditorTest, RowsAreInsertedAndDeletedAtTheSelection)
{
    frmCAA& w = newEditor<frmCAA>("CAA");
    for (int r = 1; r <= 5; ++r)
        typeRow(w, r, {QString::number(r), QString::number(r * 10), "1"});
    ASSERT_TRUE(w.IsSaved() == false);
    SpreadGrid& g = *w.grdData();

    // Three rows selected from row 2: three empty rows there, formatted like the rest.
    g.SetActiveCell(1, 2);
    g.SetSelection(1, 2, 3, 4);
    w.InsertRow();
    ASSERT_EQ(g.MaxRows(), 8);
    EXPECT_EQ(g.Text(1, 1), "1");
    for (int r = 2; r <= 4; ++r)
        EXPECT_TRUE(g.Text(1, r).isEmpty()) << r;
    EXPECT_EQ(g.Text(1, 5), "2");
    EXPECT_EQ(g.CellTypeAt(3, 3), CellType::Float);
    EXPECT_FALSE(typeCell(w, 3, 3, "1000"));

    // The same selection deleted: back to the five rows.
    g.SetSelection(1, 2, 3, 4);
    w.DeleteRow();
    ASSERT_EQ(g.MaxRows(), 5);
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(g.Text(1, r), QString::number(r));

    // Column commands do nothing here.
    w.InsertCol();
    w.DeleteCol(2);
    EXPECT_EQ(g.MaxCols(), 3);
}

TEST_F(OtherEditorTest, EnterMovesThroughTheGridAndTheCatchHeader)
{
    frmCAA& w = newEditor<frmCAA>("CAA");
    w.show();
    SpreadGrid& g = *w.grdData();
    // Enter in the W.F. column goes to column 1 of the next row; in the last
    // row it appends a row.
    g.SetActiveCell(3, 1);
    pressKey(&g, Qt::Key_Return);
    EXPECT_EQ(g.MaxRows(), 2);
    EXPECT_EQ(g.ActiveCol(), 1);
    EXPECT_EQ(g.ActiveRow(), 2);
    g.SetActiveCell(3, 1);
    pressKey(&g, Qt::Key_Return);
    EXPECT_EQ(g.MaxRows(), 2);
    EXPECT_EQ(g.ActiveRow(), 2);
    EXPECT_EQ(g.ActiveCol(), 1);

    // Enter that ends the typing of a W.F. keeps the value and moves on the same way.
    g.SetActiveCell(3, 1);
    g.edit(g.model()->index(0, 2));
    auto* editor = g.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("0.5");
    pressKey(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(g.Text(3, 1), "0.5");
    EXPECT_EQ(g.ActiveRow(), 2);
    EXPECT_EQ(g.ActiveCol(), 1);
    EXPECT_EQ(g.MaxRows(), 2);

    // The header chain passes the hidden date.
    QWidget* chain[] = {w.txtCAA[0], w.txtCAA[1], w.cmbCAA[0], w.cmbCAA[1], w.grdData()};
    for (int i = 0; i < 4; ++i) {
        pressKey(chain[i], Qt::Key_Return);
        EXPECT_EQ(w.focusWidget(), chain[i + 1]) << i;
    }
    pressKey(w.dtCAA, Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), w.cmbCAA[0]);

    // A right click in the grid pops up the main window's Tables menu where the mouse is.
    QPoint shownAt;
    SetTablesMenuHandler([&shownAt](const QPoint& p) { shownAt = p; });
    const QPoint inside(10, 10);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, g.viewport()->mapToGlobal(inside), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(g.viewport(), &release);
    SetTablesMenuHandler({});
    EXPECT_EQ(shownAt, g.viewport()->mapToGlobal(inside));
    w.hide();
}

TEST_F(OtherEditorTest, EveryEditMarksTheWindowUnsaved)
{
    const std::vector<std::pair<const char*, std::function<void(frmLAA&)>>> edits = {
        {"species name", [](frmLAA& w) { typeInto(w.txtLAA[0], "x"); }},
        {"other identifier", [](frmLAA& w) { typeInto(w.txtLAA[1], "x"); }},
        {"date", [](frmLAA& w) { w.dtLAA->setDate(QDate(2001, 1, 1)); }},
        {"unit list", [](frmLAA& w) { w.cmbLAA[0]->activated(2); }},
        {"remarks", [](frmLAA& w) { w.rtxtLAA->setPlainText("note"); }},
        {"cell", [](frmLAA& w) { typeCell(w, 1, 1, "2"); }},
        {"insert row", [](frmLAA& w) { w.InsertRow(); }},
        {"delete row", [](frmLAA& w) { w.DeleteRow(); }},
    };
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        frmLAA& w = newEditor<frmLAA>("LAA");
        ASSERT_TRUE(w.IsSaved());
        edit(w);
        EXPECT_FALSE(w.IsSaved());
    }
}

TEST_F(OtherEditorTest, ClosingAsksYesNoCancel)
{
    struct Case {
        MsgResult answer;
        bool closes;
        bool saved;
    };
    const Case cases[] = {{MsgResult::Cancel, false, false}, {MsgResult::No, true, false}, {MsgResult::Yes, true, true}};
    for (const Case& c : cases) {
        ScopedScriptedResponder responder;
        frmLAA& w = newEditor<frmLAA>("LAA");
        typeInto(w.txtLAA[0], "Nemipterus");
        typeRow(w, 1, {"1", "2", "1"});
        const QByteArray before = bytes(w.Caption());
        responder->queueAnswer(c.answer);
        EXPECT_EQ(w.close(), c.closes);
        ASSERT_EQ(responder->messages().size(), 1u);
        const MessageRecord& m = responder->messages()[0];
        EXPECT_EQ(m.text, "Do you want to save changes you made to " + w.Caption());
        EXPECT_EQ(m.title, "Unsaved Changes");
        EXPECT_EQ(m.buttons, MsgButtons::YesNoCancel);
        EXPECT_EQ(bytes(w.Caption()) != before, c.saved);
        // Gone before the next case: a window left open on the file with
        // unsaved changes would be asked when the next one saves.
        delete editors_.back().data();
    }
    // A blank species name stops the save asked for on closing: the window stays.
    ScopedScriptedResponder responder;
    frmLAA& w = newEditor<frmLAA>("LAA");
    typeRow(w, 1, {"1", "2", "1"});
    responder->queueAnswer(MsgResult::Yes);
    EXPECT_FALSE(w.close());
    EXPECT_EQ(responder->lastText(), "The field Species name is required. Please fill appropriate values.");
    // Unchanged windows close without a question.
    frmLAA& quiet = newEditor<frmLAA>("LAA", "quiet");
    EXPECT_TRUE(quiet.close());
    EXPECT_EQ(responder->messages().size(), 2u);
}
