// A line of notice that appears in a window placed along the bottom of what
// can be seen (the workspace, the screen) takes its room without pushing the
// window's buttons out of sight: every button stays inside the window, the
// workspace's visible area and the screen's available area.
#include "InteractionFixture.h"
#include "WindowWaits.h"

#include "analyses/ypr/YRWindowParts.h"
#include "analyses/ypr/frm2DYRKnife.h"
#include "analyses/ypr/frmYRKnife.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <functional>
#include <memory>

namespace {
QRect GlobalRect(const QWidget& w)
{
    return QRect(w.mapToGlobal(QPoint(0, 0)), w.size());
}

// The knife-edge curves window, opened by "2D Analysis" of its surface window.
frm2DYRKnife* OpenCurves(frmYRKnife& surface)
{
    QTest::mouseClick(surface.cmdYRKnife[YRSurfaceWindow::k2DAnalysis], Qt::LeftButton);
    auto* curves = qobject_cast<frm2DYRKnife*>(surface.curvesWindow());
    if (!curves || !ActivateWindow(curves) || curves->drawCount() == 0)
        return nullptr;
    return curves;
}
} // namespace

TEST_F(InteractionTest, ANoticeLineKeepsTheWindowsButtonsInSight)
{
    struct Case {
        const char* what;
        // Opens the surface window, in the workspace or as a window of its own.
        std::function<frmYRKnife*()> open;
    };
    std::unique_ptr<frmYRKnife> own;
    const Case cases[] = {
        {"in the workspace",
         [this] {
             main().action(QStringLiteral("mnuYR(0)"))->trigger();
             settle();
             return qobject_cast<frmYRKnife*>(main().analysisWindow(QStringLiteral("frmYRKnife")));
         }},
        {"a window of its own",
         [&own] {
             own = std::make_unique<frmYRKnife>();
             own->show();
             return ActivateWindow(own.get()) ? own.get() : nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frmYRKnife* surface = c.open();
        ASSERT_NE(surface, nullptr);
        frm2DYRKnife* curves = OpenCurves(*surface);
        ASSERT_NE(curves, nullptr) << (*messages_)->lastText().toStdString();
        ASSERT_FALSE(curves->lblNotCurrent->isVisible());

        // The window at its smallest, its bottom along the bottom of what can be seen.
        auto* sub = qobject_cast<QMdiSubWindow*>(curves->parentWidget());
        QWidget& frame = sub ? static_cast<QWidget&>(*sub) : *curves;
        const QRect screen = curves->screen()->availableGeometry();
        const QRect seen = sub ? GlobalRect(*main().mdiArea()->viewport()) : screen;
        frame.resize(frame.minimumSizeHint());
        ASSERT_TRUE(WindowManagerCaughtUp());
        const int outerHeight = sub ? frame.height() : frame.frameGeometry().height();
        const QPoint origin = sub ? main().mdiArea()->viewport()->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
        frame.move(QPoint(seen.left(), seen.bottom() + 1 - outerHeight) - origin);
        ASSERT_TRUE(WindowManagerCaughtUp());
        ASSERT_EQ((sub ? GlobalRect(frame) : frame.frameGeometry()).bottom(), seen.bottom())
            << "the window manager placed the window elsewhere";

        // An M/K that is no number: refused, and the curves on show are named
        // by the notice line.
        QLineEdit* mk = curves->txt2DYRKnife[1];
        QTest::mouseClick(mk, Qt::LeftButton);
        QTest::keyClick(mk, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(mk, QStringLiteral("abc"));
        QTest::keyClick(mk, Qt::Key_Tab);
        settle();
        ASSERT_TRUE(WindowManagerCaughtUp());
        ASSERT_TRUE(curves->lblNotCurrent->isVisible()) << (*messages_)->lastText().toStdString();

        const QRect window = GlobalRect(*curves);
        for (QPushButton* button : curves->findChildren<QPushButton*>()) {
            if (!button->isVisible())
                continue;
            SCOPED_TRACE(button->text().toStdString());
            const QRect at = GlobalRect(*button);
            EXPECT_TRUE(window.contains(at)) << "pushed out of the window";
            EXPECT_TRUE(seen.contains(at)) << "pushed out of what can be seen of the workspace";
            EXPECT_TRUE(screen.contains(at)) << "pushed off the screen";
        }
        CloseWithFrame(curves);
        CloseWithFrame(surface);
        settle();
    }
}
