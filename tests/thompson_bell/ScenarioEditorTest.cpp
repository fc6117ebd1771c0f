// The scenario editor as a user works it: Add, duplicate and refused names,
// Clear, the header, pairs, the save buttons, Save As and a failed save.
#include "EditorTestSupport.h"
#include "FileContents.h"
#include "ScenarioShown.h"
#include "TBFixtures.h"
#include "UserGestures.h"
#include "WindowWaits.h"

#include "analyses/vpa_prediction/frmThompson.h"
#include "common/SpreadGrid.h"
#include "common/SpreadGridModel.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "datafiles/FileFault.h"
#include "datafiles/FleetFile.h"
#include "editors/other/frmScenario.h"
#include "storage/Database.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

namespace {

class ScenarioEditorTest : public TempDirTest {
protected:
    void SetUp() override
    {
        sardine_ = WriteSpeciesTable(dir_.path(), QStringLiteral("sardine"), SmallSpecies());
        trawl_ = CopyTemplateTo(QStringLiteral("FLT"), dir_.path(), QStringLiteral("trawl"));
        ASSERT_TRUE(PutFleetFile(trawl_, {QStringLiteral("Trawl"), QStringLiteral("r")}));
        scenario_ = CopyTemplateTo(QStringLiteral("SCE"), dir_.path(), QStringLiteral("fishery"));
    }
    std::unique_ptr<frmScenario> openEditor(bool open)
    {
        auto w = std::make_unique<frmScenario>();
        w->SetCaption(scenario_);
        w->show();
        EXPECT_TRUE(WaitExposed(w.get()));
        if (open) {
            EXPECT_TRUE(w->OpenFile());
        }
        return w;
    }
    // Both lists filled through the Add buttons, the pair page shown.
    void fill(frmScenario& w)
    {
        ScopedScriptedFileDialog dialogs;
        dialogs->queuePath(sardine_);
        QTest::mouseClick(w.cmdSCE[0], Qt::LeftButton);
        dialogs->queuePath(trawl_);
        QTest::mouseClick(w.cmdSCE[2], Qt::LeftButton);
        w.tabSCE->setCurrentIndex(1);
    }
    QString sardine_, trawl_, scenario_;
};

TEST_F(ScenarioEditorTest, AddDuplicateRefusedNamesAndClear)
{
    ScopedScriptedResponder messages;
    auto w = openEditor(false);
    fill(*w);
    ASSERT_EQ(w->lstSCE[0]->count(), 1);
    EXPECT_EQ(ReadScenario(scenario_).header.title, "<No Title>") << "a new scenario gets its header with the first Add";
    EXPECT_EQ(w->lstSCE[0]->item(0)->text(), QStringLiteral("Sardine (") + sardine_ + QStringLiteral(")"));
    EXPECT_EQ(w->cmbSCE[1]->count(), 1);
    EXPECT_TRUE(messages->messages().empty());

    EXPECT_FALSE(w->AddSpecies(sardine_));
    EXPECT_EQ(messages->lastText(), "The file has already been selected. Please select another file.");
    EXPECT_EQ(messages->messages().back().title, "Invalid Action");

    const QString bad = WriteSpeciesTable(dir_.path(), QStringLiteral("bad"), SmallSpecies(QStringLiteral("Hake (Cape)")));
    const QString bare = CopyTemplateTo(QStringLiteral("SPC"), dir_.path(), QStringLiteral("bare"));
    const QString apostrophe = WriteSpeciesTable(dir_.path(), QStringLiteral("o"), SmallSpecies(QStringLiteral("O'Hara's")));
    EXPECT_FALSE(w->AddSpecies(bad));
    EXPECT_FALSE(w->AddSpecies(bare)) << "a species table without header";
    EXPECT_TRUE(w->AddSpecies(apostrophe));
    EXPECT_EQ(w->lstSCE[0]->count(), 2);

    // A failed Add leaves the list as it was.
    const QString other = WriteSpeciesTable(dir_.path(), QStringLiteral("other"), SmallSpecies(QStringLiteral("Other")));
    w->SetCaption(path(QStringLiteral("moved.sce")));
    messages->clear();
    EXPECT_FALSE(w->AddSpecies(other));
    EXPECT_FALSE(messages->messages().empty());
    EXPECT_EQ(w->lstSCE[0]->count(), 2);
    EXPECT_EQ(w->cmbSCE[0]->count(), 2);
    w->SetCaption(scenario_);

    // Clear keeps the file's list until the next Add rewrites it.
    QTest::mouseClick(w->cmdSCE[1], Qt::LeftButton);
    EXPECT_EQ(w->lstSCE[0]->count(), 0);
    EXPECT_EQ(w->cmbSCE[0]->count(), 0);
    EXPECT_EQ(Database(scenario_).scalar(QStringLiteral("SELECT count(*) FROM \"Species\"")).toInt(), 2);
    EXPECT_TRUE(w->AddSpecies(sardine_));
    EXPECT_EQ(Database(scenario_).scalar(QStringLiteral("SELECT count(*) FROM \"Species\"")).toInt(), 1);
}

TEST_F(ScenarioEditorTest, HeaderPairSavesAndReload)
{
    ScopedScriptedResponder messages;
    auto w = openEditor(false);
    // Leaving the empty title box stores and shows "<No Title>"; empty remarks
    // show their placeholder and store nothing (remarks are optional).
    w->tabSCE->setCurrentIndex(0);
    w->txtSCE[0]->setFocus();
    w->rtxt->setFocus();
    w->txtSCE[0]->setFocus();
    EXPECT_EQ(w->txtSCE[0]->text(), "<No Title>");
    EXPECT_TRUE(w->rtxt->toPlainText().isEmpty());
    EXPECT_EQ(w->rtxt->placeholderText(), "<No Remarks>");
    EXPECT_EQ(ReadScenario(scenario_).header.remarks, "");
    // A typed remark is stored as typed, without the placeholder.
    w->rtxt->setFocus();
    QTest::keyClicks(w->rtxt, QStringLiteral("test"));
    w->txtSCE[0]->setFocus();
    EXPECT_EQ(ReadScenario(scenario_).header.remarks, "test");

    fill(*w);
    // One entry in each combo: shown page selects the pair with the default grid.
    const SpreadGridModel& grid = *w->grdData()->model();
    ASSERT_EQ(grid.MaxRows(), 6);
    // "Midlength" shows the midlengths of the groups of 5 from 10: 12.5, 17.5, ...
    for (int r = 1; r <= 6; ++r)
        EXPECT_DOUBLE_EQ(grid.Text(1, r).toDouble(), 10 + 5 * (r - 1) + 2.5) << r;
    // No selection stored: every box empty, no length 0 shown.
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(w->txtSCE[std::size_t(i)]->text(), "") << i;
    // A new pair's catch indices start at 1.0, as the note says.
    for (int r = 1; r <= 6; ++r)
        EXPECT_DOUBLE_EQ(grid.Text(2, r).toDouble(), 1.0) << r;
    EXPECT_EQ(w->chkSelection->text(), "check if negligible");

    const struct {
        const char *l50, *l75, *r75, *r50;
        bool negligible;
        const char* message;
    } refusals[] = {
        // An empty box is named, never taken as length 0 (which passes the order checks).
        {"", "20", "40", "50", false, "The L50 input cannot be empty. Please correct entries. Data will not be recorded."},
        {"", "", "", "", false, "The L50, L75, R75 and R50 inputs cannot be empty. Please correct entries. Data will not be recorded."},
        {"15", "20", "40", " ", false, "The R50 input cannot be empty. Please correct entries. Data will not be recorded."},
        {"15", "", "", "", true, "The L75 input cannot be empty. Please correct entries. Data will not be recorded."},
        {"20", "20", "40", "50", false, "The L50 input cannot be greater than or equal to L75. Please correct entries. Data will not be recorded."},
        {"15", "20", "20", "50", false, "The L75 input cannot be greater than or equal to R75. Please correct entries. Data will not be recorded."},
        {"15", "20", "50", "50", false, "The R75 input cannot be greater than or equal to R50. Please correct entries. Data will not be recorded."},
    };
    for (const auto& r : refusals) {
        w->chkSelection->setChecked(r.negligible);
        w->txtSCE[2]->setText(QString::fromLatin1(r.l50));
        w->txtSCE[3]->setText(QString::fromLatin1(r.l75));
        w->txtSCE[4]->setText(QString::fromLatin1(r.r75));
        w->txtSCE[5]->setText(QString::fromLatin1(r.r50));
        EXPECT_FALSE(w->SaveSelection());
        EXPECT_EQ(messages->lastText(), QString::fromLatin1(r.message));
        EXPECT_FALSE(ReadScenarioSelection(scenario_, QStringLiteral("Trawl"), QStringLiteral("Sardine")).has_value());
    }

    // Typed values, negligible deselection, catches typed into the grid.
    w->txtSCE[2]->setText(QStringLiteral("15"));
    w->txtSCE[3]->setText(QStringLiteral("20"));
    QTest::mouseClick(w->chkSelection, Qt::LeftButton);
    EXPECT_TRUE(w->txtSCE[4]->text().isEmpty());
    w->grdData()->setFocus();
    w->grdData()->model()->SetText(2, 3, QStringLiteral("7.5"));
    messages->clear();
    QTest::mouseClick(w->cmdSave[1], Qt::LeftButton); // Save File: header, selection, catches
    EXPECT_EQ(messages->lastText(), "File saved successfully.");
    const auto sel = ReadScenarioSelection(scenario_, QStringLiteral("Trawl"), QStringLiteral("Sardine"));
    ASSERT_TRUE(sel.has_value());
    EXPECT_TRUE(sel->negligibleDeselection());
    const auto catches = ReadScenarioCatches(scenario_, QStringLiteral("Trawl"), QStringLiteral("Sardine"));
    ASSERT_EQ(catches.size(), 6u);
    EXPECT_DOUBLE_EQ(catches[2].catchValue, 7.5);
    EXPECT_DOUBLE_EQ(catches[0].catchValue, 1.0);
    EXPECT_DOUBLE_EQ(catches[1].lengthGroup, 17.5);

    // Reopened: the pair shows its stored state.
    auto again = openEditor(true);
    again->tabSCE->setCurrentIndex(1);
    EXPECT_TRUE(again->chkSelection->isChecked());
    EXPECT_EQ(again->txtSCE[2]->text(), "15.00");
    EXPECT_EQ(again->grdData()->model()->Text(2, 3), "7.5");
}

TEST_F(ScenarioEditorTest, ChangedPairAsksAndSaveAsKeepsOldFile)
{
    ScopedScriptedResponder messages;
    auto w = openEditor(false);
    fill(*w);
    QTest::keyClicks(w->txtSCE[2], QStringLiteral("1"));
    EXPECT_TRUE(w->pairChanged());

    messages->queueAnswer(MsgResult::Cancel);
    EXPECT_FALSE(w->close());
    EXPECT_EQ(messages->messages().back().buttons, MsgButtons::YesNoCancel);

    w->txtSCE[2]->setText(QStringLiteral("10"));
    w->txtSCE[3]->setText(QStringLiteral("20"));
    w->txtSCE[4]->setText(QStringLiteral("30"));
    w->txtSCE[5]->setText(QStringLiteral("40"));
    const QString renamed = path(QStringLiteral("copy.sce"));
    ASSERT_TRUE(w->SaveFileAs(renamed));
    EXPECT_EQ(w->Caption(), renamed);
    EXPECT_TRUE(ReadScenarioSelection(renamed, QStringLiteral("Trawl"), QStringLiteral("Sardine")).has_value());
    EXPECT_FALSE(ReadScenarioSelection(scenario_, QStringLiteral("Trawl"), QStringLiteral("Sardine")).has_value());

    // A Save As that cannot copy keeps the caption.
    EXPECT_FALSE(w->SaveFileAs(path(QStringLiteral("no/folder/x.sce"))));
    EXPECT_EQ(w->Caption(), renamed);

    // Yes saves the changed pair before closing.
    QTest::keyClicks(w->txtSCE[5], QStringLiteral("5"));
    messages->clear();
    messages->queueAnswer(MsgResult::Yes);
    EXPECT_TRUE(w->close());
    EXPECT_DOUBLE_EQ(ReadScenarioSelection(renamed, QStringLiteral("Trawl"), QStringLiteral("Sardine"))->R50, 405);
}

// Save As writes the window's whole document into the new file, its pending
// edits included: the file then holds what the window shows, part by part,
// and the records of the pair the window does not show as the old file
// holds them. The old file is not touched.
TEST_F(ScenarioEditorTest, SaveAsWritesTheWholeDocumentAndKeepsThePairItDoesNotShow)
{
    ScopedScriptedResponder messages;
    const QString anchovy = WriteSpeciesTable(dir_.path(), QStringLiteral("anchovy"), SmallSpecies(QStringLiteral("Anchovy")));
    PutScenarioHeader(scenario_, {QStringLiteral("Coastal"), QStringLiteral("kept")});
    PutScenarioSpecies(scenario_, {{QStringLiteral("Sardine"), sardine_}, {QStringLiteral("Anchovy"), anchovy}});
    PutScenarioFleets(scenario_, {{QStringLiteral("Trawl"), trawl_}});
    std::vector<CatchRecord> catches;
    for (int g = 0; g < 6; ++g)
        catches.push_back({12.5 + 5 * g, 1.0 + g});
    PutScenarioPair(scenario_, QStringLiteral("Trawl"), QStringLiteral("Sardine"), {15, 20, 30, 40}, catches);
    PutScenarioPair(scenario_, QStringLiteral("Trawl"), QStringLiteral("Anchovy"), {12.25, 16.5, kNegligibleR75, kNegligibleR50},
                     GroupCatches(SmallSpecies(), {0.5, 1.25, 2, 3, 5, 8}));
    const auto anchovyRecords = [](const QString& file) {
        Database db(file, Database::Mode::ReadOnly);
        return std::make_pair(db.rows(QStringLiteral("SELECT * FROM \"Selection\" WHERE \"Species\" = 'Anchovy' ORDER BY rowid")),
                              db.rows(QStringLiteral("SELECT * FROM \"Catches\" WHERE \"Species\" = 'Anchovy' ORDER BY rowid")));
    };
    const auto notShown = anchovyRecords(scenario_);
    const QByteArray before = FileBytes(scenario_);
    // The name is taken by an older scenario: replaced whole.
    const QString target = CopyTemplateTo(QStringLiteral("SCE"), dir_.path(), QStringLiteral("copy"));
    PutScenarioHeader(target, {QStringLiteral("Older"), QStringLiteral("replaced")});

    auto w = openEditor(true);
    ASSERT_TRUE(ActivateWindow(w.get()));
    // Sardine by Trawl chosen with the keyboard; L50 and a catch typed, the
    // title typed over: all of it pending when Save As is chosen.
    w->tabSCE->setCurrentIndex(1);
    w->cmbSCE[0]->setFocus();
    QTest::keyClick(w->cmbSCE[0], Qt::Key_Down);
    ASSERT_EQ(ScenarioListName(w->cmbSCE[0]->currentText()), "Sardine");
    ASSERT_EQ(w->txtSCE[2]->text(), "15.00");
    TypeOver(w->txtSCE[2], QStringLiteral("16"));
    ASSERT_TRUE(TypeCell(*w->grdData(), 2, 3, QStringLiteral("8")));
    w->tabSCE->setCurrentIndex(0);
    TypeOver(w->txtSCE[0], QStringLiteral("Coastal bay"));
    ASSERT_TRUE(w->HasUnsavedChanges());
    const ScenarioShown shown = ShownBy(*w);

    messages->clear();
    ASSERT_TRUE(w->SaveFileAs(target)) << messages->lastText().toStdString();
    EXPECT_EQ(w->Caption(), target);
    EXPECT_FALSE(w->HasUnsavedChanges());
    EXPECT_EQ(ScenarioDifference(target, shown).toStdString(), "");
    EXPECT_EQ(anchovyRecords(target), notShown);
    EXPECT_EQ(FileBytes(scenario_), before);
    // The window shows what it showed, now as its new file holds it.
    EXPECT_EQ(ScenarioDifference(target, ShownBy(*w)).toStdString(), "");
}

TEST_F(ScenarioEditorTest, OlderFileWithThePlaceholderAsRemarksShowsItEmpty)
{
    ScopedScriptedResponder messages;
    PutScenarioHeader(scenario_, {QStringLiteral("Old"), QStringLiteral("<No Remarks>")});
    auto w = openEditor(true);
    EXPECT_TRUE(w->rtxt->toPlainText().isEmpty());
    w->rtxt->setFocus();
    QTest::keyClicks(w->rtxt, QStringLiteral("test"));
    w->txtSCE[0]->setFocus();
    EXPECT_EQ(ReadScenario(scenario_).header.remarks, "test");
}

TEST_F(ScenarioEditorTest, StoredCatchesOfAnOlderFileShowTheMidlengthsOfTheirGroups)
{
    // Catch records whose "Length Group" holds the groups' lower limits, as
    // files saved before the grid showed midlengths do: each in the row of
    // the group it names, shown by the group's midlength.
    ScopedScriptedResponder messages;
    PutScenarioHeader(scenario_, {QStringLiteral("Old"), QString()});
    PutScenarioSpecies(scenario_, {{QStringLiteral("Sardine"), sardine_}});
    PutScenarioFleets(scenario_, {{QStringLiteral("Trawl"), trawl_}});
    PutScenarioPair(scenario_, QStringLiteral("Trawl"), QStringLiteral("Sardine"), {15, 20, kNegligibleR75, kNegligibleR50},
                     {{10, 4}, {15, 5}, {20, 6}});
    auto w = openEditor(true);
    w->tabSCE->setCurrentIndex(1);
    const SpreadGridModel& grid = *w->grdData()->model();
    ASSERT_EQ(grid.MaxRows(), 3);
    for (int r = 1; r <= 3; ++r) {
        EXPECT_DOUBLE_EQ(grid.Text(1, r).toDouble(), 12.5 + 5 * (r - 1)) << r;
        EXPECT_DOUBLE_EQ(grid.Text(2, r).toDouble(), 3.0 + r) << r;
    }
}

TEST_F(ScenarioEditorTest, APairRecordWithoutItsNumberIsRefusedNamingTheFileTheRecordAndTheField)
{
    // A catch record of a pair that left the lists comes first in "Catches":
    // a record is named by its place among all the table's records, as
    // stored.
    const struct {
        const char* damage;
        const char* fault;
    } cases[] = {
        {"UPDATE \"Selection\" SET \"L75\" = NULL", "in record 1 of \"Selection\" the field L75 holds no number"},
        {"UPDATE \"Catches\" SET \"Catch\" = NULL WHERE \"Fleet\" = 'Trawl' AND \"Length Group\" = 15",
         "in record 3 of \"Catches\" the field Catch holds no number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        scenario_ = CopyTemplateTo(QStringLiteral("SCE"), dir_.path(), QStringLiteral("fishery"));
        PutScenarioHeader(scenario_, {QStringLiteral("Gulf"), QString()});
        PutScenarioSpecies(scenario_, {{QStringLiteral("Sardine"), sardine_}});
        PutScenarioFleets(scenario_, {{QStringLiteral("Trawl"), trawl_}});
        {
            Database db(scenario_);
            db.execute("INSERT INTO \"Catches\" VALUES ('Gillnet', 'Sardine', 10, 1)");
        }
        PutScenarioPair(scenario_, QStringLiteral("Trawl"), QStringLiteral("Sardine"),
                         {15, 20, kNegligibleR75, kNegligibleR50}, {{10, 4}, {15, 5}, {20, 6}});
        Database(scenario_).execute(QString::fromLatin1(c.damage));
        const QByteArray before = FileBytes(scenario_);
        ScopedScriptedResponder messages;
        auto w = openEditor(true);
        EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
        w->tabSCE->setCurrentIndex(1); // shows the one pair
        ASSERT_EQ(messages->messages().size(), 1u);
        EXPECT_EQ(messages->messages()[0].text, FileRefusalMessage(scenario_, QString::fromLatin1(c.fault)));
        EXPECT_EQ(messages->messages()[0].title, "Invalid Data");
        EXPECT_EQ(w->txtSCE[2]->text(), ""); // nothing of the pair shown
        EXPECT_EQ(FileBytes(scenario_), before);
    }
}

TEST_F(ScenarioEditorTest, NewTwoFleetScenarioWithUntouchedCatchGridProjectsAYield)
{
    ScopedScriptedResponder messages;
    const QString seine = CopyTemplateTo(QStringLiteral("FLT"), dir_.path(), QStringLiteral("seine"));
    ASSERT_TRUE(PutFleetFile(seine, {QStringLiteral("Seine"), QStringLiteral("r")}));
    auto w = openEditor(false);
    fill(*w);
    {
        ScopedScriptedFileDialog dialogs;
        dialogs->queuePath(seine);
        w->tabSCE->setCurrentIndex(0);
        QTest::mouseClick(w->cmdSCE[2], Qt::LeftButton);
        w->tabSCE->setCurrentIndex(1);
    }
    ASSERT_EQ(w->cmbSCE[1]->count(), 2);
    w->activateWindow();
    // Each pair chosen with the keyboard, its selection typed, and saved with
    // "Save File"; the catch grid is left as it opens.
    for (int fleet = 0; fleet < 2; ++fleet) {
        w->cmbSCE[1]->setFocus();
        while (w->cmbSCE[1]->currentIndex() < fleet)
            QTest::keyClick(w->cmbSCE[1], Qt::Key_Down);
        ASSERT_EQ(w->cmbSCE[0]->currentIndex(), 0);
        ASSERT_EQ(w->cmbSCE[1]->currentIndex(), fleet);
        ASSERT_DOUBLE_EQ(w->grdData()->model()->Text(2, 1).toDouble(), 1.0) << fleet;
        const char* values[4] = {"15", "20", "30", "40"};
        for (int i = 0; i < 4; ++i) {
            w->txtSCE[2 + i]->setFocus();
            w->txtSCE[2 + i]->selectAll();
            QTest::keyClicks(w->txtSCE[2 + i], QLatin1String(values[i]));
        }
        messages->clear();
        QTest::mouseClick(w->cmdSave[1], Qt::LeftButton);
        const QString fleetName = fleet == 0 ? QStringLiteral("Trawl") : QStringLiteral("Seine");
        const auto catches = ReadScenarioCatches(scenario_, fleetName, QStringLiteral("Sardine"));
        ASSERT_EQ(catches.size(), 6u) << fleet;
        for (const CatchRecord& c : catches)
            EXPECT_DOUBLE_EQ(c.catchValue, 1.0) << fleet;
    }

    // The Thompson and Bell window projects a yield from it: equal shares of
    // the F-array for both fleets.
    SetActiveFilePath(scenario_);
    frmThompson tb;
    tb.show();
    ASSERT_TRUE(WaitExposed(&tb));
    ASSERT_EQ(tb.lstThompson[1]->count(), 2);
    messages->clear();
    QTest::mouseClick(tb.cmdThompson[0], Qt::LeftButton);
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
    ASSERT_TRUE(tb.results().has_value());
    EXPECT_GT(tb.results()->totalYield[10], 0.0);
    for (int f = 0; f < 2; ++f) {
        double pair = 0;
        for (int g = 0; g < tb.results()->groupCount; ++g)
            pair += tb.results()->pairYield(0, f, 10, g);
        EXPECT_GT(pair, 0.0) << f;
    }
}

} // namespace
