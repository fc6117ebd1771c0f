// The simulation window driven as a user drives it: typed boxes, clicks, the
// sample list, the file dialog and the messages answered by the scripted
// responder, runs waited for, and the window closed while it runs.
#include "ColumnTitles.h"
#include "HeldLongTasks.h"
#include "SimulationFixtures.h"
#include "TestEnvironment.h"
#include "UserGestures.h"
#include "WindowWaits.h"

#include "analyses/growth_lf/frmELEFAN1.h"
#include "analyses/simulation/SimulationSummaries.h"
#include "analyses/simulation/frmSimulate.h"
#include "common/NumericInput.h"
#include "common/SpreadGrid.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "datafiles/DataReaders.h"
#include "datafiles/SharedData.h"
#include "shell/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFuture>
#include <QLineEdit>
#include <QMdiArea>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>

namespace {
// Reduces the records to their texts, so that one comparison with an expected list checks wording,
// number and order together. Titles and icons are left out and need checks of their own.
QStringList texts(const std::vector<MessageRecord>& messages)
{
    QStringList list;
    for (const MessageRecord& m : messages)
        list << m.text;
    return list;
}
} // namespace

// Every test here gets a temporary folder, a settings store inside it, and scripted answers for
// message boxes and file dialogs, so no modal window waits for a person. The responder and the
// dialog script are members: they exist before SetUp runs and outlive each window a test body
// opens.
class SimulationWindowTest : public TempDirTest {
protected:
    // Each test starts from a settings store of its own: nothing kept from
    // another test's openings.
    void SetUp() override
    {
        // The shared data belong to the whole process: a run leaves CurrentL50 and CurrentL75
        // there, and ReadLFQ fills the active header and frequencies. They are reset on both sides
        // of a test, so none reads another's leftovers.
        ResetSharedData();
        // Read before the folder is replaced below, or TearDown would have nothing to go back to.
        settingsFolder = SettingsFolder();
        QDir(dir_.path()).mkpath("settings");
        SetSettingsFolder(path("settings"));
    }
    void TearDown() override
    {
        ResetSharedData();
        // One test makes a file in its temporary folder the active one; that path must not reach
        // the next test.
        SetActiveFilePath(kNoActiveFile);
        SetSettingsFolder(settingsFolder);
    }

    // The caller owns the window, and its destruction ends the opening. Clicks and focus need a
    // window that is on screen, hence the wait for exposure. The check is an EXPECT because a
    // fatal assertion can only be used in a function that returns void.
    std::unique_ptr<frmSimulate> open()
    {
        auto w = std::make_unique<frmSimulate>();
        w->show();
        EXPECT_TRUE(WaitExposed(w.get()));
        return w;
    }

    // Replaces the text of a box as a user does: select all, type.
    static void type(QLineEdit* box, const QString& text) { TypeOver(box, text); }

    // Sends real mouse events instead of calling click(), so a disabled button does not react,
    // just as for a user.
    static void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Starts a run and blocks until it has ended, whatever its outcome. It asserts nothing itself:
    // callers look at LastResult() or the messages to learn whether the run succeeded.
    void start(frmSimulate& w)
    {
        click(w.cmdSimulate[frmSimulate::kStart]);
        w.WaitForSimulation();
    }

    // Saves the catches and the population to files chosen with "...".
    void saveAs(frmSimulate& w, const QString& catches, const QString& population)
    {
        // The answer is queued before the click, because the dialog asks for it while the click is
        // being handled. The same order holds for the second file.
        dialogs->queuePath(catches);
        click(w.cmdSimulate[frmSimulate::kBrowseCatches]);
        // The box shows the path with the platform's separators, while the tests build paths with
        // forward slashes, so the text is converted before comparing.
        EXPECT_EQ(QDir::fromNativeSeparators(w.txtFile[0]->text()), catches);
        dialogs->queuePath(population);
        click(w.cmdSimulate[frmSimulate::kBrowsePopulation]);
        EXPECT_EQ(QDir::fromNativeSeparators(w.txtFile[1]->text()), population);
        // Needs a finished run, since the Save button is disabled until there is a result. Both
        // files are written by this one click.
        click(w.cmdSimulate[frmSimulate::kSave]);
    }

    QString settingsFolder;
    ScopedScriptedResponder messages;
    ScopedScriptedFileDialog dialogs;
};

TEST_F(SimulationWindowTest, OpensWithItsDefaultsAndWithoutAMessageEveryTime)
{
    // The second pass opens on the settings store as the first one left it, so a default that is
    // not kept faithfully, or a message caused by stored values, shows up there.
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        auto w = open();
        EXPECT_EQ(w->windowTitle(), "Simulation of L/F Data...");
        EXPECT_EQ(w->tabSimul->count(), 5);
        EXPECT_EQ(w->tabSimul->tabText(4), "&Length Frequencies");
        const QString program = QDir(ProgramFolder()).filePath("Data/");
        EXPECT_EQ(QDir::fromNativeSeparators(w->txtFile[0]->text()), program + "Simull01.LFQ");
        EXPECT_EQ(QDir::fromNativeSeparators(w->txtFile[1]->text()), program + "Simull02.LFQ");
        // The first two entries of txtFile are the output file names, so these six values belong
        // to indexes 2 to 7. Among them, index 2 is the number of samples, 3 the months between
        // them, 4 the fish per sample, 5 the class interval and 6 the oldest age group.
        const QStringList file = {"12", "1", "50", "1", "3", "100"};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(w->txtFile[static_cast<std::size_t>(i + 2)]->text(), file[i]);
        const QStringList population = {"30.00", "0.200", "1.50", "0.200", "0.00", "0.000", "0.00", "0.000"};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(w->txtPop[static_cast<std::size_t>(i)]->text(), population[i]);
        const SpreadGrid& years = *w->spdSimul[frmSimulate::kYearClassGrid];
        // The oldest age group is 3 and ages count from 0, which makes four rows. Fatal, because
        // the loop below reads all of them.
        ASSERT_EQ(years.MaxRows(), 4);
        // Each default is 5 - 0.7 * row: row 1 gives 4.30, row 4 gives 2.20.
        const QStringList mortality = {"4.30", "3.60", "2.90", "2.20"};
        for (int r = 1; r <= 4; ++r) {
            EXPECT_EQ(years.Text(1, r), QString::number(r - 1));
            EXPECT_EQ(years.Text(2, r), "1.00");
            EXPECT_EQ(years.Text(3, r), mortality[r - 1]);
        }
        const SpreadGrid& selection = *w->spdSimul[frmSimulate::kSelectionGrid];
        EXPECT_EQ(selection.MaxRows(), 1);
        EXPECT_EQ(selection.Text(2, 1), "9.50");
        EXPECT_EQ(selection.Text(6, 1), "1.00");
        const SpreadGrid& recruitment = *w->spdSimul[frmSimulate::kRecruitmentGrid];
        EXPECT_EQ(recruitment.Text(1, 7), "July");
        // DisplayText is the formatted text the user sees, whereas Text returns what the cell
        // holds, which can have more digits.
        EXPECT_EQ(recruitment.model()->DisplayText(2, 7), "3.00");
        EXPECT_EQ(w->spdSimul[frmSimulate::kLengthGrid]->Text(0, 0), "ML\\Date");
        EXPECT_EQ(w->cmbSimulate[0]->currentText(), "");
        EXPECT_EQ(w->cmbSimulate[0]->placeholderText(), "<Not computed>");
        EXPECT_FALSE(w->cmdSimulate[frmSimulate::kSave]->isEnabled());
        EXPECT_FALSE(w->txtMigrate[0]->isEnabled());
        EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
    }
}

TEST_F(SimulationWindowTest, EveryColumnTitleShowsWholeBeforeAndAfterARun)
{
    auto w = open();
    // Walks every grid of the window. Titles are in row 0, and a column with an empty title is
    // skipped as there is nothing to cut off.
    const auto check = [&w](const char* when) {
        for (std::size_t g = 0; g < w->spdSimul.size(); ++g) {
            const SpreadGrid& grid = *w->spdSimul[g];
            for (int c = 1; c <= grid.MaxCols(); ++c)
                if (!grid.Text(c, 0).isEmpty()) {
                    EXPECT_TRUE(ColumnTitleShowsWhole(grid, c))
                        << when << ": grid " << g << ", \"" << grid.Text(c, 0).toStdString() << "\"";
                }
        }
    };
    check("opened");
    // The route grid shows all its columns, "Duration (mo.)" among them, without scrolling.
    SpreadGrid& route = *w->spdSimul[frmSimulate::kRouteGrid];
    EXPECT_EQ(route.Text(3, 0), "Duration (mo.)");
    // The grid must be on the current tab and the layout events handled before its scroll bar
    // range says anything about the visible width. A maximum of 0 then means there is nothing to
    // scroll to.
    w->tabSimul->setCurrentIndex(frmSimulate::kPopulationTab);
    QCoreApplication::processEvents();
    EXPECT_EQ(route.horizontalScrollBar()->maximum(), 0);
    // A run gives the length grid one dated column per sample, so the second check covers titles
    // that did not exist at opening.
    start(*w);
    ASSERT_NE(w->LastResult(), nullptr) << messages->lastText().toStdString();
    check("after a run");
}

TEST_F(SimulationWindowTest, TheAgeGroupBoxRebuildsTheYearClassesOnEveryUsableKeystroke)
{
    auto w = open();
    SpreadGrid& years = *w->spdSimul[frmSimulate::kYearClassGrid];
    years.SetText(2, 1, "5.00"); // the user's own strength, replaced by the rebuild
    // Typing sends a change for each key. "1" is a usable count by itself and rebuilds the grid to
    // 2 rows, then "10" rebuilds it to 11, which is why two messages are expected.
    type(w->txtFile[6], "10");
    ASSERT_EQ(messages->messages().size(), 2u) << "for \"1\" and for \"10\"";
    for (const MessageRecord& m : messages->messages()) {
        EXPECT_EQ(m.text, "Please re-check the inputs for the parameters in the Year Classes tab.");
        EXPECT_EQ(m.title, "Input Change");
        EXPECT_EQ(m.icon, MsgIcon::Information);
    }
    ASSERT_EQ(years.MaxRows(), 11);
    for (int r = 1; r <= 11; ++r) {
        EXPECT_EQ(years.Text(1, r), QString::number(r - 1));
        EXPECT_EQ(years.Text(2, r), "1.00");
        // The default falls by 0.7 per row but not below 1: row 5 gives 1.50, while row 6 would
        // give 0.80 and is held at 1.00.
        EXPECT_EQ(years.Text(3, r), FormatNumber(std::max(1.0, 5 - 0.7 * r), "0.00"));
    }
    // Texts that are no age-group count leave the grid as it is, without a message.
    messages->clear();
    // The half-typed states count too: "-1" passes through "-", and "x5" must not be taken for 5
    // because a digit follows the letter.
    for (const QString& text : {QString(), QStringLiteral("x"), QStringLiteral("-1"), QStringLiteral("x5")}) {
        type(w->txtFile[6], text);
        EXPECT_EQ(years.MaxRows(), 11) << text.toStdString();
    }
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
    // "100": rebuilt for "1" and "10", kept for "100".
    type(w->txtFile[6], "100");
    EXPECT_EQ(messages->messages().size(), 2u);
    // Had "100" been accepted, there would be 101 rows here and a third message.
    EXPECT_EQ(years.MaxRows(), 11);
}

TEST_F(SimulationWindowTest, TheMigrationBoxSizesTheSelectionGridAndGoesNoFurther)
{
    auto w = open();
    // The boxes and buttons used below are on this tab, and a control on a hidden tab cannot be
    // clicked or typed into.
    w->tabSimul->setCurrentIndex(frmSimulate::kPopulationTab);
    const SpreadGrid& selection = *w->spdSimul[frmSimulate::kSelectionGrid];
    click(w->chkSimul);
    EXPECT_TRUE(w->chkSimul->isChecked());
    // Ticking the box takes the grid from one row to three, and the number typed next decides the
    // row count directly: "5" gives five rows, and an unusable "x" leaves those five.
    EXPECT_EQ(selection.MaxRows(), 3);
    EXPECT_TRUE(w->txtMigrate[0]->isEnabled());
    EXPECT_TRUE(w->cmdSimulate[frmSimulate::kAddRoute]->isEnabled());
    type(w->txtMigrate[0], "5");
    EXPECT_EQ(selection.MaxRows(), 5);
    type(w->txtMigrate[0], "x");
    EXPECT_EQ(selection.MaxRows(), 5);
    // A route is added before migration is switched off, so the checks after the second click also
    // cover a form in which route input had begun.
    click(w->cmdSimulate[frmSimulate::kAddRoute]);
    click(w->chkSimul);
    EXPECT_EQ(selection.MaxRows(), 1);
    EXPECT_FALSE(w->txtMigrate[0]->isEnabled());
    // Only the two clicks on the check box speak. Resizing through the typed "5" and "x", and
    // adding a route, stay silent.
    ASSERT_EQ(messages->messages().size(), 2u) << "one per click";
    EXPECT_EQ(messages->messages()[0].text, "Please re-check inputs for the population selection and Fmax parameters.");
    EXPECT_EQ(messages->messages()[1].title, "Re-check Inputs...");
    EXPECT_EQ(w->cmbSimulate[1]->count(), 0);
    // The first row keeps its value while the grid goes from 1 to 3 to 5 rows and back to 1.
    EXPECT_EQ(selection.Text(2, 1), "9.50");
}

TEST_F(SimulationWindowTest, ARunShowsItsSummariesAndTheSampleListPicksASample)
{
    auto w = open();
    start(*w);
    ASSERT_EQ(texts(messages->messages()), QStringList{"Simulation was successfully completed."});
    EXPECT_EQ(messages->messages()[0].title, "Done!");
    const SimulationResult* r = w->LastResult();
    // Fatal, because the pointer is dereferenced from here on. The result belongs to the window
    // and must not be used after the window is gone.
    ASSERT_NE(r, nullptr);
    // The default F(max) is 1.00, so a catch is simulated besides the stock.
    EXPECT_TRUE(r->catchPass);
    EXPECT_FALSE(w->IsRunning());
    EXPECT_FALSE(w->pbarSimul->isVisible());
    EXPECT_TRUE(w->cmdSimulate[frmSimulate::kSave]->isEnabled());
    // The run leaves the selection lengths in the shared data. Both values are exact in binary, so
    // comparing floats for equality is sound here.
    EXPECT_EQ(CurrentL50, 9.5f);
    EXPECT_EQ(CurrentL75, 12.0f);

    // The recruitment column now holds the relative values.
    const SpreadGrid& recruitment = *w->spdSimul[frmSimulate::kRecruitmentGrid];
    // Recruitment is divided by its largest month: July's 3.00 becomes 1 and June becomes 2/3. The
    // cell keeps full float precision, while the display rounds April's third to 0.33.
    EXPECT_EQ(recruitment.Text(2, 7).toFloat(), 1.0f);
    EXPECT_EQ(recruitment.Text(2, 6).toFloat(), 2.0f / 3.0f);
    EXPECT_EQ(recruitment.model()->DisplayText(2, 4), "0.33");

    QComboBox& list = *w->cmbSimulate[0];
    // Twelve samples one month apart from January. Item i of the list stands for sample i + 1,
    // because the list counts from 0 and the samples from 1.
    ASSERT_EQ(list.count(), 12);
    EXPECT_EQ(list.currentText(), "January");
    EXPECT_EQ(list.itemText(11), "December");

    // The length table: every sample dated in this year's months, rows cut to the fish.
    const SpreadGrid& lf = *w->spdSimul[frmSimulate::kLengthGrid];
    const QString year = QString::number(QDate::currentDate().year());
    ASSERT_EQ(lf.MaxCols(), 12);
    EXPECT_EQ(lf.Text(1, 0), "15/01/" + year);
    EXPECT_EQ(lf.Text(12, 0), "15/12/" + year);
    // The table is worked out again from the stored result, so the grid is compared with the
    // summary function's output and not with fixed numbers.
    const LengthFreqTable table = LengthFreq(*r, QDate::currentDate().year());
    ASSERT_EQ(lf.MaxRows(), table.rows);
    for (int row = 1; row <= table.rows; ++row) {
        EXPECT_EQ(lf.Text(0, row), table.rowLabels[row - 1]);
        // Row labels are midlengths. With a class interval of 1, a first class of 4 would make row
        // 1 read 4.5 and row 2 read 5.5.
        EXPECT_EQ(lf.Text(0, row), FormatNumber(table.firstClass + row - 0.5, "#0.0"));
        // The grid is addressed by column then row, the table by row then column, so the two
        // indexes swap places.
        for (int k = 1; k <= 12; ++k)
            EXPECT_EQ(lf.Text(k, row), FormatNumber(table.counts(row, k), "0.00"));
    }

    // Sample 3 chosen from the list, with the keyboard.
    w->tabSimul->setCurrentIndex(frmSimulate::kDistributionTab);
    // The list can take the focus only once its tab is current. Two Down keys then go from January
    // through February to March, which is sample 3.
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.currentText(), "March");
    const SpreadGrid& age = *w->spdSimul[frmSimulate::kAgeGrid];
    const SpreadGrid& birthday = *w->spdSimul[frmSimulate::kBirthdayGrid];
    const auto ages = AgeDistSummary(*r, 3);
    ASSERT_EQ(age.MaxRows(), 4);
    // The summary counts ages and columns from 0, the grid from 1, so age 0 is in row 1.
    for (int a = 0; a < 4; ++a)
        for (int c = 1; c <= 4; ++c)
            EXPECT_EQ(age.Text(c, a + 1), ages[static_cast<std::size_t>(a)][static_cast<std::size_t>(c - 1)]);
    const auto births = BirthDay(*r, 3);
    for (int j = 1; j <= 12; ++j) {
        EXPECT_EQ(birthday.Text(1, j), SimulationMonthName(j));
        // The month name takes column 1, so entry 2 of the summary row is found in column 4.
        EXPECT_EQ(birthday.Text(4, j), births[static_cast<std::size_t>(j - 1)][2]);
    }
    // Sample 3 starts in March: its first birth-month index carries March's weight (1/3 of July's).
    EXPECT_EQ(birthday.Text(4, 1), "0.0000");
    EXPECT_EQ(birthday.Text(4, 5), "1.0000");

    // A box changed after the run changes nothing the summaries show.
    type(w->txtFile[6], "1");
    type(w->txtPop[0], "80");
    // Moves on to sample 4, which makes the window fill its summaries anew. They must come from
    // the stored result: still four age rows, although the box now says 1.
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(age.MaxRows(), 4);
    EXPECT_EQ(age.Text(2, 1), AgeDistSummary(*r, 4)[0][1]);
}

TEST_F(SimulationWindowTest, StrengthsAreShownRelativeAndASecondRunKeepsThem)
{
    auto w = open();
    // Typed before the strength is set, because the rebuild this causes puts every strength back
    // to 1.00.
    type(w->txtFile[6], "2");
    SpreadGrid& years = *w->spdSimul[frmSimulate::kYearClassGrid];
    years.SetText(2, 1, "2");
    start(*w);
    ASSERT_NE(w->LastResult(), nullptr);
    const QStringList shown = {years.model()->DisplayText(2, 1), years.model()->DisplayText(2, 2),
                               years.model()->DisplayText(2, 3)};
    // Strengths are divided by the largest: 2, 1, 1 become 1.00, 0.50, 0.50. A second run divides
    // by 1 and so leaves them unchanged.
    EXPECT_EQ(shown, (QStringList{"1.00", "0.50", "0.50"}));
    const QString before = years.Text(2, 2);
    EXPECT_EQ(before.toFloat(), 0.5f);
    // A copy, since the second run replaces the result the window holds.
    const Array2<float> first = w->LastResult()->SimLF;
    start(*w);
    EXPECT_EQ(years.Text(2, 2), before);
    EXPECT_TRUE(w->LastResult()->SimLF == first) << "same inputs, same seed, same samples";
}

TEST_F(SimulationWindowTest, EveryRefusedInputGivesItsMessageAndNoRun)
{
    using Change = std::function<void(frmSimulate&)>;
    // Each case makes one change to a fresh window, and its last field is only a fragment of the
    // expected message, enough to tell the refusals apart. The changes capture nothing and receive
    // the window as an argument.
    const struct {
        const char* name;
        Change change;
        const char* message;
    } cases[] = {
        {"class interval 0", [](frmSimulate& w) { type(w.txtFile[5], "0"); }, "class interval must be greater"},
        {"no samples", [](frmSimulate& w) { type(w.txtFile[2], ""); }, "number of monthly samples"},
        {"13 months apart", [](frmSimulate& w) { type(w.txtFile[3], "13"); }, "months separating samples"},
        {"K 0", [](frmSimulate& w) { type(w.txtPop[2], "0"); }, "growth constant (K) must"},
        {"L75 equal to L50", [](frmSimulate& w) { w.spdSimul[frmSimulate::kSelectionGrid]->SetText(3, 1, "9.50"); },
         "(L75) must differ"},
        {"strength not a number", [](frmSimulate& w) { w.spdSimul[frmSimulate::kYearClassGrid]->SetText(2, 2, "a"); },
         "strength of age group 1"},
        {"no recruitment",
         [](frmSimulate& w) {
             for (int m = 1; m <= 12; ++m)
                 w.spdSimul[frmSimulate::kRecruitmentGrid]->SetText(2, m, "0");
         },
         "relative recruitment greater than 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = open();
        c.change(*w);
        // A change may itself bring a message, such as the one for rebuilt year classes, so
        // counting starts just before the click.
        messages->clear();
        click(w->cmdSimulate[frmSimulate::kStart]);
        // Checked right after the click: a refusal happens while the click is handled, before any
        // run begins. The wait below is for the faulty case, so that a run started by mistake has
        // ended before the messages are counted.
        EXPECT_FALSE(w->IsRunning());
        w->WaitForSimulation();
        ASSERT_EQ(messages->messages().size(), 1u);
        EXPECT_TRUE(messages->lastText().contains(c.message)) << messages->lastText().toStdString();
        EXPECT_EQ(messages->messages()[0].title, "Invalid Input");
        EXPECT_EQ(messages->messages()[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(w->LastResult(), nullptr);
        EXPECT_FALSE(w->cmdSimulate[frmSimulate::kSave]->isEnabled());
    }
}

TEST_F(SimulationWindowTest, AConfigurationThatAcceptsNoFishStopsWithAMessage)
{
    auto w = open();
    // One age group, recruited in December only, younger than the 10 % selection age.
    type(w->txtFile[6], "0");
    SpreadGrid& recruitment = *w->spdSimul[frmSimulate::kRecruitmentGrid];
    for (int m = 1; m <= 12; ++m)
        recruitment.SetText(2, m, m == 12 ? "1" : "0");
    // Samples twelve months apart all fall in January, so in each of them the only fish are those
    // recruited one month earlier. Otherwise later samples would meet older fish.
    type(w->txtFile[3], "12");
    messages->clear();
    start(*w);
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->messages()[0].title, "Simulation Stopped");
    // The space after the number keeps "sample 10" to "sample 12" from passing as sample 1.
    EXPECT_TRUE(messages->lastText().contains("sample 1 ")) << messages->lastText().toStdString();
    EXPECT_EQ(w->LastResult(), nullptr);
    EXPECT_FALSE(w->cmdSimulate[frmSimulate::kSave]->isEnabled());
    EXPECT_TRUE(w->cmdSimulate[frmSimulate::kStart]->isEnabled());
}

TEST_F(SimulationWindowTest, SavedSamplesOpenInELEFANI)
{
    auto w = open();
    start(*w);
    ASSERT_NE(w->LastResult(), nullptr);
    // A copy, so the expected tables below rest on this run whatever the window does afterwards.
    const SimulationResult run = *w->LastResult();
    messages->clear();
    const QString file = path("catches.lfq");
    const QString population = path("population.lfq");
    saveAs(*w, file, population);
    // Both files are reported in a single message, one line each.
    ASSERT_EQ(texts(messages->messages()),
              QStringList{"The simulated catches were saved to " + QDir::toNativeSeparators(file) +
                          ".\nThe simulated population was saved to " + QDir::toNativeSeparators(population) + "."});
    EXPECT_EQ(messages->messages()[0].title, "File Saved!");
    ASSERT_EQ(dialogs->requests().size(), 2u);
    EXPECT_EQ(dialogs->requests()[0].title, "Save...");
    EXPECT_EQ(dialogs->requests()[0].kind, FileDialogRequest::Save);

    // The population file holds the stock pass: as many fish per sample,
    // other lengths than the catch (which the selection ogive thins below L50).
    ReadLFQ(population);
    ASSERT_FALSE(ReadError);
    const LengthFreqTable stock = LengthFreq(run, QDate::currentDate().year(), SimulatedSamples::Population);
    ASSERT_EQ(ActiveDataHeader.NumClasses, stock.rows);
    // The header stores a midlength, half an interval above the lower edge of the first class.
    EXPECT_EQ(ActiveDataHeader.SmallestML, stock.firstClass + 0.5);
    for (int s = 1; s <= stock.columns; ++s) {
        double fish = 0;
        for (int c = 1; c <= stock.rows; ++c) {
            // Frequencies are indexed by sample then class, the table by class then sample.
            ASSERT_EQ(LFFrequencies(s, c), stock.counts(c, s)) << s << ", " << c;
            fish += LFFrequencies(s, c);
        }
        // 50 is the default number of fish per sample. The counts are small whole numbers, so
        // their sum in a double is exact.
        EXPECT_EQ(fish, 50) << s;
    }
    EXPECT_FALSE(run.PopulationLF == run.SimLF);

    // The class interval typed after the run changes neither midlengths nor counts.
    type(w->txtFile[5], "2");
    // No dialog this time: the names are still in the boxes, and the same two files are written
    // over. The interval read back must be the run's 1, not the 2 just typed.
    click(w->cmdSimulate[frmSimulate::kSave]);
    ReadLFQ(file);
    ASSERT_FALSE(ReadError);
    EXPECT_EQ(ActiveDataHeader.ClassInterval, 1.0);
    const LengthFreqTable table = LengthFreq(run, QDate::currentDate().year());
    EXPECT_EQ(ActiveDataHeader.SmallestML, table.firstClass + 0.5);
    EXPECT_EQ(LFFrequencies(1, 1), table.counts(1, 1));

    // ELEFAN I opens the file as the active file, without a refusal.
    messages->clear();
    // Set before the next window is constructed, as that window takes its data from the active
    // file when it is created.
    SetActiveFilePath(file);
    frmELEFAN1 elefan;
    EXPECT_TRUE(elefan.HasData());
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
}

TEST_F(SimulationWindowTest, AFailedSaveSaysSoAndLeavesNoFile)
{
    auto w = open();
    start(*w);
    messages->clear();
    // The parent folder does not exist, so this file cannot be created. The population's path is
    // fine by itself, which makes its absence proof that the pair is saved together.
    const QString file = path("missing/folder/catches.lfq");
    const QString population = path("population.lfq");
    saveAs(*w, file, population);
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->messages()[0].title, "Save Failed");
    const QStringList lines = messages->lastText().split('\n');
    ASSERT_EQ(lines.size(), 2);
    // Only the start is compared; what follows the path is left open.
    EXPECT_TRUE(lines[0].startsWith("The simulated catches were not saved to " + QDir::toNativeSeparators(file)));
    // The two files are one save: the population is not written without the catches.
    EXPECT_EQ(lines[1], "The simulated population was not saved to " + QDir::toNativeSeparators(population) +
                            ", for the two files are saved together or not at all.");
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(population));
    // Cancel in the dialog leaves the box as it was.
    const QString before = w->txtFile[0]->text();
    dialogs->queuePath(QString());
    click(w->cmdSimulate[frmSimulate::kBrowseCatches]);
    EXPECT_EQ(w->txtFile[0]->text(), before);
}

TEST_F(SimulationWindowTest, ClosingDuringARunCancelsItAndWaits)
{
    // As on a machine with one core, where Qt's own pool has one thread: the
    // run must not hold the thread that Qt's painting waits for.
    QThreadPool* const painting = QThreadPool::globalInstance();
    const int threads = painting->maxThreadCount();
    painting->setMaxThreadCount(1);
    // Restores the thread count on every way out, including a failed ASSERT, which returns at
    // once. Declared before the window, it acts after the window has been destroyed.
    const auto restore = qScopeGuard([painting, threads] { painting->setMaxThreadCount(threads); });
    auto w = open();
    // 120 samples of 100000 fish are 12 million in all, far more than the default 12 times 50.
    type(w->txtFile[2], "120");
    type(w->txtFile[4], "100000");
    messages->clear();
    // The run is held at its latch, so it is under way at every step below.
    HeldLongTasks held;
    click(w->cmdSimulate[frmSimulate::kStart]);
    // IsRunning() is already true when the click returns, but the work may not have reached its
    // latch yet. waitHeld() closes that gap, so the checks below see a run truly in progress.
    ASSERT_TRUE(w->IsRunning());
    ASSERT_TRUE(HeldLongTasks::waitHeld());
    EXPECT_TRUE(w->pbarSimul->isVisible());
    EXPECT_FALSE(w->cmdSimulate[frmSimulate::kStart]->isEnabled());
    // Qt's pool stays free: work put on it runs while the run is held.
    QFuture<int> onQtPool = QtConcurrent::run([] { return 7; });
    // Events go on being handled during this wait, and the time limit turns a blocked pool into a
    // failure instead of a hang.
    EXPECT_TRUE(QTest::qWaitFor([&] { return onQtPool.isFinished(); }, kWaitGuardMs))
        << "the run holds the thread of Qt's own pool";
    ASSERT_TRUE(w->IsRunning());
    // Closed while held: the run stops, and the window does not wait it out.
    click(w->cmdSimulate[frmSimulate::kClose]);
    EXPECT_FALSE(held.guardRanOut()) << "the window waited for the held run";
    // If the wait above ran out, the task may still be queued, and it must be over before the pool
    // is changed back.
    onQtPool.waitForFinished();
    EXPECT_FALSE(w->IsRunning());
    EXPECT_FALSE(w->isVisible());
    // Delivers anything the run posted before it ended. A late completion or error message would
    // appear here.
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
    EXPECT_EQ(w->LastResult(), nullptr);
}

TEST_F(SimulationWindowTest, CancelStopsALongRunAndKeepsTheLastFinishedOne)
{
    auto w = open();
    // A widget reports focus only in the active window, and the check on the Cancel button below
    // depends on it.
    ASSERT_TRUE(ActivateWindow(w.get()));
    start(*w);
    // Kept to compare by address later: after the cancelled run the window must still hold this
    // very result.
    const SimulationResult* finished = w->LastResult();
    ASSERT_NE(finished, nullptr);
    EXPECT_FALSE(w->cmdCancel->isVisible());

    type(w->txtFile[2], "120");
    type(w->txtFile[4], "100000");
    messages->clear();
    HeldLongTasks held; // the run is under way when the key arrives
    click(w->cmdSimulate[frmSimulate::kStart]);
    ASSERT_TRUE(w->IsRunning());
    ASSERT_TRUE(HeldLongTasks::waitHeld());
    EXPECT_TRUE(w->cmdCancel->isVisible());
    EXPECT_TRUE(w->cmdCancel->hasFocus());
    // Saving is off while a run goes on, even though an earlier result exists. It comes back after
    // the cancel because that result still stands.
    EXPECT_FALSE(w->cmdSimulate[frmSimulate::kSave]->isEnabled());
    // A key pressed on the window while the run goes on: Space on Cancel.
    QTest::keyClick(w->cmdCancel, Qt::Key_Space);
    EXPECT_FALSE(w->IsRunning());
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->pbarSimul->isVisible());
    EXPECT_FALSE(w->cmdCancel->isVisible());
    EXPECT_TRUE(w->cmdSimulate[frmSimulate::kStart]->isEnabled());
    EXPECT_TRUE(w->cmdSimulate[frmSimulate::kSave]->isEnabled());
    EXPECT_EQ(w->LastResult(), finished) << "the cancelled run replaces nothing";
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
}

TEST_F(SimulationWindowTest, TheSupportMenuOpensItAndClosingEverythingStopsItsRun)
{
    auto main = std::make_unique<frmMain>();
    main->ShowAsStored();
    QAction* item = main->action("SimulMenu");
    ASSERT_NE(item, nullptr);
    item->trigger();
    // Looks the open window up by name and gives null when there is none, which is how the closing
    // is confirmed further down.
    auto* w = qobject_cast<frmSimulate*>(main->analysisWindow("frmSimulate"));
    ASSERT_NE(w, nullptr);
    type(w->txtFile[4], "100000");
    HeldLongTasks held; // the run is under way when the windows close
    click(w->cmdSimulate[frmSimulate::kStart]);
    ASSERT_TRUE(w->IsRunning());
    ASSERT_TRUE(HeldLongTasks::waitHeld());
    main->mdiArea()->closeAllSubWindows();
    // Closed windows are deleted through a deferred delete, which processEvents() does not carry
    // out by itself. Without this line the window could still be found below. From here on, w must
    // not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(main->analysisWindow("frmSimulate"), nullptr);
    EXPECT_FALSE(held.guardRanOut()) << "the window waited for the held run";
    // Opened again: a new window, with the inputs the closed one had.
    item->trigger();
    auto* again = qobject_cast<frmSimulate*>(main->analysisWindow("frmSimulate"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->txtFile[4]->text(), "100000");
    EXPECT_FALSE(again->IsRunning());
    main.reset();
}

TEST_F(SimulationWindowTest, InputsAreKeptFromOneOpeningToTheNextAndFilesGoWhereTheUserLastWorked)
{
    // Before the user has worked anywhere, the output files are proposed in
    // the program's Data folder; later, in the folder the user last chose a
    // file in. A name the user gave is kept.
    QDir(dir_.path()).mkpath("work");
    const QString data = QDir(ProgramFolder()).filePath("Data/");
    // Cell (col, row) of a grid typed into and left with Enter.
    const auto typeCell = [](SpreadGrid& grid, int col, int row, const QString& text) {
        grid.setFocus();
        grid.SetActiveCell(col, row);
        // Key by key to whatever has the focus: the first key opens the cell's editor.
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    {
        auto w = open();
        ASSERT_TRUE(ActivateWindow(w.get()));
        EXPECT_EQ(QDir::fromNativeSeparators(w->txtFile[0]->text()), data + "Simull01.LFQ");
        EXPECT_EQ(QDir::fromNativeSeparators(w->txtFile[1]->text()), data + "Simull02.LFQ");
        type(w->txtFile[1], path("mine.lfq"));
        type(w->txtFile[2], "6");
        // Gives three rows. It comes before the mortality is typed, since the rebuild would
        // overwrite an edited cell.
        type(w->txtFile[6], "2");
        type(w->txtPop[0], "40.00");
        type(w->txtPop[3], "0.100");
        w->tabSimul->setCurrentIndex(frmSimulate::kYearClassTab);
        typeCell(*w->spdSimul[frmSimulate::kYearClassGrid], 3, 2, "3.1");
        // Confirms that the edit arrived, so a failure after reopening points to the storing and
        // not to the typing.
        ASSERT_EQ(w->spdSimul[frmSimulate::kYearClassGrid]->Text(3, 2).toDouble(), 3.1);
        w->tabSimul->setCurrentIndex(frmSimulate::kPopulationTab);
        // Sets F(max) to 0, which the last part of the test relies on.
        typeCell(*w->spdSimul[frmSimulate::kSelectionGrid], 6, 1, "0");
        typeCell(*w->spdSimul[frmSimulate::kRecruitmentGrid], 2, 1, "2");
        ASSERT_EQ(w->spdSimul[frmSimulate::kSelectionGrid]->Text(6, 1).toDouble(), 0.0);
        click(w->cmdSimulate[frmSimulate::kClose]);
    }
    // Written after the first window has closed and before the next one opens, so the new window
    // reads this value and the old one cannot overwrite it.
    SaveSetting(kRunTimeApp, kRunTimeSection, "LastFolder", path("work"));
    // Earlier versions kept the Data folder's proposal as if it were the user's name.
    SaveSetting(kRunTimeApp, "Simulation", "File0", QDir::toNativeSeparators(data + "Simull01.LFQ"));
    messages->clear();
    auto w = open();
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
    // The proposed name follows the user to the folder last worked in; the typed one stays.
    EXPECT_EQ(QDir::fromNativeSeparators(w->txtFile[0]->text()), path("work/Simull01.LFQ"));
    EXPECT_EQ(QDir::fromNativeSeparators(w->txtFile[1]->text()), path("mine.lfq"));
    EXPECT_EQ(w->txtFile[2]->text(), "6");
    EXPECT_EQ(w->txtFile[6]->text(), "2");
    EXPECT_EQ(w->txtPop[0]->text(), "40.00");
    EXPECT_EQ(w->txtPop[3]->text(), "0.100");
    const SpreadGrid& years = *w->spdSimul[frmSimulate::kYearClassGrid];
    ASSERT_EQ(years.MaxRows(), 3);
    EXPECT_EQ(years.Text(3, 2).toDouble(), 3.1);
    // The untouched third row still has its default, 5 - 0.7 * 3 = 2.9, so only the edited cell
    // differs.
    EXPECT_EQ(years.Text(3, 3).toDouble(), 2.9);
    EXPECT_EQ(w->spdSimul[frmSimulate::kSelectionGrid]->Text(6, 1).toDouble(), 0.0);
    EXPECT_EQ(w->spdSimul[frmSimulate::kRecruitmentGrid]->Text(2, 1).toDouble(), 2.0);

    // With F(max) 0 there is no catch: the population is saved and the message says why the catches are not.
    start(*w);
    // A run without a catch still succeeds and gives a result, as the stock is simulated all the
    // same.
    ASSERT_NE(w->LastResult(), nullptr);
    EXPECT_EQ(w->LastResult()->inputs.samples, 6);
    messages->clear();
    saveAs(*w, path("catches.lfq"), path("population.lfq"));
    ASSERT_EQ(messages->messages().size(), 1u);
    EXPECT_EQ(messages->messages()[0].title, "File Saved!");
    EXPECT_EQ(messages->lastText(), "The simulated catches were not saved: F(max) is 0, so no catch was simulated.\n"
                                    "The simulated population was saved to " +
                                        QDir::toNativeSeparators(path("population.lfq")) + ".");
    EXPECT_FALSE(QFile::exists(path("catches.lfq")));
    ReadLFQ(path("population.lfq"));
    EXPECT_FALSE(ReadError);
    // Six samples, as typed in the first window, have come through the settings and the run into
    // the file.
    EXPECT_EQ(ActiveDataHeader.NumSamples, 6);
}
