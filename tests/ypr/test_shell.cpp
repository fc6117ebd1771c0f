// The surface windows inside the main window: opened from Assess ▸ Beverton
// && Holt Y/R Analysis, their curves window in the same workspace, and both
// closed together.
#include "TestEnvironment.h"
#include "analyses/ypr/frm2DYRKnife.h"
#include "analyses/ypr/frmYRKnife.h"
#include "analyses/ypr/frmYRSelection.h"
#include "core/MessageService.h"
#include "shell/frmMain.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include <gtest/gtest.h>

// Drives the main window through its menu actions to open both surface windows, then opens a
// curves window from a button in the knife-edge one. The number of MDI subwindows is the
// yardstick: it is taken with both surfaces open, rises by one for the curves, and must end one
// below the start, since Close takes the knife-edge surface and its curves and leaves the
// selection surface. Events are pumped after the clicks so that the checks see settled windows.
TEST(YRShell, AssessMenuOpensTheSurfaceWindowsAndTheirCurvesCloseWithThem)
{
    // Declared before the main window, so it is still there while that window is destroyed, also
    // when a failed ASSERT returns early.
    ScopedScriptedResponder messages;
    auto main = std::make_unique<frmMain>();
    main->ShowAsStored();
    for (const char* name : {"mnuYR(0)", "mnuYR(1)"}) {
        QAction* item = main->action(QString::fromLatin1(name));
        ASSERT_NE(item, nullptr) << name;
        item->trigger();
    }
    auto* knife = qobject_cast<frmYRKnife*>(main->analysisWindow(QStringLiteral("frmYRKnife")));
    ASSERT_NE(knife, nullptr);
    EXPECT_NE(qobject_cast<frmYRSelection*>(main->analysisWindow(QStringLiteral("frmYRSelection"))), nullptr);
    EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();

    const int before = static_cast<int>(main->mdiArea()->subWindowList().size());
    knife->cmdYRKnife[YRSurfaceWindow::k2DAnalysis]->click();
    QCoreApplication::processEvents();
    auto* curves = qobject_cast<frm2DYRKnife*>(knife->curvesWindow());
    ASSERT_NE(curves, nullptr);
    ASSERT_EQ(static_cast<int>(main->mdiArea()->subWindowList().size()), before + 1);
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(curves->parentWidget()), nullptr);
    EXPECT_EQ(curves->txt2DYRKnife[1]->text(), QStringLiteral("1.00"));
    // A second click brings the same curves window back.
    knife->cmdYRKnife[YRSurfaceWindow::k2DAnalysis]->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(knife->curvesWindow(), curves);
    EXPECT_EQ(static_cast<int>(main->mdiArea()->subWindowList().size()), before + 1);

    // Both pointers are fetched before Close, as their windows may be gone after it. Later they
    // are compared as addresses and not dereferenced.
    QMdiSubWindow* knifeSub = qobject_cast<QMdiSubWindow*>(knife->parentWidget());
    QMdiSubWindow* curvesSub = qobject_cast<QMdiSubWindow*>(curves->parentWidget());
    knife->cmdYRKnife[YRSurfaceWindow::kClose]->click();
    // processEvents alone does not deliver deferred deletions, so they are sent explicitly before
    // the subwindow list is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(main->analysisWindow(QStringLiteral("frmYRKnife")), nullptr);
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList()) {
        EXPECT_NE(sub, knifeSub);
        EXPECT_NE(sub, curvesSub);
    }
    EXPECT_EQ(static_cast<int>(main->mdiArea()->subWindowList().size()), before - 1);
    main.reset();
}
