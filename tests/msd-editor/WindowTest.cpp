// The means-and-s.d. editor as the user works in it: the grid's shape, the
// cells filled when left empty, the keys, the rows, and what marks the
// window unsaved and what closing it asks.
#include "MsdEditorFixture.h"

#include "common/SpreadGrid.h"
#include "core/MessageService.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextEdit>

#include <functional>

TEST_F(MsdEditorTest, NewWindowHasOneRowOfFiveDateMeanAndSdColumns)
{
    frmMSD& w = newEditor();
    const SpreadGrid& g = *w.grdData();
    EXPECT_EQ(g.MaxRows(), 1);
    EXPECT_EQ(g.MaxCols(), 5);
    EXPECT_EQ((QStringList{g.Text(0, 0), g.Text(1, 0), g.Text(2, 0), g.Text(3, 0), g.Text(4, 0), g.Text(5, 0)}),
              (QStringList{"Obs", "Day", "Month", "Year", "Mean", "s.d."}));
    EXPECT_EQ(w.cmbMSD[0]->currentText(), "cm");
    EXPECT_EQ(w.cmbMSD[0]->count(), 3);
    EXPECT_EQ(w.txtMSD[0]->toolTip(), "Species name");
    EXPECT_TRUE(w.IsSaved());
    EXPECT_EQ(w.WindowTypeCode(), "MSD");

    // Each column takes the numbers of its range and no others.
    struct Case {
        int col;
        const char* text;
        bool taken;
    };
    const Case cases[] = {
        {1, "31", true},      {1, "32", false},    {1, "0", false},       {2, "12", true},
        {2, "13", false},     {3, "1799", false},  {3, "2100", true},     {3, "2101", false},
        {4, "0.01", true},    {4, "0", false},     {5, "0.00001", true},  {5, "1000", false},
        {5, "0", false},      {4, "abc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in column " + std::to_string(c.col));
        EXPECT_EQ(typeCell(w, c.col, 1, c.text), c.taken);
    }
    // Kept as typed, shown with the digits of the mean beside it (0.01 cm,
    // a tenth of a millimetre: the five decimals of 0.10 mm taken a thousand
    // times smaller, and one more).
    EXPECT_EQ(w.grdData()->model()->Text(5, 1), "0.00001");
    EXPECT_EQ(w.grdData()->model()->DisplayText(5, 1), "0.000010");
}

TEST_F(MsdEditorTest, LeavingAnEmptyCellFillsTheDateFromAboveOrTodayAndTheMeanAndSd)
{
    const QDate today = QDate::currentDate();
    const QString day = QString::number(today.day());
    struct Case {
        const char* name;
        std::vector<QStringList> rows; // day, month, year, mean, s.d.
        int col, row;                  // the cell left
        QStringList expected;          // the row afterwards
    };
    const std::vector<Case> cases = {
        {"day of row 1", {{"", "", "", "", ""}}, 1, 1, {day, "", "", "", ""}},
        {"month of row 1", {{"", "", "", "", ""}}, 2, 1, {"", QString::number(today.month()), "", "", ""}},
        {"year of row 1", {{"", "", "", "", ""}}, 3, 1, {"", "", QString::number(today.year()), "", ""}},
        {"day below a day", {{"3"}, {"15"}, {}}, 1, 3, {"15", "", "", "", ""}},
        {"day below an empty day", {{"3"}, {}, {}}, 1, 3, {day, "", "", "", ""}},
        {"year below a year", {{"", "", "1998"}, {}}, 3, 2, {"", "", "1998", "", ""}},
        {"a filled day stays", {{"7"}}, 1, 1, {"7", "", "", "", ""}},
        {"empty mean and s.d.", {{}}, 4, 1, {"", "", "", "1", "0.00001"}},
        {"filled mean, empty s.d.", {{"", "", "", "12.5"}}, 4, 1, {"", "", "", "12.5", "0.00001"}},
        {"filled mean and s.d.", {{"", "", "", "12.5", "2"}}, 4, 1, {"", "", "", "12.5", "2"}},
        {"an empty s.d. stays empty", {{}}, 5, 1, {"", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmMSD& w = filledEditor(c.rows, c.name);
        leaveCell(w, c.col, c.row);
        QStringList expected = c.expected;
        // The s.d. filled in reads in the user's number format.
        if (expected[4] == "0.00001")
            expected[4] = QString("0") + QLocale().decimalPoint() + "00001";
        EXPECT_EQ(rowTexts(w, c.row), expected);
    }
}

TEST_F(MsdEditorTest, EnterRunsAlongTheRowAndFromTheMeanToTheNextDay)
{
    frmMSD& w = newEditor();
    w.resize(700, 600);
    w.show();
    SpreadGrid& g = *w.grdData();
    g.SetActiveCell(1, 1);
    for (int col = 2; col <= 4; ++col) {
        key(&g, Qt::Key_Return);
        EXPECT_EQ(g.ActiveCol(), col);
    }
    // After the mean of the last row: a new row, at its day; the mean and
    // the day left were filled on the way.
    key(&g, Qt::Key_Return);
    EXPECT_EQ(g.MaxRows(), 2);
    EXPECT_EQ(g.ActiveCol(), 1);
    EXPECT_EQ(g.ActiveRow(), 2);
    EXPECT_EQ(g.Text(4, 1), "1");
    EXPECT_FALSE(g.Text(1, 1).isEmpty());

    // Enter typed into a cell ends the edit and moves on the same way.
    g.SetActiveCell(4, 1);
    g.edit(g.model()->index(0, 3));
    ASSERT_TRUE(g.IsEditing());
    QWidget* editor = g.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    for (const QChar ch : QString("7")) {
        QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(editor, &k);
    }
    key(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(g.IsEditing());
    EXPECT_EQ(g.Text(4, 1), "7"); // the typing replaced the text
    EXPECT_EQ(g.ActiveCol(), 1);
    EXPECT_EQ(g.ActiveRow(), 2);
    EXPECT_EQ(g.MaxRows(), 2);

    // Tab in the last cell adds a row too.
    g.SetActiveCell(5, 2);
    key(&g, Qt::Key_Tab);
    EXPECT_EQ(g.MaxRows(), 3);
    EXPECT_EQ(g.ActiveRow(), 3);

    // A right click pops up the main window's Tables menu where the mouse is.
    const QPoint inside(20, 20);
    EXPECT_EQ(RightClickTablesMenu(g, inside), g.viewport()->mapToGlobal(inside));

    // Enter in the header boxes: species, other identifier, unit, grid.
    key(w.txtMSD[0], Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), w.txtMSD[1]);
    key(w.txtMSD[1], Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), w.cmbMSD[0]);
    key(w.cmbMSD[0], Qt::Key_Return);
    EXPECT_EQ(w.focusWidget(), &g);
}

TEST_F(MsdEditorTest, InsertAndDeleteRowTakeTheSelectedNumberOfRowsAtTheActiveRow)
{
    frmMSD& w = filledEditor({{"1", "1", "2000", "10"}, {"2", "1", "2000", "20"}, {"3", "1", "2000", "30"}});
    SpreadGrid& g = *w.grdData();
    g.SetActiveCell(5, 2);
    g.SetSelection(1, 2, 5, 3); // rows 2 and 3, active row 2
    w.InsertRow();
    EXPECT_EQ(g.MaxRows(), 5);
    EXPECT_EQ(g.Text(4, 1), "10");
    EXPECT_TRUE(rowTexts(w, 2).join("").isEmpty());
    EXPECT_TRUE(rowTexts(w, 3).join("").isEmpty());
    EXPECT_EQ(g.Text(4, 4), "20");
    EXPECT_EQ(g.Text(4, 5), "30");
    // The inserted rows take numbers within the columns' ranges only.
    EXPECT_FALSE(typeCell(w, 1, 3, "40"));
    EXPECT_TRUE(typeCell(w, 1, 3, "4"));

    g.SetSelection(1, 2, 5, 3);
    w.DeleteRow();
    EXPECT_EQ(g.MaxRows(), 3);
    EXPECT_EQ((QStringList{g.Text(4, 1), g.Text(4, 2), g.Text(4, 3)}), (QStringList{"10", "20", "30"}));
}

TEST_F(MsdEditorTest, EveryEditMarksTheWindowUnsaved)
{
    frmMSD& saved = filledEditor({{"1", "2", "2000", "10", "1"}, {"1", "2", "2000", "14", "1"}}, "saved");
    ASSERT_TRUE(saved.SaveFile());
    const QString file = saved.Caption();
    struct Case {
        const char* name;
        std::function<void(frmMSD&)> edit;
    };
    const std::vector<Case> cases = {
        {"species", [](frmMSD& w) { typeInto(w.txtMSD[0], "X"); }},
        {"other identifier", [](frmMSD& w) { typeInto(w.txtMSD[1], "X"); }},
        {"unit", [](frmMSD& w) { key(w.cmbMSD[0], Qt::Key_Down); }},
        {"remarks", [](frmMSD& w) { w.rtxtMSD->insertPlainText("note"); }},
        {"a cell", [](frmMSD& w) { typeCell(w, 4, 2, "4"); }},
        {"insert row", [](frmMSD& w) { w.InsertRow(); }},
        {"delete row", [](frmMSD& w) { w.DeleteRow(); }},
        {"a cell filled when left", [](frmMSD& w) {
             addRow(w);
             leaveCell(w, 4, 3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmMSD& w = openEditor(file);
        ASSERT_TRUE(w.IsSaved());
        c.edit(w);
        EXPECT_FALSE(w.IsSaved());
    }
    // Moving about without changing anything leaves it saved.
    frmMSD& w = openEditor(file);
    leaveCell(w, 1, 1);
    leaveCell(w, 4, 2);
    EXPECT_TRUE(w.IsSaved());
}

TEST_F(MsdEditorTest, ClosingAsksYesNoCancelAndStaysOpenUnlessSavedOrDiscarded)
{
    frmMSD& first = filledEditor({{"1", "2", "2000", "10", "1"}}, "saved");
    ASSERT_TRUE(first.SaveFile());
    const QString file = first.Caption();
    const QByteArray saved = bytes(file);
    struct Case {
        const char* name;
        MsgResult answer;
        bool blankSpecies;
        bool closes;
        bool fileChanged;
    };
    const Case cases[] = {
        {"Cancel", MsgResult::Cancel, false, false, false},
        {"No", MsgResult::No, false, true, false},
        {"Yes", MsgResult::Yes, false, true, true},
        {"Yes, but the save stops", MsgResult::Yes, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file);
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(saved);
        }
        ScopedScriptedResponder responder;
        frmMSD& w = openEditor(file);
        typeCell(w, 4, 1, "8");
        if (c.blankSpecies)
            typeInto(w.txtMSD[0], "");
        responder->queueAnswer(c.answer);
        EXPECT_EQ(w.close(), c.closes);
        ASSERT_GE(responder->messages().size(), 1u);
        EXPECT_EQ(responder->messages()[0].text, "Do you want to save changes you made to " + file);
        EXPECT_EQ(responder->messages()[0].buttons, MsgButtons::YesNoCancel);
        EXPECT_EQ(responder->messages()[0].title, "Unsaved Changes");
        EXPECT_EQ(responder->messages()[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(bytes(file) != saved, c.fileChanged);
        if (c.blankSpecies) {
            EXPECT_EQ(responder->lastText(), "The field Species name is required. Please fill appropriate values.");
        }
    }
    // A saved window closes without a question.
    ScopedScriptedResponder responder;
    frmMSD& w = openEditor(file);
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(responder->messages().empty());
}
