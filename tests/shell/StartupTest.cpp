// Start window, main-window load and unload: geometry and state in the
// settings store, caption, the active-file reset, menus, toolbar, status bar.
#include "ShellFixture.h"

#include "core/SettingsStore.h"
#include "graphics/GraphRecords.h"
#include "shell/MainGeometry.h"
#include "shell/Version.h"
#include "shell/frmSplash.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace {
QString setting(const char* key)
{
    // "unset" is a text no test expects, so a key that was never written cannot pass for a stored
    // value.
    return GetSetting("Tanvo II", "Settings", key, "unset");
}
// Call this before main(): the window reads its settings while it loads, and later changes would
// not show in it.
void store(const char* key, const QString& value)
{
    SaveSetting("Tanvo II", "Settings", key, value);
}
} // namespace

TEST(Version, TextsUsePlainDecimalNumbers)
{
    EXPECT_EQ(VersionText({1, 2, 2}), "(Version 1.2.2)");
    EXPECT_EQ(VersionText({2, 0, 15}), "(Version 2.0.15)");
    // Ties the current version to 1.2.2. A new version number means changing this text and the
    // same literal in the other shell tests.
    EXPECT_EQ(MainCaption(CurrentVersion()), "Tanvo II (Version 1.2.2)...");
}

TEST(MainGeometry, TwipsAndPixelsAtFifteenTwipsAPixel)
{
    EXPECT_EQ(TwipsToPixels(1500), 100);
    // 1900 / 15 is 126.67, so this tells rounding (127) from cutting off (126). The way back gives
    // 127 * 15 = 1905, not 1900: a value that is no multiple of 15 changes on its first round
    // trip.
    EXPECT_EQ(TwipsToPixels(1900), 127);
    EXPECT_EQ(PixelsToTwips(127), 1905.0f);
}

TEST(MainGeometry, AFirstStartTakesMostOfTheScreenCentred)
{
    // The window takes nine tenths of the available area and splits the rest evenly. For 1920 x
    // 1080 that is 1728 x 972, with 192 / 2 = 96 left over at the side and 108 / 2 = 54 at the
    // top. The area's own origin is added: with the panel, 994 * 0.9 is cut to 894, and the top is
    // 30 + 100 / 2 = 80. On the second screen the left edge is 1920 + 50 = 1970.
    const struct {
        QRect available;
        QRect expected;
    } cases[] = {
        {QRect(0, 0, 1920, 1080), QRect(96, 54, 1728, 972)},
        {QRect(0, 30, 1280, 994), QRect(64, 80, 1152, 894)}, // a panel at the top
        {QRect(1920, 0, 1000, 800), QRect(1970, 40, 900, 720)}, // a second screen
        {QRect(), QRect(127, 80, 667, 533)},                  // no screen: the fixed size
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultMainGeometry(c.available), c.expected) << c.available.width();
}

TEST_F(ShellTest, FirstStartOpensNormalAtTheDefaultGeometryAndUnloadStoresIt)
{
    frmMain& w = main();
    EXPECT_EQ(w.storedWindowState(), 0);
    EXPECT_FALSE(w.isMaximized());
    EXPECT_FALSE(w.isMinimized());
    EXPECT_EQ(w.pos(), DefaultMainGeometry().topLeft());
    EXPECT_EQ(w.size(), DefaultMainGeometry().size());
    EXPECT_EQ(w.windowTitle(), "Tanvo II (Version 1.2.2)...");

    // Sizes unlike the defaults, so the stored values can only come from this move. The store
    // holds twips, 15 to the pixel: 200 becomes 3000, 100 becomes 1500, 800 becomes 12000 and 600
    // becomes 9000.
    w.move(200, 100);
    w.resize(800, 600);
    closeMain();
    EXPECT_EQ(setting("WindowState"), "0");
    EXPECT_EQ(setting("MainLeft"), "3000");
    EXPECT_EQ(setting("MainTop"), "1500");
    EXPECT_EQ(setting("MainWidth"), "12000");
    EXPECT_EQ(setting("MainHeight"), "9000");

    // The next start restores it.
    frmMain& again = main();
    EXPECT_EQ(again.pos(), QPoint(200, 100));
    EXPECT_EQ(again.size(), QSize(800, 600));
}

TEST_F(ShellTest, ClosedMaximisedKeepsTheLastNormalGeometryAndRestoresToTheDefaults)
{
    // A normal geometry from an earlier run, planted before the window exists. Closing maximised
    // must leave it alone and not write the size of the full screen over it.
    store("MainLeft", "3000");
    store("MainTop", "1500");
    store("MainWidth", "12000");
    store("MainHeight", "9000");
    main().showMaximized();
    closeMain();
    // The stored state is 0 for normal, 1 for minimised and 2 for maximised.
    EXPECT_EQ(setting("WindowState"), "2");
    EXPECT_EQ(setting("MainLeft"), "3000");
    EXPECT_EQ(setting("MainWidth"), "12000");

    frmMain& w = main();
    EXPECT_EQ(w.storedWindowState(), 2);
    EXPECT_TRUE(w.isMaximized());
    // A start in the maximised state does not apply the stored position: leaving it gives the
    // default geometry, not the 200 pixels that MainLeft 3000 would mean.
    w.showNormal();
    EXPECT_EQ(w.pos(), DefaultMainGeometry().topLeft());
    EXPECT_EQ(w.size(), DefaultMainGeometry().size());
}

TEST_F(ShellTest, ClosedMinimisedStartsMinimised)
{
    main().showMinimized();
    closeMain();
    EXPECT_EQ(setting("WindowState"), "1");
    EXPECT_TRUE(main().isMinimized());
}

TEST_F(ShellTest, HandEditedSettingsThatAreNotNumbersFallBackToDefaults)
{
    // Each key falls back by itself. The three bad texts give the default state, left and width,
    // while the good MainTop still counts: 300 / 15 = 20 pixels.
    store("WindowState", "wide");
    store("MainLeft", "left");
    store("MainWidth", "-");
    store("MainTop", "300");
    frmMain& w = main();
    EXPECT_EQ(w.storedWindowState(), 0);
    EXPECT_EQ(w.pos(), QPoint(DefaultMainGeometry().x(), 20));
    EXPECT_EQ(w.width(), DefaultMainGeometry().width());
}

TEST_F(ShellTest, LoadResetsTheActiveFileTheGraphDefaultsAndSwitchesDocumentCommandsOff)
{
    // The active file, the pen and the marker style are globals that outlive a window. They get
    // odd values first, so the checks below prove that loading the main window resets them.
    SetActiveFilePath("/data/left/over.LFQ");
    LinePen.DrawWidth = 9;
    OpenMarkerStyle.Size = 99;
    frmMain& w = main();
    EXPECT_EQ(ActiveFilePath(), "No Active File");
    EXPECT_EQ(LinePen.DrawWidth, MakeDefaultPen().DrawWidth);
    EXPECT_EQ(OpenMarkerStyle.Size, MakeDefaultOpenMarker().Size);
    // These commands act on an open document, and right after loading there is none.
    for (const char* name : {"mnuFileClose", "mnuFileSave", "mnuFileSaveAs", "mnuEditCut", "mnuEditCopy",
                             "mnuEditPaste", "mnuInsertRow", "mnuInsertColumn", "mnuDeleteRow", "mnuDeleteColumn"})
        EXPECT_FALSE(w.action(name)->isEnabled()) << name;
    EXPECT_FALSE(w.toolbarButton("Save")->isEnabled());
    // These stay on without a document.
    for (const char* name : {"mnuFileNew", "mnuFileOpen", "mnuFilePrint", "mnuExport", "mnuSampleHeader"})
        EXPECT_TRUE(w.action(name)->isEnabled()) << name;
}

TEST_F(ShellTest, MenusCarryTheirCaptionsAndShortcuts)
{
    struct Item {
        const char* name;
        const char* caption;
        QKeySequence shortcut;
    };
    // An empty key sequence is checked too: it demands that the item has no shortcut.
    const Item items[] = {
        {"mnuFileNew", "&New", QKeySequence("Ctrl+N")},
        {"mnuFileOpen", "&Open", QKeySequence("Ctrl+O")},
        {"mnuFileClose", "&Close", {}},
        {"mnuFileSave", "&Save", QKeySequence("Ctrl+S")},
        {"mnuFileSaveAs", "Save &As...", {}},
        {"mnuFilePrintSetup", "Print Set&up", {}},
        {"mnuFilePrint", "&Print...", QKeySequence("Ctrl+P")},
        {"ImportMenu", "&Import Old Tanvo L/F Files...", {}},
        {"mnuExport", "&Export Data...", {}},
        {"mnuFileExit", "E&xit", {}},
        {"mnuEditCut", "Cu&t", QKeySequence("Ctrl+X")},
        {"mnuEditCopy", "&Copy", QKeySequence("Ctrl+C")},
        {"mnuEditPaste", "&Paste", QKeySequence("Ctrl+V")},
        {"mnuViewToolbar", "&Toolbar", {}},
        {"mnuViewStatusBar", "Status &Bar", {}},
        {"mnuInsertRow", "Insert Row", {}},
        {"mnuInsertColumn", "Insert Column", {}},
        {"mnuDeleteRow", "Delete Row", {}},
        {"mnuDeleteColumn", "Delete Column", {}},
        {"mnuSampleHeader", "&Sample header", QKeySequence("F2")},
        {"mnuWindowCascade", "&Cascade", {}},
        {"mnuWindowTileHorizontal", "Tile &Horizontal", {}},
        {"mnuWindowTileVertical", "Tile &Vertical", {}},
        {"mnuWindowArrangeIcons", "&Arrange Icons", {}},
        {"mnuHelpContents", "&Contents...", QKeySequence("F1")},
        {"mnuHelpWeb", "&Tanvo II on the Web", {}},
        {"mnuHelpAbout", "&About Tanvo II", {}},
    };
    frmMain& w = main();
    for (const Item& item : items) {
        QAction* a = w.action(item.name);
        // ASSERT rather than EXPECT, because the next lines read through the pointer.
        ASSERT_NE(a, nullptr) << item.name;
        EXPECT_EQ(a->text(), item.caption) << item.name;
        EXPECT_EQ(a->shortcut(), item.shortcut) << item.name;
    }
    QStringList bar;
    for (QAction* a : w.menuBar()->actions())
        bar << a->text();
    // Compares the order of the menus as well as their names.
    EXPECT_EQ(bar, QStringList({"&File", "&Edit", "&Assess", "&Support", "&Window", "&Help"}));
    EXPECT_TRUE(w.action("mnuViewToolbar")->isChecked());
    EXPECT_TRUE(w.action("mnuViewStatusBar")->isChecked());
    // The Tables pop-up is never on the menu bar.
    EXPECT_FALSE(bar.contains("Tables"));
    QStringList tables;
    for (QAction* a : w.TableMenu()->actions())
        tables << (a->isSeparator() ? QString("-") : a->text());
    EXPECT_EQ(tables,
              QStringList({"Insert Row", "Insert Column", "-", "Delete Row", "Delete Column", "-", "&Edit Subheader"}));
}

TEST_F(ShellTest, ToolbarHasElevenButtonsWithTheirKeysAsToolTipsAndTheStatusBarItsPanels)
{
    frmMain& w = main();
    const QList<QAction*> buttons = w.tbMain()->actions();
    // Eight buttons and three separators. The size must hold before the loop, which reads the list
    // by index up to 10.
    ASSERT_EQ(buttons.size(), 11);
    // A null entry stands for a separator.
    const char* keys[] = {"New", "Open", "Save", nullptr, "Print", nullptr, "Cut", "Copy", "Paste", nullptr, "Help"};
    for (int i = 0; i < 11; ++i) {
        if (!keys[i]) {
            EXPECT_TRUE(buttons[i]->isSeparator()) << i;
            continue;
        }
        EXPECT_EQ(buttons[i]->toolTip(), keys[i]);
        EXPECT_FALSE(buttons[i]->icon().isNull()) << keys[i];
    }
    EXPECT_EQ(w.statusText()->text(), "Select command or press F1 for help...");
    auto* date = w.findChild<QLabel*>("sbMain.Date");
    auto* time = w.findChild<QLabel*>("sbMain.Time");
    ASSERT_TRUE(date && time);
    EXPECT_EQ(date->text(), QDate::currentDate().toString("dd/MM/yyyy"));
    // The clock moves on while the test runs, so only the presence of a time is checked.
    EXPECT_FALSE(time->text().isEmpty());
}

TEST_F(ShellTest, ToolbarAndStatusBarToggleWithTheirCheckMarks)
{
    frmMain& w = main();
    trigger("mnuViewToolbar");
    EXPECT_FALSE(w.action("mnuViewToolbar")->isChecked());
    EXPECT_FALSE(w.tbMain()->isVisible());
    trigger("mnuViewStatusBar");
    EXPECT_FALSE(w.action("mnuViewStatusBar")->isChecked());
    EXPECT_FALSE(w.statusBar()->isVisible());
    trigger("mnuViewToolbar");
    trigger("mnuViewStatusBar");
    // isVisible() is true only when the parents are shown as well; main() has shown the window, so
    // this really tests the two bars.
    EXPECT_TRUE(w.tbMain()->isVisible());
    EXPECT_TRUE(w.statusBar()->isVisible());
}

TEST_F(ShellTest, StartWindowShowsTheVersionThenOpensTheMainWindowOnItsTimer)
{
    // A leftover path, to show that the main window opened from here resets it as well.
    SetActiveFilePath("/old/run.GIN");
    // A QPointer turns null when its object is deleted, which is how the end of the test sees that
    // both windows are gone.
    QPointer<frmSplash> splash = new frmSplash;
    splash->show();
    EXPECT_EQ(splash->lblVersion->text(), "(Version 1.2.2)");
    EXPECT_FALSE(splash->lblNotice->text().isEmpty());
    EXPECT_EQ(splash->Timer1->interval(), 3000);
    EXPECT_TRUE(splash->Timer1->isActive());

    // Calls the timer's handler directly instead of waiting out the 3000 ms.
    splash->Timer1_Timer();
    QPointer<frmMain> opened = splash->mainWindow();
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->isVisible());
    EXPECT_EQ(opened->windowTitle(), "Tanvo II (Version 1.2.2)...");
    EXPECT_EQ(ActiveFilePath(), "No Active File");
    // deleteLater() only posts an event. No event loop runs here, so the deletion has to be asked
    // for by its event type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(splash); // closed and gone
    // This main window was opened by the start window, not by main(), so TearDown does not know it
    // and the test must close it itself.
    opened->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(opened);
}
