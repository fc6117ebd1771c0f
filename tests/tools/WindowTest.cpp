// The tool windows driven as a user drives them: opened by name as the menus
// open them, boxes filled by typing and through the scripted "..." dialogs,
// Proceed clicked; the file written is read back with the program's reader.
#include "EditorTestSupport.h"
#include "LargerWindows.h"
#include "PdfText.h"
#include "TestEnvironment.h"
#include "ToolFixtures.h"
#include "UserGestures.h"
#include "WindowWaits.h"

#include "common/AnalysisWindowRegistry.h"
#include "common/NumericInput.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "core/SettingsStore.h"
#include "datafiles/DataReaders.h"
#include "datafiles/PRBWriter.h"
#include "datafiles/SampleSubheaders.h"
#include "datafiles/SharedData.h"
#include "graphics/PrintDialogService.h"
#include "shell/frmMain.h"
#include "storage/Database.h"
#include "tools/manipulation/frmAdjust.h"
#include "tools/manipulation/frmConvert.h"
#include "tools/manipulation/frmCorrect.h"
#include "tools/manipulation/frmMerge.h"
#include "tools/manipulation/frmPool.h"
#include "tools/manipulation/frmRaise.h"
#include "tools/manipulation/frmSampleWt.h"
#include "tools/manipulation/frmSmooth.h"

#include <sqlite3.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QRegularExpression>
#include <QTest>

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <memory>

using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::Pointwise;

namespace {
// A tool that writes a file: its window, the name typed as destination, the
// file it names beside the source, the questions of the tool's own before it
// writes, how to fill the other inputs (the source is the active file) and
// how to type the destination and proceed.
struct ToolCase {
    // Handed to open(), which looks the window up under this name. The casts inside fill and
    // proceed rest on the same name: a row that names one window and casts to another class
    // compiles and then reaches into the wrong object.
    const char* window;
    const char* typed;
    // The same as typed in each row below, so a name typed without an extension is written without
    // one. The tests compare this name, in the source's folder, with the text of the messages and
    // with the file on disk.
    const char* written;
    // The number of Yes answers a test queues ahead of its answer to the replace question. With
    // too few, the tool's own question takes the answer meant for the replacement. Adjust is the
    // one row that has such a question.
    int ownQuestions;
    std::function<void(QWidget*)> fill;
    // Takes the destination as an argument because one row serves both a bare name and the full
    // path of the tool's own source.
    std::function<void(QWidget*, const QString& destination)> proceed;
};

// Starts each test with a two-sample file made active, and answers message boxes and file dialogs
// from queues the test fills. Order matters: the active path must be set before a window is
// opened, and answers and paths must be queued before the click that asks for them. A replace
// question that finds no queued answer lets the tool go on, as CorrectByOgiveOntoItsOwnSource
// shows: it overwrites its source without queueing one.
class ToolWindowTest : public TempDirTest {
protected:
    void SetUp() override
    {
        // Clears what an earlier test left in the shared data before the active path is set.
        ResetSharedData();
        // Two samples, classes 10 .. 14 of 1 cm; the second sample is empty.
        source = MakeFile(dir_.path(), QStringLiteral("source"), 10, 1,
                          {{10, 1, 1999, {3, 6, 9, 4, 1}}, {20, 3, 1999, {0, 0, 0, 0, 0}}}, QStringLiteral("src"));
        SetActiveFilePath(source);
    }
    void TearDown() override
    {
        // The active path lives outside the fixture, so it is cleared here and does not go on
        // naming a file of this test's folder after the test.
        SetActiveFilePath(kNoActiveFile);
        ResetSharedData();
    }
    // The window as the menu creates it.
    template <class W> std::unique_ptr<W> open(const char* name)
    {
        const AnalysisWindowFactory factory = FindAnalysisWindowFactory(QString::fromLatin1(name));
        // ASSERT macros return without a value and so cannot stand in a function that returns a
        // pointer. A missing factory or a window of another class is recorded as a failure and
        // comes back as null, for the test's own ASSERT_TRUE to stop on.
        EXPECT_TRUE(factory) << name;
        if (!factory)
            return nullptr;
        // W may be a base class: the table-driven tests ask for QWidget or ToolWindow and cast
        // further by name. The unique_ptr owns the window, so it is destroyed at the end of the
        // test's scope, closed or not.
        std::unique_ptr<W> w(dynamic_cast<W*>(factory()));
        EXPECT_TRUE(w) << name;
        // Shown at once, since the tests use isVisible() to tell a window that closed after
        // writing its new file from one that stayed open for another try.
        if (w)
            w->show();
        return w;
    }
    static void type(QLineEdit* box, const QString& text)
    {
        // Return makes QLineEdit report that editing is finished, which is when a source box loads
        // the file typed. Setting the text by code would skip that step.
        TypeOver(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    static void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Options and check boxes react to clicks on their mark and caption.
    static void click(QRadioButton* option)
    {
        // The default click position is the centre, which in an option stretched wider than its
        // caption hits nothing. Six pixels from the left edge, at half the height, falls on the
        // mark.
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
    }
    static void click(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }
    // One plain click turns a row on or off and leaves the others alone in these lists, so two
    // calls select two rows. The event goes to the viewport because item views take mouse input
    // there and visualItemRect() is given in its coordinates.
    static void clickItem(QListWidget* list, int row)
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }

    // Every tool that writes a file, as the user drives it: second is the
    // file Merge merges its source with.
    static std::vector<ToolCase> everyToolWriting(const QString& second)
    {
        // Each row assumes that the fixture's source, or another file with at least two samples,
        // is active, because fill leaves the source box alone. The destinations include NaN and
        // -5, which can be read as numbers: they must still be taken as file names.
        return {
            {"frmMerge", "NaN", "NaN", 0,
             [second](QWidget* w) { type(static_cast<frmMerge*>(w)->txtMerge[1], second); },
             [](QWidget* w, const QString& d) {
                 auto* f = static_cast<frmMerge*>(w);
                 type(f->txtMerge[2], d);
                 click(f->cmdMerge[frmMerge::kProceed]);
             }},
            {"frmCorrect", "corrected", "corrected", 0,
             [](QWidget* w) {
                 // The option comes first: the boxes of the ogive are disabled until it is chosen.
                 // Only the lengths L50 and L75 are typed, 10 and 12; boxes 4 and 5 keep the
                 // values the window opens with.
                 auto* f = static_cast<frmCorrect*>(w);
                 click(f->optCorrect[1]);
                 type(f->txtCorrect[2], "10");
                 type(f->txtCorrect[3], "12");
             },
             [](QWidget* w, const QString& d) {
                 auto* f = static_cast<frmCorrect*>(w);
                 type(f->txtCorrect[6], d);
                 click(f->cmdCorrect[frmCorrect::kProceed]);
             }},
            {"frmAdjust", "adjusted", "adjusted", 1, [](QWidget* w) { type(static_cast<frmAdjust*>(w)->txtAdjust[4], "2"); },
             [](QWidget* w, const QString& d) {
                 auto* f = static_cast<frmAdjust*>(w);
                 type(f->txtAdjust[5], d);
                 click(f->cmdAdjust[frmAdjust::kProceed]);
             }},
            // An extension typed in lower case names the type already: no second file "kept.LFQ".
            {"frmSmooth", "kept.lfq", "kept.lfq", 0, [](QWidget*) {},
             [](QWidget* w, const QString& d) {
                 // Smooth needs no other input, so its fill is empty and the option the window
                 // opens with is used.
                 auto* f = static_cast<frmSmooth*>(w);
                 type(f->txtSmooth[3], d);
                 click(f->cmdSmooth[frmSmooth::kProceed]);
             }},
            {"frmPool", "pooled", "pooled", 0,
             [](QWidget* w) {
                 // Pooling is a step of its own before saving: the Pool button is enabled only
                 // once two rows are selected, and Save and Exit only once a pool exists.
                 auto* f = static_cast<frmPool*>(w);
                 clickItem(f->lstPool, 0);
                 clickItem(f->lstPool, 1);
                 click(f->cmdPool[frmPool::kPool]);
             },
             [](QWidget* w, const QString& d) {
                 auto* f = static_cast<frmPool*>(w);
                 type(f->txtPool[3], d);
                 click(f->cmdPool[frmPool::kSaveAndExit]);
             }},
            {"frmConvert", "-5", "-5", 0,
             [](QWidget* w) {
                 // With 1, 2 and 1 typed, a length L becomes 1 + 2 x L, so the source's first
                 // midlength 10 moves to 21.
                 auto* f = static_cast<frmConvert*>(w);
                 type(f->txtConvert[3], "1");
                 type(f->txtConvert[4], "2");
                 type(f->txtConvert[5], "1");
             },
             [](QWidget* w, const QString& d) {
                 auto* f = static_cast<frmConvert*>(w);
                 type(f->txtConvert[6], d);
                 click(f->cmdConvert[frmConvert::kProceed]);
             }},
            {"frmRaise", "raised", "raised", 0,
             [](QWidget* w) {
                 auto* f = static_cast<frmRaise*>(w);
                 // The check box selects every sample and so enables Proceed. The third option
                 // raises by the constant in box 4; with 2, the source's 3, 6, 9, 4 and 1 fish
                 // become 6, 12, 18, 8 and 2.
                 click(f->chkRaise);
                 click(f->optRaise[2]);
                 type(f->txtRaise[4], "2");
             },
             [](QWidget* w, const QString& d) {
                 auto* f = static_cast<frmRaise*>(w);
                 type(f->txtRaise[3], d);
                 click(f->cmdRaise[frmRaise::kProceed]);
             }},
        };
    }

    // Answers the message boxes and keeps a record of them, so a test can look at text, title and
    // buttons, count the messages, or queue answers in the order the questions come.
    ScopedScriptedResponder messages;
    // Returns the queued paths one per dialog; an empty path stands for a dialog cancelled.
    ScopedScriptedFileDialog dialogs;
    QString source;
};
} // namespace

// ---------------------------------------------------------------- Merge

TEST_F(ToolWindowTest, MergeThroughTheDialogsWritesBothFilesInDateOrder)
{
    // Classes 8, 9 and 10 against the source's 10 to 14, dated between the source's two samples.
    // The merged file must therefore span 8 to 14, seven classes, and interleave the samples as
    // 10/1, 15/2, 20/3.
    const QString other =
        MakeFile(dir_.path(), QStringLiteral("other"), 8, 1, {{15, 2, 1999, {1, 0, 2}}}, QStringLiteral("oth"));
    const QString out = path(QStringLiteral("merged.LFQ"));
    auto w = open<frmMerge>("frmMerge");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Merge Files...");
    EXPECT_EQ(w->txtMerge[0]->text(), source);
    dialogs->queuePath(other);
    click(w->cmdMerge[frmMerge::kOpenSecond]);
    dialogs->queuePath(QString()); // a cancelled dialog leaves the box
    click(w->cmdMerge[frmMerge::kOpenSecond]);
    dialogs->queuePath(out);
    click(w->cmdMerge[frmMerge::kSave]);
    EXPECT_EQ(w->txtMerge[1]->text(), other);
    click(w->cmdMerge[frmMerge::kProceed]);
    EXPECT_EQ(messages->lastText(),
              QStringLiteral("Merging process completed successfully. A new file (") + out + ") was created.");
    EXPECT_FALSE(w->isVisible());
    const LFQData m = ReadBack(out);
    EXPECT_EQ(m.header.SmallestML, 8);
    // The remarks follow the order of the files, smallest midlength first: the file from 8 gives
    // oth and the one from 10 gives src, although src sits in the first box.
    EXPECT_EQ(m.header.Remarks, "Merged file; oth; src");
    ASSERT_EQ(m.numSamples(), 3);
    // Each sample is moved to its place on the joint scale. The source starts at 10, two classes
    // above 8, so its 3 fish land in the third class; the other file's 1, 0, 2 begin at the first.
    EXPECT_THAT(Column(m, 1), ElementsAre(0, 0, 3, 6, 9, 4, 1));
    EXPECT_THAT(Column(m, 2), ElementsAre(1, 0, 2, 0, 0, 0, 0));
    EXPECT_THAT(Column(m, 3), ElementsAre(0, 0, 0, 0, 0, 0, 0));
    // The headers count from 0 and Column() from 1, so samples[2] belongs to the third column. It
    // is the source's second sample, whose area carries its number in its own file.
    EXPECT_EQ(m.samples[2].Area, "Area 2");
}

// The file of the smaller smallest midlength comes first in the merged file
// whichever box names it; the boxes keep what the user put there, also
// after a Proceed that writes nothing (the destination not replaced).
TEST_F(ToolWindowTest, MergeKeepsItsSourceBoxesAsTheUserFilledThem)
{
    const QString other =
        MakeFile(dir_.path(), QStringLiteral("other"), 8, 1, {{15, 2, 1999, {1, 0, 2}}}, QStringLiteral("oth"));
    const QString out =
        MakeFile(dir_.path(), QStringLiteral("merged"), 10, 1, {{1, 1, 2000, {5}}}, QStringLiteral("old"));
    const QByteArray before = FileBytes(out);
    auto w = open<frmMerge>("frmMerge");
    ASSERT_TRUE(w);
    ASSERT_EQ(w->txtMerge[0]->text(), source);
    type(w->txtMerge[1], other);
    type(w->txtMerge[2], out);
    // No comes before Yes because the same window serves both rounds: a refused replacement leaves
    // it open with its boxes, a granted one closes it.
    for (const MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
        SCOPED_TRACE(answer == MsgResult::Yes ? "replaced" : "not replaced");
        messages->clear();
        messages->queueAnswer(answer);
        click(w->cmdMerge[frmMerge::kProceed]);
        ASSERT_TRUE(messages->saw(QStringLiteral("already exists. Do you want to replace it?")));
        EXPECT_EQ(w->txtMerge[0]->text(), source);
        EXPECT_EQ(w->txtMerge[1]->text(), other);
        EXPECT_EQ(w->txtMerge[2]->text(), out);
        EXPECT_EQ(w->isVisible(), answer == MsgResult::No);
    }
    // Stops the test when the file still has its old bytes, since the checks below would then be
    // reading the file that stood there before.
    ASSERT_NE(FileBytes(out), before);
    const LFQData m = ReadBack(out);
    EXPECT_EQ(m.header.SmallestML, 8);
    EXPECT_EQ(m.header.Remarks, "Merged file; oth; src");
}

// The words No Active File are placeholder text, and text() stays empty. Were they real text,
// Proceed would take them for a path, and they could turn up in the destination box as well.
TEST_F(ToolWindowTest, WithoutAnActiveFileMergeAndCorrectShowAnEmptySourceSayingSo)
{
    SetActiveFilePath(kNoActiveFile);
    auto merge = open<frmMerge>("frmMerge");
    ASSERT_TRUE(merge);
    auto correct = open<frmCorrect>("frmCorrect");
    ASSERT_TRUE(correct);
    for (QLineEdit* box : {merge->txtMerge[0], correct->txtCorrect[0]}) {
        EXPECT_TRUE(box->text().isEmpty()) << box->text().toStdString();
        EXPECT_EQ(box->placeholderText(), "No Active File");
    }
    // Nor is it taken for a name to save to.
    EXPECT_FALSE(merge->txtMerge[2]->text().contains("No Active File"));
}

// Runs Merge into its refusals and checks three things: the start of the message, whether the
// window stays open, and that neither the file named as destination nor the source has changed.
TEST_F(ToolWindowTest, MergeRefusals)
{
    // Classes of 2 cm cannot be joined with the source's classes of 1 cm.
    const QString apart = MakeFile(dir_.path(), QStringLiteral("wide"), 10, 2, {{1, 1, 1999, {1}}});
    const QString existing = MakeFile(dir_.path(), QStringLiteral("keep"), 10, 1, {{1, 1, 1999, {7}}});
    // One class a million classes above the source's: the two samples of the
    // source and this one would span 3 x 1,000,000 records.
    const QString far = MakeFile(dir_.path(), QStringLiteral("far"), 10 + 999'999, 1, {{1, 1, 1999, {1}}});
    const QByteArray kept = FileBytes(existing);
    // Another spelling of the source's own path. filePath() joins without tidying, so the text
    // differs from the source's and Merge has to resolve the path to see that both are one file.
    // The folder sub is made because the path passes through it.
    const QString relative = QDir(dir_.path()).filePath(QStringLiteral("./sub/../source.LFQ"));
    QDir(dir_.path()).mkdir(QStringLiteral("sub"));
    struct Case {
        QString second, destination;
        // Compared as a prefix, since the message on the file's size goes on after the limit.
        QString message;
        bool closes;
        // Set only where the destination is itself a source: that box is emptied for a new name,
        // while the other refusals leave what was typed.
        bool destinationEmptied;
    } cases[] = {
        {source, QString(), "Please complete the inputs before proceeding.", false, false},
        {path("none.LFQ"), existing, "Source file(s) cannot be located. Please check the inputs.", false, false},
        {source, relative, "ERROR: The destination file cannot be the same as any of the source files.", false, true},
        {apart, existing, "The class sizes or the base points are not the same.", true, false},
        {far, existing,
         "The new file " + QDir::toNativeSeparators(existing) +
             " would hold 3,000,000 frequency records (samples times classes), more than the 1,000,000",
         false, false},
    };
    // A new window for each case, as the mismatch of class sizes closes the one it is found in.
    for (const Case& c : cases) {
        auto w = open<frmMerge>("frmMerge");
        ASSERT_TRUE(w);
        type(w->txtMerge[1], c.second);
        type(w->txtMerge[2], c.destination);
        messages->clear();
        click(w->cmdMerge[frmMerge::kProceed]);
        EXPECT_TRUE(messages->lastText().startsWith(c.message))
            << messages->lastText().toStdString();
        EXPECT_EQ(w->isVisible(), !c.closes) << c.message.toStdString();
        // Box 2 is empty either because the tool emptied it or because the case typed nothing into
        // it.
        EXPECT_EQ(w->txtMerge[2]->text().isEmpty(), c.destinationEmptied || c.destination.isEmpty());
        EXPECT_EQ(FileBytes(existing), kept);
        EXPECT_EQ(ReadBack(source).numSamples(), 2);
    }
}

// -------------------------------------------------------------- Correct

TEST_F(ToolWindowTest, CorrectByOgiveOntoItsOwnSource)
{
    // Midlengths 8, 10 and 12 with 5, 3 and 30 fish. With half retained at 10 and three quarters
    // at 12, the logistic curve gives 0.25, 0.5 and 0.75, and dividing gives 5 / 0.25 = 20, 3 /
    // 0.5 = 6 and 30 / 0.75 = 40.
    const QString file =
        MakeFile(dir_.path(), QStringLiteral("ogive"), 8, 2, {{1, 1, 2000, {5, 3, 30}}}, QStringLiteral("r"));
    SetActiveFilePath(file);
    auto w = open<frmCorrect>("frmCorrect");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->txtCorrect[4]->text(), "9998.00");
    EXPECT_FALSE(w->txtCorrect[2]->isEnabled());
    click(w->optCorrect[1]);
    EXPECT_TRUE(w->txtCorrect[2]->isEnabled());
    EXPECT_FALSE(w->txtCorrect[1]->isEnabled());
    type(w->txtCorrect[2], "10");
    // A number followed by a letter must be refused whole, not read as 12. The other boxes are
    // complete when Proceed is pressed, so 12x is the sole reason for the refusal.
    type(w->txtCorrect[3], "12x");
    // The destination is the source itself, so the tool must have read all it needs before the
    // file is replaced.
    type(w->txtCorrect[6], file);
    click(w->cmdCorrect[frmCorrect::kProceed]);
    EXPECT_EQ(messages->lastText(), "Invalid or incomplete input. Please check.");
    type(w->txtCorrect[3], "12");
    click(w->cmdCorrect[frmCorrect::kProceed]);
    EXPECT_EQ(messages->lastText(), QStringLiteral("The corrected file has been saved to ") + file + ".");
    const LFQData c = ReadBack(file);
    // The tolerance covers the rounding of the curve and of storage in single precision.
    EXPECT_THAT(Column(c, 1), Pointwise(DoubleNear(1e-4), std::vector<double>{20, 6, 40}));
    EXPECT_EQ(c.header.Remarks, "r; File corrected for probabilities");
}

// Checks that a refusal names the file at fault when a tool reads two. The same oversized file is
// put once in Merge's first box and once in its second, so a message that named the first box
// regardless would fail.
TEST_F(ToolWindowTest, ToolsReadingTwoFilesNameTheOneTheyRefuse)
{
    // The source's frequencies 10^30 times too large, and a probability file
    // whose lengths are stored falling: each names itself, whichever box
    // holds it, and nothing is written.
    const QString huge = MakeFile(dir_.path(), QStringLiteral("huge"), 10, 1, {{10, 1, 1999, {3, 6, 9, 4, 1}}});
    {
        // The block closes the database before a window opens the file. The sample's first
        // frequency, 3 at midlength 10, becomes 3e+30 and is the one the message quotes.
        Database db(huge);
        db.execute("UPDATE \"GLF_Measures\" SET \"Frequency\" = \"Frequency\" * 1e30");
    }
    const QString hugeFault = "The file " + huge +
                              " cannot be read: in sample 1 at midlength 10 the field Frequency holds 3e+30, outside "
                              "the range 0 to 1e+15.";
    PRBFileContents ogive;
    ogive.Speciesname = QStringLiteral("Sardinella");
    for (double L : {10.0, 11.0, 12.0, 13.0, 14.0})
        ogive.records.push_back({L, 0.5f});
    const QString good = path(QStringLiteral("good.PRB"));
    ASSERT_TRUE(WritePRBFile(good, ogive, ComputedFrom::NoFile()));
    // Reversed, the lengths run 14, 13, 12, 11, 10, so the second record is the first to break the
    // order, and the message gives it with the length before it.
    std::reverse(ogive.records.begin(), ogive.records.end());
    const QString falling = path(QStringLiteral("falling.PRB"));
    ASSERT_TRUE(WritePRBFile(falling, ogive, ComputedFrom::NoFile()));
    const QString fallingFault =
        "The file " + falling + " cannot be read: the lengths are not ascending (record 2 is 13, after 14).";
    const QString other =
        MakeFile(dir_.path(), QStringLiteral("other"), 8, 1, {{15, 2, 1999, {1, 0, 2}}}, QStringLiteral("oth"));

    // Each window with its two files typed into their boxes, the destination, Proceed.
    const auto correct = [&](const QString& source, const QString& probabilities, const QString& out) {
        // No option is clicked here, because the window opens with the probability file chosen and
        // its box enabled.
        auto w = open<frmCorrect>("frmCorrect");
        type(w->txtCorrect[0], source);
        type(w->txtCorrect[1], probabilities);
        type(w->txtCorrect[6], out);
        click(w->cmdCorrect[frmCorrect::kProceed]);
    };
    const auto merge = [&](const QString& first, const QString& second, const QString& out) {
        auto w = open<frmMerge>("frmMerge");
        type(w->txtMerge[0], first);
        type(w->txtMerge[1], second);
        type(w->txtMerge[2], out);
        click(w->cmdMerge[frmMerge::kProceed]);
    };
    struct Case {
        const char* name;
        std::function<void(const QString&, const QString&, const QString&)> run;
        QString first, second;
        QString message;
    };
    const Case cases[] = {
        {"Correct, the source refused", correct, huge, good, hugeFault},
        {"Correct, the probabilities refused", correct, source, falling, fallingFault},
        {"Merge, the first refused", merge, huge, other, hugeFault},
        {"Merge, the second refused", merge, source, huge, hugeFault},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new name for each case, so that a file left by one case cannot hide or cause a failure
        // in the next.
        const QString out = path(QStringLiteral("out%1.LFQ").arg(++k));
        messages->clear();
        c.run(c.first, c.second, out);
        // Exactly one message: the refusal must come before a question about the destination, and
        // must not be followed by a second error.
        ASSERT_EQ(messages->messages().size(), 1u) << messages->lastText().toStdString();
        EXPECT_EQ(messages->lastText(), c.message);
        EXPECT_EQ(messages->messages()[0].title, "Invalid Data");
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

// Takes the probability file box through its failures in turn, with one window: empty, naming no
// file, a series too short, a series with a repeated length, and then a good one that is written.
TEST_F(ToolWindowTest, CorrectByProbabilityFile)
{
    PRBFileContents prb;
    prb.Speciesname = QStringLiteral("Sardinella");
    // The series stops at 13, while the source has 1 fish at 14: that class has no probability to
    // be divided by, and the message must name it.
    for (double L : {10.0, 11.0, 12.0, 13.0})
        prb.records.push_back({L, 0.5f});
    const QString partial = path(QStringLiteral("partial.PRB"));
    const QString full = path(QStringLiteral("full.PRB"));
    ASSERT_TRUE(WritePRBFile(partial, prb, ComputedFrom::NoFile()));
    // The full series adds 0.25 at 14. Dividing by 0.5 doubles the first four classes, 3, 6, 9, 4
    // to 6, 12, 18, 8, and 1 / 0.25 gives 4.
    prb.records.push_back({14.0, 0.25f});
    ASSERT_TRUE(WritePRBFile(full, prb, ComputedFrom::NoFile()));
    const QString out = path(QStringLiteral("corrected.LFQ"));
    auto w = open<frmCorrect>("frmCorrect");
    ASSERT_TRUE(w);
    type(w->txtCorrect[6], out);
    click(w->cmdCorrect[frmCorrect::kProceed]);
    EXPECT_EQ(messages->lastText(), "Invalid or incomplete input. Please check.");
    type(w->txtCorrect[1], path(QStringLiteral("absent.PRB")));
    click(w->cmdCorrect[frmCorrect::kProceed]);
    EXPECT_EQ(messages->lastText(), "The probability file cannot be located. Please check the input.");
    dialogs->queuePath(partial);
    click(w->cmdCorrect[frmCorrect::kOpenProbabilities]);
    click(w->cmdCorrect[frmCorrect::kProceed]);
    EXPECT_TRUE(messages->lastText().contains("midlength 14")) << messages->lastText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
    // A row inserted into the series repeats the midlength 12: no class of
    // 12 takes the inserted row's probability, the file is refused.
    PRBFileContents repeated = prb;
    // Placed at index 2, in front of the 12 already there: the lengths become 10, 11, 12, 12, 13,
    // 14, and record 4 is the one that fails to rise. Equal lengths are refused just as falling
    // ones are.
    repeated.records.insert(repeated.records.begin() + 2, {12.0, 0.9f});
    const QString inserted = path(QStringLiteral("inserted.PRB"));
    ASSERT_TRUE(WritePRBFile(inserted, repeated, ComputedFrom::NoFile()));
    dialogs->queuePath(inserted);
    click(w->cmdCorrect[frmCorrect::kOpenProbabilities]);
    click(w->cmdCorrect[frmCorrect::kProceed]);
    EXPECT_EQ(messages->lastText(),
              "The file " + inserted + " cannot be read: the lengths are not ascending (record 4 is 12, after 12).");
    EXPECT_FALSE(QFileInfo::exists(out));
    dialogs->queuePath(full);
    click(w->cmdCorrect[frmCorrect::kOpenProbabilities]);
    click(w->cmdCorrect[frmCorrect::kProceed]);
    EXPECT_EQ(messages->lastText(), QStringLiteral("The corrected file has been saved to ") + out + ".");
    const LFQData c = ReadBack(out);
    ASSERT_EQ(c.numSamples(), 2); // the empty sample stays, headers and matrix agree
    EXPECT_THAT(Column(c, 1), ElementsAre(6, 12, 18, 8, 4));
}

// A probability above 1 makes the division lower a frequency, so Correct asks first. The test
// answers No, then Yes, and looks at the question's wording, the untouched destination and the
// result.
TEST_F(ToolWindowTest, CorrectAsksBeforeProbabilitiesAboveOneLowerTheFrequenciesOfTheirClasses)
{
    // Ratios of observed to expected catch, as the catch curve writes them:
    // 2.43 and 3.10 over classes holding 5 and 3 fish; 1.7 over a class
    // without fish, which nothing lowers.
    const QString fish = MakeFile(dir_.path(), QStringLiteral("fish"), 10, 1, {{1, 5, 2001, {2, 0, 5, 3, 1}}});
    PRBFileContents prb;
    prb.Speciesname = QStringLiteral("Sardinella");
    // Held as float like the probabilities written to the file. The expected values below widen
    // the same floats, so that 5 fish are divided by the same divisor on both sides.
    const float p[] = {0.5f, 1.7f, 2.43f, 3.10f, 1.0f};
    for (int c = 0; c < 5; ++c)
        prb.records.push_back({10.0 + c, p[c]});
    const QString ratios = path(QStringLiteral("ratios.PRB"));
    ASSERT_TRUE(WritePRBFile(ratios, prb, ComputedFrom::NoFile()));
    // The destination exists already: No must leave it as it is.
    const QString out = MakeFile(dir_.path(), QStringLiteral("corrected"), 10, 1, {{1, 1, 2000, {7}}});
    const QByteArray before = FileBytes(out);
    auto w = open<frmCorrect>("frmCorrect");
    ASSERT_TRUE(w);
    type(w->txtCorrect[0], fish);
    type(w->txtCorrect[1], ratios);
    type(w->txtCorrect[6], out);
    messages->clear();
    // One answer is queued and one message expected: No to the probabilities ends the run before
    // the question about replacing the destination.
    messages->queueAnswer(MsgResult::No);
    click(w->cmdCorrect[frmCorrect::kProceed]);
    ASSERT_EQ(messages->messages().size(), 1u) << messages->lastText().toStdString();
    const MessageRecord& question = messages->messages()[0];
    EXPECT_EQ(question.buttons, MsgButtons::YesNo);
    EXPECT_EQ(question.title, "Probabilities Above 1");
    // The question gives an example from the data: 5 fish at midlength 12 divided by 2.43 become
    // 2.06. The class at 11 has a probability of 1.7 but no fish, so it must not be listed.
    EXPECT_TRUE(question.text.contains("above 1 for the classes of midlength 12 (2.43) and 13 (3.1).") &&
                question.text.contains("in sample 1, the 5 of the class of midlength 12 become " +
                                       FormatNumber(5 / double{2.43f}, QStringLiteral("0.00"))) &&
                question.text.contains(ratios))
        << question.text.toStdString();
    EXPECT_FALSE(question.text.contains("(1.7)")) << question.text.toStdString();
    EXPECT_EQ(FileBytes(out), before);
    EXPECT_TRUE(w->isVisible());

    // Yes, and Yes to replacing the file typed: each frequency divided by
    // the probability of its class.
    messages->clear();
    // Two answers in the order the questions come, first on the probabilities and then on the
    // replacement.
    messages->queueAnswer(MsgResult::Yes);
    messages->queueAnswer(MsgResult::Yes);
    click(w->cmdCorrect[frmCorrect::kProceed]);
    ASSERT_TRUE(messages->saw(QStringLiteral("The corrected file has been saved to ")))
        << messages->lastText().toStdString();
    const LFQData c = ReadBack(out);
    // Worked out: 2 / 0.5 = 4, 0 stays 0, 5 / 2.43 is about 2.058, 3 / 3.1 about 0.968, and 1 / 1
    // = 1.
    EXPECT_THAT(Column(c, 1),
                Pointwise(DoubleNear(1e-6), std::vector<double>{2 / 0.5, 0, 5 / double{2.43f}, 3 / double{3.10f}, 1}));
}

// --------------------------------------------------------------- Adjust

TEST_F(ToolWindowTest, AdjustAsksThenWritesTheNewClasses)
{
    const QString out = path(QStringLiteral("adjusted.LFQ"));
    auto w = open<frmAdjust>("frmAdjust");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->txtAdjust[1]->text(), "Sardinella");
    EXPECT_EQ(w->txtAdjust[3]->text(), "1.00");
    type(w->txtAdjust[5], out);
    // 0.24 and 10.01 lie just outside the sizes accepted; the 0.25 typed in the next test gets
    // past this check. An empty box and a word get the same message.
    for (const char* bad : {"0.24", "10.01", "", "two"}) {
        type(w->txtAdjust[4], QString::fromLatin1(bad));
        click(w->cmdAdjust[frmAdjust::kProceed]);
        EXPECT_EQ(messages->lastText(), "The input for the class size is invalid. Please check input.") << bad;
    }
    type(w->txtAdjust[4], "2");
    // Answers the question Adjust puts before it writes new classes; nothing may be on disk after
    // a No.
    messages->queueAnswer(MsgResult::No);
    click(w->cmdAdjust[frmAdjust::kProceed]);
    EXPECT_FALSE(QFileInfo::exists(out));
    messages->queueAnswer(MsgResult::Yes);
    click(w->cmdAdjust[frmAdjust::kProceed]);
    EXPECT_EQ(messages->lastText(), QStringLiteral("The adjusted file has been saved to ") + out + ".");
    const LFQData a = ReadBack(out);
    // The old classes of 10 and 11 reach from 9.5 to 11.5, so the first new class has its middle
    // at 10.5. The fish add up in pairs: 3 + 6 = 9, 9 + 4 = 13, and the last 1 stands alone.
    EXPECT_DOUBLE_EQ(a.header.SmallestML, 10.5);
    EXPECT_DOUBLE_EQ(a.header.ClassInterval, 2);
    EXPECT_EQ(a.header.Remarks, "src; class size adjusted from 1 to 2.");
    EXPECT_THAT(Column(a, 1), ElementsAre(9, 13, 1));
    EXPECT_EQ(a.numSamples(), 2);
}

// The number of records follows from the counts alone: 10 / 0.25 = 40 new classes for each old
// one, times 30,000 classes and one sample, makes 1,200,000.
TEST_F(ToolWindowTest, AdjustRefusesClassesFinerThanAFileMayHoldBeforeMakingThem)
{
    // 30,000 classes of 10 cm in classes of 0.25 cm: 1,200,000 records.
    const QString wide = MakeFile(dir_.path(), QStringLiteral("wide"), 15, 10,
                                  {{1, 1, 1999, std::vector<double>(30'000, 1.0)}});
    const QString out = path(QStringLiteral("adjusted.LFQ"));
    auto w = open<frmAdjust>("frmAdjust");
    ASSERT_TRUE(w);
    type(w->txtAdjust[0], wide);
    type(w->txtAdjust[5], out);
    type(w->txtAdjust[4], "0.25");
    messages->queueAnswer(MsgResult::Yes);
    click(w->cmdAdjust[frmAdjust::kProceed]);
    EXPECT_EQ(messages->lastText(), "The new file " + QDir::toNativeSeparators(out) +
                                        " would hold 1,200,000 frequency records (samples times classes), more than "
                                        "the 1,000,000 that a length-frequency file may hold. Nothing was written.");
    EXPECT_EQ(messages->messages().back().title, "File Too Large");
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_TRUE(w->isVisible());
}

// --------------------------------------------------------------- Smooth

TEST_F(ToolWindowTest, SmoothForcesTheExtensionAndRoundsHalfToEven)
{
    auto w = open<frmSmooth>("frmSmooth");
    ASSERT_TRUE(w);
    // A path chosen in the dialog has its extension replaced: smooth.txt becomes smooth.LFQ. A
    // name typed into the box is treated otherwise, as kept.lfq in the table above stays as typed.
    dialogs->queuePath(path(QStringLiteral("smooth.txt")));
    click(w->cmdSmooth[frmSmooth::kSave]);
    const QString out = path(QStringLiteral("smooth.LFQ"));
    EXPECT_EQ(w->txtSmooth[3]->text(), out);
    EXPECT_EQ(w->txtSmooth[1]->text(), "Sardinella");
    click(w->optSmooth[1]);
    click(w->cmdSmooth[frmSmooth::kProceed]);
    EXPECT_EQ(messages->lastText(), QStringLiteral("The file has been saved to ") + out + ".");
    const LFQData s = ReadBack(out);
    // An average over five classes needs two neighbours on either side, so of 10 to 14 only 12 is
    // left: (3 + 6 + 9 + 4 + 1) / 5 = 4.6, stored as 5.
    EXPECT_DOUBLE_EQ(s.header.SmallestML, 12);
    EXPECT_THAT(Column(s, 1), ElementsAre(5)); // 4.6
    EXPECT_EQ(s.numSamples(), 1);              // the trailing empty sample goes with its header
    EXPECT_EQ(s.samples.size(), 1u);
    EXPECT_EQ(s.header.Remarks, "src; File smoothed by 5 classes");
}

// Compares the area covered by the boxes before and after the window grows to twice its width and
// two and a half times its height. The extra height must go between the boxes and the buttons, not
// into gaps between the boxes.
TEST_F(ToolWindowTest, SmoothKeepsItsBoxesTogetherInALargerWindow)
{
    auto w = open<frmSmooth>("frmSmooth");
    ASSERT_TRUE(w);
    // The geometry is read only once the window is active and, after the resize, settled, so that
    // both rectangles come from a finished layout.
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(WaitActive(w.get()));
    const auto boxes = [&w] {
        return CoveredIn(*w, {w->txtSmooth[0], w->txtSmooth[1], w->txtSmooth[2], w->optSmooth[0], w->optSmooth[1],
                              w->txtSmooth[3]});
    };
    const QRect first = boxes();
    w->resize(w->width() * 2, w->height() * 5 / 2);
    SettleWindows();
    // The boxes cover the height they did, from the same top; the buttons
    // stand at the window's foot.
    const QRect large = boxes();
    EXPECT_EQ(large.top(), first.top());
    EXPECT_EQ(large.height(), first.height());
    QPushButton* proceed = w->cmdSmooth[frmSmooth::kProceed];
    // More than a third of the window's height must lie between the lowest box and the top of
    // Proceed, which shows that the gap, not the boxes, took up the new space.
    EXPECT_GT(proceed->mapTo(w.get(), QPoint(0, 0)).y(), large.bottom() + w->height() / 3);
    // And they work there.
    click(w->optSmooth[1]);
    EXPECT_TRUE(w->optSmooth[1]->isChecked());
}

// Makes the write itself fail after the user agreed to replace the file. The old file must survive
// byte for byte, and the window must stay usable so that Proceed can be tried again.
TEST_F(ToolWindowTest, AFailedWriteLeavesTheDestinationAndTheWindow)
{
    const QString out = MakeFile(dir_.path(), QStringLiteral("old"), 1, 1, {{1, 1, 1990, {42}}});
    const QByteArray before = FileBytes(out);
    auto w = open<frmSmooth>("frmSmooth");
    ASSERT_TRUE(w);
    type(w->txtSmooth[3], out);
    // The program folder is set for the whole process. It is put back straight after the click,
    // before the checks, because later writes in the same run need the templates again.
    const QString program = ProgramFolder();
    SetProgramFolder(path(QStringLiteral("nowhere"))); // no template to build from
    click(w->cmdSmooth[frmSmooth::kProceed]);
    SetProgramFolder(program);
    EXPECT_TRUE(messages->lastText().startsWith(QStringLiteral("The file ") + out + " could not be written. "))
        << messages->lastText().toStdString();
    // Guards the join between the reason and the sentence around it: no stop, bracket and stop in
    // a row.
    EXPECT_FALSE(messages->lastText().contains(QLatin1String(".)."))) << messages->lastText().toStdString();
    // The user has just agreed to replace that file: it is named as such.
    EXPECT_TRUE(messages->lastText().endsWith(QLatin1String(". The file was left as it was.")))
        << messages->lastText().toStdString();
    EXPECT_EQ(FileBytes(out), before);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->txtSmooth[3]->text(), out);
    // Enabled again, so that the user can try once more with the boxes unchanged.
    EXPECT_TRUE(w->cmdSmooth[frmSmooth::kProceed]->isEnabled());
}

// ----------------------------------------------------------------- Pool

TEST_F(ToolWindowTest, PoolSelectionRulesAndSavingOverTheSource)
{
    // Three samples out of date order: 10/1, 20/3 and 5/2. The list keeps the order of the file,
    // while the saved file is sorted by date, which the checks at the end rely on.
    const QString file = MakeFile(dir_.path(), QStringLiteral("pool"), 10, 1,
                                  {{10, 1, 1999, {1, 2}}, {20, 3, 1999, {3, 4}}, {5, 2, 1999, {5, 6}}});
    SetActiveFilePath(file);
    auto w = open<frmPool>("frmPool");
    ASSERT_TRUE(w);
    ASSERT_EQ(w->lstPool->count(), 3);
    EXPECT_EQ(w->lstPool->item(2)->text(), "Sample 3 (05/02/1999)");
    EXPECT_EQ(w->dtpPool->displayFormat(), "dd/MM/yyyy");
    EXPECT_FALSE(w->cmdPool[frmPool::kSaveAndExit]->isEnabled());
    clickItem(w->lstPool, 0);
    EXPECT_FALSE(w->cmdPool[frmPool::kPool]->isEnabled());
    clickItem(w->lstPool, 1);
    EXPECT_TRUE(w->cmdPool[frmPool::kPool]->isEnabled());
    // The proposed date is 15/2, which fits the mean of the days, (10 + 20) / 2, and of the
    // months, (1 + 3) / 2. Counting calendar days from 10 January to 20 March would give a middle
    // between 13 and 14 February.
    EXPECT_EQ(w->dtpPool->date(), QDate(1999, 2, 15));
    click(w->cmdPool[frmPool::kPool]);
    EXPECT_EQ(w->lstPool->item(0)->text(), "* Sample 1 (10/01/1999)");
    EXPECT_TRUE(w->cmdPool[frmPool::kSaveAndExit]->isEnabled());
    messages->clear();
    // A pooled row is marked with a star and cannot be chosen again; the click brings the message
    // and leaves the row unselected.
    clickItem(w->lstPool, 0);
    EXPECT_EQ(messages->lastText(), "Cannot select samples previously pooled.");
    EXPECT_FALSE(w->lstPool->item(0)->isSelected());
    type(w->txtPool[3], file);
    click(w->cmdPool[frmPool::kSaveAndExit]);
    EXPECT_EQ(messages->lastText(), QStringLiteral("The file has been saved to ") + file + ".");
    const LFQData p = ReadBack(file);
    // Two samples remain. Sample 3 of 5/2 comes first, the pool of 15/2 second, with the sums 1 +
    // 3 = 4 and 2 + 4 = 6.
    ASSERT_EQ(p.numSamples(), 2);
    EXPECT_EQ(p.samples[0].Sampling_Month, 2);
    EXPECT_EQ(p.samples[0].Sampling_Day, 5);
    EXPECT_EQ(p.samples[1].Sampling_Day, 15);
    EXPECT_THAT(Column(p, 2), ElementsAre(4, 6));
    EXPECT_EQ(p.header.Remarks, "src Some samples were pooled.");
}

// Pool saves the samples the file holds when Save File and Exit is pressed,
// not the copy it listed: frequencies another program changed since are
// pooled as changed; a sample added since has the samples listed again,
// nothing written, and the user asked to choose again.
TEST_F(ToolWindowTest, PoolSavesWhatTheFileHoldsWhenSaveIsPressed)
{
    const struct Case {
        const char* change;
        // Split at each semicolon followed by a space and run one statement at a time, so that
        // pair must not occur inside a statement.
        QString sql;
        // True where the samples listed are still those of the file, so the user's choice of rows
        // holds and the new frequencies are simply read. With a sample added, the list is filled
        // anew and the pools are dropped.
        bool sameSamples;
    } cases[] = {
        {"sample 1 ten times larger", QStringLiteral("UPDATE \"GLF_Measures\" SET \"Frequency\" = 10 * \"Frequency\" "
                                                     "WHERE \"SampleNo\" = 1"),
         true},
        {"a fourth sample", QStringLiteral("INSERT INTO \"Sample_LF\" (\"SampleNo\", \"Sampling_Day\", \"Sampling_Month\", "
                                           "\"Sampling_Year\") VALUES (4, 1, 6, 1999); INSERT INTO \"GLF_Measures\" "
                                           "VALUES (4, 10, 7), (4, 11, 8)"),
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        const QString file = MakeFile(dir_.path(), QStringLiteral("listed%1").arg(++n), 10, 1,
                                      {{10, 1, 1999, {1, 2}}, {20, 3, 1999, {3, 4}}, {5, 2, 1999, {5, 6}}});
        const QString out = path(QStringLiteral("pooled%1.LFQ").arg(n));
        SetActiveFilePath(file);
        auto w = open<frmPool>("frmPool");
        ASSERT_TRUE(w);
        ASSERT_EQ(w->lstPool->count(), 3);
        clickItem(w->lstPool, 0);
        clickItem(w->lstPool, 1);
        click(w->cmdPool[frmPool::kPool]);
        type(w->txtPool[3], out);
        {
            // Changes the file after the window has listed it and the pool is made, through a
            // connection closed again before Save is pressed.
            Database db(file);
            for (const QString& statement : c.sql.split(QStringLiteral("; ")))
                db.execute(statement);
        }
        messages->clear();
        messages->queueAnswer(MsgResult::Yes); // the file will be created
        click(w->cmdPool[frmPool::kSaveAndExit]);
        if (c.sameSamples) {
            // The pool adds the changed numbers: sample 1 now holds 10 and 20, and with the 3 and
            // 4 of sample 2 the sums are 13 and 24. The listed copy would have given 4 and 6.
            EXPECT_EQ(messages->lastText(), QStringLiteral("The file has been saved to ") + out + ".");
            // Sample 3 (5/2), then the pool of samples 1 and 2 (15/2).
            EXPECT_THAT(Column(ReadBack(out), 2), ElementsAre(10 * 1 + 3, 10 * 2 + 4));
        } else {
            EXPECT_EQ(messages->messages().back().title, "Samples Changed");
            EXPECT_FALSE(QFile::exists(out));
            ASSERT_EQ(w->lstPool->count(), 4);
            EXPECT_EQ(w->lstPool->item(0)->text(), "Sample 1 (10/01/1999)"); // no longer pooled
            EXPECT_TRUE(w->pools().empty());
        }
    }
}

// Covers choosing a range with Shift, and the question asked when a pool would carry the date of
// another sample or of an earlier pool. Each stage goes on from the selection and the pools the
// stage before it left, so their order cannot be changed.
TEST_F(ToolWindowTest, PoolAsksBeforeAPooledSampleSharesADateAndShiftClickSelectsARange)
{
    // The mean date of samples 1 and 2 is 15/02/1999, the date of sample 4.
    const QString file =
        MakeFile(dir_.path(), QStringLiteral("shared"), 10, 1,
                 {{10, 1, 1999, {1, 2}}, {20, 3, 1999, {3, 4}}, {5, 5, 1999, {5, 6}}, {15, 2, 1999, {7, 8}}});
    SetActiveFilePath(file);
    auto w = open<frmPool>("frmPool");
    ASSERT_TRUE(w);
    // The window has to be active for hasFocus() on the date box to be true later on.
    ASSERT_TRUE(ActivateWindow(w.get()));
    auto selectedRows = [&] {
        std::vector<int> rows;
        for (int i = 0; i < w->lstPool->count(); ++i)
            if (w->lstPool->item(i)->isSelected())
                rows.push_back(i);
        return rows;
    };
    auto shiftClickItem = [&](int row) {
        QTest::mouseClick(w->lstPool->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          w->lstPool->visualItemRect(w->lstPool->item(row)).center());
    };

    // A click, then a Shift+click, selects the rows between; a plain click
    // still takes one row out again.
    clickItem(w->lstPool, 0);
    shiftClickItem(2);
    EXPECT_THAT(selectedRows(), ElementsAre(0, 1, 2));
    clickItem(w->lstPool, 2);
    EXPECT_THAT(selectedRows(), ElementsAre(0, 1));
    ASSERT_EQ(w->dtpPool->date(), QDate(1999, 2, 15));

    // No: nothing is pooled, the selection stays and the date can be changed.
    messages->clear();
    messages->queueAnswer(MsgResult::No);
    click(w->cmdPool[frmPool::kPool]);
    ASSERT_EQ(messages->messages().size(), 1U);
    // A copy, because the record is cleared further down and a reference into it would not last.
    const MessageRecord asked = messages->messages().front();
    EXPECT_EQ(asked.buttons, MsgButtons::YesNo);
    EXPECT_EQ(asked.title, "Same Sampling Date");
    EXPECT_TRUE(asked.text.contains("Sample 4") && asked.text.contains("15/02/1999")) << asked.text.toStdString();
    EXPECT_TRUE(w->pools().empty());
    EXPECT_THAT(selectedRows(), ElementsAre(0, 1));
    // After No the cursor is put in the date box, the thing the user is to change.
    EXPECT_TRUE(w->dtpPool->hasFocus());

    // Another date: pooled without a question.
    w->dtpPool->setDate(QDate(1999, 2, 16));
    // No sample or pool stands at 16/2, so no question may come; the record, cleared here, must
    // still be empty after the click.
    messages->clear();
    click(w->cmdPool[frmPool::kPool]);
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
    ASSERT_EQ(w->pools().size(), 1U);

    // A range over pooled samples is refused once for all of them.
    clickItem(w->lstPool, 2);
    // The range runs upwards from row 2 to row 0, and rows 0 and 1 are already pooled. Both are
    // left out with a single message, and row 2 stays selected.
    shiftClickItem(0);
    EXPECT_THAT(selectedRows(), ElementsAre(2));
    EXPECT_EQ(messages->messages().size(), 1U);
    EXPECT_EQ(messages->lastText(), "Cannot select samples previously pooled.");
    clickItem(w->lstPool, 3);
    EXPECT_THAT(selectedRows(), ElementsAre(2, 3));

    // The date of the earlier pool, kept with Yes: both pools carry it.
    w->dtpPool->setDate(QDate(1999, 2, 16));
    messages->clear();
    messages->queueAnswer(MsgResult::Yes);
    click(w->cmdPool[frmPool::kPool]);
    ASSERT_EQ(messages->messages().size(), 1U);
    // Here the clash is with the first pool and not with a sample of the file, so the question
    // opens in other words.
    EXPECT_TRUE(messages->messages().front().text.startsWith("A sample pooled before"));
    ASSERT_EQ(w->pools().size(), 2U);
    type(w->txtPool[3], path("pooled.lfq"));
    click(w->cmdPool[frmPool::kSaveAndExit]);
    const LFQData p = ReadBack(path("pooled.lfq"));
    // The two pools stay separate samples although they share a date: 1 with 2, and 3 with 4, both
    // at 16/2.
    ASSERT_EQ(p.numSamples(), 2);
    for (const SampleSubheader& h : p.samples)
        EXPECT_EQ(QDate(h.Sampling_Year, h.Sampling_Month, h.Sampling_Day), QDate(1999, 2, 16));
}

// Three windows are given a file that is no database. Pool and Raise meet it on opening and must
// come up empty; the sample weights window has read a good file before, and must drop what it
// held.
TEST_F(ToolWindowTest, AnUnreadableSourceLeavesToolsEmpty)
{
    const QString broken = path(QStringLiteral("broken.LFQ"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database");
    f.close();
    SetActiveFilePath(broken);
    auto pool = open<frmPool>("frmPool");
    ASSERT_TRUE(pool);
    EXPECT_TRUE(messages->saw(CorruptedFileMessage(broken)));
    EXPECT_TRUE(pool->isVisible());
    EXPECT_EQ(pool->lstPool->count(), 0);
    EXPECT_FALSE(pool->cmdPool[frmPool::kSaveAndExit]->isEnabled());
    auto raise = open<frmRaise>("frmRaise");
    ASSERT_TRUE(raise);
    EXPECT_EQ(raise->lstRaise->count(), 0);
    // Selecting all of an empty list selects nothing, so Proceed must stay disabled.
    click(raise->chkRaise);
    EXPECT_FALSE(raise->cmdRaise[frmRaise::kProceed]->isEnabled());
    // Sample weights of another file are never kept for this one.
    SetActiveFilePath(source);
    auto weights = open<frmSampleWt>("frmSampleWt");
    ASSERT_TRUE(weights);
    // Shows that the good file was loaded, so that Compute being disabled further down is a change
    // and not the state the window opened in.
    EXPECT_TRUE(weights->cmdSample[frmSampleWt::kCompute]->isEnabled());
    dialogs->queuePath(broken);
    click(weights->cmdSample[frmSampleWt::kOpen]);
    EXPECT_FALSE(weights->cmdSample[frmSampleWt::kCompute]->isEnabled());
    EXPECT_FALSE(weights->cmdSample[frmSampleWt::kUpdate]->isEnabled());
    EXPECT_TRUE(weights->txtSample[1]->text().isEmpty());
}

// -------------------------------------------------------------- Convert

TEST_F(ToolWindowTest, ConvertOntoItsOwnSource)
{
    auto w = open<frmConvert>("frmConvert");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->txtConvert[0]->text(), source);
    type(w->txtConvert[6], source);
    // Parameters keep the decimals typed (at least two are shown) and are used as typed.
    struct Shown {
        const char* typed;
        const char* shown;
    } shownCases[] = {{"1", "1.00"}, {"0.004", "0.004"}, {"1.0234", "1.0234"}, {"2.5", "2.50"}, {"x", "x"}};
    // Each value is typed and the focus then moved to another box; by then the text has been
    // tidied. 1 becomes 1.00 and 2.5 becomes 2.50, while 0.004 and 1.0234 keep their digits and a
    // text that is no number is left alone.
    for (const Shown& c : shownCases) {
        type(w->txtConvert[4], c.typed);
        w->txtConvert[3]->setFocus();
        EXPECT_EQ(w->txtConvert[4]->text(), c.shown) << c.typed;
    }
    type(w->txtConvert[3], "1");
    type(w->txtConvert[4], "2.0034");
    // Box 5 is still empty, so this press is refused. It also shows that pressing Proceed does not
    // cut 2.0034 down to two decimals.
    click(w->cmdConvert[frmConvert::kProceed]);
    EXPECT_EQ(w->txtConvert[4]->text(), "2.0034");
    EXPECT_EQ(messages->lastText(), "Please complete the inputs before proceeding."); // f empty
    type(w->txtConvert[5], "x");
    click(w->cmdConvert[frmConvert::kProceed]);
    EXPECT_EQ(messages->lastText(), "The conversion parameters must be numbers. Please check the input.");
    type(w->txtConvert[5], "1");
    click(w->cmdConvert[frmConvert::kProceed]);
    EXPECT_EQ(messages->lastText(), QStringLiteral("The file has been saved to ") + source + ".");
    const LFQData c = ReadBack(source);
    // 1 + 2.0034 x 10 = 21.034. With e rounded to two decimals it would be 21, a difference this
    // comparison catches.
    EXPECT_FLOAT_EQ(static_cast<float>(c.header.SmallestML), 1 + 2.0034f * 10) << "e used with its four decimals";
    // Lengths a little over 2 apart fall into new classes 1 wide: 21.03, 23.04, 25.04, 27.04 and
    // 29.05 take the classes 1, 3, 5, 7 and 9, and those between are empty.
    EXPECT_THAT(Column(c, 1), ElementsAre(3, 0, 6, 0, 9, 0, 4, 0, 1));
    // The source's second sample has no fish and is not carried over, unlike in Correct and
    // Adjust, which keep it.
    EXPECT_EQ(c.numSamples(), 1);
    EXPECT_EQ(c.header.Remarks, "src; lengths adjusted");
}

// A parameter that two decimals would show as 0.00 must still count as given. All five classes
// fall into one, which holds 3 + 6 + 9 + 4 + 1 = 23 fish.
TEST_F(ToolWindowTest, ConvertUsesASmallParameterAsTyped)
{
    // e = 0.004 is not refused as missing: lengths 10 .. 14 become 1.04 .. 1.056,
    // all inside the first new class around 1.04.
    auto w = open<frmConvert>("frmConvert");
    ASSERT_TRUE(w);
    const QString out = path(QStringLiteral("small.LFQ"));
    type(w->txtConvert[6], out);
    type(w->txtConvert[3], "1");
    type(w->txtConvert[4], "0.004");
    type(w->txtConvert[5], "1");
    click(w->cmdConvert[frmConvert::kProceed]);
    EXPECT_EQ(messages->lastText(), QStringLiteral("The file has been saved to ") + out + ".");
    const LFQData c = ReadBack(out);
    EXPECT_FLOAT_EQ(static_cast<float>(c.header.SmallestML), 1 + 0.004f * 10);
    EXPECT_THAT(Column(c, 1), ElementsAre(23));
}

// Switching to the second model empties what was typed for the first, so the boxes are filled
// after the click. With 0.5 and 1, the smallest midlength 10 becomes 0.5 x 10^1 = 5.
TEST_F(ToolWindowTest, ConvertSecondModelEmptiesTheBoxesAndLocksF)
{
    auto w = open<frmConvert>("frmConvert");
    ASSERT_TRUE(w);
    type(w->txtConvert[3], "5");
    click(w->optConvert[1]);
    EXPECT_TRUE(w->txtConvert[3]->text().isEmpty());
    EXPECT_TRUE(w->txtConvert[5]->isReadOnly());
    const QString out = path(QStringLiteral("weight.LFQ"));
    type(w->txtConvert[6], out);
    type(w->txtConvert[3], "0.5");
    type(w->txtConvert[4], "1");
    click(w->cmdConvert[frmConvert::kProceed]);
    EXPECT_EQ(messages->lastText(), QStringLiteral("The file has been saved to ") + out + ".");
    EXPECT_DOUBLE_EQ(ReadBack(out).header.SmallestML, 5); // d W^e
}

// Convert and Pool onto their own source, whose samples hold every header
// field: the file keeps what the work leaves true, and a replace that drops
// a field says so in its question, however the destination was chosen.
TEST_F(ToolWindowTest, ConvertAndPoolOntoTheirSourceKeepTheSampleHeadersTheirWorkLeavesTrue)
{
    // The smallest midlength 12.05 has no exact binary form, so a detour through single precision
    // would show in the exact comparisons below.
    LFQData data = MakeData(12.05, 1, {{10, 1, 1999, {3, 6}}, {20, 3, 1999, {9, 4}}, {5, 2, 1999, {1, 2}}});
    FillEveryHeaderField(data);
    const QString file = WriteData(dir_.path(), QStringLiteral("headers"), data);
    SetActiveFilePath(file);
    // Read back from the file instead of taken from data, so that both sides of each later
    // comparison have gone through a file.
    const std::vector<SampleSubheader> original = ReadSubheaders(file);
    ASSERT_EQ(original.size(), 3u);
    ASSERT_EQ(original[1].Vessel, "Vessel 2");
    const QString exists =
        QStringLiteral("The file ") + file + QStringLiteral(" already exists. Do you want to replace it?");
    const QString dropsAB = exists + QStringLiteral(" The samples' a and b are not carried into the new file.");
    // Reads the first stored midlength straight from the table, past the reader, and gives -1 when
    // there is no row or no number. The database is opened read-only, so the check itself does not
    // change the file.
    const auto firstMidlength = [&file] {
        Database db(file, Database::Mode::ReadOnly);
        Statement st = db.prepare(QStringLiteral("SELECT \"Midlength\" FROM \"GLF_Measures\" ORDER BY rowid"));
        double v = 0;
        return st.step() && st.number(0, v) ? v : -1.0;
    };
    // Fills in the parameters only. The destination is typed by the caller, since it decides which
    // question comes.
    const auto convert = [&](const char* d, const char* e) {
        auto w = open<frmConvert>("frmConvert");
        type(w->txtConvert[3], QString::fromLatin1(d));
        type(w->txtConvert[4], QString::fromLatin1(e));
        type(w->txtConvert[5], "1");
        return w;
    };

    // The conversion that changes nothing keeps every field and the
    // smallest midlength as stored.
    {
        // 0 + 1 x L leaves every length as it is. The question must then be the plain one, with no
        // field named as lost.
        auto w = convert("0", "1");
        type(w->txtConvert[6], file);
        messages->clear();
        click(w->cmdConvert[frmConvert::kProceed]);
        // The first message is the question and the last the report of success, so the two ends of
        // the record are checked.
        EXPECT_EQ(messages->messages().front().text, exists);
        EXPECT_EQ(messages->lastText(), QStringLiteral("The file has been saved to ") + file + ".");
        EXPECT_EQ(ReadSubheaders(file), original);
        EXPECT_EQ(ReadBack(file).header.SmallestML, 12.05);
        EXPECT_EQ(firstMidlength(), 12.05);
    }
    // A real conversion keeps all but a and b, and says so before it
    // replaces the file: No leaves the file as it was; a destination chosen
    // with "..." is asked about all the same.
    {
        // Another file replaced keeps nothing of its own anyway: the plain question.
        const QString other = MakeFile(dir_.path(), QStringLiteral("other"), 10, 1, {{1, 1, 2000, {1}}});
        // The warning about a and b belongs to replacing the source itself. Here the same
        // conversion goes to another file, whose one sample gives way to the three of the source.
        auto elsewhere = convert("0.05", "1");
        type(elsewhere->txtConvert[6], other);
        messages->clear();
        click(elsewhere->cmdConvert[frmConvert::kProceed]);
        EXPECT_EQ(messages->messages().front().text,
                  QStringLiteral("The file ") + other + QStringLiteral(" already exists. Do you want to replace it?"));
        EXPECT_EQ(ReadSubheaders(other).size(), 3u);

        const QByteArray before = FileBytes(file);
        auto w = convert("0.05", "1");
        type(w->txtConvert[6], file);
        messages->clear();
        messages->queueAnswer(MsgResult::No);
        click(w->cmdConvert[frmConvert::kProceed]);
        EXPECT_EQ(messages->lastText(), dropsAB);
        EXPECT_EQ(FileBytes(file), before);
        // The same destination is now chosen through the dialog. The question must name the loss
        // all the same: picking the file there does not stand in for the answer.
        dialogs->queuePath(file);
        click(w->cmdConvert[frmConvert::kSave]);
        messages->clear();
        click(w->cmdConvert[frmConvert::kProceed]);
        ASSERT_FALSE(messages->messages().empty());
        EXPECT_EQ(messages->messages().front().text, dropsAB);
        EXPECT_EQ(messages->lastText(), QStringLiteral("The file has been saved to ") + file + ".");
        std::vector<SampleSubheader> expected = original;
        // The expected headers are the original ones without fields 11 and 12, a and b: a weight
        // reckoned from length with them would no longer fit the converted lengths.
        for (SampleSubheader& h : expected) {
            ClearHeaderField(h, 11);
            ClearHeaderField(h, 12);
        }
        EXPECT_EQ(ReadSubheaders(file), expected);
        // d as typed, not widened from a 32-bit number (0.0500000007).
        EXPECT_EQ(ReadBack(file).header.SmallestML, 12.05 + 0.05);
        // The smallest midlength in the header and the first midlength in the table are stored
        // apart, so both are checked.
        EXPECT_EQ(firstMidlength(), 12.05 + 0.05);
    }
    // Pool: samples 1 and 2 pooled keep what they share, sample 3 keeps all.
    const QString pooledFile = WriteData(dir_.path(), QStringLiteral("pool"), data);
    // A new file from the same data, since the conversions above have changed the first.
    SetActiveFilePath(pooledFile);
    auto w = open<frmPool>("frmPool");
    ASSERT_TRUE(w);
    clickItem(w->lstPool, 0);
    clickItem(w->lstPool, 1);
    // 15/2 lies after the 5/2 of sample 3, so the pool becomes the second sample of the file and
    // sample 3 the first.
    w->dtpPool->setDate(QDate(1999, 2, 15));
    click(w->cmdPool[frmPool::kPool]);
    type(w->txtPool[3], pooledFile);
    messages->clear();
    click(w->cmdPool[frmPool::kSaveAndExit]);
    ASSERT_FALSE(messages->messages().empty());
    EXPECT_EQ(messages->messages().front().text,
              QStringLiteral("The file ") + pooledFile +
                  " already exists. Do you want to replace it? The pooled samples' latitude, depth and vessel are not "
                  "carried into the new file: the samples "
                  "pooled differ in them. The pooled samples' sample weights are not carried into the new file: "
                  "a pool weighs what its samples weigh together.");
    EXPECT_EQ(messages->lastText(), QStringLiteral("The file has been saved to ") + pooledFile + ".");
    const std::vector<SampleSubheader> pooled = ReadSubheaders(pooledFile);
    ASSERT_EQ(pooled.size(), 2u);
    // Sample 3 was not pooled and keeps its fields; only its number changes, from 3 to 1, through
    // the sorting by date.
    SampleSubheader alone = original[2];
    alone.SampleNo = 1;
    EXPECT_EQ(pooled[0], alone);
    SampleSubheader pool = original[0];
    pool.SampleNo = 2;
    pool.Sampling_Day = 15;
    pool.Sampling_Month = 2;
    // Latitude, depth and vessel go because samples 1 and 2 differ in them: none against 12N, 10
    // against 20, Vessel 1 against Vessel 2. The sample weights, 2.5 and 5, go as well. The fields
    // both samples share are kept.
    for (int field : {7, 9, 14, 18})
        ClearHeaderField(pool, field);
    EXPECT_EQ(pooled[1], pool);
}

// ---------------------------------------------------------------- Raise

TEST_F(ToolWindowTest, RaiseSelectAllAndProportions)
{
    const QString out = path(QStringLiteral("raised.LFQ"));
    // One window goes through the selection, the refusals and the question in turn. Nothing may be
    // written until the last press, so the destination is checked for absence on the way.
    auto w = open<frmRaise>("frmRaise");
    ASSERT_TRUE(w);
    ASSERT_EQ(w->lstRaise->count(), 2);
    EXPECT_EQ(w->lstRaise->item(0)->text(), "Sample 1 (10/1/1999)");
    EXPECT_FALSE(w->cmdRaise[frmRaise::kProceed]->isEnabled());
    click(w->chkRaise);
    EXPECT_TRUE(w->cmdRaise[frmRaise::kProceed]->isEnabled());
    click(w->chkRaise);
    EXPECT_FALSE(w->cmdRaise[frmRaise::kProceed]->isEnabled());
    // A single row is enough for Raise, where Pool needs two.
    clickItem(w->lstRaise, 0);
    type(w->txtRaise[3], out);
    click(w->optRaise[2]);
    // None of these may pass as a constant: a text that merely begins like a number, a negative
    // number, 2e10 and an empty box.
    for (const char* bad : {"1-2", "-1", "2e10", ""}) {
        type(w->txtRaise[4], QString::fromLatin1(bad));
        click(w->cmdRaise[frmRaise::kProceed]);
        EXPECT_EQ(messages->lastText(), "The constant supplied is invalid. Please correct!") << bad;
    }
    // The first option works with the weights and the effort in the sample headers, which this
    // source leaves at 0, so the tool has nothing to raise by and names the sample.
    click(w->optRaise[0]);
    click(w->cmdRaise[frmRaise::kProceed]);
    EXPECT_TRUE(messages->lastText().startsWith("The total weight and/or measure of fishing effort of sample 1 is "
                                                "set to 0."))
        << messages->lastText().toStdString() << w->cmdRaise[frmRaise::kProceed]->isEnabled();
    click(w->chkRaise);
    // The fourth option turns frequencies into shares of the sample's total. Sample 2 has no fish,
    // its total is 0 and no share can be formed, so it is refused by name.
    click(w->optRaise[3]);
    click(w->cmdRaise[frmRaise::kProceed]);
    EXPECT_TRUE(messages->lastText().contains("sample 2")) << messages->lastText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
    clickItem(w->lstRaise, 1); // deselect the empty sample
    // A file that does not exist yet is asked about as well when its name was typed, and No must
    // leave it unmade.
    messages->queueAnswer(MsgResult::No);
    click(w->cmdRaise[frmRaise::kProceed]);
    EXPECT_EQ(messages->lastText(), QStringLiteral("The file ") + out + " will be created. Proceed?");
    EXPECT_FALSE(QFileInfo::exists(out));
    messages->queueAnswer(MsgResult::Yes);
    click(w->cmdRaise[frmRaise::kProceed]);
    EXPECT_EQ(messages->lastText(), QStringLiteral("The file has been saved to ") + out + ".");
    const LFQData r = ReadBack(out);
    // The sample holds 3 + 6 + 9 + 4 + 1 = 23 fish, so each class is divided by 23. The tolerance
    // is for storage in single precision.
    EXPECT_THAT(Column(r, 1),
                Pointwise(DoubleNear(1e-6), std::vector<double>{3.0 / 23, 6.0 / 23, 9.0 / 23, 4.0 / 23, 1.0 / 23}));
    // The sample that was not selected is written too, with its header, and so the file still
    // holds two.
    ASSERT_EQ(r.numSamples(), 2);
    EXPECT_EQ(r.samples[1].Area, "Area 2");
    EXPECT_EQ(r.header.Remarks, "src; Frequencies adjusted");
}

// Frequencies a tool passes through keep every digit read (a file made
// elsewhere may hold numbers no 32-bit float holds); those it computes are
// stored rounded as always.
TEST_F(ToolWindowTest, MergeAndRaiseKeepEveryDigitOfTheFrequenciesTheyDoNotCompute)
{
    // Both lists have numbers with more digits than single precision holds, about seven, so a
    // single pass through float changes them and the exact comparisons fail.
    const std::vector<double> raised{0.7, 3.3333333333, 12.345678901};
    const std::vector<double> fine{0.1, 23.456789012345, 1.23456789012};
    const QString precise = WriteData(dir_.path(), QStringLiteral("precise"),
                                      MakeData(10, 1, {{1, 1, 1999, raised}, {2, 1, 1999, fine}}),
                                      FrequencyPrecision::AsGiven);
    // Checked first, so that a digit lost further down is the tool's doing and not the fixture's.
    ASSERT_EQ(Column(ReadBack(precise), 2), fine);
    // The merged file runs over the source's five classes, 10 to 14, while these samples fill
    // three; the two added classes are cut off. Taking the smaller of 3 and the length keeps the
    // range inside a shorter list.
    const auto firstThree = [](const LFQData& d, int s) {
        const std::vector<double> all = Column(d, s);
        return std::vector<double>(all.begin(), all.begin() + std::min<std::ptrdiff_t>(3, std::ssize(all)));
    };
    SetActiveFilePath(precise);
    {
        const QString out = path(QStringLiteral("merged.LFQ"));
        auto w = open<frmMerge>("frmMerge");
        ASSERT_TRUE(w);
        type(w->txtMerge[1], source);
        type(w->txtMerge[2], out);
        click(w->cmdMerge[frmMerge::kProceed]);
        ASSERT_TRUE(messages->lastText().startsWith("Merging process completed")) << messages->lastText().toStdString();
        const LFQData m = ReadBack(out);
        ASSERT_EQ(m.numSamples(), 4);
        // By date: 1/1 and 2/1 of this file, then the source's 10/1 and 20/3.
        EXPECT_EQ(firstThree(m, 1), raised);
        EXPECT_EQ(firstThree(m, 2), fine);
    }
    {
        const QString out = path(QStringLiteral("raised.LFQ"));
        auto w = open<frmRaise>("frmRaise");
        ASSERT_TRUE(w);
        clickItem(w->lstRaise, 0);
        type(w->txtRaise[3], out);
        click(w->optRaise[2]);
        type(w->txtRaise[4], "1.5");
        messages->queueAnswer(MsgResult::Yes);
        click(w->cmdRaise[frmRaise::kProceed]);
        ASSERT_EQ(messages->lastText(), QStringLiteral("The file has been saved to ") + out + ".");
        const LFQData r = ReadBack(out);
        EXPECT_EQ(Column(r, 2), fine); // not selected
        // The expected value takes the same road as the stored one: multiplied in double, then
        // rounded once to float. For the first class that is 1.5 x 0.7 = 1.05 in single precision.
        for (int c = 1; c <= 3; ++c) // raised: a computed frequency, stored in single precision
            EXPECT_EQ(r.freq(1, c), static_cast<double>(static_cast<float>(1.5 * raised[c - 1]))) << c;
    }
}

// A result beyond what the reader takes is refused, named, and written nowhere.
TEST_F(ToolWindowTest, ResultsBeyondWhatTheReaderTakesAreNotWritten)
{
    // A steep ogive (L50 30, L75 30.5) divides the 10 cm class by about 1e-19.
    const QString steep =
        MakeFile(dir_.path(), QStringLiteral("steep"), 10, 2, {{1, 1, 2000, {5, 3, 30}}}, QStringLiteral("r"));
    // On the logistic curve the ratio of kept to lost fish falls to a third for every 0.5 cm below
    // 30. At 10 that is 40 steps, about 8e-20, and 5 fish divided by it would be about 6e19, far
    // over the 1e15 a file may hold.
    SetActiveFilePath(steep);
    const QByteArray steepBytes = FileBytes(steep);
    {
        auto w = open<frmCorrect>("frmCorrect");
        ASSERT_TRUE(w);
        click(w->optCorrect[1]);
        type(w->txtCorrect[2], "30");
        type(w->txtCorrect[3], "30.5");
        type(w->txtCorrect[6], steep);
        messages->clear();
        click(w->cmdCorrect[frmCorrect::kProceed]);
        // One message only: the result is refused before the user is asked to replace the file.
        ASSERT_EQ(messages->messages().size(), 1u) << messages->lastText().toStdString();
        EXPECT_TRUE(messages->lastText().startsWith("The frequency of sample 1 in the class of midlength 10 would be "))
            << messages->lastText().toStdString();
        EXPECT_TRUE(messages->lastText().endsWith("Nothing was written."));
        EXPECT_EQ(messages->messages()[0].title, "Invalid Data");
    }
    EXPECT_EQ(FileBytes(steep), steepBytes);

    // 120,000 fish in the second class raised by 1e10.
    const QString big =
        MakeFile(dir_.path(), QStringLiteral("big"), 10, 1, {{1, 1, 2000, {7, 120000, 3}}}, QStringLiteral("r"));
    // 120,000 x 1e10 is 1.2e15 and over the limit, while the 7 fish of the first class give 7e10
    // and pass. The message must therefore name midlength 11 and not the first class.
    SetActiveFilePath(big);
    const QString out = path(QStringLiteral("raised.LFQ"));
    {
        auto w = open<frmRaise>("frmRaise");
        ASSERT_TRUE(w);
        click(w->chkRaise);
        type(w->txtRaise[3], out);
        click(w->optRaise[2]);
        type(w->txtRaise[4], "10000000000");
        messages->clear();
        messages->queueAnswer(MsgResult::Yes); // the file will be created
        click(w->cmdRaise[frmRaise::kProceed]);
        EXPECT_TRUE(messages->lastText().startsWith("The frequency of sample 1 in the class of midlength 11 would be "))
            << messages->lastText().toStdString();
        // The largest a file holds still goes through: 1e15 / 120,000 fish.
        type(w->txtRaise[4], "8000000000");
        // The refused run created no file, so the question about creating it comes again and needs
        // its own answer. 120,000 x 8e9 = 9.6e14 is just within 1e15.
        messages->queueAnswer(MsgResult::Yes);
        click(w->cmdRaise[frmRaise::kProceed]);
        EXPECT_EQ(messages->lastText(), QStringLiteral("The file has been saved to ") + out + ".");
    }
    // Near 9.6e14 neighbouring single-precision numbers are about 6.7e7 apart, so a tolerance of
    // 1e9 is wide enough for the rounding and still tiny beside the largest value.
    EXPECT_THAT(Column(ReadBack(out), 1),
                Pointwise(DoubleNear(1e9), std::vector<double>{7 * 8e9, 120000 * 8e9, 3 * 8e9}));
}

// -------------------------------------------------------- Sample weights

TEST_F(ToolWindowTest, SampleWeightsComputeUpdateAndPrint)
{
    // The classes of 10.5 and 11.5 run from 10 to 12. The second sample has no fish, so its total
    // weight must come out as 0 and its mean weight be left blank.
    const QString file =
        MakeFile(dir_.path(), QStringLiteral("weights"), 10.5, 1, {{5, 3, 1998, {2, 2}}, {6, 3, 1998, {0, 0}}});
    SetActiveFilePath(file);
    auto w = open<frmSampleWt>("frmSampleWt");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->txtSample[4]->text(), "11.5");
    // Update writes the results of a Compute, so it stays disabled until one has succeeded; a
    // failed one does not enable it.
    EXPECT_FALSE(w->cmdSample[frmSampleWt::kUpdate]->isEnabled());
    type(w->txtSample[6], "0.01");
    // The mean weight of a class is an integral of a L^b over the class, with b + 1 in the
    // divisor; -1 would divide by 0.
    type(w->txtSample[7], "-1");
    click(w->cmdSample[frmSampleWt::kCompute]);
    EXPECT_TRUE(messages->lastText().contains("b cannot be -1"));
    EXPECT_FALSE(w->cmdSample[frmSampleWt::kUpdate]->isEnabled());
    type(w->txtSample[7], "3");
    click(w->cmdSample[frmSampleWt::kCompute]);
    ASSERT_EQ(w->spdClass->rowCount(), 2);
    // For 10 to 11: 0.01 x (11^4 - 10^4) / 4 = 11.60. For 11 to 12: 0.01 x (12^4 - 11^4) / 4 =
    // 15.24. Taking 0.01 x 10.5^3 at the middle of the class would give 11.58 instead.
    EXPECT_EQ(w->spdClass->item(0, 1)->text(), "11.60");
    EXPECT_EQ(w->spdClass->item(1, 1)->text(), "15.24");
    EXPECT_EQ(w->spdSample->item(0, 0)->text(), "5/3/1998");
    EXPECT_EQ(w->spdSample->item(0, 1)->text(), "4.00");
    // 2 fish of 11.60 and 2 of 15.24 weigh 53.68 together, and 53.68 / 4 fish is the mean of
    // 13.42.
    EXPECT_EQ(w->spdSample->item(0, 2)->text(), "53.68");
    EXPECT_EQ(w->spdSample->item(0, 3)->text(), "13.42");
    EXPECT_TRUE(w->spdSample->item(1, 3)->text().isEmpty()); // no fish, no mean weight
    // Changing a box after Compute does not change what Update writes.
    type(w->txtSample[7], "2.5");
    click(w->cmdSample[frmSampleWt::kUpdate]);
    EXPECT_EQ(messages->lastText(), "Sample weights for all samples were replaced with the computed values.");
    const std::vector<SampleSubheader> rows = ReadSubheaders(file);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NEAR(rows[0].Wt_Sample, 53.68, 1e-9);
    // a and b as typed, not widened from single precision (0.009999999776...).
    EXPECT_EQ(rows[0].LW_a, 0.01);
    // Both rows get a and b, the sample without fish too.
    EXPECT_EQ(rows[1].LW_a, 0.01);
    EXPECT_EQ(rows[0].LW_b, 3);
    // No fish weigh 0, so the total is written as 0 while the mean on the screen stays blank.
    EXPECT_EQ(rows[1].Wt_Sample, 0);
    EXPECT_EQ(rows[0].Area, "Area 1");
    // The frequencies come through an Update unchanged; it replaces header fields.
    EXPECT_THAT(Column(ReadBack(file), 1), ElementsAre(2, 2));
    // The same weights again: the file keeps every byte (results computed from it stay current).
    const QByteArray written = FileBytes(file);
    click(w->cmdSample[frmSampleWt::kUpdate]);
    EXPECT_EQ(messages->lastText(), "Sample weights for all samples were replaced with the computed values.");
    EXPECT_EQ(FileBytes(file), written);

    // GTEST_SKIP leaves the test here, so the checks on the printout come last and those on the
    // file have all run by then.
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is needed to read the printout back";
    ScopedScriptedPrintDialog printing;
    const QString pdf = path(QStringLiteral("weights.pdf"));
    printing->queuePrint(pdf);
    click(w->cmdSample[frmSampleWt::kPrint]);
    // The printout opens as every report does (program, title, date), names
    // its file and the a and b of the run (not the box edited since) with the
    // units, above the tables.
    const QString text = PdfText(pdf);
    // The patterns allow a run of spaces between a caption and its value, since columns come out
    // of the PDF as text with gaps of varying width.
    const auto has = [&](const QString& pattern) { return text.contains(QRegularExpression(pattern)); };
    const QStringList lines = text.trimmed().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0].trimmed().toStdString(), "Tanvo II: Orv-Tessik Stock Assessment Tools") << text.toStdString();
    EXPECT_EQ(lines[1].trimmed().toStdString(), "Sample Weight Estimation");
    EXPECT_TRUE(lines[2].trimmed().contains(QRegularExpression("^Report Generated: \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$")))
        << lines[2].toStdString();
    EXPECT_TRUE(text.contains(QFileInfo(file).fileName()));
    EXPECT_TRUE(has("a:\\s+0\\.01\\b"));
    EXPECT_TRUE(has("b:\\s+3\\b"));
    EXPECT_FALSE(has("b:\\s+2\\.5"));
    EXPECT_TRUE(has("Unit of length \\(L, Class\\):\\s+" + w->txtSample[5]->text()));
    // The first row of the sample table: number, date, fish, total weight and mean weight, as
    // shown on the screen.
    EXPECT_TRUE(has("1\\s+5/3/1998\\s+4\\.00\\s+53\\.68\\s+13\\.42"));
}

// ------------------------------------------------------ menus and checks

TEST_F(ToolWindowTest, SampleWeightsShowTheClassesOfAFileInMetresApart)
{
    // Classes of a millimetre kept in metres from 0.0125 m, which two
    // decimals show as 0.01 each: shown with the digits of the same classes
    // in millimetres (12.50).
    LFQData metres = MakeData(0.0125, 0.001, {{5, 3, 1998, {2, 3, 1}}}, QStringLiteral("src"));
    // Set after MakeData, which writes cm; the unit is what tells the window how fine the classes
    // are in millimetres.
    metres.header.Unit = QStringLiteral("m");
    const QString file = WriteData(dir_.path(), QStringLiteral("metres"), metres);
    SetActiveFilePath(file);
    auto w = open<frmSampleWt>("frmSampleWt");
    ASSERT_TRUE(w);
    type(w->txtSample[6], "0.01");
    type(w->txtSample[7], "3");
    click(w->cmdSample[frmSampleWt::kCompute]);
    ASSERT_EQ(w->spdClass->rowCount(), 3) << messages->lastText().toStdString();
    QStringList shown;
    for (int r = 0; r < 3; ++r)
        shown << w->spdClass->item(r, 0)->text();
    // Millimetres are shown with two decimals and a metre is a thousand of them, which makes five
    // decimals in metres: 0.01250, 0.01350, 0.01450.
    EXPECT_EQ(shown, (QStringList{"0.01250", "0.01350", "0.01450"}));
}

// Adjust shows the old class size with two decimals, or with those of the
// same classes in millimetres where they are finer than a quarter of the
// file's unit: classes of a millimetre kept in metres are 0.00100 wide
// (1.00 mm), not 0.00; of 0.1 cm, 0.100.
TEST_F(ToolWindowTest, AdjustShowsTheOldClassSizeAsItIs)
{
    // 0.25 is not finer than a quarter and keeps two decimals. 0.1 cm is 1.00 mm, which takes one
    // decimal more in cm, so 0.100; 0.0005 m is 0.50 mm, which takes three more in metres, so
    // 0.00050.
    const struct {
        const char* unit;
        double size;
        const char* shown;
    } cases[] = {{"cm", 2, "2.00"},        {"cm", 0.25, "0.25"}, {"m", 0.001, "0.00100"},
                 {"m", 0.0005, "0.00050"}, {"cm", 0.1, "0.100"}, {"mm", 1, "1.00"}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // The smallest midlength is ten times the class size, so the files stay alike in shape
        // whatever the unit.
        LFQData data = MakeData(10 * c.size, c.size, {{5, 3, 1998, {2, 3, 1}}}, QStringLiteral("src"));
        data.header.Unit = QString::fromLatin1(c.unit);
        SetActiveFilePath(WriteData(dir_.path(), QStringLiteral("size%1").arg(++n), data));
        auto w = open<frmAdjust>("frmAdjust");
        ASSERT_TRUE(w);
        EXPECT_EQ(w->txtAdjust[3]->text(), c.shown);
    }
}

// Goes through the menu items and the windows they open inside the main window, first with a
// length-frequency file active and then with a file of another type. The test holds plain pointers
// to these windows and closes them by their own buttons.
TEST_F(ToolWindowTest, EveryMenuItemOpensItsToolWithTheActiveFile)
{
    auto main = std::make_unique<frmMain>();
    main->show();
    SetActiveFilePath(source); // the main window starts without an active file
    struct Case {
        const char* action;
        const char* window;
        // Each tool keeps its boxes in an array of its own class, so a small function per row
        // fetches box 0, the source.
        std::function<QString(QWidget*)> sourceBox;
    } cases[] = {
        {"SMMenu(0)", "frmMerge", [](QWidget* w) { return static_cast<frmMerge*>(w)->txtMerge[0]->text(); }},
        {"SMMenu(1)", "frmCorrect", [](QWidget* w) { return static_cast<frmCorrect*>(w)->txtCorrect[0]->text(); }},
        {"SMMenu(2)", "frmAdjust", [](QWidget* w) { return static_cast<frmAdjust*>(w)->txtAdjust[0]->text(); }},
        {"SMMenu(3)", "frmSmooth", [](QWidget* w) { return static_cast<frmSmooth*>(w)->txtSmooth[0]->text(); }},
        {"SMMenu(4)", "frmPool", [](QWidget* w) { return static_cast<frmPool*>(w)->txtPool[0]->text(); }},
        {"SMMenu(5)", "frmConvert", [](QWidget* w) { return static_cast<frmConvert*>(w)->txtConvert[0]->text(); }},
        {"SMMenu(6)", "frmRaise", [](QWidget* w) { return static_cast<frmRaise*>(w)->txtRaise[0]->text(); }},
        {"SampWtMenu", "frmSampleWt", [](QWidget* w) { return static_cast<frmSampleWt*>(w)->txtSample[0]->text(); }},
    };
    for (const Case& c : cases) {
        // Cleared so that the check for silence at the end of the round covers this one menu item.
        messages->clear();
        main->action(QString::fromLatin1(c.action))->trigger();
        QWidget* w = main->analysisWindow(QString::fromLatin1(c.window));
        ASSERT_TRUE(w) << c.window;
        // The exact class is compared ahead of sourceBox, whose static_cast has no check of its
        // own.
        EXPECT_EQ(w->metaObject()->className(), QByteArray(c.window));
        EXPECT_EQ(c.sourceBox(w), source) << c.window;
        EXPECT_TRUE(messages->messages().empty()) << c.window;
    }
    // Another type: the warning first; Merge and Correct take the path as it is.
    const QString other = path(QStringLiteral("ages.LAA"));
    // Nothing is created at this path; Correct, opened below, shows it all the same.
    SetActiveFilePath(other);
    // Each closed with its own Cancel or Close button.
    for (const Case& c : cases)
        if (QWidget* w = main->analysisWindow(QString::fromLatin1(c.window)))
            for (QPushButton* b : w->findChildren<QPushButton*>())
                if (b->text() == "&Cancel" || b->text() == "&Close") {
                    // One click per window, then out of the loop: the window is on its way to
                    // being deleted, and its buttons with it.
                    click(b);
                    break;
                }
    // Windows closed this way are deleted later, by an event that has to be sent by hand here, as
    // no event loop runs in the test. Without this line they could still be in the list.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A tool that closes itself leaves no empty frame behind.
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    // Yes goes on past the warning. What the tools do next differs: Correct puts the path in its
    // box, Smooth leaves the box empty.
    messages->queueAnswer(MsgResult::Yes);
    main->action(QStringLiteral("SMMenu(1)"))->trigger();
    EXPECT_TRUE(messages->saw(QStringLiteral("WARNING! No active length frequency file loaded.")));
    QWidget* correct = main->analysisWindow(QStringLiteral("frmCorrect"));
    ASSERT_TRUE(correct);
    EXPECT_EQ(static_cast<frmCorrect*>(correct)->txtCorrect[0]->text(), other);
    messages->queueAnswer(MsgResult::Yes);
    main->action(QStringLiteral("SMMenu(3)"))->trigger();
    QWidget* smooth = main->analysisWindow(QStringLiteral("frmSmooth"));
    ASSERT_TRUE(smooth);
    EXPECT_TRUE(static_cast<frmSmooth*>(smooth)->txtSmooth[0]->text().isEmpty());
}

// Each window is used twice: first with its source and no destination, then with a source that
// does not exist. It must stay open through both and write nothing.
TEST_F(ToolWindowTest, MissingInputsAndMissingSourcesGetEachToolsMessage)
{
    const QString absent = path(QStringLiteral("absent.LFQ"));
    const QString out = path(QStringLiteral("out.LFQ"));
    // Each case: the window, how to leave its inputs incomplete, how to name a missing source, and Proceed.
    struct Case {
        const char* window;
        const char* incomplete;
        // Called twice on the same window, so it must put its boxes right from whatever state the
        // first round left.
        std::function<void(QWidget*, const QString& source, const QString& destination)> fill;
        std::function<void(QWidget*)> proceed;
    } cases[] = {
        {"frmCorrect", "Invalid or incomplete input. Please check.",
         [](QWidget* w, const QString& s, const QString& d) {
             auto* f = static_cast<frmCorrect*>(w);
             type(f->txtCorrect[0], s);
             // Left empty in both rounds. In the second the message is about the missing source,
             // so that is looked for ahead of the probabilities.
             type(f->txtCorrect[1], QString()); // the probability file box left empty
             type(f->txtCorrect[6], d);
         },
         [](QWidget* w) { click(static_cast<frmCorrect*>(w)->cmdCorrect[frmCorrect::kProceed]); }},
        {"frmAdjust", "Please complete inputs before proceeding.",
         [](QWidget* w, const QString& s, const QString& d) {
             auto* f = static_cast<frmAdjust*>(w);
             type(f->txtAdjust[0], s);
             type(f->txtAdjust[4], "2");
             type(f->txtAdjust[5], d);
         },
         [](QWidget* w) { click(static_cast<frmAdjust*>(w)->cmdAdjust[frmAdjust::kProceed]); }},
        {"frmSmooth", "Please complete inputs before proceeding.",
         [](QWidget* w, const QString& s, const QString& d) {
             auto* f = static_cast<frmSmooth*>(w);
             type(f->txtSmooth[0], s);
             type(f->txtSmooth[3], d);
         },
         [](QWidget* w) { click(static_cast<frmSmooth*>(w)->cmdSmooth[frmSmooth::kProceed]); }},
        {"frmConvert", "Please complete the inputs before proceeding.",
         [](QWidget* w, const QString& s, const QString& d) {
             auto* f = static_cast<frmConvert*>(w);
             type(f->txtConvert[0], s);
             // 0 counts as a parameter given; with it the first round fails for the missing
             // destination alone.
             type(f->txtConvert[3], "0");
             type(f->txtConvert[4], "2");
             type(f->txtConvert[5], "1");
             type(f->txtConvert[6], d);
         },
         [](QWidget* w) { click(static_cast<frmConvert*>(w)->cmdConvert[frmConvert::kProceed]); }},
        {"frmRaise", "Please complete the inputs for source and destination file before proceeding.",
         [](QWidget* w, const QString& s, const QString& d) {
             auto* f = static_cast<frmRaise*>(w);
             // A second click would take the selection away again, so the box is ticked only when
             // it is not ticked yet.
             if (!f->chkRaise->isChecked())
                 click(f->chkRaise);
             type(f->txtRaise[0], s);
             type(f->txtRaise[3], d);
         },
         [](QWidget* w) { click(static_cast<frmRaise*>(w)->cmdRaise[frmRaise::kProceed]); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        auto w = open<QWidget>(c.window);
        ASSERT_TRUE(w);
        c.fill(w.get(), source, QString());
        c.proceed(w.get());
        EXPECT_EQ(messages->lastText(), QString::fromLatin1(c.incomplete));
        messages->clear();
        c.fill(w.get(), absent, out);
        // A window that reads its source when the path is typed refuses it
        // there, by name; Raise then has no samples to raise and Proceed is
        // unavailable, the others refuse again when Proceed reads the source.
        const bool readsTyped = QLatin1String(c.window) != QLatin1String("frmCorrect");
        EXPECT_EQ(messages->saw(absent), readsTyped);
        c.proceed(w.get());
        // The click on Raise's disabled button does nothing, so the last message is still the one
        // that came from typing.
        if (QLatin1String(c.window) == QLatin1String("frmRaise"))
            EXPECT_TRUE(messages->lastText().contains(absent)) << messages->lastText().toStdString();
        else
            EXPECT_EQ(messages->lastText(), "Source file cannot be located. Please check the input.");
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

// Each tool runs twice onto the same name. The first run finds nothing there and writes; the
// second finds its own file and must ask. A bare name is resolved beside the source and not
// against the current folder of the process, which is checked too.
TEST_F(ToolWindowTest, EveryToolWritesABareNameBesideItsSourceAndAsksBeforeReplacingATypedFile)
{
    // For Merge, which needs a second source; its classes match those of the active file.
    const QString second = MakeFile(dir_.path(), QStringLiteral("second"), 10, 1, {{1, 2, 2000, {1, 1, 1, 1, 1}}});
    const std::vector<ToolCase> cases = everyToolWriting(second);
    for (const ToolCase& c : cases) {
        SCOPED_TRACE(c.window);
        const QString typed = QString::fromLatin1(c.typed);
        const QString written = path(QString::fromLatin1(c.written));
        const QString question = QStringLiteral("The file ") + written +
                                 QStringLiteral(" already exists. Do you want to replace it?");
        {
            // The block ends the first window before the second is opened.
            auto w = open<QWidget>(c.window);
            ASSERT_TRUE(w);
            messages->clear();
            c.fill(w.get());
            c.proceed(w.get(), typed);
            EXPECT_FALSE(messages->saw(question));
            EXPECT_TRUE(messages->lastText().contains(written)) << messages->lastText().toStdString();
            EXPECT_FALSE(w->isVisible());
        }
        // The file opens with the program's reader and carries the source's species, so the tool's
        // data did reach it.
        EXPECT_EQ(ReadBack(written).header.SpeciesName, "Sardinella");
        EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(typed)));
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("kept.LFQ"))));

        // The same name typed again names an existing file: No writes
        // nothing and leaves the window open; Yes replaces the file.
        const QByteArray before = FileBytes(written);
        auto w = open<QWidget>(c.window);
        ASSERT_TRUE(w);
        c.fill(w.get());
        // No first: it leaves the window open for the Yes round, and the boxes filled once serve
        // both.
        for (const MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
            SCOPED_TRACE(answer == MsgResult::Yes ? "Yes" : "No");
            messages->clear();
            // The tool's own questions come before the replace question, so their answers go into
            // the queue first.
            for (int i = 0; i < c.ownQuestions; ++i)
                messages->queueAnswer(MsgResult::Yes);
            messages->queueAnswer(answer);
            c.proceed(w.get(), typed);
            // (Pool's question goes on to name the area its samples differ in.)
            EXPECT_EQ(std::count_if(messages->messages().begin(), messages->messages().end(),
                                    [&](const auto& m) { return m.text.startsWith(question); }),
                      1);
            if (answer == MsgResult::No) {
                EXPECT_EQ(FileBytes(written), before);
                EXPECT_TRUE(w->isVisible());
            } else {
                EXPECT_TRUE(messages->lastText().contains(written)) << messages->lastText().toStdString();
                EXPECT_FALSE(w->isVisible());
            }
        }
    }
}

// A tool that writes over its own source rests on what it read: a commit of
// another program made after the read (here while the question whether to
// replace the file is open) is kept, nothing is written and the user is told
// so; without one, the tool writes. Merge refuses its sources as its
// destination outright (MergeRefusals).
TEST_F(ToolWindowTest, AToolOverItsOwnSourceKeepsACommitMadeAfterItsRead)
{
    int n = 0;
    // Merge's row is skipped below, so the empty path given for its second file is not used.
    for (const ToolCase& c : everyToolWriting(QString())) {
        if (std::string(c.window) == "frmMerge")
            continue;
        // The run without a commit is the control: it shows that the refusal comes from the other
        // program's change and not from writing over the source as such.
        for (const bool committed : {true, false}) {
            SCOPED_TRACE(std::string(c.window) + (committed ? ", committed after the read" : ", alone"));
            const QString file = MakeFile(dir_.path(), QStringLiteral("own%1").arg(++n), 10, 1,
                                          {{10, 1, 1999, {3, 6, 9, 4, 1}}, {20, 3, 1999, {0, 0, 0, 0, 0}}});
            SetActiveFilePath(file);
            auto w = open<QWidget>(c.window);
            ASSERT_TRUE(w);
            c.fill(w.get());
            messages->clear();
            // The loop runs one time more than ownQuestions, for the replace question that follows
            // them.
            for (int i = 0; i <= c.ownQuestions; ++i)
                messages->queueAnswer(MsgResult::Yes); // the tool's own questions, then Yes to the replace
            const QString question = QStringLiteral("The file ") + file +
                                     QStringLiteral(" already exists. Do you want to replace it?");
            QByteArray theirs;
            {
                // Called with each message as it comes up, which places the foreign commit between
                // the tool's read and its write. It lives for this one call of proceed.
                const MessageTap anotherProgram([&](const MessageRecord& m) {
                    // (Pool's question goes on to name what the new file lacks.)
                    if (!m.text.startsWith(question) || !committed)
                        return;
                    // A connection of its own through the bare SQLite library, as another program
                    // would have. It is closed before the bytes are taken, so that theirs holds
                    // the finished commit.
                    sqlite3* db = nullptr;
                    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE,
                                              nullptr),
                              SQLITE_OK);
                    // Changes the 6 fish of midlength 11 to 60, a value the source did not hold,
                    // so it can be known again in the file afterwards.
                    EXPECT_EQ(sqlite3_exec(db,
                                           "UPDATE \"GLF_Measures\" SET \"Frequency\" = 60 WHERE \"SampleNo\" = 1 "
                                           "AND \"Midlength\" = 11",
                                           nullptr, nullptr, nullptr),
                              SQLITE_OK);
                    sqlite3_close(db);
                    theirs = FileBytes(file);
                });
                c.proceed(w.get(), file);
            }
            // Makes sure the question was put at all; without it the commit above would not have
            // happened and the rest would prove nothing.
            EXPECT_TRUE(std::any_of(messages->messages().begin(), messages->messages().end(),
                                    [&](const auto& m) { return m.text.startsWith(question); }));
            if (committed) {
                EXPECT_EQ(messages->lastText(), QStringLiteral("The file ") + QDir::toNativeSeparators(file) +
                                                    QStringLiteral(" has changed since the results were computed: "
                                                                   "nothing was written. Compute again."));
                EXPECT_EQ(FileBytes(file), theirs);
                // Index 1 is the class of midlength 11, the one the commit changed.
                EXPECT_EQ(Column(ReadBack(file), 1)[1], 60);
                EXPECT_TRUE(w->isVisible());
            } else {
                EXPECT_TRUE(messages->lastText().contains(file)) << messages->lastText().toStdString();
                EXPECT_FALSE(w->isVisible());
            }
        }
    }
}

// A tool must not carry a choice over to another file. Pool is given a new source after pooling,
// Raise a source that cannot be read after its samples were selected.
TEST_F(ToolWindowTest, PoolAndRaiseWorkOnlyOnWhatTheyLoaded)
{
    const QString other = MakeFile(dir_.path(), QStringLiteral("other"), 10, 1, {{1, 5, 2001, {1}}});
    auto pool = open<frmPool>("frmPool");
    ASSERT_TRUE(pool);
    clickItem(pool->lstPool, 0);
    clickItem(pool->lstPool, 1);
    click(pool->cmdPool[frmPool::kPool]);
    ASSERT_TRUE(pool->cmdPool[frmPool::kSaveAndExit]->isEnabled());
    dialogs->queuePath(other);
    click(pool->cmdPool[frmPool::kOpen]);
    EXPECT_TRUE(pool->pools().empty()); // pools of the first file are gone
    EXPECT_FALSE(pool->cmdPool[frmPool::kSaveAndExit]->isEnabled());
    // One sample is listed, without a star, as the other file holds one and none of it is pooled.
    ASSERT_EQ(pool->lstPool->count(), 1);
    EXPECT_FALSE(pool->lstPool->item(0)->text().startsWith('*'));

    // A typed source that cannot be read leaves nothing listed: Proceed
    // does not raise the samples of the file before.
    auto raise = open<frmRaise>("frmRaise");
    ASSERT_TRUE(raise);
    click(raise->chkRaise);
    type(raise->txtRaise[0], path(QStringLiteral("missing.LFQ")));
    EXPECT_EQ(raise->lstRaise->count(), 0);
    type(raise->txtRaise[3], path(QStringLiteral("r.LFQ")));
    click(raise->optRaise[2]);
    type(raise->txtRaise[4], "2");
    // The click lands on a disabled button and does nothing; the boxes are filled all the same, so
    // the empty list is the one thing in the way.
    click(raise->cmdRaise[frmRaise::kProceed]);
    EXPECT_FALSE(raise->cmdRaise[frmRaise::kProceed]->isEnabled());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("r.LFQ"))));
}

// Loading must happen once for each path typed, however editing ends. The two files differ in
// species, Sardinella and Nemipterus, so the species box shows which of them is loaded.
TEST_F(ToolWindowTest, APathTypedIntoASourceBoxIsLoadedOnReturnOrWhenTheBoxIsLeft)
{
    LFQData data = MakeData(10, 1, {{1, 5, 2001, {1, 2}}, {1, 6, 2001, {3}}, {1, 7, 2001, {4}}});
    data.header.SpeciesName = QStringLiteral("Nemipterus");
    const QString other = WriteData(dir_.path(), QStringLiteral("other"), data);
    const QString missing = path(QStringLiteral("missing.LFQ"));
    struct Tool {
        const char* name;
        std::function<QLineEdit*(QWidget*, int)> box; // the source box (0) and the species box (1)
        // Gives -1 for a window without a list, and the count is then not checked.
        std::function<int(QWidget*)> samples;         // the samples listed, where the window lists them
    };
    const auto none = [](QWidget*) { return -1; };
    const Tool tools[] = {
        {"frmAdjust", [](QWidget* w, int i) { return static_cast<frmAdjust*>(w)->txtAdjust[std::size_t(i)]; }, none},
        {"frmConvert", [](QWidget* w, int i) { return static_cast<frmConvert*>(w)->txtConvert[std::size_t(i)]; }, none},
        {"frmPool", [](QWidget* w, int i) { return static_cast<frmPool*>(w)->txtPool[std::size_t(i)]; },
         [](QWidget* w) { return static_cast<frmPool*>(w)->lstPool->count(); }},
        {"frmRaise", [](QWidget* w, int i) { return static_cast<frmRaise*>(w)->txtRaise[std::size_t(i)]; },
         [](QWidget* w) { return static_cast<frmRaise*>(w)->lstRaise->count(); }},
        {"frmSampleWt", [](QWidget* w, int i) { return static_cast<frmSampleWt*>(w)->txtSample[std::size_t(i)]; },
         none},
        {"frmSmooth", [](QWidget* w, int i) { return static_cast<frmSmooth*>(w)->txtSmooth[std::size_t(i)]; }, none},
    };
    for (const Tool& t : tools) {
        SCOPED_TRACE(t.name);
        messages->clear();
        // Opened as ToolWindow for loadedPath(), which the windows in this table share.
        auto w = open<ToolWindow>(t.name);
        ASSERT_TRUE(w);
        // Keyboard focus, which this test moves about, needs an active window.
        ASSERT_TRUE(ActivateWindow(w.get()));
        QLineEdit* box = t.box(w.get(), 0);
        QLineEdit* species = t.box(w.get(), 1);
        ASSERT_EQ(species->text(), "Sardinella");
        // Typed, then the box left with Tab: loaded as "..." loads it.
        box->setFocus();
        TypeOver(box, other);
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_FALSE(box->hasFocus());
        // loadedPath() follows the file loaded, not the text in the box: after a failed load it is
        // empty although the box was filled.
        EXPECT_EQ(w->loadedPath(), other);
        EXPECT_EQ(species->text(), "Nemipterus");
        if (t.samples(w.get()) >= 0) {
            EXPECT_EQ(t.samples(w.get()), 3);
        }
        // Typed and Return: loaded too; the box left afterwards loads it no second time.
        type(box, source);
        EXPECT_EQ(species->text(), "Sardinella");
        // A path without a file: the reader refuses it by name, once.
        type(box, missing);
        // The focus is lost after Return has already dealt with the box. Were that to count as a
        // second entry, the message would come twice.
        box->clearFocus();
        EXPECT_TRUE(w->loadedPath().isEmpty());
        EXPECT_TRUE(species->text().isEmpty());
        // One message in all since the record was cleared at the top, so the good loads before it
        // brought none.
        ASSERT_EQ(messages->messages().size(), 1u);
        EXPECT_TRUE(messages->lastText().contains(missing)) << messages->lastText().toStdString();
        if (t.samples(w.get()) >= 0) {
            EXPECT_EQ(t.samples(w.get()), 0);
        }
    }
}

// The four lengths must rise strictly in the order L50, L75, R75, R50, and the first be above 0.
// The cases break this one at a time, equal values included, and the last gives a text that is no
// number.
TEST_F(ToolWindowTest, CorrectRefusesOgivesThatDoNotRiseStrictly)
{
    const QString out = path(QStringLiteral("c.LFQ"));
    struct Case {
        // Declared in the order of boxes 2 to 5, which is the order along the curve: up through
        // L50 and L75, down through R75 and R50.
        const char *L50, *L75, *R75, *R50;
    } cases[] = {
        {"", "12", "9998", "9999"}, {"0", "12", "9998", "9999"}, {"10", "10", "9998", "9999"},
        {"10", "12", "12", "9999"}, {"10", "12", "20", "20"},    {"10", "12", "9998", "1-2"},
    };
    // One window serves all the cases, because this refusal leaves it open.
    auto w = open<frmCorrect>("frmCorrect");
    ASSERT_TRUE(w);
    click(w->optCorrect[1]);
    type(w->txtCorrect[6], out);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.L50);
        type(w->txtCorrect[2], QString::fromLatin1(c.L50));
        type(w->txtCorrect[3], QString::fromLatin1(c.L75));
        type(w->txtCorrect[4], QString::fromLatin1(c.R75));
        type(w->txtCorrect[5], QString::fromLatin1(c.R50));
        messages->clear();
        click(w->cmdCorrect[frmCorrect::kProceed]);
        EXPECT_EQ(messages->lastText(), "Invalid or incomplete input. Please check.") << c.L50 << " " << c.R50;
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

// Both classes hold 0, and 0 divided by its probability is still 0. The inputs are complete, so
// the refusal rests on the result and not on the boxes.
TEST_F(ToolWindowTest, AFileWithoutFishIsNeverWritten)
{
    const QString empty = MakeFile(dir_.path(), QStringLiteral("empty"), 10, 1, {{1, 1, 2000, {0, 0}}});
    const QString out = path(QStringLiteral("none.LFQ"));
    SetActiveFilePath(empty);
    auto w = open<frmCorrect>("frmCorrect");
    ASSERT_TRUE(w);
    click(w->optCorrect[1]);
    type(w->txtCorrect[2], "10");
    type(w->txtCorrect[3], "12");
    type(w->txtCorrect[6], out);
    click(w->cmdCorrect[frmCorrect::kProceed]);
    EXPECT_EQ(messages->lastText(), "The new file would hold no frequency greater than 0. Nothing was written.");
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_TRUE(w->isVisible());
}
