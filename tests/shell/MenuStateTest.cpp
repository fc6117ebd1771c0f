// The menu state of each window-type code, and what the user sees after a
// window of each kind has become active.
#include "ShellFixture.h"

#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "shell/MenuState.h"

#include <QAction>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {
// Close, Save, Cut, Copy, Paste, Insert Row, Insert Column, Delete Row, Delete Column, toolbar Save.
const MenuState kAllOff{};
const MenuState kAllOn{true, true, true, true, true, true, true, true, true, true};
// Rows can be inserted and deleted but columns cannot: only the seventh and ninth flags are off.
const MenuState kRows{true, true, true, true, true, true, false, true, false, true};
// Only Close, Save and the toolbar's Save are on, so the first two flags and the last must agree
// with the three checks made in the fixed-table save test below.
const MenuState kFixedTable{true, true, false, false, false, false, false, false, false, true};

// Reads the live widgets back into a MenuState, so that one comparison covers all ten items. The
// initialiser is positional and every value is a bool: two swapped lines would still compile and
// compare the wrong items.
MenuState shown(frmMain& w)
{
    return MenuState{w.action("mnuFileClose")->isEnabled(),    w.action("mnuFileSave")->isEnabled(),
                     w.action("mnuEditCut")->isEnabled(),      w.action("mnuEditCopy")->isEnabled(),
                     w.action("mnuEditPaste")->isEnabled(),    w.action("mnuInsertRow")->isEnabled(),
                     w.action("mnuInsertColumn")->isEnabled(), w.action("mnuDeleteRow")->isEnabled(),
                     w.action("mnuDeleteColumn")->isEnabled(), w.toolbarButton("Save")->isEnabled()};
}
} // namespace

TEST(MenuStateTable, EveryCodeGivesItsRowAndOtherTextsNone)
{
    const struct {
        const char* code;
        // No value means the code is unknown, which differs from kAllOff, a real state that
        // switches everything off.
        std::optional<MenuState> state;
    } cases[] = {
        {"NoActiveForm", kAllOff},
        {"LFQ", kAllOn},
        {"ULF", kRows},
        {"VLF", kRows},
        {"VAL", kRows},
        {"LAA", kRows},
        {"GIN", kRows},
        {"CAA", kRows},
        {"MSD", kRows},
        {"PRB", kRows},
        {"XYF", kFixedTable},
        {"SPC", kFixedTable},
        {"FLT", kFixedTable},
        {"SCE", kFixedTable},
        {"lfq", std::nullopt},
        {"", std::nullopt},
        {"TXT", std::nullopt},
        {"noactiveform", std::nullopt},
    };
    // The code is printed on failure because the rows share a few states, and the values alone
    // would not tell which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(MenuStateFor(c.code), c.state) << c.code;
}

TEST_F(ShellTest, SetMenuStateAppliesEachRowAndAnUnknownCodeChangesNothing)
{
    frmMain& w = main();
    // Each code switches off something the one before left on: GIN drops the column items, SCE the
    // editing and row items, NoActiveForm the rest. A call that did nothing would therefore fail.
    for (const char* code : {"LFQ", "GIN", "SCE", "NoActiveForm"}) {
        w.SetMenuState(code);
        EXPECT_EQ(shown(w), *MenuStateFor(code)) << code;
    }
    // The loop ended with everything off, so all items are switched on first; otherwise an ignored
    // "lfq" could not be told from one that cleared the state.
    w.SetMenuState("LFQ");
    w.SetMenuState("lfq");
    EXPECT_EQ(shown(w), kAllOn);
    // Items the state never touches.
    w.action("mnuFileSaveAs")->setEnabled(true);
    w.action("mnuSampleHeader")->setEnabled(false);
    w.SetMenuState("NoActiveForm");
    EXPECT_TRUE(w.action("mnuFileSaveAs")->isEnabled());
    EXPECT_FALSE(w.action("mnuSampleHeader")->isEnabled());
    // Print is not set in this test, so this expects it to have been enabled already and to stay
    // so.
    EXPECT_TRUE(w.action("mnuFilePrint")->isEnabled());
}

TEST_F(ShellTest, ActivatingEachKindOfEditorGivesItsStateAndWritesTheActiveFile)
{
    const QStringList types = {"LFQ", "ULF", "VLF", "LAA", "GIN", "CAA", "MSD",
                               "PRB", "VAL", "XYF", "SPC", "FLT", "SCE"};
    // The vector keeps every factory alive until the test ends, since the files are opened in a
    // second loop.
    std::vector<std::unique_ptr<ScopedEditorFactory>> factories;
    for (const QString& type : types)
        factories.push_back(std::make_unique<ScopedEditorFactory>(type, [type] { return new RecordingEditor(type); }));
    frmMain& w = main();
    for (const QString& type : types) {
        // The temporary QFile creates an empty file and closes it at the end of the statement,
        // before the shell opens it.
        QFile(path("f." + type)).open(QIODevice::WriteOnly);
        openWith(path("f." + type));
        ASSERT_NE(w.activeEditor(), nullptr) << type.toStdString();
        EXPECT_EQ(ActiveFilePath(), path("f." + type));
        // Earlier editors are not closed, so each new one must replace the state of the one
        // before. LFQ comes first, which makes ULF prove that the column items go off again.
        EXPECT_EQ(shown(w), *MenuStateFor(type)) << type.toStdString();
        const bool lf = type == "LFQ";
        // The positions count every action of the menu. Entries 0 and 3 serve every type, 1 and 4
        // are enabled for LFQ alone, and 5 and 6 are even hidden for other types.
        QMenu* tables = w.TableMenu();
        EXPECT_TRUE(tables->actions()[0]->isEnabled());
        EXPECT_EQ(tables->actions()[1]->isEnabled(), lf);
        EXPECT_TRUE(tables->actions()[3]->isEnabled());
        EXPECT_EQ(tables->actions()[4]->isEnabled(), lf);
        EXPECT_EQ(tables->actions()[5]->isVisible(), lf);
        EXPECT_EQ(tables->actions()[6]->isVisible(), lf);
        EXPECT_EQ(w.action("mnuSampleHeader")->isEnabled(), lf) << type.toStdString();
    }
}

TEST_F(ShellTest, AnAnalysisWindowSwitchesCommandsOffButLeavesSampleHeaderAndTheActiveFile)
{
    ScopedEditorFactory factory("LFQ", [] { return new RecordingEditor("LFQ"); });
    frmMain& w = main();
    QFile(path("hake.LFQ")).open(QIODevice::WriteOnly);
    openWith(path("hake.LFQ"));
    w.RouteMenuItem("ZMenu", 3); // Hoenig's models, no file needed
    ASSERT_NE(w.analysisWindow("frmHoenig"), nullptr);
    EXPECT_EQ(shown(w), kAllOff);
    EXPECT_TRUE(w.action("mnuSampleHeader")->isEnabled());
    EXPECT_EQ(ActiveFilePath(), path("hake.LFQ"));

    // Back to the editor: its state again.
    w.mdiArea()->setActiveSubWindow(w.mdiArea()->subWindowList().first());
    // subWindowList() gives creation order by default, so first() is the editor, opened before the
    // analysis window.
    EXPECT_EQ(shown(w), kAllOn);
}

TEST_F(ShellTest, InEveryFixedTableEditorMenuAndToolbarSaveBothSave)
{
    for (const char* type : {"XYF", "SPC", "FLT", "SCE"}) {
        ScopedEditorFactory factory(type, [type] { return new RecordingEditor(type); });
        frmMain& w = main();
        const QString file = path(QStringLiteral("t.") + type);
        QFile(file).open(QIODevice::WriteOnly);
        RecordingEditor* editor = openWith(file);
        ASSERT_NE(editor, nullptr) << type;
        // A disabled QAction ignores trigger(), so the enabled state is asserted first to make a
        // missing save easy to explain.
        ASSERT_TRUE(w.action("mnuFileSave")->isEnabled()) << type;
        ASSERT_TRUE(w.action("mnuFileClose")->isEnabled()) << type;
        trigger("mnuFileSave");
        w.toolbarButton("Save")->trigger();
        // Opening gives the one OpenFile, then the menu and the toolbar give one SaveFile each; a
        // command wired twice would show as a fourth call.
        EXPECT_EQ(editor->calls, QStringList({"OpenFile", "SaveFile", "SaveFile"})) << type;
        trigger("mnuFileClose");
        // Deferred deletions wait for an event loop, which the test does not run, so they are
        // delivered by hand. The editor pointer must not be used after this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(w.activeEditor(), nullptr) << type;
    }
}

TEST_F(ShellTest, ClosingTheLastChildKeepsTheStateOfTheWindowActiveLast)
{
    ScopedEditorFactory factory("GIN", [] { return new RecordingEditor("GIN"); });
    frmMain& w = main();
    QFile(path("t.GIN")).open(QIODevice::WriteOnly);
    openWith(path("t.GIN"));
    trigger("mnuFileClose");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
    // With no child left the state is still that of GIN, not the NoActiveForm row.
    EXPECT_EQ(shown(w), kRows);
}
