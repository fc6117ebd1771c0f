// The file an analysis reads is the one whose editor the user sees in front,
// also after another window has been opened and closed over it.
#include "InteractionFixture.h"

#include "GroupedFiles.h"

#include "core/SettingsStore.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

namespace {
QMdiSubWindow* frameOf(QWidget* window)
{
    return window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
}
} // namespace

TEST_F(InteractionTest, AfterAnAnalysisClosesTheNextOneReadsTheFileDrawnInFront)
{
    QStringList files;
    for (const char* name : {"first", "second", "third"})
        files << WriteGroupedFile(path(QString()), QString::fromLatin1(name), QStringLiteral("Species ") + name, 10.5, 1,
                                  {{15, 1, 2020, {2, 5, 9, 4, 1}}, {15, 4, 2020, {0, 3, 8, 7, 2}}});
    std::vector<EditorWindow*> editors;
    for (const QString& file : files) {
        editors.push_back(openFile(file));
        ASSERT_NE(editors.back(), nullptr);
        ASSERT_EQ(editors.back()->Caption(), file);
    }

    // Each round: the analysis reads the editor in front; closed with its own
    // button, the editor it covered is in front and active again. Then the
    // user clicks into another editor's grid, which comes to the front.
    struct Round {
        int front;   // index of the editor brought to the front before the round, -1: none
        int expected; // the file the analysis must read
    };
    const Round rounds[] = {{-1, 2}, {-1, 2}, {0, 0}, {1, 1}};
    for (const Round& round : rounds) {
        SCOPED_TRACE(files[round.expected].toStdString());
        if (round.front >= 0) {
            frameOf(editors[static_cast<std::size_t>(round.front)])->raise();
            clickCell(gridOf(editors[static_cast<std::size_t>(round.front)]), 1, 1);
            settle();
        }
        ASSERT_EQ(main().activeEditor(), editors[static_cast<std::size_t>(round.expected)]);

        main().action(QStringLiteral("LFMenu(1)"))->trigger();
        settle();
        QWidget* shepherd = main().analysisWindow(QStringLiteral("frmShepherd"));
        ASSERT_NE(shepherd, nullptr) << (*messages_)->lastText().toStdString();
        EXPECT_TRUE(shepherd->windowTitle().contains(files[round.expected])) << shepherd->windowTitle().toStdString();

        auto* close = shepherd->findChild<QPushButton*>(QStringLiteral("cmdShepherd_2"));
        ASSERT_NE(close, nullptr);
        QTest::mouseClick(close, Qt::LeftButton);
        settle();
        ASSERT_EQ(main().analysisWindow(QStringLiteral("frmShepherd")), nullptr);

        // The window that was active before is active again, and it is the
        // one drawn in front of the others.
        EXPECT_EQ(main().activeEditor(), editors[static_cast<std::size_t>(round.expected)]);
        EXPECT_EQ(ActiveFilePath(), files[round.expected]);
        const QList<QMdiSubWindow*> stacking = main().mdiArea()->subWindowList(QMdiArea::StackingOrder);
        ASSERT_FALSE(stacking.isEmpty());
        EXPECT_EQ(stacking.last(), main().activeChild());
    }
}
