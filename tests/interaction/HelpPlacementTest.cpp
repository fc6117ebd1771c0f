// Help windows opened with F1 from any window lie whole on the screen's
// available area, their title bar and borders included.
#include "InteractionFixture.h"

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
// Waits until the window is shown and the window manager has framed it.
bool framed(QWidget* window)
{
    if (!window || !QTest::qWaitForWindowExposed(window))
        return false;
    // The tests run under openbox, which frames with a title bar; a window
    // manager that frames without a margin would only cost the guard's minute.
    (void)QTest::qWaitFor([window] { return window->frameGeometry() != window->geometry(); }, 60000);
    return true;
}

// Whether the window, frame and all, comes to lie whole on the screen (the
// window manager may move it once more after framing; a minute is only a
// guard against a hang).
bool wholeOn(const QRect& screen, const QWidget* window)
{
    return QTest::qWaitFor([&] { return screen.contains(window->frameGeometry()); }, 60000);
}

QString describe(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}
} // namespace

TEST_F(InteractionTest, HelpWindowsOpenWholeOnTheScreenFromEveryPlace)
{
    const QRect screen = main().screen()->availableGeometry();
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
    for (const QPoint& place : places) {
        SCOPED_TRACE(describe(QRect(place, frame->size())).toStdString());
        frame->move(place);
        QTest::mouseClick(elefan, Qt::LeftButton, {}, QPoint(5, 5));
        settle();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_F1);
        HelpWindow* help = main().helpWindow();
        ASSERT_TRUE(framed(help));
        EXPECT_EQ(help->browser()->source().fileName(), "frmELEFAN1.html");
        EXPECT_TRUE(wholeOn(screen, help))
            << describe(help->frameGeometry()).toStdString() << " on " << describe(screen).toStdString();
        // Dragged by the user half off the screen, it comes back whole with the next F1.
        help->move(screen.right() - help->width() / 2, screen.bottom() - help->height() / 2);
        settle();
        main().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
    }

    // Made larger than the screen by the user, it shrinks to lie whole on it with the next F1.
    HelpWindow* help = main().helpWindow();
    ASSERT_NE(help, nullptr);
    help->setGeometry(QRect(screen.topLeft(), screen.size() + QSize(200, 200)));
    settle();
    main().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
    QTest::mouseClick(elefan, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    ASSERT_TRUE(framed(help));
    EXPECT_TRUE(wholeOn(screen, help)) << describe(help->frameGeometry()).toStdString() << " on "
                                       << describe(screen).toStdString();

    // A modal dialog at the screen's bottom right corner: its help window is its own, whole on the screen too.
    QDialog dialog(&main());
    dialog.setObjectName(QStringLiteral("frmLFQSub"));
    AddHelpKey(dialog);
    auto* box = new QLineEdit(&dialog);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.resize(300, 200);
    dialog.move(screen.bottomRight() - QPoint(300, 200));
    dialog.show();
    ASSERT_TRUE(framed(&dialog));
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_F1);
    HelpWindow* own = dialog.findChild<HelpWindow*>();
    ASSERT_TRUE(framed(own));
    EXPECT_TRUE(wholeOn(screen, own)) << describe(own->frameGeometry()).toStdString() << " on "
                                      << describe(screen).toStdString();
}
