// The 2-D knife-edge window's Y'/R axis holds the curves it draws, whether
// its top came from the surface window's "2D Analysis" or from an M/K typed
// into the curves window, at M/K values where the top was once rounded below
// the curves' peak.
#include "TestEnvironment.h"
#include "analyses/ypr/frm2DYRKnife.h"
#include "analyses/ypr/frmYRKnife.h"
#include "core/MessageService.h"
#include "datafiles/SharedData.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {
void TypeAndLeave(QLineEdit* box, const QString& text)
{
    box->setFocus();
    QApplication::processEvents();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
    QApplication::processEvents();
}

class YRAxisTopTest : public TempDirTest {
protected:
    void SetUp() override { ResetSharedData(); }
    ScopedScriptedResponder messages_;
};

// The largest Y'/R of the window's table (E = 0.05 .. 0.95 and 0.99) at each
// Lc/Loo typed into its box, and the highest of those.
float LargestDrawnYield(frm2DYRKnife& curves)
{
    float largest = 0;
    for (const char* ratio : {"0.05", "0.15", "0.25", "0.3", "0.35", "0.45", "0.6"}) {
        TypeAndLeave(curves.txt2DYRKnife[0], QString::fromLatin1(ratio));
        for (int i = 1; i <= 20; ++i)
            largest = std::max(largest, curves.table()(i, 1));
    }
    return largest;
}
} // namespace

TEST_F(YRAxisTopTest, KnifeCurvesStayUnderTheirYieldAxisTop)
{
    for (const char* mk : {"2", "2.5"}) {
        SCOPED_TRACE(mk);
        frmYRKnife surface;
        surface.show();
        QApplication::setActiveWindow(&surface);
        TypeAndLeave(surface.txtYRKnife[0], QString::fromLatin1(mk));
        QTest::mouseClick(surface.cmdYRKnife[YRSurfaceWindow::k2DAnalysis], Qt::LeftButton);
        QApplication::processEvents();
        auto* curves = qobject_cast<frm2DYRKnife*>(surface.curvesWindow());
        ASSERT_NE(curves, nullptr);
        curves->show();
        QApplication::setActiveWindow(curves);
        ASSERT_EQ(curves->txt2DYRKnife[1]->text().toDouble(), QString::fromLatin1(mk).toDouble());
        // The top the surface window handed over.
        const float handed = curves->yrAxisMax();
        EXPECT_GE(handed, LargestDrawnYield(*curves));
        // The top of the M/K typed here.
        TypeAndLeave(curves->txt2DYRKnife[1], QString::fromLatin1(mk));
        EXPECT_GE(curves->yrAxisMax(), LargestDrawnYield(*curves));
        EXPECT_TRUE(messages_->messages().empty()) << messages_->lastText().toStdString();
        curves->close();
    }
}
