// Every analysis window's pictures take the room of a larger window:
// maximised or dragged larger, each picture grows in both directions (a picture left at its size
// while the window grows shows a small graph in an empty window).
#include "LargerWindows.h"
#include "TestEnvironment.h"

#include "common/AnalysisWindowRegistry.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "graphics/PictureArea.h"

#include <QTabWidget>

#include <memory>

namespace {
// Brings the tab page holding the widget to the front, in every tab widget above it.
void ShowItsPage(QWidget& widget)
{
    for (QWidget* child = &widget; child->parentWidget(); child = child->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(child->parentWidget()->parentWidget()))
            if (tabs->indexOf(child) >= 0)
                tabs->setCurrentWidget(child);
}
} // namespace

TEST(PictureRoom, EveryAnalysisPictureGrowsWithItsWindow)
{
    ScopedScriptedResponder messages;
    SetActiveFilePath(kNoActiveFile);
    const char* names[] = {"frmRegress",     "frmJonesZalinge",    "frmCatchCurve", "frmProbability2", "frmGillNet",
                           "frmLAAAnalysis", "frmFaben",           "frmGulland",    "frmAppledoorn",   "frmMunro",
                           "frmYRKnife",     "frmYRSelection",     "frmELEFAN1",    "frmShepherd",     "frmPWPlot",
                           "frmLmax",        "frmThompson",        "frmVPA2",       "frmVPA1",         "frmBhattacJov",
                           "frmLinking",     "frmNORMSEP_Simplex", "frmRecruit",    "frmVBGFPlot"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const AnalysisWindowFactory factory = FindAnalysisWindowFactory(QString::fromLatin1(name));
        ASSERT_TRUE(factory);
        std::unique_ptr<QWidget> window(factory());
        window->show();
        SettleWindows();
        for (PictureArea* picture : window->findChildren<PictureArea*>()) {
            // A picture placed by hand is sized by its window: the
            // growth-curve plot's surface is one view wide per year and
            // scrolls under its view (its own test makes that window larger).
            if (!picture->parentWidget()->layout())
                continue;
            SCOPED_TRACE(picture->objectName().toStdString());
            ShowItsPage(*picture);
            if (!picture->isVisibleTo(window.get()))
                continue; // a picture for printing only, or of a window not shown
            for (const Enlargement& e : {MaximisedInTheWorkArea(), DraggedLarger()}) {
                SCOPED_TRACE(e.what);
                window->resize(window->minimumSizeHint()); // its smallest size
                window->activateWindow();
                SettleWindows();
                const QSize before = picture->size();
                const std::function<void()> back = e.apply(*window);
                EXPECT_GT(picture->width(), before.width());
                EXPECT_GT(picture->height(), before.height());
                back();
            }
        }
    }
}
