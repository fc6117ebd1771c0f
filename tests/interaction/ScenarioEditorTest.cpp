// The scenario editor in the program, worked with the mouse and the keys: a
// pair's typed selection is never lost between "Save Catch Array" and a
// change of pair, and clearing a list is a change that is saved or asked
// about, leaving no records of the species or fleets that went.
#include "InteractionFixture.h"

#include "EditorTestSupport.h"
#include "ScenarioParts.h"
#include "ScenarioFiles.h"

#include "analyses/vpa_prediction/ThompsonBell.h"
#include "datafiles/FleetFile.h"
#include "datafiles/SPCFile.h"
#include "datafiles/ScenarioFile.h"
#include "editors/other/frmScenario.h"
#include "storage/Database.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

#include "UserGestures.h"

namespace {

class ScenarioEditorKeysTest : public InteractionTest {
protected:
    void SetUp() override
    {
        InteractionTest::SetUp();
        // Sardine: 6 groups of 5 cm from 10 cm; three fleet files.
        sardine_ = WriteSardineTable(path(QStringLiteral("sardine.spc")));
        for (const char* name : {"Trawl", "Gillnet", "Seine"}) {
            const QString file = path(QString::fromLatin1(name).toLower() + QStringLiteral(".flt"));
            ASSERT_TRUE(PutFleetFile(file, {QString::fromLatin1(name), QStringLiteral("r")}));
            fleets_.push_back(file);
        }
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    static void showPage(frmScenario& w, int page)
    {
        QTabBar* bar = w.tabSCE->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
        settle();
        ASSERT_EQ(w.tabSCE->currentIndex(), page);
    }
    // Click into the box, select what it holds and type over it.
    void typeInto(QLineEdit* box, const QString& text)
    {
        click(box);
        key(Qt::Key_A, Qt::ControlModifier);
        type(text);
    }
    // The fleet combo moved one entry with the arrow keys, as a user chooses.
    static void chooseFleet(frmScenario& w, Qt::Key arrow)
    {
        w.cmbSCE[1]->setFocus();
        QTest::keyClick(w.cmbSCE[1], arrow);
        settle();
    }
    void addFile(QPushButton* add, const QString& file)
    {
        (*files_)->queuePath(file);
        click(add);
        settle();
    }
    // Click into the box, select what it holds and erase it.
    void erase(QLineEdit* box)
    {
        click(box);
        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_Delete);
    }
    int count(const QString& scenario, const char* table)
    {
        return Database(scenario).scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QLatin1String(table))).toInt();
    }
    QString sardine_;
    std::vector<QString> fleets_;
};

TEST_F(ScenarioEditorKeysTest, ATypedSelectionSurvivesSaveCatchArrayAndAChangeOfPair)
{
    auto* w = dynamic_cast<frmScenario*>(newFile(QStringLiteral("fishery.sce")));
    ASSERT_NE(w, nullptr);
    const QString scenario = path(QStringLiteral("fishery.sce"));
    addFile(w->cmdSCE[0], sardine_);
    addFile(w->cmdSCE[2], fleets_[0]);
    addFile(w->cmdSCE[2], fleets_[1]);
    ASSERT_EQ(w->cmbSCE[1]->count(), 2);
    showPage(*w, 1);
    ASSERT_EQ(w->cmbSCE[0]->currentIndex(), 0) << "the one species is chosen by showing the page";
    chooseFleet(*w, Qt::Key_Down);
    ASSERT_EQ(w->cmbSCE[1]->currentText().left(5), "Trawl");

    // Trawl: L50 30, L75 33, deselection negligible (the R boxes grey), then
    // Save Catch Array: the selection is stored with the catches.
    typeInto(w->txtSCE[2], QStringLiteral("30"));
    typeInto(w->txtSCE[3], QStringLiteral("33"));
    ClickCheckable(*w->chkSelection);
    ASSERT_TRUE(w->chkSelection->isChecked());
    (*messages_)->clear();
    click(w->cmdSave[0]);
    settle();
    ASSERT_EQ((*messages_)->messages().size(), 1u) << (*messages_)->lastText().toStdString();
    EXPECT_EQ((*messages_)->lastText(), "Catches were saved successfully.");
    std::optional<SelectionRecord> trawl = ReadScenarioSelection(scenario, QStringLiteral("Trawl"), QStringLiteral("Sardine"));
    ASSERT_TRUE(trawl.has_value()) << "the selection did not reach the file";
    EXPECT_FLOAT_EQ(float(trawl->L50), 30.f);
    EXPECT_FLOAT_EQ(float(trawl->L75), 33.f);
    EXPECT_TRUE(trawl->negligibleDeselection());
    EXPECT_EQ(ReadScenarioCatches(scenario, QStringLiteral("Trawl"), QStringLiteral("Sardine")).size(), 6u);

    // Gillnet and back: nothing pending, no question; Trawl shows what was typed.
    (*messages_)->clear();
    chooseFleet(*w, Qt::Key_Down);
    ASSERT_EQ(w->cmbSCE[1]->currentText().left(7), "Gillnet");
    EXPECT_TRUE((*messages_)->messages().empty()) << (*messages_)->lastText().toStdString();
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(w->txtSCE[std::size_t(i)]->text(), "") << i; // Gillnet has no selection
    chooseFleet(*w, Qt::Key_Up);
    EXPECT_TRUE((*messages_)->messages().empty()) << (*messages_)->lastText().toStdString();
    EXPECT_EQ(w->txtSCE[2]->text(), "30.00");
    EXPECT_EQ(w->txtSCE[3]->text(), "33.00");
    EXPECT_TRUE(w->chkSelection->isChecked());

    // Gillnet with a selection the checks refuse: Save Catch Array stores the
    // catches and says why the selection was not; the selection stays
    // pending, so leaving the pair asks, and Cancel keeps it on screen.
    chooseFleet(*w, Qt::Key_Down);
    typeInto(w->txtSCE[2], QStringLiteral("20"));
    typeInto(w->txtSCE[3], QStringLiteral("10"));
    ClickCheckable(*w->chkSelection);
    (*messages_)->clear();
    click(w->cmdSave[0]);
    settle();
    ASSERT_EQ((*messages_)->messages().size(), 2u);
    EXPECT_TRUE((*messages_)->messages()[0].text.startsWith(QStringLiteral("The L50 input cannot be greater")));
    EXPECT_EQ((*messages_)->lastText(), "Catches were saved successfully.");
    EXPECT_EQ(ReadScenarioCatches(scenario, QStringLiteral("Gillnet"), QStringLiteral("Sardine")).size(), 6u);
    EXPECT_FALSE(ReadScenarioSelection(scenario, QStringLiteral("Gillnet"), QStringLiteral("Sardine")).has_value());
    (*messages_)->clear();
    (*messages_)->queueAnswer(MsgResult::Cancel);
    chooseFleet(*w, Qt::Key_Up);
    ASSERT_EQ((*messages_)->messages().size(), 1u);
    EXPECT_EQ((*messages_)->messages()[0].title, "Unsaved Changes");
    EXPECT_EQ(w->cmbSCE[1]->currentText().left(7), "Gillnet");
    EXPECT_EQ(w->txtSCE[2]->text(), "20");

    // Corrected and Yes: stored before Trawl is shown.
    typeInto(w->txtSCE[3], QStringLiteral("25"));
    (*messages_)->clear();
    (*messages_)->queueAnswer(MsgResult::Yes);
    chooseFleet(*w, Qt::Key_Up);
    EXPECT_EQ((*messages_)->messages().size(), 1u) << (*messages_)->lastText().toStdString();
    EXPECT_EQ(w->cmbSCE[1]->currentText().left(5), "Trawl");
    const std::optional<SelectionRecord> gillnet =
        ReadScenarioSelection(scenario, QStringLiteral("Gillnet"), QStringLiteral("Sardine"));
    ASSERT_TRUE(gillnet.has_value());
    EXPECT_FLOAT_EQ(float(gillnet->L75), 25.f);

    // The scenario now passes the checks of the prediction.
    QString why;
    EXPECT_TRUE(ValidateParams(scenario, {QStringLiteral("Sardine")},
                               {QStringLiteral("Trawl "), QStringLiteral("Gillnet ")}, why))
        << why.toStdString();
}

TEST_F(ScenarioEditorKeysTest, ClearIsSavedOrAskedAboutAndLeavesNoRecordsOfWhatWent)
{
    // A scenario of Sardine caught by Trawl and Gillnet, made in code.
    const QString scenario = CopyTemplateTo(QStringLiteral("SCE"), dir_.path(), QStringLiteral("coast"));
    PutScenarioHeader(scenario, {QStringLiteral("Coast"), QString()});
    PutScenarioSpecies(scenario, {{QStringLiteral("Sardine"), sardine_}});
    PutScenarioFleets(scenario, {{QStringLiteral("Trawl"), fleets_[0]}, {QStringLiteral("Gillnet"), fleets_[1]}});
    const std::vector<CatchRecord> catches(6, CatchRecord{0, 1});
    PutScenarioPair(scenario, QStringLiteral("Trawl"), QStringLiteral("Sardine"), {15, 20, kNegligibleR75, kNegligibleR50},
                     catches);
    PutScenarioPair(scenario, QStringLiteral("Gillnet"), QStringLiteral("Sardine"), {12, 16, 30, 40}, catches);
    auto openScenario = [&] {
        auto* w = dynamic_cast<frmScenario*>(openFile(scenario));
        EXPECT_NE(w, nullptr);
        return w;
    };
    frmScenario* w = openScenario();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->lstSCE[1]->count(), 2);

    // Clear, then Close: asked; Cancel keeps the window and the file as they were.
    click(w->cmdSCE[3]);
    EXPECT_EQ(w->lstSCE[1]->count(), 0);
    EXPECT_EQ(count(scenario, "Fleet"), 2) << "Clear alone writes nothing";
    (*messages_)->clear();
    (*messages_)->queueAnswer(MsgResult::Cancel);
    main().action(QStringLiteral("mnuFileClose"))->trigger();
    settle();
    ASSERT_EQ((*messages_)->messages().size(), 1u);
    EXPECT_EQ((*messages_)->lastText(), QStringLiteral("Do you want to save changes you made to ") + scenario);
    EXPECT_EQ((*messages_)->messages()[0].buttons, MsgButtons::YesNoCancel);
    ASSERT_EQ(main().activeEditor(), w) << "Cancel closed the window";

    // No: the window goes, the file keeps its fleets and their pairs.
    (*messages_)->queueAnswer(MsgResult::No);
    main().action(QStringLiteral("mnuFileClose"))->trigger();
    settle();
    EXPECT_EQ(main().mdiArea()->subWindowList().size(), 0);
    EXPECT_EQ(count(scenario, "Fleet"), 2);
    EXPECT_EQ(count(scenario, "Catches"), 12);

    // Clear, then Add another fleet: the list is that one fleet, and the
    // fleets that went take their selection and catch records with them.
    w = openScenario();
    ASSERT_NE(w, nullptr);
    click(w->cmdSCE[3]);
    addFile(w->cmdSCE[2], fleets_[2]);
    ASSERT_EQ(ReadScenario(scenario).fleets.size(), 1u);
    EXPECT_EQ(ReadScenario(scenario).fleets[0].name, "Seine");
    EXPECT_EQ(count(scenario, "Catches"), 0);
    EXPECT_EQ(count(scenario, "Selection"), 0);

    // Clear the species, Close and Yes: saved, with nothing left of the pairs.
    click(w->cmdSCE[1]);
    (*messages_)->clear();
    (*messages_)->queueAnswer(MsgResult::Yes);
    main().action(QStringLiteral("mnuFileClose"))->trigger();
    settle();
    EXPECT_EQ((*messages_)->messages().size(), 1u);
    EXPECT_EQ(main().mdiArea()->subWindowList().size(), 0);
    EXPECT_TRUE(ReadScenario(scenario).species.empty());
    EXPECT_EQ(ReadScenario(scenario).fleets.size(), 1u);
}

TEST_F(ScenarioEditorKeysTest, AnEmptySelectionBoxOrCatchCellIsNamedAndNeverStoredAsZero)
{
    // Sardine caught by Trawl (selection 15, 20, 30, 40; catches 1 to 6) and Gillnet.
    const QString scenario = CopyTemplateTo(QStringLiteral("SCE"), dir_.path(), QStringLiteral("coast"));
    PutScenarioHeader(scenario, {QStringLiteral("Coast"), QString()});
    PutScenarioSpecies(scenario, {{QStringLiteral("Sardine"), sardine_}});
    PutScenarioFleets(scenario, {{QStringLiteral("Trawl"), fleets_[0]}, {QStringLiteral("Gillnet"), fleets_[1]}});
    std::vector<CatchRecord> stored;
    for (int g = 0; g < 6; ++g)
        stored.push_back({12.5 + 5 * g, 1.0 + g});
    PutScenarioPair(scenario, QStringLiteral("Trawl"), QStringLiteral("Sardine"), {15, 20, 30, 40}, stored);
    const auto selection = [&] {
        return ReadScenarioSelection(scenario, QStringLiteral("Trawl"), QStringLiteral("Sardine"));
    };
    const auto catches = [&] {
        std::vector<double> values;
        for (const CatchRecord& c : ReadScenarioCatches(scenario, QStringLiteral("Trawl"), QStringLiteral("Sardine")))
            values.push_back(c.catchValue);
        return values;
    };
    const std::vector<double> before = catches();
    auto* w = dynamic_cast<frmScenario*>(openFile(scenario));
    ASSERT_NE(w, nullptr);
    showPage(*w, 1);
    chooseFleet(*w, Qt::Key_Down);
    ASSERT_EQ(w->cmbSCE[1]->currentText().left(5), "Trawl");
    ASSERT_EQ(w->txtSCE[2]->text(), "15.00");

    // L50 erased, then Save Catch Array: the L50 is named and the stored
    // selection kept; the sound catches are saved, as with any refused selection.
    erase(w->txtSCE[2]);
    (*messages_)->clear();
    click(w->cmdSave[0]);
    settle();
    ASSERT_EQ((*messages_)->messages().size(), 2u) << (*messages_)->lastText().toStdString();
    EXPECT_EQ((*messages_)->messages()[0].text,
              "The L50 input cannot be empty. Please correct entries. Data will not be recorded.");
    EXPECT_EQ((*messages_)->lastText(), "Catches were saved successfully.");
    ASSERT_TRUE(selection().has_value());
    EXPECT_FLOAT_EQ(float(selection()->L50), 15.f);

    // R50 erased and left with Tab: named, nothing recorded.
    click(w->txtSCE[2]);
    type(QStringLiteral("16"));
    erase(w->txtSCE[5]);
    (*messages_)->clear();
    key(Qt::Key_Tab);
    settle();
    ASSERT_EQ((*messages_)->messages().size(), 1u) << (*messages_)->lastText().toStdString();
    EXPECT_EQ((*messages_)->lastText(), "The R50 input cannot be empty. Please correct entries. Data will not be recorded.");
    EXPECT_FLOAT_EQ(float(selection()->L50), 15.f);
    EXPECT_FLOAT_EQ(float(selection()->R50), 40.f);
    // Typed again and left: recorded.
    click(w->txtSCE[5]);
    type(QStringLiteral("45"));
    (*messages_)->clear();
    key(Qt::Key_Tab);
    settle();
    EXPECT_EQ((*messages_)->lastText(), "File saved successfully.");
    EXPECT_FLOAT_EQ(float(selection()->L50), 16.f);
    EXPECT_FLOAT_EQ(float(selection()->R50), 45.f);

    // A catch cell cleared with Delete, a new L50 typed: Save Catch Array
    // names the cell and writes neither the catches nor the selection.
    SpreadGrid* grid = gridOf(w);
    clickCell(grid, 2, 3);
    key(Qt::Key_Delete);
    ASSERT_TRUE(grid->Text(2, 3).isEmpty());
    click(w->txtSCE[2]);
    key(Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("17"));
    (*messages_)->clear();
    click(w->cmdSave[0]);
    settle();
    ASSERT_EQ((*messages_)->messages().size(), 1u) << (*messages_)->lastText().toStdString();
    EXPECT_EQ((*messages_)->lastText(), "The cell in row 3, column 'Catch Index' is empty. Please correct the input.");
    EXPECT_EQ(catches(), before);
    EXPECT_FLOAT_EQ(float(selection()->L50), 16.f);
    EXPECT_EQ(grid->ActiveCol(), 2);
    EXPECT_EQ(grid->ActiveRow(), 3);
    // Save File refuses the same way, and writes nothing at all: not the
    // header, not the selection, not a byte of the file.
    const QByteArray bytes = FileBytes(scenario);
    (*messages_)->clear();
    click(w->cmdSave[1]);
    settle();
    ASSERT_EQ((*messages_)->messages().size(), 1u) << (*messages_)->lastText().toStdString();
    EXPECT_EQ((*messages_)->lastText(), "The cell in row 3, column 'Catch Index' is empty. Please correct the input.");
    EXPECT_EQ(FileBytes(scenario), bytes);
    EXPECT_FLOAT_EQ(float(selection()->L50), 16.f);

    // The catch typed where the cursor stands: saved.
    clickCell(grid, 2, 3);
    type(QStringLiteral("8"));
    key(Qt::Key_Return);
    (*messages_)->clear();
    click(w->cmdSave[0]);
    settle();
    EXPECT_EQ((*messages_)->lastText(), "Catches were saved successfully.");
    std::vector<double> expected = before;
    expected[2] = 8;
    EXPECT_EQ(catches(), expected);
    EXPECT_FLOAT_EQ(float(selection()->L50), 17.f) << "the typed selection goes with the catches";
}

TEST_F(ScenarioEditorKeysTest, APairWhoseRowsDoNotGiveOneRowPerGroupIsToldAndItsCatchesWaitForWhatIsMissing)
{
    // Sardine (6 groups of 5 cm from 10 cm) caught by Trawl, whose rows are
    // shuffled, name group 3 (20 to 25) twice, leave out group 5 (30 to 35)
    // and hold a length of no group; and by Gillnet, whose rows are only
    // shuffled.
    const QString scenario = CopyTemplateTo(QStringLiteral("SCE"), dir_.path(), QStringLiteral("coast"));
    PutScenarioHeader(scenario, {QStringLiteral("Coast"), QString()});
    PutScenarioSpecies(scenario, {{QStringLiteral("Sardine"), sardine_}});
    PutScenarioFleets(scenario, {{QStringLiteral("Trawl"), fleets_[0]}, {QStringLiteral("Gillnet"), fleets_[1]}});
    PutScenarioPair(scenario, QStringLiteral("Trawl"), QStringLiteral("Sardine"), {15, 20, 30, 40},
                     {{25, 4}, {10, 1}, {20, 3}, {22.5, 30}, {15, 2}, {35, 6}, {41, 9}});
    PutScenarioPair(scenario, QStringLiteral("Gillnet"), QStringLiteral("Sardine"), {12, 16, 30, 40},
                     {{27.5, 40}, {12.5, 10}, {37.5, 60}, {17.5, 20}, {32.5, 50}, {22.5, 30}});
    const auto catches = [&](const char* fleet) {
        std::vector<double> values;
        for (const CatchRecord& c : ReadScenarioCatches(scenario, QLatin1String(fleet), QStringLiteral("Sardine")))
            values.push_back(c.catchValue);
        return values;
    };
    auto* w = dynamic_cast<frmScenario*>(openFile(scenario));
    ASSERT_NE(w, nullptr);
    showPage(*w, 1);
    SpreadGrid* grid = gridOf(w);
    const auto shown = [&] {
        std::vector<QString> cells;
        for (int r = 1; r <= grid->model()->MaxRows(); ++r)
            cells.push_back(grid->Text(1, r) + QLatin1Char(':') + grid->Text(2, r));
        return cells;
    };

    // Trawl: told once, each row the catch of its group, the groups without
    // one row of their own empty.
    (*messages_)->clear();
    chooseFleet(*w, Qt::Key_Down);
    ASSERT_EQ(w->cmbSCE[1]->currentText().left(5), "Trawl");
    ASSERT_EQ((*messages_)->messages().size(), 1u);
    EXPECT_EQ((*messages_)->messages()[0].title, "Catch Array");
    EXPECT_EQ((*messages_)->lastText(),
              "The catches of the species 'Sardine' by the fleet 'Trawl' do not give one row per length group: each "
              "length group takes the catch of the row whose \"Length Group\" is its lower limit or its midlength, "
              "as the Thompson and Bell projection takes them, but:\n"
              "- length group 3 (20 to 25) has 2 rows (length 20 with catch 3 and length 22.5 with catch 30);\n"
              "- length group 5 (30 to 35) has no row of length 30 or 32.5;\n"
              "- the row of length 41 (catch 9) is no length group's lower limit or midlength.\n"
              "Each row shows the catch of one length group, the catch of a group without one row of its own empty; "
              "the rows of no length group are not shown. The catches can be saved once each catch is filled in: "
              "saving stores one row per length group in place of the rows of the file.");
    EXPECT_EQ(shown(), (std::vector<QString>{"12.5:1", "17.5:2", "22.5:", "27.5:4", "32.5:", "37.5:6"}));

    // Save File and Save Catch Array refuse the empty catch, and leave every
    // byte of the file as it was.
    const QByteArray bytes = FileBytes(scenario);
    for (QPushButton* save : {w->cmdSave[1], w->cmdSave[0]}) {
        SCOPED_TRACE(save->text().toStdString());
        (*messages_)->clear();
        click(save);
        settle();
        ASSERT_EQ((*messages_)->messages().size(), 1u) << (*messages_)->lastText().toStdString();
        EXPECT_EQ((*messages_)->lastText(),
                  "The cell in row 3, column 'Catch Index' is empty. Please correct the input.");
        EXPECT_EQ(FileBytes(scenario), bytes);
    }

    // The two catches typed: saved, one row per group in group order, each
    // by its midlength; the projection takes them as they were shown.
    for (const int row : {3, 5}) {
        clickCell(grid, 2, row);
        type(row == 3 ? QStringLiteral("3") : QStringLiteral("5"));
        key(Qt::Key_Return);
    }
    (*messages_)->clear();
    click(w->cmdSave[0]);
    settle();
    EXPECT_EQ((*messages_)->lastText(), "Catches were saved successfully.");
    EXPECT_EQ(catches("Trawl"), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    SpeciesTable table;
    ASSERT_TRUE(ReadSpeciesTable(sardine_, table));
    const PairCatchGroups stored = SortCatchesIntoGroups(
        table.header, ReadScenarioCatches(scenario, QStringLiteral("Trawl"), QStringLiteral("Sardine")));
    EXPECT_TRUE(stored.problems.isEmpty()) << stored.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(stored.catches, (std::vector<double>{1, 2, 3, 4, 5, 6}));

    // Gillnet: told that its rows show in group order.
    (*messages_)->clear();
    chooseFleet(*w, Qt::Key_Down);
    ASSERT_EQ(w->cmbSCE[1]->currentText().left(7), "Gillnet");
    ASSERT_EQ((*messages_)->messages().size(), 1u);
    EXPECT_EQ((*messages_)->lastText(), "The catches of the species 'Sardine' by the fleet 'Gillnet' are not stored in "
                                        "the order of their length groups: the rows show them in group order, and "
                                        "saving the catches stores them so.");
    EXPECT_EQ(shown(), (std::vector<QString>{"12.5:10", "17.5:20", "22.5:30", "27.5:40", "32.5:50", "37.5:60"}));
}

} // namespace

namespace {

// Every Selection and Catches record of the scenario, each number written
// with 17 digits so that any change of a stored value shows; sorted, since a
// pair's records are replaced whole and come after the others.
std::vector<std::string> PairRecords(const QString& scenario)
{
    std::vector<std::string> lines;
    Database db(scenario, Database::Mode::ReadOnly);
    for (const char* table : {"Selection", "Catches"})
        for (const QVariantList& row :
             db.rows(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(QLatin1String(table)))) {
            QString line = QLatin1String(table) + QLatin1Char(':');
            for (const QVariant& v : row)
                line += QLatin1Char(' ') + (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17)
                                                                            : v.toString());
            lines.push_back(line.toStdString());
        }
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace

TEST_F(ScenarioEditorKeysTest, SaveFileRewritesTheSelectionAsTypedAndKeepsWhatWasNotTyped)
{
    // Sardine caught by Trawl and Gillnet, with lengths a 32-bit float cannot
    // hold, as a writer of 64-bit numbers stores them.
    const QString scenario = CopyTemplateTo(QStringLiteral("SCE"), dir_.path(), QStringLiteral("coast"));
    PutScenarioHeader(scenario, {QStringLiteral("Coast"), QString()});
    PutScenarioSpecies(scenario, {{QStringLiteral("Sardine"), sardine_}});
    PutScenarioFleets(scenario, {{QStringLiteral("Trawl"), fleets_[0]}, {QStringLiteral("Gillnet"), fleets_[1]}});
    std::vector<CatchRecord> catches;
    for (int g = 0; g < 6; ++g) // the groups' midlengths, as the editor shows them
        catches.push_back({12.5 + 5 * g, 0.1 * (g + 1)});
    const SelectionRecord trawl{10.0043, 20.004321, 30.1, 40.123456789};
    PutScenarioPair(scenario, QStringLiteral("Trawl"), QStringLiteral("Sardine"), trawl, catches);
    PutScenarioPair(scenario, QStringLiteral("Gillnet"), QStringLiteral("Sardine"), {12.1, 16.3, 30.7, 40.9}, catches);
    const std::vector<std::string> stored = PairRecords(scenario);

    auto* w = dynamic_cast<frmScenario*>(openFile(scenario));
    ASSERT_NE(w, nullptr);
    showPage(*w, 1);
    chooseFleet(*w, Qt::Key_Down);
    ASSERT_EQ(w->cmbSCE[1]->currentText().left(5), "Trawl");
    QLineEdit* l50 = w->txtSCE[2];
    ASSERT_EQ(l50->text(), "10.00");
    const auto saveFile = [&] {
        (*messages_)->clear();
        click(w->cmdSave[1]);
        settle();
        ASSERT_EQ((*messages_)->messages().size(), 1u) << (*messages_)->lastText().toStdString();
        EXPECT_EQ((*messages_)->lastText(), "File saved successfully.");
    };

    // A keystroke taken back (Backspace, Ctrl+Z) leaves "10.00" as it was
    // shown: saved, every record keeps its stored numbers.
    for (const Qt::Key undo : {Qt::Key_Backspace, Qt::Key_Z}) {
        SCOPED_TRACE(undo == Qt::Key_Z ? "Ctrl+Z" : "Backspace");
        click(l50);
        key(Qt::Key_End);
        type(QStringLiteral("5"));
        key(undo, undo == Qt::Key_Z ? Qt::ControlModifier : Qt::NoModifier);
        ASSERT_EQ(l50->text(), "10.00");
        saveFile();
        EXPECT_EQ(PairRecords(scenario), stored);
    }

    // L75 typed: the pair's one selection record is replaced, L75 as typed
    // in 32 bits (as the file's selection lengths are typed), the boxes not
    // typed into as stored, Gillnet's records untouched.
    typeInto(w->txtSCE[3], QStringLiteral("12.3456789"));
    saveFile();
    Database db(scenario, Database::Mode::ReadOnly);
    const std::vector<QVariantList> rows = db.rows(QStringLiteral(
        "SELECT \"L50\", \"L75\", \"R75\", \"R50\" FROM \"Selection\" WHERE \"Fleet\" = 'Trawl' AND \"Species\" = 'Sardine'"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toDouble(), trawl.L50);
    EXPECT_EQ(rows[0][1].toDouble(), static_cast<double>(12.3456789f));
    EXPECT_EQ(rows[0][2].toDouble(), trawl.R75);
    EXPECT_EQ(rows[0][3].toDouble(), trawl.R50);
    std::vector<std::string> expected = stored;
    std::vector<std::string> now = PairRecords(scenario);
    const auto trawlSelection = [](const std::string& line) { return line.rfind("Selection: Trawl ", 0) == 0; };
    std::erase_if(expected, trawlSelection);
    std::erase_if(now, trawlSelection);
    EXPECT_EQ(now, expected) << "a record other than Trawl's selection changed";
}

TEST_F(ScenarioEditorKeysTest, MaximisedTheBoxesAndButtonsOfAPageStayTogether)
{
    auto* w = dynamic_cast<frmScenario*>(openFile(WriteOnePairScenario(path(QString()))));
    ASSERT_NE(w, nullptr);
    auto* frame = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_NE(frame, nullptr);
    frame->showMaximized();
    settle();
    showPage(*w, 1);
    const int room = w->tabSCE->currentWidget()->width();
    // A number box holds a length of 16 digits at most; the room left over
    // goes to no box.
    for (int i = 2; i < 6; ++i) {
        SCOPED_TRACE(i);
        QLineEdit* box = w->txtSCE[i];
        EXPECT_LE(box->width(), box->fontMetrics().horizontalAdvance(QString(16, QLatin1Char('0'))));
        EXPECT_LT(box->width(), room / 4);
    }
    // Neighbouring buttons stand together at their own widths.
    const auto gapsBetween = [](const std::vector<QPushButton*>& row) {
        for (std::size_t k = 0; k < row.size(); ++k) {
            EXPECT_LE(row[k]->width(), 2 * row[k]->sizeHint().width()) << row[k]->text().toStdString();
            if (k > 0) {
                EXPECT_LE(row[k]->x() - (row[k - 1]->x() + row[k - 1]->width()), 20)
                    << row[k - 1]->text().toStdString() << " | " << row[k]->text().toStdString();
            }
        }
    };
    gapsBetween({w->cmdSave[0], w->cmdSave[1], w->cmdSave[2]});
    showPage(*w, 0);
    gapsBetween({w->cmdSCE[0], w->cmdSCE[1]});
    gapsBetween({w->cmdSCE[2], w->cmdSCE[3]});
    EXPECT_GT(w->tabSCE->currentWidget()->width(), 900) << "the window was not maximised";
}
