// The close button on the title bar of a window in the main window's
// workspace closes it at the first click, however the pointer came onto it.
#include "InteractionFixture.h"
#include "WindowWaits.h"

#include "GrowthIncrementFile.h"
#include "core/SettingsStore.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QWindow>

#include <functional>
#include <string>
#include <vector>

namespace {
// The centre of a part of the frame's title bar, in the frame.
QPoint TitleBarPart(QMdiSubWindow& frame, QStyle::SubControl part)
{
    QStyleOptionTitleBar title;
    title.initFrom(&frame);
    title.subControls = QStyle::SC_All;
    title.titleBarFlags = frame.windowFlags();
    title.titleBarState = frame.windowState() | Qt::WindowActive;
    title.state |= QStyle::State_Active;
    title.text = frame.windowTitle();
    title.icon = frame.windowIcon();
    title.rect = QRect(0, 0, frame.width(), frame.style()->pixelMetric(QStyle::PM_TitleBarHeight, &title, &frame));
    return frame.style()->subControlRect(QStyle::CC_TitleBar, &title, part, &frame).center();
}
} // namespace

// Munro's and Fabens' windows and an editor, each closed by its close button
// twice: once reached in one move from the title (a quick movement, whose
// moves the window system delivers merged into one), once opened under a
// pointer that rests where its close button comes. One click closes it
// each time.
TEST_F(InteractionTest, TheCloseButtonOfAChildWindowClosesItAtTheFirstClick)
{
    std::vector<TagRecord> tags;
    for (int i = 0; i < 12; ++i)
        tags.push_back(TagAfterDays(1 + i, 10 + 2 * i, 200 + 10 * i, 18 + 1.8 * i));
    const QString file = WriteGrowthIncrementFile(dir_.path(), QStringLiteral("tags"), tags);
    SetActiveFilePath(file);
    QWindow* window = main().windowHandle();
    const struct {
        const char* name;
        std::function<void()> open;
    } windows[] = {
        {"Munro's window", [this] { main().action(QStringLiteral("GINMenu(1)"))->trigger(); }},
        {"Fabens' window", [this] { main().action(QStringLiteral("GINMenu(2)"))->trigger(); }},
        {"the file's editor", [this, &file] { openFile(file); }},
    };
    // The window opened, placed and shown; its close button and its title
    // in the main window's coordinates.
    QPoint closeButton, title;
    const auto open = [&](const std::function<void()>& opening) -> QMdiSubWindow* {
        opening();
        settle();
        QMdiSubWindow* frame = main().mdiArea()->activeSubWindow();
        if (!frame || !WindowManagerCaughtUp())
            return nullptr;
        settle();
        closeButton = window->mapFromGlobal(frame->mapToGlobal(TitleBarPart(*frame, QStyle::SC_TitleBarCloseButton)));
        title = window->mapFromGlobal(frame->mapToGlobal(TitleBarPart(*frame, QStyle::SC_TitleBarLabel)));
        return frame;
    };
    for (const auto& w : windows) {
        for (const bool resting : {false, true}) {
            SCOPED_TRACE(std::string(w.name) + (resting ? ", opened under the pointer" : ", from the title"));
            QMdiSubWindow* frame = open(w.open);
            ASSERT_NE(frame, nullptr) << (*messages_)->lastText().toStdString();
            if (resting) {
                // Where the close button comes, before the window does.
                const QPoint where = closeButton;
                frame->close();
                settle();
                ASSERT_TRUE(main().mdiArea()->subWindowList().isEmpty());
                QTest::mouseMove(window, where);
                frame = open(w.open);
                ASSERT_NE(frame, nullptr);
                ASSERT_EQ(closeButton, where);
            } else {
                QTest::mouseMove(window, title);
                QTest::mouseMove(window, closeButton);
            }
            QTest::mouseClick(window, Qt::LeftButton, {}, closeButton);
            settle();
            EXPECT_TRUE(main().mdiArea()->subWindowList().isEmpty());
            // A second click, where the first did nothing, closes it.
            if (!main().mdiArea()->subWindowList().isEmpty()) {
                QTest::mouseClick(window, Qt::LeftButton, {}, closeButton);
                settle();
            }
            ASSERT_TRUE(main().mdiArea()->subWindowList().isEmpty());
        }
    }
}
