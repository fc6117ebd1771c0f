// The grouped length-frequency window: class layout boxes, class rows,
// samples and their header dialog, the tip, the saved flag and closing.
#include "LfqEditorFixture.h"

#include "common/SpreadGrid.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "datafiles/FileFault.h"
#include "datafiles/LFQWriter.h"
#include "editors/lf/frmLFQSub.h"
#include "editors/lf/frmTip1.h"
#include "storage/Database.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

TEST_F(LfqEditorTest, NewWindowLabelsItsRowsFromTheAcceptedLayout)
{
    ScopedScriptedResponder responder;
    frmLFQ& w = newEditor();
    SpreadGrid& g = *w.grdData();
    EXPECT_EQ(g.MaxRows(), 10);
    EXPECT_EQ(g.MaxCols(), 0);
    EXPECT_EQ(g.Text(0, 0), "ML");
    EXPECT_EQ(g.Text(0, 1), "");
    EXPECT_TRUE(w.IsSaved());
    EXPECT_FALSE(w.cmdLFQ[0]->isEnabled());
    EXPECT_FALSE(w.cmdLFQ[2]->isEnabled());
    EXPECT_EQ(w.cmbLFQ[0]->currentText(), "cm");
    EXPECT_EQ(w.cmbLFQ[1]->currentText(), "Total length (TL)");

    typeLayout(w, "Sp", "10", "2");
    EXPECT_EQ(g.Text(0, 1), "10.0");
    EXPECT_EQ(g.Text(0, 2), "12.0");
    EXPECT_EQ(g.Text(0, 10), "28.0");
    EXPECT_FALSE(w.IsSaved());
    EXPECT_TRUE(responder->messages().empty());

    // Leaving the box with a value outside 0.25 .. 999 or no number.
    struct Case {
        const char* typed;
        bool accepted;
    };
    for (const Case c : {Case{"0.2", false}, Case{"1000", false}, Case{"abc", false}, Case{"", false},
                         Case{"0.25", true}, Case{"999", true}}) {
        SCOPED_TRACE(c.typed);
        responder->clear();
        typeInto(w.txtLFQ[2], "10");
        leave(w.txtLFQ[2]);
        typeInto(w.txtLFQ[2], c.typed);
        leave(w.txtLFQ[2]);
        if (c.accepted) {
            EXPECT_TRUE(responder->messages().empty());
            EXPECT_FLOAT_EQ(w.AcceptedSmallestML(), QString(c.typed).toFloat());
            EXPECT_EQ(w.txtLFQ[2]->text(), c.typed);
        } else {
            ASSERT_EQ(responder->messages().size(), 1u);
            EXPECT_EQ(responder->messages()[0].text,
                      "The input data is invalid. The smallest class midlength and class interval should be within "
                      "the range of 0.25 to 999 only. Please correct input.");
            EXPECT_EQ(responder->messages()[0].icon, MsgIcon::Exclamation);
            EXPECT_EQ(w.txtLFQ[2]->text(), "");
            EXPECT_FLOAT_EQ(w.AcceptedSmallestML(), 10.0f);
            EXPECT_EQ(g.Text(0, 1), "10.0");
        }
    }
}

TEST_F(LfqEditorTest, NeighbouringFineClassesShowApart)
{
    // Classes of 0.001 cm from 0.0125 cm: with three decimals 0.0125 and
    // 0.0135 would both show 0.013 and 0.0135 and 0.0145 both 0.014 (a half
    // rounded either way). They show the digits of the same classes in
    // millimetres (0.1250, 0.1350), one more.
    LFQHeader header;
    header.SpeciesName = QStringLiteral("Engraulis");
    header.Unit = QStringLiteral("cm");
    header.SmallestML = 0.0125;
    header.ClassInterval = 0.001;
    Array2<double> f(1, 1, 1, 4, 0.0);
    for (int c = 1; c <= 4; ++c)
        f(1, c) = c;
    const QString file = CopyTemplateTo(QStringLiteral("LFQ"), dir_.path(), QStringLiteral("metres"));
    ASSERT_TRUE(WriteLFQFile(file, header, std::vector<SampleDate>{{2001, 6, 1}}, f));
    ScopedScriptedResponder responder;
    frmLFQ& w = openEditor(file);
    // The labels as the grid's row headers show them: the file's four
    // classes, and the rows the editor adds below them, each apart from the
    // one above.
    const QAbstractItemModel& model = *w.grdData()->model();
    QStringList shown;
    for (int r = 0; r < model.rowCount(); ++r)
        shown << model.headerData(r, Qt::Vertical).toString();
    EXPECT_EQ(shown.mid(0, 4), (QStringList{"0.01250", "0.01350", "0.01450", "0.01550"}));
    for (int r = 1; r < shown.size(); ++r)
        EXPECT_NE(shown[r], shown[r - 1]) << "row " << r + 1;
}

TEST_F(LfqEditorTest, ClassRowsGrowWithTheArrowAndWithInsertRow)
{
    frmLFQ& w = newEditor();
    typeLayout(w, "Sp", "10", "1");
    addSample(w, "1/1/2000", {"1", "2", "3"});
    SpreadGrid& g = *w.grdData();
    pressDownInLastRow(w, 1);
    EXPECT_EQ(g.MaxRows(), 11);
    EXPECT_EQ(g.Text(0, 11), "20.0");
    EXPECT_EQ(g.ActiveRow(), 11);
    EXPECT_TRUE(typeCell(w, 1, 11, "6")); // the new row takes numbers

    // Three rows selected from row 2: three empty rows inserted there.
    g.SetActiveCell(1, 2);
    g.SetSelection(1, 2, 1, 4);
    w.InsertRow();
    EXPECT_EQ(g.MaxRows(), 14);
    EXPECT_EQ(g.Text(1, 1), "1");
    EXPECT_EQ(g.Text(1, 2), "");
    EXPECT_EQ(g.Text(1, 5), "2");
    EXPECT_EQ(g.Text(0, 14), "23.0");
    g.SetSelection(1, 2, 1, 4);
    w.DeleteRow();
    EXPECT_EQ(g.MaxRows(), 11);
    EXPECT_EQ(g.Text(1, 2), "2");
}

TEST_F(LfqEditorTest, AddSampleShowsTheTipOnceAndACancelledHeaderRemovesTheNewColumn)
{
    ScopedScriptedResponder responder;
    frmLFQ& w = newEditor();
    typeLayout(w, "Sp", "10", "1");
    answers.push_back({"", "", "", {}, true});
    w.cmdLFQ[1]->click();
    EXPECT_EQ(dialogsShown, (QStringList{"frmTip1", "frmLFQSub"}));
    EXPECT_EQ(w.grdData()->MaxCols(), 0);
    EXPECT_EQ(SubheaderDay, 0);

    // The tip switched off is not shown again.
    {
        frmTip1 tip;
        tip.chkTip1->click();
    }
    EXPECT_EQ(GetSetting(kRunTimeApp, kRunTimeSection, "Tip1"), "Hide");
    dialogsShown.clear();
    addSample(w, "5/6/1998", {"1"});
    EXPECT_EQ(dialogsShown, (QStringList{"frmLFQSub"}));
    EXPECT_EQ(w.grdData()->Text(1, 0), "05/06/1998");
    EXPECT_TRUE(w.cmdLFQ[0]->isEnabled());

    // Cancelling the header of an existing sample drops trailing samples without values.
    addSample(w, "6/6/1998", {});
    ASSERT_EQ(w.grdData()->MaxCols(), 2);
    // After OK the new column's first cell takes the typing.
    EXPECT_EQ(w.focusWidget(), w.grdData());
    EXPECT_EQ(w.grdData()->ActiveCol(), 2);
    EXPECT_EQ(w.grdData()->ActiveRow(), 1);
    w.grdData()->SetActiveCell(1, 1);
    answers.push_back({"", "", "", {}, true});
    w.cmdLFQ[0]->click();
    EXPECT_EQ(w.grdData()->MaxCols(), 1);
    EXPECT_EQ(w.grdData()->Text(1, 0), "05/06/1998");
    EXPECT_TRUE(responder->messages().empty());
}

TEST_F(LfqEditorTest, SampleHeaderDialogChecksItsInputAndReturnsTheHeader)
{
    ScopedScriptedResponder responder;
    frmLFQ& w = newEditor();
    typeLayout(w, "Sp", "10", "1");
    // A new sample: only its number is shown; the number cannot be typed.
    bool checked = false;
    answers.push_back({"15", "6", "1998", [&checked](frmLFQSub& d) {
                           EXPECT_EQ(d.txtSampleNo->text(), "1");
                           EXPECT_TRUE(d.txtSampleNo->isReadOnly());
                           EXPECT_EQ(d.txtLFQ[4]->text(), "");
                           EXPECT_EQ(d.cmbLFQ[0]->currentText(), "");
                           EXPECT_EQ(d.lblLengthWeight->text(),
                                     "Enter coefficients of the length-weight relationship (W=aL^b).");
                           checked = true;
                       }});
    w.cmdLFQ[1]->click();
    ASSERT_TRUE(checked);
    ASSERT_TRUE(w.SampleHeader(1).has_value());
    SampleSubheader expected;
    expected.SampleNo = 1;
    expected.Sampling_Day = 15;
    expected.Sampling_Month = 6;
    expected.Sampling_Year = 1998;
    // Number boxes left empty are stored empty, not as 0.
    for (int field : {9, 11, 12, 14, 15, 16, 17, 20})
        expected.setNull(field, true);
    EXPECT_EQ(*w.SampleHeader(1), expected);
    EXPECT_EQ(SubheaderDay, 15);
    EXPECT_EQ(SubheaderMonth, 6);
    EXPECT_EQ(SubheaderYear, 1998);

    // Inputs the dialog refuses, each with its message; the dialog stays open.
    struct Case {
        const char* name;
        QString day, month, year;
        int box;
        QString boxText;
        QString message;
    };
    const QString dateMessage = "The date input is invalid. Please correct input.";
    const std::vector<Case> cases = {
        {"two-digit year", "15", "6", "98", -1, "", dateMessage},
        {"31 February", "31", "2", "1998", -1, "", dateMessage},
        {"depth as text", "15", "6", "1998", 4, "deep", "The input for the depth is invalid. Please check input."},
        {"mesh size as text", "15", "6", "1998", 14, "2,5,",
         "The input for the mesh size is invalid. Please check "
         "input."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        responder->clear();
        frmLFQSub d(w.SampleHeader(1));
        d.cmbLFQDate[0]->setCurrentIndex(d.cmbLFQDate[0]->findText(c.day));
        d.cmbLFQDate[1]->setCurrentIndex(d.cmbLFQDate[1]->findText(c.month));
        d.txtDateYear->setText(c.year);
        if (c.box >= 0)
            d.txtLFQ[static_cast<std::size_t>(c.box)]->setText(c.boxText);
        d.cmdLFQ[0]->click();
        EXPECT_EQ(responder->lastText(), c.message);
        EXPECT_EQ(responder->messages().back().title, "Invalid Data");
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_EQ(d.Record(), *w.SampleHeader(1)); // nothing taken
    }

    // An existing header shows its values and gives them back unchanged.
    SampleSubheader held = expected;
    held.nullFields = 0;
    held.Depth = 0;
    held.Mesh_Size = 2.5;
    held.Latitude = "12S";
    held.LW_a = static_cast<double>(0.01f);
    frmLFQSub d(held);
    EXPECT_EQ(d.txtLFQ[4]->text(), "0");
    EXPECT_EQ(d.txtLFQ[14]->text(), "2.5");
    EXPECT_EQ(d.txtLFQ[2]->text(), "12S");
    EXPECT_EQ(d.txtLFQ[5]->text(), "0.01");
    EXPECT_EQ(d.txtLFQ[12]->text(), "");
    EXPECT_EQ(d.cmbLFQDate[0]->currentText(), "15");
    d.cmdLFQ[0]->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.Record(), held);

    // The bottom types are offered spelt right; a type stored with another
    // spelling ("Very couse sand") is shown and given back as stored.
    SampleSubheader sand = held;
    sand.Bottom_Type = QStringLiteral("Very couse sand");
    frmLFQSub b(sand);
    EXPECT_EQ(b.cmbLFQ[1]->itemText(4), "Very coarse sand");
    EXPECT_EQ(b.cmbLFQ[1]->currentText(), "Very couse sand");
    b.cmdLFQ[0]->click();
    ASSERT_EQ(b.result(), QDialog::Accepted);
    EXPECT_EQ(b.Record(), sand);

    // A number and a text stored empty show empty boxes and stay empty; a
    // number typed into an empty box is taken.
    SampleSubheader stored = held;
    stored.setNull(9, true);  // depth
    stored.Depth = 0;
    stored.setNull(18, true); // vessel
    stored.setNull(14, true); // sample weight
    frmLFQSub e(stored);
    EXPECT_EQ(e.txtLFQ[4]->text(), "");
    EXPECT_EQ(e.txtLFQ[8]->text(), "");
    e.txtLFQ[8]->setText("12.5");
    e.cmdLFQ[0]->click();
    ASSERT_EQ(e.result(), QDialog::Accepted);
    SampleSubheader typed = stored;
    typed.setNull(14, false);
    typed.Wt_Sample = 12.5;
    EXPECT_EQ(e.Record(), typed);
}

TEST_F(LfqEditorTest, HeaderEditsStayInTheWindowUntilSaved)
{
    const QString file = saveFile({"1/1/2000", "1/2/2000"}, {{"1"}, {"2"}});
    const QByteArray saved = bytes(file);
    ScopedScriptedResponder responder;
    frmLFQ& w = openEditor(file);
    w.grdData()->SetActiveCell(2, 1);
    answers.push_back({"9", "3", "1999", [](frmLFQSub& d) { d.txtLFQ[12]->setText("Maria"); }});
    w.cmdLFQ[0]->click();
    EXPECT_EQ(w.grdData()->Text(2, 0), "09/03/1999");
    EXPECT_FALSE(w.IsSaved());
    EXPECT_EQ(bytes(file), saved);
    responder->queueAnswer(MsgResult::No);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(bytes(file), saved);

    // Saved, the header is written with its sample, now the first by date.
    frmLFQ& again = openEditor(file);
    again.grdData()->SetActiveCell(2, 1);
    answers.push_back({"9", "3", "1999", [](frmLFQSub& d) { d.txtLFQ[12]->setText("Maria"); }});
    again.cmdLFQ[0]->click();
    ASSERT_TRUE(again.SaveFile());
    const auto samples = rows(file, "SELECT \"SampleNo\", \"Sampling_Year\", \"Vessel\" FROM \"Sample_LF\" "
                                    "ORDER BY \"SampleNo\"");
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0], (QVariantList{1, 1999, "Maria"}));
    EXPECT_EQ(rows(file, "SELECT \"Frequency\" FROM \"GLF_Measures\" ORDER BY rowid")[0][0].toDouble(), 2.0);

    // The sample-header command refuses the midlength column.
    responder->clear();
    CurrentSampleNo = 0;
    again.AccessSubheader();
    EXPECT_EQ(responder->lastText(), "Please select a sample (a column of the grid) first.");
}

TEST_F(LfqEditorTest, EveryEditMarksTheWindowUnsaved)
{
    const QString file = saveFile({"1/1/2000"}, {{"1"}});
    struct Case {
        const char* name;
        std::function<void(frmLFQ&)> edit;
        bool unsaved;
    };
    auto key = [](QWidget* target, int code) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    };
    const std::vector<Case> cases = {
        {"species", [](frmLFQ& w) { typeInto(w.txtLFQ[0], "X"); }, true},
        {"other identifier", [](frmLFQ& w) { typeInto(w.txtLFQ[1], "X"); }, true},
        {"unit", [key](frmLFQ& w) { key(w.cmbLFQ[0], Qt::Key_Down); }, true},
        {"type of measurement", [key](frmLFQ& w) { key(w.cmbLFQ[1], Qt::Key_Down); }, true},
        {"remarks", [](frmLFQ& w) { w.rtxtLFQ->insertPlainText("note"); }, true},
        {"a cell", [](frmLFQ& w) { typeCell(w, 1, 2, "4"); }, true},
        {"decimals shown", [](frmLFQ& w) { w.chkDecimal->click(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmLFQ& w = openEditor(file);
        ASSERT_TRUE(w.IsSaved());
        c.edit(w);
        EXPECT_EQ(!w.IsSaved(), c.unsaved);
    }
}

TEST_F(LfqEditorTest, ClosingAsksYesNoCancelAndStaysOpenOnCancel)
{
    const QString file = saveFile({"1/1/2000"}, {{"1"}});
    const QByteArray saved = bytes(file);
    struct Case {
        MsgResult answer;
        bool closes;
        bool fileChanged;
    };
    for (const Case c :
         {Case{MsgResult::Cancel, false, false}, Case{MsgResult::No, true, false}, Case{MsgResult::Yes, true, true}}) {
        ScopedScriptedResponder responder;
        QFile::remove(file);
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(saved);
        }
        frmLFQ& w = openEditor(file);
        typeCell(w, 1, 1, "8");
        responder->queueAnswer(c.answer);
        EXPECT_EQ(w.close(), c.closes);
        ASSERT_EQ(responder->messages().size(), 1u);
        EXPECT_EQ(responder->messages()[0].text, "Do you want to save changes you made to " + file);
        EXPECT_EQ(responder->messages()[0].buttons, MsgButtons::YesNoCancel);
        EXPECT_EQ(responder->messages()[0].title, "Unsaved Changes");
        EXPECT_EQ(bytes(file) != saved, c.fileChanged);
        // Gone before the next case: a window left open on the file with
        // unsaved changes would be asked when the next one saves.
        delete editors_.back().data();
    }
    // A saved window closes without a question.
    ScopedScriptedResponder responder;
    frmLFQ& w = openEditor(file);
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(responder->messages().empty());
}

TEST_F(LfqEditorTest, OpeningADamagedFileSaysSo)
{
    struct Case {
        const char* name;
        const char* sql;
        const char* fault; // named after "The file F cannot be read: "
    };
    const std::vector<Case> cases = {
        {"Null species", "INSERT INTO \"Grouped_LF\" VALUES (NULL, '', 'cm', 'Others', 1, 1, '')",
         "in the header the field Speciesname holds no value"},
        {"frequencies without a header", "INSERT INTO \"GLF_Measures\" VALUES (1, 1, 5)", "it has no header record"},
        {"missing table", "DROP TABLE \"GLF_Measures\"", "the table \"GLF_Measures\" is missing"},
        {"sample number beyond the matrix", "INSERT INTO \"Grouped_LF\" VALUES ('Sp', '', 'cm', 'Others', 1, 1, '')",
         "it holds no samples"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = CopyTemplateTo("LFQ", dir_.path(), c.name);
        {
            Database db(file);
            if (c.sql)
                db.execute(c.sql);
            if (QString(c.name) == "sample number beyond the matrix")
                db.execute("INSERT INTO \"GLF_Measures\" VALUES (1000000, 1, 5)");
        }
        ScopedScriptedResponder responder;
        openEditor(file, false);
        ExpectDamagedFileMessage(*responder, FileRefusalMessage(file, c.fault));
    }
    // Not a database at all: nothing more is known.
    ASSERT_TRUE(WriteFileBytes(path("notes.lfq"), "just some text, not a database"));
    ScopedScriptedResponder responder;
    openEditor(path("notes.lfq"), false);
    ExpectDamagedFileMessage(*responder, CorruptedFileMessage(path("notes.lfq")));
}

TEST_F(LfqEditorTest, GridKeysAndMouseReachTheirCommands)
{
    ScopedScriptedResponder responder;
    frmLFQ& w = newEditor();
    typeLayout(w, "Sp", "10", "1");
    addSample(w, "1/1/2000", {"1"});
    addSample(w, "2/2/2000", {"2"});
    SpreadGrid& g = *w.grdData();
    w.resize(700, 600);
    w.show();
    auto key = [&g](int code) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(&g, &press);
    };
    // Enter moves one class down; in the last class it adds one.
    g.SetActiveCell(2, 9);
    key(Qt::Key_Return);
    EXPECT_EQ(g.ActiveRow(), 10);
    key(Qt::Key_Return);
    EXPECT_EQ(g.MaxRows(), 11);
    EXPECT_EQ(g.ActiveRow(), 11);
    EXPECT_EQ(g.ActiveCol(), 2);

    // A right click pops up the main window's Tables menu where the mouse is.
    const QPoint inside(20, 20);
    EXPECT_EQ(RightClickTablesMenu(g, inside), g.viewport()->mapToGlobal(inside));

    // A double click on a sample cell opens that sample's header.
    const QRect cell = g.visualRect(g.model()->index(0, 1));
    answers.push_back({"3", "3", "2000", [](frmLFQSub& d) { EXPECT_EQ(d.txtSampleNo->text(), "2"); }});
    QMouseEvent dbl(QEvent::MouseButtonDblClick, cell.center(), g.viewport()->mapToGlobal(cell.center()),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g.viewport(), &dbl);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(g.Text(2, 0), "03/03/2000");
}

TEST_F(LfqEditorTest, EnterMovesAlongTheBoxes)
{
    auto enter = [](QWidget* target) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    };
    frmLFQ& w = newEditor();
    w.show();
    enter(w.txtLFQ[0]);
    EXPECT_EQ(w.focusWidget(), w.txtLFQ[1]);
    enter(w.cmbLFQ[1]);
    EXPECT_EQ(w.focusWidget(), w.txtLFQ[2]);
    enter(w.txtLFQ[3]);
    EXPECT_EQ(w.focusWidget(), w.rtxtLFQ);

    frmLFQSub d(std::nullopt);
    d.show();
    // An editable list has the focus itself or through its line edit.
    auto onList = [&d](int i) {
        return d.focusWidget() == d.cmbLFQ[static_cast<std::size_t>(i)] ||
               d.focusWidget() == d.cmbLFQ[static_cast<std::size_t>(i)]->lineEdit();
    };
    enter(d.txtDateYear);
    EXPECT_TRUE(onList(0));
    enter(d.cmbLFQ[0]->lineEdit());
    EXPECT_EQ(d.focusWidget(), d.txtLFQ[0]);
    enter(d.cmbLFQ[0]);
    EXPECT_EQ(d.focusWidget(), d.txtLFQ[0]);
    enter(d.txtLFQ[4]);
    EXPECT_TRUE(onList(1));
    enter(d.txtLFQ[15]);
    EXPECT_EQ(d.focusWidget(), d.rtxtLFQ);
    enter(d.rtxtLFQ);
    EXPECT_EQ(d.focusWidget(), d.cmdLFQ[0]);
    d.close();
}
