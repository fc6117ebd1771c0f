// Opening, activating and closing child windows with the keyboard and mouse.
#include "InteractionFixture.h"
#include "WindowWaits.h"

#include "core/SettingsStore.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include "shell/Artwork.h"

#include <QPushButton>

namespace {
// Menu items of the tool windows by their action names.
void triggerItem(frmMain& main, const QString& actionName)
{
    QAction* item = main.action(actionName);
    // ASSERT_NE returns only from this helper, so a missing action is never triggered, but the
    // calling test carries on after the failure is recorded.
    ASSERT_NE(item, nullptr) << actionName.toStdString();
    item->trigger();
}

QStringList windowMenuEntries(frmMain& main)
{
    // Emitting aboutToShow by hand runs whatever is connected to it without popping the menu up,
    // which would wait for input. Only checkable actions are collected, so plain commands and
    // separators don't count as window entries.
    QMenu* menu = main.findChild<QMenu*>(QStringLiteral("mnuWindow"));
    emit menu->aboutToShow();
    QStringList entries;
    for (QAction* a : menu->actions())
        if (a->isCheckable())
            entries << a->text();
    return entries;
}
} // namespace

TEST_F(InteractionTest, ToolWindowsClosedByTheirOwnButtonsLeaveNoFrameNorMenuEntry)
{
    struct Case {
        const char* item;   // the menu item that opens the window
        const char* window; // its window name
        const char* button; // the object name or caption of the button that closes it
    };
    // The two cases name their button in different ways: the first by object name, the second by
    // caption with its mnemonic ampersand.
    const Case cases[] = {
        {"LFMenu(0)", "frmELEFAN1", "cmdELEFAN1_2"},
        {"ImportMenu", "frmImport", "&Cancel"},
    };
    SetActiveFilePath(path("sample.lfq"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        triggerItem(main(), QString::fromLatin1(c.item));
        settle();
        QWidget* window = main().analysisWindow(QString::fromLatin1(c.window));
        ASSERT_NE(window, nullptr) << (*messages_)->lastText().toStdString();
        // Exactly one subwindow holds in the second pass too, because the first pass must have
        // closed its own.
        ASSERT_EQ(main().mdiArea()->subWindowList().size(), 1);
        QMdiSubWindow* frame = main().mdiArea()->subWindowList().first();
        // Inside the work area, whole, with the program's icon.
        EXPECT_TRUE(main().mdiArea()->viewport()->rect().contains(frame->geometry()))
            << frame->geometry().x() << "," << frame->geometry().y() << " " << frame->width() << "x"
            << frame->height();
        // QIcon has no equality operator. Equal cache keys mean both icons share the same data, so
        // an icon built afresh from the same picture would fail here.
        EXPECT_EQ(frame->windowIcon().cacheKey(), ProgramIcon().cacheKey());
        EXPECT_EQ(windowMenuEntries(main()).size(), 1);

        // Maximised, the window's title is part of the main window's caption, until it closes.
        const QString caption = main().windowTitle();
        // The caption was read before maximising, so the last check of the pass can tell that
        // closing the window restores it.
        frame->showMaximized();
        settle();
        EXPECT_TRUE(main().windowTitle().contains(window->windowTitle())) << main().windowTitle().toStdString();

        // The object name is tried first. If no button bears it, the loop takes the first button
        // whose text matches, and the !close test keeps later matches from replacing it.
        QPushButton* close = window->findChild<QPushButton*>(QString::fromLatin1(c.button));
        for (QPushButton* b : window->findChildren<QPushButton*>())
            if (!close && b->text() == QLatin1String(c.button))
                close = b;
        ASSERT_NE(close, nullptr);
        QTest::mouseClick(close, Qt::LeftButton);
        settle();
        EXPECT_TRUE(main().mdiArea()->subWindowList().isEmpty());
        EXPECT_EQ(windowMenuEntries(main()), QStringList());
        // Looked up again by name, since the window pointer may dangle once the button has closed
        // it.
        EXPECT_EQ(main().analysisWindow(QString::fromLatin1(c.window)), nullptr);
        EXPECT_EQ(main().windowTitle(), caption);
    }
}

TEST_F(InteractionTest, TheImportWindowStaysInFrontAndItsDestinationTakesTheGroupedExtension)
{
    // An editor is opened first, so that there is another child window for the import window to
    // stay in front of.
    newFile(QStringLiteral("behind.ulf"));
    triggerItem(main(), QStringLiteral("ImportMenu"));
    settle();
    QWidget* import = main().analysisWindow(QStringLiteral("frmImport"));
    ASSERT_NE(import, nullptr);
    auto* frame = qobject_cast<QMdiSubWindow*>(import->parentWidget());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // A destination typed without an extension is a grouped file, named so
    // before the import starts.
    const QList<QLineEdit*> boxes = import->findChildren<QLineEdit*>();
    // The count guards the index used below: boxes[1] is taken as the destination, which relies on
    // the order in which findChildren returns the two boxes.
    ASSERT_EQ(boxes.size(), 2);
    for (const char* typed : {"imported", "kept.lfq"}) {
        QTest::mouseClick(boxes[1], Qt::LeftButton);
        boxes[1]->clear();
        type(path(QString::fromLatin1(typed)));
        // Tab moves the focus off the box, and the extension must be there by then: "imported"
        // becomes "imported.lfq", while "kept.lfq" must not gain a second one.
        key(Qt::Key_Tab);
        EXPECT_TRUE(boxes[1]->text().endsWith(".lfq")) << boxes[1]->text().toStdString();
        EXPECT_FALSE(boxes[1]->text().endsWith(".lfq.lfq"));
    }
}

TEST_F(InteractionTest, TheMainWindowFirstOpensOverMostOfTheScreenWithTheProgramIcon)
{
    const QRect screen = main().screen()->availableGeometry();
    // Multiplying before dividing matters in integers: 1920 * 8 / 10 gives 1536, whereas 8 / 10
    // alone would be 0 and let any width pass.
    EXPECT_GE(main().width(), screen.width() * 8 / 10);
    EXPECT_GE(main().height(), screen.height() * 8 / 10);
    EXPECT_EQ(main().windowIcon().cacheKey(), ProgramIcon().cacheKey());
    // Null icons share the cache key 0, so the comparison above would also hold with no icon at
    // all.
    EXPECT_FALSE(ProgramIcon().isNull());
}

TEST_F(InteractionTest, AnalysisWindowsOpenInsideASmallWorkArea)
{
    main().resize(640, 480);
    // A window manager may apply the resize late or refuse it, so the size is confirmed before a
    // window is placed in the area.
    ASSERT_TRUE(WindowManagerCaughtUp());
    ASSERT_EQ(main().size(), QSize(640, 480)) << "the window manager kept another size";
    SetActiveFilePath(path("sample.lfq"));
    triggerItem(main(), QStringLiteral("LFMenu(0)"));
    settle();
    ASSERT_EQ(main().mdiArea()->subWindowList().size(), 1);
    const QRect g = main().mdiArea()->subWindowList().first()->geometry();
    EXPECT_GE(g.left(), 0);
    EXPECT_GE(g.top(), 0);
    // As much of it as the area has room for is visible.
    const QRect area = main().mdiArea()->viewport()->rect();
    // With an area 620 wide, an 800 wide window must show 620, and a 300 wide one its full 300.
    // The latter placed at 400 would show only 220 and fail.
    EXPECT_EQ(g.intersected(area).width(), std::min(g.width(), area.width()));
    EXPECT_EQ(g.intersected(area).height(), std::min(g.height(), area.height()));
}

TEST_F(InteractionTest, NewAndOpenOfANameOfNoDataTypeSayWhyInOneLine)
{
    for (const char* command : {"mnuFileNew", "mnuFileOpen"}) {
        SCOPED_TRACE(command);
        (*messages_)->clear();
        (*files_)->queuePath(path("notes.txt"));
        triggerItem(main(), QString::fromLatin1(command));
        // There is no settle before this, so the message must have been given by the time the
        // trigger returns.
        ASSERT_EQ((*messages_)->messages().size(), 1u);
        const QString text = (*messages_)->lastText();
        EXPECT_TRUE(text.contains(QDir::toNativeSeparators(path("notes.txt")))) << text.toStdString();
        EXPECT_TRUE(text.contains(".txt")) << text.toStdString();
        EXPECT_FALSE(text.contains('\n'));
        EXPECT_TRUE(main().mdiArea()->subWindowList().isEmpty());
        // A refused name must leave nothing on disk, which matters most for New, whose job is to
        // create a file.
        EXPECT_FALSE(QFile::exists(path("notes.txt")));
    }
}

TEST_F(InteractionTest, NewOfATypeWithoutItsEditorYetStillTakesTheFocusFromTheWindowBefore)
{
    EditorWindow* laa = newFile(QStringLiteral("before.laa"));
    ASSERT_NE(laa, nullptr);
    // The focused box is remembered as the one that would receive stray keys. Nothing is typed
    // into it, so it must stay empty through the four passes.
    auto* species = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(species, nullptr);
    for (const char* file : {"table.prb", "values.val", "pairs.xyf", "fleet.flt"}) {
        SCOPED_TRACE(file);
        EditorWindow* editor = newFile(QString::fromLatin1(file));
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(editor, laa);
        EXPECT_EQ(ActiveFilePath(), path(QString::fromLatin1(file)));
        // Checked before typing, because the key goes to whichever widget has the focus. If that
        // were still the species box, the "x" would show up there.
        EXPECT_TRUE(hasFocusInside(editor));
        type(QStringLiteral("x"));
        EXPECT_EQ(species->text(), "") << "a key reached the window before";
    }
}
