// The sample tools opened from their menu items after the editor of the
// active file was closed: each fills its source box with that file and opens
// with the focus there, the path selected, so that a path typed replaces it.
#include "InteractionFixture.h"

#include "GroupedFiles.h"

#include "tools/manipulation/frmAdjust.h"
#include "tools/manipulation/frmConvert.h"
#include "tools/manipulation/frmCorrect.h"
#include "tools/manipulation/frmMerge.h"
#include "tools/manipulation/frmPool.h"
#include "tools/manipulation/frmRaise.h"
#include "tools/manipulation/frmSampleWt.h"
#include "tools/manipulation/frmSmooth.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

TEST_F(InteractionTest, APathTypedIntoAToolOpenedAfterItsFilesEditorClosedReplacesThePathFilledIn)
{
    const QString first = WriteGroupedFile(path(QString()), QStringLiteral("first"), QStringLiteral("Sardinella"), 10,
                                           1, {{10, 1, 1999, {1, 2}}, {20, 3, 1999, {3, 4}}});
    const QString second = WriteGroupedFile(path(QString()), QStringLiteral("second"), QStringLiteral("Nemipterus"), 10,
                                            1, {{5, 5, 2001, {2, 1}}, {5, 6, 2001, {4, 3}}});
    EditorWindow* editor = openFile(first);
    ASSERT_NE(editor, nullptr);
    main().action(QStringLiteral("mnuFileClose"))->trigger();
    settle();
    ASSERT_EQ(main().activeEditor(), nullptr);

    struct Tool {
        const char* action;
        const char* window;
        std::function<QLineEdit*(QWidget*)> source;
        bool loadsTyped; // the tool reads a typed path on Return (Merge and Correct read at Proceed)
    };
    const Tool tools[] = {
        {"SMMenu(0)", "frmMerge", [](QWidget* w) { return static_cast<frmMerge*>(w)->txtMerge[0]; }, false},
        {"SMMenu(1)", "frmCorrect", [](QWidget* w) { return static_cast<frmCorrect*>(w)->txtCorrect[0]; }, false},
        {"SMMenu(2)", "frmAdjust", [](QWidget* w) { return static_cast<frmAdjust*>(w)->txtAdjust[0]; }, true},
        {"SMMenu(3)", "frmSmooth", [](QWidget* w) { return static_cast<frmSmooth*>(w)->txtSmooth[0]; }, true},
        {"SMMenu(4)", "frmPool", [](QWidget* w) { return static_cast<frmPool*>(w)->txtPool[0]; }, true},
        {"SMMenu(5)", "frmConvert", [](QWidget* w) { return static_cast<frmConvert*>(w)->txtConvert[0]; }, true},
        {"SMMenu(6)", "frmRaise", [](QWidget* w) { return static_cast<frmRaise*>(w)->txtRaise[0]; }, true},
        {"SampWtMenu", "frmSampleWt", [](QWidget* w) { return static_cast<frmSampleWt*>(w)->txtSample[0]; }, true},
    };
    for (const Tool& t : tools) {
        SCOPED_TRACE(t.window);
        (*messages_)->clear();
        main().action(QString::fromLatin1(t.action))->trigger();
        settle();
        auto* tool = qobject_cast<ToolWindow*>(main().analysisWindow(QString::fromLatin1(t.window)));
        ASSERT_NE(tool, nullptr) << (*messages_)->lastText().toStdString();
        QLineEdit* box = t.source(tool);
        EXPECT_EQ(box->text(), first);
        // The keys go to the box the window opened with in focus.
        ASSERT_EQ(QApplication::focusWidget(), box);
        EXPECT_EQ(box->selectedText(), first);
        type(second);
        key(Qt::Key_Return);
        settle();
        EXPECT_EQ(box->text(), second);
        EXPECT_TRUE((*messages_)->messages().empty()) << (*messages_)->lastText().toStdString();
        if (t.loadsTyped) {
            EXPECT_EQ(tool->loadedPath(), second);
        }
        // Closed with its own Cancel or Close button.
        for (QPushButton* b : tool->findChildren<QPushButton*>())
            if (b->text() == "&Cancel" || b->text() == "&Close") {
                QTest::mouseClick(b, Qt::LeftButton);
                break;
            }
        settle();
        ASSERT_EQ(main().analysisWindow(QString::fromLatin1(t.window)), nullptr);
    }
}
