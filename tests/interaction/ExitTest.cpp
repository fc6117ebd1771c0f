// Leaving the program with File ▸ Exit or the main window's close button:
// every editor with unsaved changes asks before any window closes, so that
// Cancel in any of them leaves every window as it was.
#include "InteractionFixture.h"
#include "WindowWaits.h"

#include "EditorTestSupport.h"
#include "GroupedFiles.h"
#include "ScenarioFiles.h"
#include "UserGestures.h"

#include "editors/frame/EditorFrame.h"
#include "editors/other/frmScenario.h"

#include "analyses/growth_lf/frmPWPlot.h"
#include "analyses/growth_lf/frmPseudoCatch.h"
#include "datafiles/DataReaders.h"
#include "datafiles/SharedData.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

namespace {
QByteArray contentsOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// File ▸ Exit as the user picks it: a click on "File" in the menu bar, then on "Exit".
void exitByMenu(frmMain& main)
{
    QMenuBar* bar = main.menuBar();
    auto* file = main.findChild<QMenu*>(QStringLiteral("mnuFile"));
    ASSERT_NE(file, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([file] { return file->isVisible(); }, kWaitGuardMs)) << "the File menu did not open";
    QAction* exit = main.action(QStringLiteral("mnuFileExit"));
    QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(exit).center());
}
} // namespace

TEST_F(InteractionTest, ExitAndTheCloseButtonAskEveryUnsavedEditorBeforeAnyWindowCloses)
{
    // Two catch-at-age files, each with a name and a row typed and not saved.
    const QStringList unsaved = {path("first.caa"), path("second.caa")};
    std::vector<QPointer<EditorWindow>> typed;
    QList<QByteArray> stored;
    for (const QString& file : unsaved) {
        EditorWindow* editor = newFile(QFileInfo(file).fileName());
        ASSERT_NE(editor, nullptr);
        stored << contentsOf(file);
        type(QStringLiteral("Sardinella"));
        clickCell(gridOf(editor), 1, 1);
        for (const char* value : {"1", "250", "1"}) {
            type(QString::fromLatin1(value));
            key(Qt::Key_Tab);
        }
        ASSERT_TRUE(editor->HasUnsavedChanges());
        typed.emplace_back(editor);
    }
    // A grouped file open and saved, and a Powell-Wetherall plot of it with its pseudo-catch curve.
    const QString grouped = WriteGroupedFile(path(QString()), QStringLiteral("stock"), QStringLiteral("Leiognathus"), 11,
                                             2, {{15, 1, 2001, {2, 10, 30, 25, 15, 8, 4, 0}},
                                                 {2, 4, 2001, {1, 8, 28, 22, 14, 7, 3, 1}}});
    QPointer<EditorWindow> saved = openFile(grouped);
    ASSERT_NE(saved, nullptr);
    main().action(QStringLiteral("LFMenu(2)"))->trigger();
    settle();
    QPointer<frmPWPlot> plot = qobject_cast<frmPWPlot*>(main().analysisWindow(QStringLiteral("frmPWPlot")));
    ASSERT_NE(plot, nullptr) << (*messages_)->lastText().toStdString();
    QTest::mouseClick(plot->cmdPWPlot[frmPWPlot::kPlot], Qt::LeftButton);
    QTest::mouseClick(plot->cmdPWPlot[frmPWPlot::kOpenPseudo], Qt::LeftButton);
    settle();
    ASSERT_TRUE(plot->HasPlot()) << (*messages_)->lastText().toStdString();
    // The pseudo-catch curve is a window of its own: shown and placed by the
    // window manager before the user goes back to the main window's menu.
    ASSERT_TRUE(Framed(plot->pseudoCatch()));
    ASSERT_TRUE(ActivateWindow(&main()));
    const auto windows = main().mdiArea()->subWindowList();
    ASSERT_EQ(windows.size(), 4);

    const auto questions = [this] {
        QStringList asked;
        for (const MessageRecord& m : (*messages_)->messages())
            if (m.title == QLatin1String("Unsaved Changes"))
                asked << m.text;
        return asked;
    };
    const auto everyWindowAsItWas = [&] {
        EXPECT_TRUE(main().isVisible());
        EXPECT_EQ(main().mdiArea()->subWindowList(), windows);
        ASSERT_FALSE(plot.isNull());
        EXPECT_TRUE(plot->HasPlot());
        EXPECT_TRUE(plot->pseudoCatch()->isVisible());
        ASSERT_FALSE(saved.isNull());
        for (std::size_t i = 0; i < typed.size(); ++i) {
            ASSERT_FALSE(typed[i].isNull());
            EXPECT_TRUE(typed[i]->HasUnsavedChanges());
            EXPECT_EQ(gridOf(typed[i])->Text(2, 1), "250");
            EXPECT_EQ(contentsOf(unsaved[static_cast<int>(i)]), stored[static_cast<int>(i)]);
        }
    };

    struct Attempt {
        const char* how;
        std::vector<MsgResult> answers;
    };
    // Cancel at the first question; No to the first file and Cancel at the
    // second, by the close button too: nothing closes, nothing is written, and
    // the file answered No is asked about again the next time.
    const Attempt cancelled[] = {{"menu", {MsgResult::Cancel}},
                                 {"menu", {MsgResult::No, MsgResult::Cancel}},
                                 {"close button", {MsgResult::No, MsgResult::Cancel}}};
    for (const Attempt& attempt : cancelled) {
        SCOPED_TRACE(attempt.how);
        (*messages_)->clear();
        for (MsgResult answer : attempt.answers)
            (*messages_)->queueAnswer(answer);
        if (QLatin1String(attempt.how) == QLatin1String("menu"))
            exitByMenu(main());
        else
            main().windowHandle()->close();
        settle();
        EXPECT_EQ(questions().size(), static_cast<qsizetype>(attempt.answers.size()));
        EXPECT_TRUE(questions().value(0).endsWith(unsaved[0])) << questions().value(0).toStdString();
        everyWindowAsItWas();
    }

    // Yes to the first file and No to the second: the first is saved, the
    // second keeps what it had on disk, and every window and the program close.
    (*messages_)->clear();
    (*messages_)->queueAnswer(MsgResult::Yes);
    (*messages_)->queueAnswer(MsgResult::No);
    exitByMenu(main());
    settle();
    EXPECT_EQ(questions().size(), 2);
    EXPECT_FALSE(main().isVisible());
    EXPECT_TRUE(main().mdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(plot.isNull());
    ReadCAA(unsaved[0]);
    ASSERT_FALSE(ReadError);
    ASSERT_EQ(CAATable.colHi(), 1);
    EXPECT_EQ(CAATable(2, 1), 250.0f);
    EXPECT_EQ(contentsOf(unsaved[1]), stored[1]);
}

TEST_F(InteractionTest, AnEmptyGroupedFileAnsweredNoIsOfferedForDeletionOnlyWhenTheProgramReallyCloses)
{
    const QString empty = path("empty.lfq");
    for (const char* file : {"empty.lfq", "other.caa"}) {
        ASSERT_NE(newFile(QString::fromLatin1(file)), nullptr);
        type(QStringLiteral("Sardinella"));
    }
    ASSERT_EQ(main().mdiArea()->subWindowList().size(), 2);

    // No for the empty file, Cancel for the other: no deletion is offered, the file and its window stay.
    (*messages_)->queueAnswer(MsgResult::No);
    (*messages_)->queueAnswer(MsgResult::Cancel);
    exitByMenu(main());
    settle();
    EXPECT_FALSE((*messages_)->saw(QStringLiteral("The grid is empty")));
    EXPECT_TRUE(QFile::exists(empty));
    EXPECT_EQ(main().mdiArea()->subWindowList().size(), 2);
    EXPECT_TRUE(main().isVisible());

    // No to both: the program closes, and the empty file is offered for deletion on its way out.
    (*messages_)->clear();
    for (MsgResult answer : {MsgResult::No, MsgResult::No, MsgResult::Yes})
        (*messages_)->queueAnswer(answer);
    exitByMenu(main());
    settle();
    EXPECT_TRUE((*messages_)->saw(QStringLiteral("The grid is empty. Do you wish to delete this file?")));
    EXPECT_FALSE(QFile::exists(empty));
    EXPECT_TRUE(QFile::exists(path("other.caa")));
    EXPECT_FALSE(main().isVisible());
}

TEST_F(InteractionTest, AfterAnExitCancelledByAnotherEditorEveryEditorAsksAgainOnClose)
{
    // Each kind of editor with a change, and after it a catch-at-age editor
    // with one: Exit, No for the first, Cancel for the second. The first
    // keeps behaving as before the Exit: a further change and File Close ask.
    const char* kinds[] = {"lfq", "ulf", "vlf", "msd", "laa", "gin", "caa", "prb", "xyf", "val", "spc", "flt", "sce"};
    int n = 0;
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        const bool scenario = QLatin1String(kind) == QLatin1String("sce");
        // A new file with its first box typed into; the scenario, whose boxes
        // store themselves as the focus leaves, is one with a pair whose
        // deselection is ticked negligible.
        const QString first = scenario ? WriteOnePairScenario(path(QString()))
                                       : path(QStringLiteral("first.") + QLatin1String(kind));
        auto* editor = dynamic_cast<EditorFrame*>(scenario ? openFile(first) : newFile(QFileInfo(first).fileName()));
        ASSERT_NE(editor, nullptr);
        QWidget* box = editor->HeaderFields().front();
        const auto change = [&] {
            if (auto* sce = dynamic_cast<frmScenario*>(editor)) {
                QTabBar* bar = sce->tabSCE->tabBar();
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
                settle();
                ClickCheckable(*sce->chkSelection);
            } else {
                QTest::mouseClick(box, Qt::LeftButton);
                key(Qt::Key_End);
                type(QStringLiteral(" sp."));
            }
        };
        change();
        ASSERT_TRUE(editor->HasUnsavedChanges());
        EditorWindow* next = newFile(QStringLiteral("next%1.caa").arg(++n));
        ASSERT_NE(next, nullptr);
        type(QStringLiteral("Upeneus"));

        (*messages_)->clear();
        (*messages_)->queueAnswer(MsgResult::No);
        (*messages_)->queueAnswer(MsgResult::Cancel);
        exitByMenu(main());
        settle();
        ASSERT_EQ((*messages_)->messages().size(), 2u) << (*messages_)->lastText().toStdString();
        ASSERT_TRUE(main().isVisible());
        ASSERT_EQ(main().mdiArea()->subWindowList().size(), 2);

        // A further change in the first editor's first box, then File Close: asked.
        main().mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(editor->parentWidget()));
        settle();
        change();
        (*messages_)->clear();
        (*messages_)->queueAnswer(MsgResult::Cancel);
        main().action(QStringLiteral("mnuFileClose"))->trigger();
        settle();
        ASSERT_EQ((*messages_)->messages().size(), 1u) << "closing asked nothing";
        EXPECT_EQ((*messages_)->lastText(), QStringLiteral("Do you want to save changes you made to ") + first);
        EXPECT_EQ(main().mdiArea()->subWindowList().size(), 2) << "Cancel closed the window";

        for (QMdiSubWindow* sub : main().mdiArea()->subWindowList())
            delete sub;
        settle();
    }
}
