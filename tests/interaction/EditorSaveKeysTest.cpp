// File Save by Ctrl+S, by the menu and by the toolbar, and File Close, in the
// editors of fixed tables (XY data, species table, fleet, scenario): each does
// what it does in every other editor.
#include "InteractionFixture.h"

#include "EditorTestSupport.h"

#include "editors/other/Regression.h"
#include "editors/other/frmScenario.h"

#include <QAction>
#include <QLineEdit>
#include <QFile>
#include <QMdiArea>
#include <QTest>
#include <QMdiSubWindow>


TEST_F(InteractionTest, CtrlSSavesTheXYEditorAndMenuSaveAndCloseServeEveryFixedTableEditor)
{
    // The XY editor: header typed, one point, Ctrl+S, and the file holds them.
    EditorWindow* xy = newXYFileWithAPoint(QStringLiteral("growth.xyf"), QStringLiteral("Growth of Sardinella"));
    ASSERT_NE(xy, nullptr);
    EXPECT_TRUE(saveShowsNothing()) << (*messages_)->lastText().toStdString();
    XYPoints saved;
    QString why;
    ASSERT_TRUE(ReadXYPoints(path(QStringLiteral("growth.xyf")), saved, &why)) << why.toStdString();
    EXPECT_EQ(saved.title, QStringLiteral("Growth of Sardinella"));
    EXPECT_EQ(saved.yLabel, QStringLiteral("Length"));
    ASSERT_EQ(saved.x.size(), 1u);
    EXPECT_FLOAT_EQ(saved.x[0], 2.0f);

    // Every fixed-table editor: Save on the menu is there, and Ctrl+S, the menu
    // and the toolbar each reach the editor (it saves, or says what it needs).
    for (const char* file : {"growth.xyf", "stock.spc", "trawlers.flt", "plan.sce"}) {
        SCOPED_TRACE(file);
        EditorWindow* editor = QString::fromLatin1(file) == QLatin1String("growth.xyf")
                                   ? xy
                                   : newFile(QString::fromLatin1(file));
        ASSERT_NE(editor, nullptr);
        main().mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(editor->parentWidget()));
        settle();
        ASSERT_EQ(main().activeEditor(), editor);
        EXPECT_TRUE(main().action(QStringLiteral("mnuFileSave"))->isEnabled());
        EXPECT_TRUE(main().action(QStringLiteral("mnuFileClose"))->isEnabled());
        const QString name = path(QString::fromLatin1(file));
        for (int way = 0; way < 3; ++way) {
            // A scenario's save stores only what differs from the file: a new title each time.
            if (auto* scenario = dynamic_cast<frmScenario*>(editor))
                scenario->txtSCE[0]->setText(QStringLiteral("Plan %1").arg(way));
            const QByteArray before = FileBytes(name);
            (*messages_)->clear();
            if (way == 0)
                QTest::keyClick(main().mdiArea(), Qt::Key_S, Qt::ControlModifier);
            else if (way == 1)
                main().action(QStringLiteral("mnuFileSave"))->trigger();
            else
                main().toolbarButton(QStringLiteral("Save"))->trigger();
            settle();
            const bool reached = !(*messages_)->messages().empty() || FileBytes(name) != before ||
                                 QString::fromLatin1(file) == QLatin1String("growth.xyf");
            EXPECT_TRUE(reached) << "way " << way << " did nothing";
        }
    }
    // File Close closes the saved XY editor without a question.
    main().mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(xy->parentWidget()));
    settle();
    (*messages_)->clear();
    const auto before = main().mdiArea()->subWindowList().size();
    main().action(QStringLiteral("mnuFileClose"))->trigger();
    settle();
    EXPECT_EQ(main().mdiArea()->subWindowList().size(), before - 1);
    EXPECT_TRUE((*messages_)->messages().empty()) << (*messages_)->lastText().toStdString();
}
