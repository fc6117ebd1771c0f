// The species table editor saved by Ctrl+S as a user empties a box or a cell:
// an empty number is named and never stored as 0, a Loo that the first length
// group reaches is refused with its values, so is a number of groups other
// than the rows of the grid, and nothing reaches the file until every value
// is there.
#include "InteractionFixture.h"

#include "EditorTestSupport.h"
#include "MessageBoxWindows.h"
#include "WaitGuard.h"
#include "datafiles/SPCFile.h"
#include "editors/other/frmSPC.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTextEdit>

#include <functional>

namespace {

class SpcEditorKeysTest : public InteractionTest {
protected:
    // Four groups of 2 cm from 10 cm, Loo 40; the header may count others.
    QString writeTable(int noGroups = 4, double recruit = 1000)
    {
        SpeciesTable t;
        t.hasHeader = true;
        t.header = {QStringLiteral("Nemipterus"), QStringLiteral("r"), 10, 2, noGroups, 0.5, 0.3, 40, 0.6, recruit, 0.01, 3};
        for (int g = 0; g < 4; ++g) {
            t.fArray.push_back({10.0 + 2 * g, 0.1 * (g + 1)});
            t.values.push_back({10.0 + 2 * g, 1.0 + g});
        }
        const QString file = path(QStringLiteral("threadfin.spc"));
        EXPECT_TRUE(WriteSpeciesTable(file, t, ComputedFrom::NoFile()));
        return file;
    }
    // Click into the box, select what it holds and type over it (nothing: erase it).
    void retype(QLineEdit* box, const QString& text)
    {
        QTest::mouseClick(box, Qt::LeftButton);
        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_Delete);
        type(text);
    }
    // Ctrl+S that says nothing; the file read back.
    SpeciesTable savedByCtrlS(const QString& file)
    {
        (*messages_)->clear();
        key(Qt::Key_S, Qt::ControlModifier);
        settle();
        EXPECT_TRUE((*messages_)->messages().empty()) << (*messages_)->lastText().toStdString();
        SpeciesTable saved;
        EXPECT_TRUE(ReadSpeciesTable(file, saved));
        return saved;
    }
    // Ctrl+S: one message, the file as it was, the editor still unsaved.
    void expectRefused(frmSPC& editor, const QString& file, const QString& text)
    {
        const QByteArray before = FileBytes(file);
        (*messages_)->clear();
        key(Qt::Key_S, Qt::ControlModifier);
        settle();
        ASSERT_EQ((*messages_)->messages().size(), 1u) << (*messages_)->lastText().toStdString();
        EXPECT_EQ((*messages_)->lastText(), text);
        EXPECT_EQ(FileBytes(file), before);
        EXPECT_FALSE(editor.IsSaved());
    }
};

TEST_F(SpcEditorKeysTest, CtrlSNamesAnEmptyBoxOrCellAndARefusedLooAndWritesNothing)
{
    const QString file = writeTable();
    auto* e = dynamic_cast<frmSPC*>(openFile(file));
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(hasFocusInside(e));

    // Each number box emptied by the keys: named, not saved as 0.
    const struct {
        int box;
        const char* text;
        const char* label;
    } boxes[] = {
        {1, "10", "Smallest Class Lower Limit"},
        {3, "0.5", "Terminal Fishing Mortality (Ft)"},
        {7, "1000.00", "Recruitment to the Fishery"},
        {8, "0.01", "'a' Coefficient"},
        {10, "4", "Number of length groups"},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.label);
        QLineEdit* box = e->txtSPC[std::size_t(b.box)];
        ASSERT_EQ(box->text(), QLatin1String(b.text));
        retype(box, QString());
        expectRefused(*e, file,
                      QStringLiteral("The field %1 is required. Please fill appropriate values.")
                          .arg(QLatin1String(b.label)));
        retype(box, QLatin1String(b.text));
    }
    retype(e->txtSPC[3], QString());
    retype(e->txtSPC[9], QString());
    expectRefused(*e, file,
                  QStringLiteral("The fields Terminal Fishing Mortality (Ft) and 'b' Coefficient are required. "
                                 "Please fill appropriate values."));
    retype(e->txtSPC[3], QStringLiteral("0.5"));
    retype(e->txtSPC[9], QStringLiteral("3"));
    ASSERT_EQ(e->grdData()->MaxRows(), 4) << "the groups were rebuilt differently";

    // An F-array cell cleared with Delete: named, and the cursor put on it.
    SpreadGrid* grid = gridOf(e);
    clickCell(grid, 3, 2);
    key(Qt::Key_Delete);
    ASSERT_TRUE(grid->Text(3, 2).isEmpty());
    clickCell(grid, 4, 4);
    expectRefused(*e, file, QStringLiteral("The cell in row 2, column 'F-array' is empty. Please correct the input."));
    EXPECT_EQ(grid->ActiveCol(), 3);
    EXPECT_EQ(grid->ActiveRow(), 2);
    type(QStringLiteral("0.25"));
    key(Qt::Key_Return);
    ASSERT_EQ(grid->Text(3, 2), QStringLiteral("0.25"));
    // "To" is shown, not stored: an empty one stops nothing.
    clickCell(grid, 2, 1);
    key(Qt::Key_Delete);

    // Loo at the upper limit of the first group (10 + 2): nothing would be projected.
    retype(e->txtSPC[5], QStringLiteral("12"));
    expectRefused(*e, file,
                  QStringLiteral("The \"Asymptotic length (Loo)\", 12, must be greater than the upper limit of the "
                                 "first length group, \"Smallest Class Lower Limit\" + \"Class size\" = 10 + 2 = 12: "
                                 "every length group would reach Loo. Please correct the input."));

    // Just above it: saved, every value as shown.
    retype(e->txtSPC[5], QStringLiteral("12.5"));
    (*messages_)->clear();
    key(Qt::Key_S, Qt::ControlModifier);
    settle();
    EXPECT_TRUE((*messages_)->messages().empty()) << (*messages_)->lastText().toStdString();
    EXPECT_TRUE(e->IsSaved());
    SpeciesTable saved;
    QString why;
    ASSERT_TRUE(ReadSpeciesTable(file, saved, &why)) << why.toStdString();
    EXPECT_EQ(saved.header.lowerLimit, 10);
    EXPECT_EQ(saved.header.noGroups, 4);
    EXPECT_FLOAT_EQ(float(saved.header.ft), 0.5f);
    EXPECT_FLOAT_EQ(float(saved.header.loo), 12.5f);
    EXPECT_FLOAT_EQ(float(saved.header.a), 0.01f);
    EXPECT_FLOAT_EQ(float(saved.header.b), 3.0f);
    EXPECT_FLOAT_EQ(float(saved.header.recruit), 1000.0f);
    ASSERT_EQ(saved.fArray.size(), 4u);
    EXPECT_EQ(saved.fArray[0].lengthClass, 10);
    EXPECT_FLOAT_EQ(float(saved.fArray[1].value), 0.25f);
    EXPECT_FLOAT_EQ(float(saved.values[3].value), 4.0f);
}

TEST_F(SpcEditorKeysTest, CtrlSKeepsARecruitmentShownRoundedAndNamesTheBCoefficientInItsOwnQuotes)
{
    // A recruitment of 0.004 shows as "0.00".
    const double recruit = 0.004;
    const QString file = writeTable(4, recruit);
    auto* e = dynamic_cast<frmSPC*>(openFile(file));
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(hasFocusInside(e));
    ASSERT_EQ(e->txtSPC[7]->text(), QStringLiteral("0.00"));

    // Only the remarks typed: the recruitment is saved as stored, not as 0.
    QTest::mouseClick(e->rtxt->viewport(), Qt::LeftButton);
    key(Qt::Key_End, Qt::ControlModifier);
    type(QStringLiteral(" and more"));
    SpeciesTable saved = savedByCtrlS(file);
    EXPECT_EQ(saved.header.remarks, QStringLiteral("r and more"));
    EXPECT_EQ(saved.header.recruit, recruit);

    // An exponent beyond its range: the message quotes the label once.
    retype(e->txtSPC[9], QStringLiteral("10.5"));
    expectRefused(*e, file, QStringLiteral("The 'b' Coefficient must be from 0 to 10. Please correct the input."));
    retype(e->txtSPC[9], QStringLiteral("3"));

    // Keys that leave the box showing the text it was given change nothing:
    // a keystroke taken back, or the shown text typed over itself, is no
    // new value, and the stored recruitment is saved, not 0.
    QLineEdit* box = e->txtSPC[7];
    const struct {
        const char* keys;
        std::function<void()> press;
    } undone[] = {
        {"5 then Backspace", [] { type(QStringLiteral("5")); key(Qt::Key_Backspace); }},
        {"5 then Ctrl+Z", [] { type(QStringLiteral("5")); key(Qt::Key_Z, Qt::ControlModifier); }},
        {"the shown text typed over it", [&] { retype(box, QStringLiteral("0.00")); }},
    };
    for (const auto& u : undone) {
        SCOPED_TRACE(u.keys);
        QTest::mouseClick(box, Qt::LeftButton);
        key(Qt::Key_End);
        u.press();
        ASSERT_EQ(box->text(), QStringLiteral("0.00"));
        ASSERT_FALSE(e->IsSaved()) << "the keys reached another box";
        EXPECT_EQ(savedByCtrlS(file).header.recruit, recruit);
    }

    // A different text is the user's value.
    retype(box, QStringLiteral("0"));
    EXPECT_EQ(savedByCtrlS(file).header.recruit, 0.0);
}

TEST_F(SpcEditorKeysTest, CtrlSRefusesGroupsTheGridDoesNotHoldAndKeepsPlusGroups)
{
    // A table that counts 3 groups beside its 4 records, as a length-structured
    // VPA writes one with a plus group: saved as it is, plus group included.
    const QString file = writeTable(3);
    auto* e = dynamic_cast<frmSPC*>(openFile(file));
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(hasFocusInside(e));
    ASSERT_EQ(e->grdData()->MaxRows(), 4);
    const auto saveAndRead = [&] { return savedByCtrlS(file); };
    retype(e->txtSPC[10], QStringLiteral("3"));
    SpeciesTable saved = saveAndRead();
    EXPECT_EQ(saved.header.noGroups, 3);
    ASSERT_EQ(saved.values.size(), 4u) << "the plus group stays";
    EXPECT_FLOAT_EQ(float(saved.values[3].value), 4.0f);

    // More groups than rows, or none: neither is saved (the box not left, so
    // the grid is not rebuilt).
    retype(e->txtSPC[10], QStringLiteral("5"));
    expectRefused(*e, file,
                  QStringLiteral("The \"Number of length groups\", 5, is more than the 4 rows of the grid, one per "
                                 "length group. Please correct the input."));
    retype(e->txtSPC[10], QStringLiteral("0"));
    expectRefused(*e, file,
                  QStringLiteral("The \"Number of length groups\" is 0: a species table needs at least one length "
                                 "group. Please correct the input."));
    ASSERT_EQ(e->grdData()->MaxRows(), 4) << "0 groups rebuild nothing";

    // 4 typed and the box left with Tab: the groups rebuilt as they were, and saved.
    retype(e->txtSPC[10], QStringLiteral("4"));
    key(Qt::Key_Tab);
    ASSERT_EQ(e->grdData()->MaxRows(), 4);
    saved = saveAndRead();
    EXPECT_EQ(saved.header.noGroups, 4);
    ASSERT_EQ(saved.values.size(), 4u);
    EXPECT_FLOAT_EQ(float(saved.values[3].value), 4.0f);
}

TEST_F(SpcEditorKeysTest, ALayoutBoxThatHoldsNoNumberIsRefusedOnceAndGetsTheCursorBack)
{
    const QString file = writeTable();
    const QByteArray stored = FileBytes(file);
    auto* e = dynamic_cast<frmSPC*>(openFile(file));
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(hasFocusInside(e));
    // Each message read in a window of its own, which takes the keyboard
    // from the editor as a message box does.
    const ScopedMessageBoxWindows boxes;
    const auto onlyMessage = [this](const QString& text) {
        ASSERT_EQ((*messages_)->messages().size(), 1u) << (*messages_)->lastText().toStdString();
        EXPECT_EQ((*messages_)->lastText(), text);
        EXPECT_EQ((*messages_)->messages()[0].title, QStringLiteral("Invalid Data"));
    };

    // A layout box typed into and left with Tab: one message, the cursor
    // back in the box with its text selected, the groups as they were.
    const struct {
        int box;
        const char* typed;
        const char* message;
    } refused[] = {
        {2, "two", "The entry in \"Class size\" is not a number. Please correct the input."},
        {1, "ten", "The entry in \"Smallest Class Lower Limit\" is not a number. Please correct the input."},
        {10, "40000", "The \"Number of length groups\" must be at most 32767. Please correct the input."},
    };
    const char* const sound[11] = {"", "10", "2", "", "", "", "", "", "", "", "4"};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.typed);
        QLineEdit* box = e->txtSPC[std::size_t(r.box)];
        retype(box, QLatin1String(r.typed));
        (*messages_)->clear();
        key(Qt::Key_Tab);
        settle();
        onlyMessage(QLatin1String(r.message));
        EXPECT_TRUE(box->hasFocus());
        EXPECT_EQ(box->selectedText(), QLatin1String(r.typed));
        EXPECT_EQ(e->grdData()->MaxRows(), 4);
        EXPECT_EQ(gridOf(e)->Text(1, 2).toDouble(), 12);
        // Typed over with a number and left: rebuilt, nothing said.
        type(QLatin1String(sound[r.box]));
        (*messages_)->clear();
        key(Qt::Key_Tab);
        settle();
        EXPECT_TRUE((*messages_)->messages().empty()) << (*messages_)->lastText().toStdString();
        EXPECT_EQ(e->grdData()->MaxRows(), 4);
    }

    // Saved with the cursor still in a class size that is no number, by
    // Ctrl+S and by File > Save: one message each, the file as it was.
    QLineEdit* classSize = e->txtSPC[2];
    retype(classSize, QStringLiteral("two"));
    (*messages_)->clear();
    key(Qt::Key_S, Qt::ControlModifier);
    settle();
    onlyMessage(QStringLiteral("The entry in \"Class size\" is not a number. Please correct the input."));
    ASSERT_TRUE(classSize->hasFocus());

    QMenuBar* bar = main().menuBar();
    auto* fileMenu = main().findChild<QMenu*>(QStringLiteral("mnuFile"));
    ASSERT_NE(fileMenu, nullptr);
    (*messages_)->clear();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(fileMenu->menuAction()).center());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return fileMenu->isVisible() || !(*messages_)->messages().empty(); }, kWaitGuardMs))
        << "the File menu did not open";
    ASSERT_TRUE((*messages_)->messages().empty())
        << "a message as the menu opened: " << (*messages_)->lastText().toStdString();
    QTest::mouseClick(fileMenu, Qt::LeftButton, {},
                      fileMenu->actionGeometry(main().action(QStringLiteral("mnuFileSave"))).center());
    settle();
    onlyMessage(QStringLiteral("The entry in \"Class size\" is not a number. Please correct the input."));
    EXPECT_EQ(FileBytes(file), stored);
}

} // namespace

namespace {

TEST_F(SpcEditorKeysTest, EveryHeaderValueIsShownWholeAtTheWindowsFirstSize)
{
    // A long species name and numbers with many digits, as the
    // length-structured VPA writes them.
    SpeciesTable t;
    t.hasHeader = true;
    t.header = {QStringLiteral("Nemipterus japonicus"), QStringLiteral("r"), 10.25, 2.5, 4, 0.512345, 0.3, 40.125,
                0.6, 1234567.89, 0.000239, 3.0123};
    for (int g = 0; g < 4; ++g) {
        t.fArray.push_back({10.25 + 2.5 * g, 0.1});
        t.values.push_back({10.25 + 2.5 * g, 1.0});
    }
    const QString file = path(QStringLiteral("threadfin.spc"));
    ASSERT_TRUE(WriteSpeciesTable(file, t, ComputedFrom::NoFile()));
    auto* e = dynamic_cast<frmSPC*>(openFile(file));
    ASSERT_NE(e, nullptr);
    settle();
    for (QWidget* field : e->HeaderFields()) {
        auto* box = qobject_cast<QLineEdit*>(field);
        if (!box || !box->isVisible())
            continue;
        SCOPED_TRACE(box->objectName().toStdString() + " \"" + box->text().toStdString() + "\"");
        ASSERT_FALSE(box->text().isEmpty());
        // The text, and the frame and margins of a line edit (2 + 2 pixels a side).
        EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(box->text()) + 8);
    }
}

} // namespace
