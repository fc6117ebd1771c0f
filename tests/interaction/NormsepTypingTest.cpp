// Start means typed into the NORMSEP grid as a user types them: down the
// column with Enter, Compute, then new means over a finished fit.
#include "InteractionFixture.h"

#include "analyses/mpa/ComponentGrid.h"
#include "analyses/mpa/frmNORMSEP_Simplex.h"
#include "common/NumericInput.h"
#include "core/SettingsStore.h"
#include "datafiles/LFQWriter.h"
#include "graphics/PictureArea.h"

#include <QPushButton>
#include <QTest>

#include <cmath>

namespace {
struct Cohort {
    double mean, sd, number;
};
const Cohort kCohorts[] = {{18.0, 2.0, 3000.0}, {36.0, 3.0, 2000.0}};

// 1-cm classes from 10 cm to 52 cm holding two normal cohorts (class
// frequencies from the normal distribution function) and a few large fish in
// the last class, so that the sample runs to 51.5 cm.
QString WriteTwoCohorts(const QString& folder)
{
    constexpr int kClasses = 42;
    LFQHeader h;
    h.SpeciesName = QStringLiteral("Selar crumenophthalmus");
    h.OtherID = QStringLiteral("Purse seine");
    h.Unit = QStringLiteral("cm");
    h.SmallestML = 10.5;
    h.LowerLimit = 10;
    h.ClassInterval = 1;
    h.NumClasses = kClasses;
    h.LargestML = 51.5;
    h.UpperLimit = 52;
    h.NumSamples = 1;
    const auto phi = [](double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); };
    Array2<double> f(1, 1, 1, kClasses, 0.0);
    for (int c = 1; c <= kClasses; ++c) {
        const double lower = 10.0 + (c - 1);
        double n = 0;
        for (const Cohort& k : kCohorts)
            n += k.number * (phi((lower + 1 - k.mean) / k.sd) - phi((lower - k.mean) / k.sd));
        f(1, c) = std::round(n);
    }
    f(1, kClasses) = 3;
    const QString path = CopyTemplateTo(QStringLiteral("LFQ"), folder, QStringLiteral("selar"));
    QString error;
    if (!WriteLFQFile(path, h, std::vector<SampleDate>{{1994, 4, 15}}, f, &error))
        ADD_FAILURE() << error.toStdString();
    return path;
}
} // namespace

TEST_F(InteractionTest, NormsepTakesMeansTypedDownTheColumnAndNewMeansAfterAFit)
{
    SetActiveFilePath(WriteTwoCohorts(path(QString())));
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
    EXPECT_NEAR(mean(1), kCohorts[0].mean, 0.2);
    EXPECT_NEAR(mean(2), kCohorts[1].mean, 0.2);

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
    EXPECT_NEAR(mean(1), kCohorts[0].mean, 0.2);
    EXPECT_NEAR(mean(2), kCohorts[1].mean, 0.2);
}
