// Help windows opened with F1 from any window lie whole on the screen's
// available area, their title bar and borders included, where the window
// manager has put them.
#include "InteractionFixture.h"
#include "WindowWaits.h"

#include "common/HelpKey.h"
#include "core/SettingsStore.h"
#include "shell/HelpWindow.h"

#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>

namespace {
QString describe(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Where the frame's top-left corner lies when the window hangs half off the
// bottom right corner of the screen.
QPoint halfOff(const QRect& screen, const QWidget& window)
{
    const QSize frame = window.frameGeometry().size();
    return QPoint(screen.right() - frame.width() / 2, screen.bottom() - frame.height() / 2);
}
} // namespace

TEST_F(InteractionTest, HelpWindowsOpenWholeOnTheScreenFromEveryPlace)
{
    const QRect screen = main().screen()->availableGeometry();
    const auto wholeOnTheScreen = [&screen](const QWidget* window) {
        return screen.contains(window->frameGeometry()) ? ::testing::AssertionSuccess()
                                                        : ::testing::AssertionFailure()
                                                              << describe(window->frameGeometry()).toStdString()
                                                              << " on " << describe(screen).toStdString();
    };
    // The ELEFAN I window, placed by the user in turn at the bottom right, top
    // left and bottom left of the work area.
    SetActiveFilePath(path("sample.lfq"));
    main().action(QStringLiteral("LFMenu(0)"))->trigger();
    settle();
    QWidget* elefan = main().analysisWindow(QStringLiteral("frmELEFAN1"));
    ASSERT_NE(elefan, nullptr);
    auto* frame = qobject_cast<QMdiSubWindow*>(elefan->parentWidget());
    ASSERT_NE(frame, nullptr);
    const QRect area = main().mdiArea()->viewport()->rect();
    const QPoint places[] = {area.bottomRight() - QPoint(frame->width(), frame->height()),
                             area.topLeft(),
                             QPoint(0, area.bottom() - frame->height())};
    const auto pressF1OnElefan = [&] {
        QTest::mouseClick(elefan, Qt::LeftButton, {}, QPoint(5, 5));
        settle();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_F1);
    };
    for (const QPoint& place : places) {
        SCOPED_TRACE(describe(QRect(place, frame->size())).toStdString());
        frame->move(place);
        ASSERT_NO_FATAL_FAILURE(pressF1OnElefan());
        HelpWindow* help = main().helpWindow();
        ASSERT_TRUE(Framed(help));
        EXPECT_EQ(help->browser()->source().fileName(), "frmELEFAN1.html");
        EXPECT_TRUE(wholeOnTheScreen(help));
        // Dragged by the user half off the screen, and seen there, it comes
        // back whole with the next F1.
        const QPoint dragged = halfOff(screen, *help);
        ASSERT_TRUE(DragTo(*help, dragged));
        ASSERT_TRUE(WindowManagerCaughtUp());
        ASSERT_EQ(help->frameGeometry().topLeft(), dragged) << "the drag was not carried out";
        ASSERT_TRUE(ActivateWindow(&main()));
    }

    // Dragged half off the screen just before the next F1, the window manager
    // carrying out the drag only after the program has taken the key (the
    // key is handled before any report of the drag is read): it comes back
    // whole all the same, whenever the window manager reports the drag.
    ASSERT_NO_FATAL_FAILURE(pressF1OnElefan());
    HelpWindow* help = main().helpWindow();
    ASSERT_TRUE(Framed(help));
    ASSERT_TRUE(wholeOnTheScreen(help));
    ASSERT_TRUE(ActivateWindow(&main()));
    QTest::mouseClick(elefan, Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    ASSERT_TRUE(DragTo(*help, halfOff(screen, *help)));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    ASSERT_TRUE(WindowManagerCaughtUp());
    EXPECT_TRUE(wholeOnTheScreen(help));
    ASSERT_TRUE(ActivateWindow(&main()));

    // Made larger than the screen by the user, it shrinks to lie whole on it with the next F1.
    help->setGeometry(QRect(screen.topLeft(), screen.size() + QSize(200, 200)));
    ASSERT_TRUE(WindowManagerCaughtUp());
    ASSERT_GT(help->frameGeometry().width(), screen.width()) << "the window manager kept it smaller";
    ASSERT_TRUE(ActivateWindow(&main()));
    ASSERT_NO_FATAL_FAILURE(pressF1OnElefan());
    ASSERT_TRUE(Framed(help));
    EXPECT_TRUE(wholeOnTheScreen(help));

    // A modal dialog at the screen's bottom right corner: its help window is its own, whole on the screen too.
    QDialog dialog(&main());
    dialog.setObjectName(QStringLiteral("frmLFQSub"));
    AddHelpKey(dialog);
    auto* box = new QLineEdit(&dialog);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.resize(300, 200);
    dialog.move(screen.bottomRight() - QPoint(300, 200));
    dialog.show();
    ASSERT_TRUE(Framed(&dialog));
    ASSERT_TRUE(ActivateWindow(&dialog));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_F1);
    HelpWindow* own = dialog.findChild<HelpWindow*>();
    ASSERT_TRUE(Framed(own));
    EXPECT_TRUE(wholeOnTheScreen(own));
}
