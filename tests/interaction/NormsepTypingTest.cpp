// Start means typed into the NORMSEP grid as a user types them: down the
// column with Enter, Compute, then new means over a finished fit.
#include "InteractionFixture.h"
#include "TwoNormalCohorts.h"

#include "analyses/mpa/ComponentGrid.h"
#include "analyses/mpa/frmNORMSEP_Simplex.h"
#include "common/NumericInput.h"
#include "core/SettingsStore.h"
#include "graphics/PictureArea.h"

#include <QPushButton>
#include <QTest>

TEST_F(InteractionTest, NormsepTakesMeansTypedDownTheColumnAndNewMeansAfterAFit)
{
    SetActiveFilePath(WriteTwoNormalCohorts(path(QString()), QStringLiteral("selar")));
    main().RouteMenuItem(QStringLiteral("MPAMenu"), 1);
    settle();
    auto* w = qobject_cast<frmNORMSEP_Simplex*>(main().analysisWindow(QStringLiteral("frmNORMSEP_Simplex")));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    SpreadGrid* grid = w->spdNORMSEP;
    const auto click = [w](int command) {
        QTest::mouseClick(w->cmdNORMSEP[static_cast<std::size_t>(command)], Qt::LeftButton);
        w->WaitForComputation();
        settle();
    };
    const auto mean = [grid](int row) { return ConvertTextToDouble(grid->Text(kMeanCol, row)); };

    // The histogram drawn when the window opened is the whole sample at the
    // size shown: the very picture Redo draws afresh.
    const QImage opened = w->picNORMSEP->image().copy();
    click(frmNORMSEP_Simplex::kRedo);
    EXPECT_TRUE(opened == w->picNORMSEP->image()) << "the first histogram was drawn for another size";

    // Enter moves down the column: both typed means are kept and fitted.
    clickCell(grid, kApproxMeanCol, 1);
    type(QStringLiteral("17"));
    key(Qt::Key_Return);
    type(QStringLiteral("35"));
    key(Qt::Key_Return);
    EXPECT_EQ(grid->Text(kApproxMeanCol, 1), QStringLiteral("17"));
    EXPECT_EQ(grid->Text(kApproxMeanCol, 2), QStringLiteral("35"));
    EXPECT_EQ(grid->ActiveRow(), 3);
    (*messages_)->clear();
    click(frmNORMSEP_Simplex::kCompute);
    EXPECT_TRUE((*messages_)->messages().empty()) << (*messages_)->lastText().toStdString();
    EXPECT_NEAR(mean(1), kTwoNormalCohorts[0].mean, 0.2);
    EXPECT_NEAR(mean(2), kTwoNormalCohorts[1].mean, 0.2);

    // One component fitted over both cohorts, then two means typed over it:
    // the changed row does not start from the one wide component's s.d. and
    // number, and both cohorts are found.
    click(frmNORMSEP_Simplex::kRedo);
    clickCell(grid, kApproxMeanCol, 1);
    type(QStringLiteral("30"));
    key(Qt::Key_Return);
    click(frmNORMSEP_Simplex::kCompute);
    ASSERT_FALSE(grid->Text(kMeanCol, 1).isEmpty());
    EXPECT_TRUE(grid->Text(kMeanCol, 2).isEmpty());
    clickCell(grid, kApproxMeanCol, 1);
    type(QStringLiteral("17"));
    key(Qt::Key_Return);
    type(QStringLiteral("35"));
    key(Qt::Key_Return);
    (*messages_)->clear();
    click(frmNORMSEP_Simplex::kCompute);
    EXPECT_TRUE((*messages_)->messages().empty()) << (*messages_)->lastText().toStdString();
    EXPECT_NEAR(mean(1), kTwoNormalCohorts[0].mean, 0.2);
    EXPECT_NEAR(mean(2), kTwoNormalCohorts[1].mean, 0.2);
}
