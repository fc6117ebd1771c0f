// The regression window beside the editor of its XY file: a Y changed and
// saved in the editor takes the results off the regression window, Print
// refuses them, and the next choice of a function fits the file as saved.
#include "InteractionFixture.h"
#include "WaitGuard.h"

#include "PdfText.h"
#include "editors/other/frmRegress.h"
#include "graphics/PrintDialogService.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTest>

#include <vector>

namespace {
// The least-squares slope by its closed form, as the window shows it.
QString slopeText(const std::vector<double>& x, const std::vector<double>& y)
{
    const double n = static_cast<double>(x.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }
    return QString::number((n * sxy - sx * sy) / (n * sxx - sx * sx), 'f', 4);
}

QString slopeBox(const frmRegress& w) { return w.txtRegress[5]->text(); }
} // namespace

TEST_F(InteractionTest, ARegressionWhoseFileWasChangedAndSavedIsNeitherShownAsCurrentNorPrinted)
{
    // The points typed into a new XY file and saved.
    const QString file = path(QStringLiteral("growth.xyf"));
    EditorWindow* editor = newFile(QStringLiteral("growth.xyf"));
    ASSERT_NE(editor, nullptr);
    typeLines({QStringLiteral("Growth"), QStringLiteral("Age"), QStringLiteral("Length")});
    SpreadGrid* grid = gridOf(editor);
    ASSERT_NE(grid, nullptr);
    const std::vector<double> x = {1, 2, 3, 4, 5};
    std::vector<double> y = {2.1, 3.9, 6.2, 7.8, 10.3};
    clickCell(grid, 1, 1);
    for (std::size_t i = 0; i < x.size(); ++i) {
        type(QString::number(x[i]));
        key(Qt::Key_Tab);
        type(QString::number(y[i]));
        key(Qt::Key_Return);
    }
    key(Qt::Key_S, Qt::ControlModifier);
    settle();
    ASSERT_FALSE(editor->HasUnsavedChanges()) << (*messages_)->lastText().toStdString();

    // Support > Regression Analysis: function 1 at once.
    main().action(QStringLiteral("RegressMenu"))->trigger();
    settle();
    auto* w = qobject_cast<frmRegress*>(main().analysisWindow(QStringLiteral("frmRegress")));
    ASSERT_NE(w, nullptr) << (*messages_)->lastText().toStdString();
    const QString before = slopeText(x, y);
    ASSERT_EQ(slopeBox(*w), before);
    EXPECT_TRUE(w->lblOutOfDate->isHidden());

    // Back in the editor: a Y typed over and saved.
    clickCell(grid, 2, 2);
    ASSERT_EQ(main().activeEditor(), editor);
    y[1] = 9.5;
    type(QStringLiteral("9.5"));
    key(Qt::Key_Return);
    key(Qt::Key_S, Qt::ControlModifier);
    settle();
    ASSERT_FALSE(editor->HasUnsavedChanges()) << (*messages_)->lastText().toStdString();
    const QString after = slopeText(x, y);
    ASSERT_NE(after, before);

    // The regression window, still open beside the editor, drops the results
    // of the file as it was and says why (told of the change by events: a
    // minute is only a guard against a hang).
    EXPECT_TRUE(QTest::qWaitFor([&] { return slopeBox(*w).isEmpty(); }, kWaitGuardMs)) << slopeBox(*w).toStdString();
    EXPECT_EQ(w->shownFunction(), 0);
    EXPECT_FALSE(w->lblOutOfDate->isHidden());
    EXPECT_TRUE(w->lblOutOfDate->text().contains(QStringLiteral("growth.xyf"))) << w->lblOutOfDate->text().toStdString();

    // Print, clicked on the regression window: no printer asked, nothing printed, the reason said.
    {
        ScopedScriptedPrintDialog print;
        print->queuePrint(path(QStringLiteral("stale.pdf")));
        (*messages_)->clear();
        QTest::mouseClick(w->cmdRegress[0], Qt::LeftButton);
        settle();
        EXPECT_TRUE(print->requests().empty());
    }
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("stale.pdf"))));
    ASSERT_EQ((*messages_)->messages().size(), 1u);
    EXPECT_TRUE((*messages_)->lastText().startsWith(QStringLiteral("The results are not printed.")))
        << (*messages_)->lastText().toStdString();
    EXPECT_FALSE((*messages_)->lastText().contains(before));

    // Function 1 chosen again with the keys: the file as saved, and it prints.
    {
        const QSignalBlocker quiet(w->cmbRegress);
        w->cmbRegress->setCurrentIndex(1);
    }
    w->cmbRegress->setFocus();
    QTest::keyClick(w->cmbRegress, Qt::Key_Up);
    settle();
    EXPECT_EQ(slopeBox(*w), after);
    EXPECT_TRUE(w->lblOutOfDate->isHidden());
    {
        ScopedScriptedPrintDialog print;
        print->queuePrint(path(QStringLiteral("current.pdf")));
        QTest::mouseClick(w->cmdRegress[0], Qt::LeftButton);
        settle();
    }
    ASSERT_GT(QFile(path(QStringLiteral("current.pdf"))).size(), 0);
    if (!CanReadPdfText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is missing: the printed report's text is not checked";
    const QString text = PdfText(path(QStringLiteral("current.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("growth.xyf"))) << text.toStdString();
    EXPECT_EQ(LinesWith(text, QStringLiteral("Slope (b)")).size(), 1) << text.toStdString();
    EXPECT_TRUE(LinesWith(text, QStringLiteral("Slope (b)")).join(QString()).contains(after)) << text.toStdString();
    EXPECT_FALSE(text.contains(before)) << text.toStdString();
    EXPECT_EQ(LinesWith(text, QStringLiteral("Intercept (a)")).size(), 1) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Intercvet")));
}
