// The About, system-information, help and web windows, the Window menu, and
// a picture of the main window at work.
#include "ShellFixture.h"

#include "common/HelpKey.h"
#include "common/RegisteredWindows.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "editors/lf/RegisterLfEditors.h"
#include "editors/other/RegisterOtherEditors.h"
#include "shell/HelpWindow.h"
#include "shell/Routing.h"
#include "shell/SystemInfoDialog.h"
#include "shell/frmAbout.h"
#include "shell/frmBrowser.h"
#include "shell/frmSplash.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

#include <sqlite3.h>

namespace {
// Writes a small page and returns its file URL, the form in which the web window reports its
// location. The title is what tests recognise a page by. The body goes in as it is, so it can
// carry links; both texts are filled in by one arg() call, which keeps a "%2" in the title from
// being replaced.
QString writePage(const QString& file, const QString& title, const QString& body = QString())
{
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(QStringLiteral("<html><head><title>%1</title></head><body>%2</body></html>").arg(title, body).toUtf8());
    return QUrl::fromLocalFile(file).toString();
}
} // namespace

TEST_F(ShellTest, AboutShowsTheVersionAndItsOwnSystemInformation)
{
    frmMain& w = main();
    // Puts the menus in the state for an LFQ document first. After loading, Save is off anyway,
    // and the check below would prove nothing about the About window.
    w.SetMenuState("LFQ");
    trigger("mnuHelpAbout");
    auto* about = w.findChild<frmAbout*>();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_TRUE(about->isModal());
    EXPECT_EQ(about->windowTitle(), "About ...");
    EXPECT_EQ(about->lblVersion->text(), "(Version 1.2.2)");
    EXPECT_FALSE(about->lblDisclaimer->text().isEmpty());
    EXPECT_EQ(about->cmdSysInfo->text(), "&System Info...");
    // In front, it switches the document commands off.
    EXPECT_FALSE(w.action("mnuFileSave")->isEnabled());

    about->cmdSysInfo->click();
    // Searched below the About window, not the main window: the information dialog must belong to
    // the modal window that opened it.
    auto* info = about->findChild<SystemInfoDialog*>();
    ASSERT_NE(info, nullptr);
    // Both version calls ask the libraries loaded at run time, so the text must name those and not
    // merely some number.
    EXPECT_TRUE(info->text().contains(QString::fromLatin1(qVersion())));
    EXPECT_TRUE(info->text().contains(QString::fromLatin1(sqlite3_libversion())));
    EXPECT_TRUE(info->text().contains(ProgramFolder()));
    EXPECT_TRUE(info->text().contains("Operating system: "));
    info->close();
    about->cmdOK->click();
    // Runs the pending deletion, without which the closed window could still be found as a child.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w.findChild<frmAbout*>(), nullptr);
}

TEST_F(ShellTest, HelpContentsShowsTheIndexAndAMissingHelpFolderStaysSilent)
{
    frmMain& w = main();
    ScopedScriptedResponder responder;
    // SetUp makes an empty program folder, so there is no Help folder yet. Menu and toolbar must
    // both do nothing: no window, and no message recorded by the responder.
    trigger("mnuHelpContents");
    w.toolbarButton("Help")->trigger();
    EXPECT_EQ(w.helpWindow(), nullptr);
    EXPECT_TRUE(responder->messages().empty());

    QDir().mkpath(QDir(programFolder()).filePath("Help"));
    // The page appears while the main window is already running, so the help folder has to be
    // looked up at each request and not once at the start.
    writePage(QDir(programFolder()).filePath("Help/index.html"), "Tanvo II Help", "<h1>Contents</h1>");
    trigger("mnuHelpContents");
    ASSERT_NE(w.helpWindow(), nullptr);
    EXPECT_TRUE(w.helpWindow()->isVisible());
    EXPECT_EQ(w.helpWindow()->browser()->documentTitle(), "Tanvo II Help");
    HelpWindow* shown = w.helpWindow();
    w.toolbarButton("Help")->trigger();
    EXPECT_EQ(w.helpWindow(), shown); // one help window
}

TEST_F(ShellTest, HelpOverAWindowWithItsOwnPageShowsThatPage)
{
    frmMain& w = main();
    QDir().mkpath(QDir(programFolder()).filePath("Help"));
    writePage(QDir(programFolder()).filePath("Help/index.html"), "Tanvo II Help", "<h1>Contents</h1>");
    writePage(QDir(programFolder()).filePath("Help/frmOwnPage.html"), "Own page", "<p>Own</p>");

    struct Case { const char* windowName; const char* title; };
    // The object name of the active child picks the page. The first name has a page of its own,
    // the second has none and gets the contents, and a name with a path in it ends at the contents
    // too.
    const Case cases[] = {{"frmOwnPage", "Own page"}, {"frmWithoutPage", "Tanvo II Help"}, {"../index", "Tanvo II Help"}};
    for (const Case& c : cases) {
        auto* child = new QWidget;
        child->setObjectName(QString::fromLatin1(c.windowName));
        QMdiSubWindow* sub = w.mdiArea()->addSubWindow(child);
        sub->show();
        // Help asks for the active child, so the new window has to be made active before the
        // command.
        w.mdiArea()->setActiveSubWindow(sub);
        trigger("mnuHelpContents");
        ASSERT_NE(w.helpWindow(), nullptr);
        EXPECT_EQ(w.helpWindow()->browser()->documentTitle(), c.title) << c.windowName;
        sub->close();
    }
}

// A plain TEST without the fixture, so ProgramFolder() is the real program folder and not a
// temporary one.
TEST(HelpPages, TheShippedPagesLinkToPagesThatExist)
{
    // The build copies the repository's Help folder beside the executable.
    const QDir help(QDir(ProgramFolder()).filePath("Help"));
    ASSERT_TRUE(help.exists("index.html"));
    ASSERT_TRUE(help.exists("web.html"));
    // help.exists() resolves a target against the Help folder, so links are taken as relative to
    // it.
    QTextBrowser browser;
    for (const QString& page : help.entryList({"*.html"})) {
        QFile f(help.filePath(page));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        // The capture stops at "#", so "page.html#part" is checked as "page.html", while a link
        // within the same page, "#part", does not match at all.
        static const QRegularExpression link("href=\"([^\"#:]+)");
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            EXPECT_TRUE(help.exists(target)) << page.toStdString() << " -> " << target.toStdString();
        }
    }
}

TEST_F(ShellTest, EveryWindowTheUserCanOpenHasItsPageShownByF1AndListedInTheContents)
{
    RegisterLfEditors();
    RegisterOtherEditors();
    SetProgramFolder(runtimeFolder()); // the pages the build ships; TearDown puts the folder back
    QFile index(HelpWindow::IndexPath());
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    const QString contents = QString::fromUtf8(index.readAll());
    ScopedScriptedResponder responder;
    ScopedScriptedFileDialog files;
    frmMain& w = main();
    ASSERT_TRUE(activateAndWait(&w));

    // The windows of menu items the user cannot see are left out.
    QStringList hidden;
    // Collected from the routes by their menu action, after the main window exists, since it is
    // the window that holds the actions.
    for (const RouteItem& r : RouteItems())
        if (!w.action(RouteActionName(r))->isVisible())
            hidden << r.windowName;
    std::vector<std::pair<QString, std::function<QWidget*()>>> windows;
    // Editors and analysis windows come from two registries with different factory types. The cast
    // brings the editors to QWidget*, so one loop can handle both. The type is captured by value
    // because the lambda outlives the loop variable.
    for (const QString& type : RegisteredEditorTypes())
        windows.emplace_back(type, [type] { return static_cast<QWidget*>(FindEditorFactory(type)()); });
    for (const QString& name : RegisteredAnalysisWindows())
        if (!hidden.contains(name))
            windows.emplace_back(name, FindAnalysisWindowFactory(name));
    // At least 53 windows. Without this floor, an empty registry would let the loop below pass
    // without checking anything.
    ASSERT_GE(windows.size(), 13u + 40u);

    for (const auto& [registered, make] : windows) {
        SCOPED_TRACE(registered.toStdString());
        QWidget* window = make();
        // A window that needs another's hand-over (the logit plot) refuses
        // to open alone; its page goes by its registered name.
        const QString name = window ? window->objectName() : registered;
        EXPECT_FALSE(HelpWindow::PagePath(name).isEmpty()) << "no page " << name.toStdString() << ".html";
        EXPECT_TRUE(contents.contains("href=\"" + name + ".html\"")) << "the contents do not list " << name.toStdString();
        if (!window)
            continue;
        // Closing must not delete the window behind the test's back; it ends with its subwindow at
        // the end of the round.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        QMdiSubWindow* sub = w.mdiArea()->addSubWindow(window);
        sub->show();
        w.mdiArea()->setActiveSubWindow(sub);
        // The help window of the round before may have taken the focus, and a shortcut is only
        // delivered in the active window.
        ASSERT_TRUE(activateAndWait(&w));
        // A real key press rather than trigger(), so the shortcut itself is tested along with the
        // page it leads to.
        QTest::keyClick(w.mdiArea(), Qt::Key_F1);
        ASSERT_NE(w.helpWindow(), nullptr);
        // Compared as std::string so that a failure prints readable names.
        EXPECT_EQ(w.helpWindow()->browser()->source().fileName().toStdString(), (name + ".html").toStdString());
        // Takes the window inside with it, so the next round starts without this child.
        delete sub;
    }
    // The pages of what is not a window of its own in the menus.
    for (const char* page : {"frmLFQSub", "export", "frmProbCatchCurve", "frmPseudoCatch"}) {
        EXPECT_FALSE(HelpWindow::PagePath(page).isEmpty()) << page;
        EXPECT_TRUE(contents.contains(QStringLiteral("href=\"%1.html\"").arg(page))) << page;
    }
}

TEST_F(ShellTest, F1InAModalDialogShowsItsPageInAHelpWindowTheDialogDoesNotBlock)
{
    SetProgramFolder(runtimeFolder());
    frmMain& w = main();
    ASSERT_TRUE(activateAndWait(&w));
    QDialog dialog(&w);
    // The object name chooses the help page, here frmLFQSub.html from the shipped pages.
    dialog.setObjectName("frmLFQSub");
    AddHelpKey(dialog);
    // F1 is pressed inside a field, where the user's cursor would be, and still has to reach the
    // dialog's help key.
    auto* box = new QLineEdit(&dialog);
    // Application modality blocks every window that is not a child of the dialog. That is why the
    // help window is looked for among the dialog's own children below and not at the main window.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    ASSERT_TRUE(activateAndWait(&dialog));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_F1);
    HelpWindow* help = nullptr;
    for (QObject* child : dialog.children())
        if (auto* h = dynamic_cast<HelpWindow*>(child))
            help = h;
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->browser()->source().fileName().toStdString(), "frmLFQSub.html");
    EXPECT_TRUE(activateAndWait(help)) << "the dialog blocks its help: the user could not read or close it";
    // Centred on the dialog.
    const QPoint offset = help->frameGeometry().center() - dialog.frameGeometry().center();
    // Sums the distances across and down: 15 and 20 make 35 and pass, 25 and 20 make 45 and fail.
    // The slack leaves room for window frames and rounding.
    EXPECT_LE(offset.manhattanLength(), 40) << offset.x() << "," << offset.y();
}

TEST_F(ShellTest, WebWindowOpensItsStartingPageAndKeepsItsHistoryNewestFirst)
{
    QDir().mkpath(QDir(programFolder()).filePath("Help"));
    // Help/web.html is the starting page, so it must exist before the window is opened.
    const QString home =
        writePage(QDir(programFolder()).filePath("Help/web.html"), "Tanvo II on the Web", "<a href=\"b.html\">B</a>");
    const QString b = writePage(QDir(programFolder()).filePath("Help/b.html"), "Page B");
    frmMain& w = main();
    trigger("mnuHelpWeb");
    trigger("mnuHelpWeb"); // a new window each time
    EXPECT_EQ(w.mdiArea()->subWindowList().size(), 2);
    auto* browser = dynamic_cast<frmBrowser*>(w.activeChild()->widget());
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->LocationURL(), home);
    EXPECT_EQ(browser->windowTitle(), "Tanvo II on the Web");
    EXPECT_FALSE(w.toolbarButton("Save")->isEnabled());

    // A, B, A again: A first, once.
    browser->Navigate(b);
    EXPECT_EQ(browser->windowTitle(), "Page B");
    // The list goes from [home] to [b, home] and back to [home, b]: a page visited again moves to
    // the front and is not entered twice.
    browser->Navigate(home);
    EXPECT_EQ(browser->addressList(), QStringList({home, b}));
    EXPECT_EQ(browser->cboAddress->currentIndex(), 0);

    // Choosing from the list navigates; the rewrite of the list does not navigate again.
    browser->cboAddress->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so the
    // test emits it. Entry 1 is b, which then moves to the front.
    emit browser->cboAddress->activated(1);
    EXPECT_EQ(browser->LocationURL(), b);
    EXPECT_EQ(browser->addressList(), QStringList({b, home}));

    // The visits so far are home, b, home, b. Back therefore lands on home, Forward returns to b,
    // and Home goes to the starting page whatever the history says.
    browser->tbToolBar_ButtonClick("Back");
    EXPECT_EQ(browser->LocationURL(), home);
    browser->tbToolBar_ButtonClick("Forward");
    EXPECT_EQ(browser->LocationURL(), b);
    browser->tbToolBar_ButtonClick("Home");
    EXPECT_EQ(browser->LocationURL(), home);

    // The busy indicator ends at the first idle tick with the page's title.
    browser->setWindowTitle("Working...");
    EXPECT_TRUE(browser->timTimer->isActive());
    // Called directly, so the test need not wait for the timer. The page is already loaded, so
    // this tick finds the browser idle, stops the timer and puts the title back.
    browser->timTimer_Timer();
    EXPECT_FALSE(browser->timTimer->isActive());
    EXPECT_EQ(browser->windowTitle(), "Tanvo II on the Web");
    browser->tbToolBar_ButtonClick("Stop");
    EXPECT_FALSE(browser->timTimer->isActive());
}

TEST_F(ShellTest, WebWindowFailsGracefullyOnAddressesItCannotShow)
{
    // Stands alone without a main window, so nobody has given it a starting address.
    frmBrowser browser;
    browser.Load(); // no starting address: nothing happens
    EXPECT_EQ(browser.cboAddress->currentText(), "Combo1");
    EXPECT_TRUE(browser.LocationURL().isEmpty());

    ScopedScriptedResponder responder;
    // Three kinds of failure: a host that cannot exist, since the .invalid domain is reserved for
    // that, a local file that is not there, and a text that is no address. Each must end in the
    // window title with the browser no longer busy.
    for (const QString& address : {QString("http://example.invalid/page"), path("missing.html"), QString("::")}) {
        browser.cboAddress->setEditText(address);
        emit browser.cboAddress->lineEdit()->returnPressed();
        EXPECT_EQ(browser.windowTitle(), "Page cannot be displayed") << address.toStdString();
        EXPECT_FALSE(browser.Busy());
    }
    // The title is the only report; a message box would have been recorded here.
    EXPECT_TRUE(responder->messages().empty());
    browser.resize(5, 5); // far too small for its layout: still usable
    browser.tbToolBar_ButtonClick("Back");
    // No page has loaded so far, so these buttons have nothing to go back to or reload, and must
    // stay silent as well.
    browser.tbToolBar_ButtonClick("Refresh");
    browser.tbToolBar_ButtonClick("Search");
    EXPECT_TRUE(responder->messages().empty());
}

TEST_F(ShellTest, WindowMenuArrangesAndListsTheChildren)
{
    // Placeholders stand for the three windows: the menu is under test, not them.
    const ScopedAnalysisFactory rikEfa("frmRikEfa", {}), pauly("frmPaulyM", {}), hoenig("frmHoenig", {});
    frmMain& w = main();
    // The order of opening matters: subWindowList() returns creation order by default, and the
    // checks below go by index.
    w.RouteMenuItem("MMenu", 0);
    w.RouteMenuItem("MMenu", 1);
    w.RouteMenuItem("ZMenu", 3);
    trigger("mnuWindowTileVertical");
    const QList<QMdiSubWindow*> subs = w.mdiArea()->subWindowList();
    ASSERT_EQ(subs.size(), 3);
    // Whole-number division: a viewport 800 wide gives columns of 266, at 0, 266 and 532.
    const int width = w.mdiArea()->viewport()->width() / 3;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(subs[i]->geometry().x(), i * width);
        EXPECT_EQ(subs[i]->geometry().height(), w.mdiArea()->viewport()->height());
    }
    trigger("mnuWindowTileHorizontal");
    EXPECT_EQ(subs[1]->geometry().width(), w.mdiArea()->viewport()->width());
    // Tiling horizontally stacks full-width rows, so in a viewport 600 high the second begins at
    // 200.
    EXPECT_EQ(subs[1]->geometry().y(), w.mdiArea()->viewport()->height() / 3);
    // A size that tiling would not give, so that the cascade can be seen to move windows without
    // resizing them.
    subs[1]->resize(300, 200);
    trigger("mnuWindowCascade");
    EXPECT_EQ(subs[0]->pos(), QPoint(0, 0));
    EXPECT_GT(subs[1]->x(), 0);
    EXPECT_EQ(subs[1]->x(), subs[1]->y());
    // The steps are equal across and down and grow with the index: if the second window is at (30,
    // 30), the third is 60 across.
    EXPECT_EQ(subs[2]->x(), 2 * subs[1]->x());
    EXPECT_EQ(subs[1]->size(), QSize(300, 200)); // each keeps its size
    subs[0]->showMinimized();
    trigger("mnuWindowArrangeIcons");
    EXPECT_EQ(subs[0]->geometry().bottom(), w.mdiArea()->viewport()->rect().bottom());

    QMenu* windowMenu = w.findChild<QMenu*>("mnuWindow");
    // The window list is brought up to date when the menu is about to show. The menu is not really
    // opened here, so the signal is sent by hand.
    emit windowMenu->aboutToShow();
    QStringList titles;
    for (QAction* a : windowMenu->actions())
        titles << a->text();
    // Four arranging commands, a separator and three windows. Index 5 is thus the first window and
    // index 6 the second.
    EXPECT_EQ(titles.size(), 4 + 1 + 3);
    // "&1" makes the digit the access key, and "&&" is how Qt writes a plain ampersand in a menu
    // text.
    EXPECT_EQ(titles[5], "&1 Rikhter && Efanov's Method");
    windowMenu->actions()[6]->trigger();
    EXPECT_EQ(w.activeChild(), subs[1]);
}

TEST_F(ShellTest, ExitClosesEveryChildAndTheMainWindow)
{
    frmMain& w = main();
    w.RouteMenuItem("MMenu", 0);
    trigger("mnuHelpWeb");
    trigger("mnuFileExit");
    // Closing hides the window but the fixture still owns it, so it can be read here.
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
}

TEST_F(ShellTest, MainWindowPicture)
{
    // Renders the main window with a few children; the picture is written
    // where TANVO_SCREENSHOT says, for a look by eye.
    SetProgramFolder(runtimeFolder());
    frmMain& w = main();
    w.resize(1000, 700);
    // Lets the resize and its layout take effect before children are placed and the picture is
    // taken.
    QCoreApplication::processEvents();
    w.RouteMenuItem("MMenu", 1);
    trigger("mnuHelpWeb");
    trigger("mnuWindowCascade");
    QCoreApplication::processEvents();
    const QImage picture = w.grab().toImage();
    ASSERT_FALSE(picture.isNull());
    // The picture is measured in device pixels: 1000 x 700 at a ratio of 2 gives 2000 x 1400.
    EXPECT_EQ(picture.size(), w.size() * picture.devicePixelRatio());
    const QString target = qEnvironmentVariable("TANVO_SCREENSHOT");
    // Without the variable the test ends here, having checked only that the window can be rendered
    // at the right size.
    if (target.isEmpty())
        return;
    EXPECT_TRUE(picture.save(target));
    // The start and About windows beside it.
    frmSplash splash;
    // Stopped before events are processed, or the timer could open a second main window while the
    // picture is made.
    splash.Timer1->stop();
    splash.show();
    QCoreApplication::processEvents();
    // "shell.png" gives "shell-splash.png". replace() changes the string it is called on, hence
    // the copy. The target must contain ".png", or all three pictures share one name.
    EXPECT_TRUE(splash.grab().save(QString(target).replace(".png", "-splash.png")));
    frmAbout about;
    about.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(about.grab().save(QString(target).replace(".png", "-about.png")));
}
