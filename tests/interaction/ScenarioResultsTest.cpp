// The Thompson and Bell window beside the editor of its scenario: only a
// write that changes a stored value puts its results out of date, and
// Compute on the files as they are brings them up to date. A scenario or
// species table that lacks a field is named with that field.
#include "InteractionFixture.h"

#include "EditorTestSupport.h"
#include "ScenarioFiles.h"

#include "analyses/vpa_prediction/frmThompson.h"
#include "core/SettingsStore.h"
#include "editors/other/frmScenario.h"
#include "storage/Database.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

namespace {

class ScenarioResultsTest : public InteractionTest {
protected:
    void activate(QWidget* window)
    {
        auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        ASSERT_NE(frame, nullptr);
        main().mdiArea()->setActiveSubWindow(frame);
        settle();
    }
    static QLabel* notice(QWidget* window)
    {
        return window->findChild<QLabel*>(QStringLiteral("lblOutOfDate"), Qt::FindDirectChildrenOnly);
    }
    static void click(QWidget* w)
    {
        QTest::mouseClick(w, Qt::LeftButton);
        settle();
    }
    frmThompson* openThompson(const QString& scenario)
    {
        SetActiveFilePath(scenario);
        main().action(QStringLiteral("TBMenu(0)"))->trigger();
        settle();
        return qobject_cast<frmThompson*>(main().analysisWindow(QStringLiteral("frmThompson")));
    }
    // The window shown and active, its results as current as its files say.
    bool current(frmThompson* w)
    {
        activate(w);
        return notice(w) && notice(w)->isHidden();
    }
};

TEST_F(ScenarioResultsTest, OnlyAChangedValueMakesThompsonAndBellOutOfDateAndComputeBringsItBack)
{
    const QString scenario = WriteOnePairScenario(path(QString()));
    auto* editor = dynamic_cast<frmScenario*>(openFile(scenario));
    ASSERT_NE(editor, nullptr);
    frmThompson* w = openThompson(scenario);
    ASSERT_NE(w, nullptr) << (*messages_)->lastText().toStdString();
    click(w->cmdThompson[0]);
    ASSERT_TRUE(w->results().has_value()) << (*messages_)->lastText().toStdString();
    ASSERT_TRUE(current(w));
    const QByteArray stored = FileBytes(scenario);

    // Into the remarks, out to the title and on with Tab: nothing changed, nothing written.
    activate(editor);
    click(editor->rtxt);
    click(editor->txtSCE[0]);
    key(Qt::Key_Tab);
    settle();
    EXPECT_EQ(FileBytes(scenario), stored);
    EXPECT_TRUE(current(w)) << notice(w)->text().toStdString();

    // The pair's L75 erased and "Save File": refused, nothing written.
    activate(editor);
    QTabBar* bar = editor->tabSCE->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    settle();
    click(editor->txtSCE[3]);
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Delete);
    (*messages_)->clear();
    click(editor->cmdSave[1]);
    ASSERT_EQ((*messages_)->messages().size(), 1u) << (*messages_)->lastText().toStdString();
    EXPECT_EQ((*messages_)->lastText(), "The L75 input cannot be empty. Please correct entries. Data will not be recorded.");
    EXPECT_EQ(FileBytes(scenario), stored);
    EXPECT_TRUE(current(w)) << notice(w)->text().toStdString();

    // L75 typed anew and saved: the scenario changed, the window says so.
    click(editor->txtSCE[3]);
    type(QStringLiteral("22"));
    (*messages_)->clear();
    click(editor->cmdSave[1]);
    EXPECT_EQ((*messages_)->lastText(), "File saved successfully.");
    ASSERT_NE(FileBytes(scenario), stored);
    EXPECT_FALSE(current(w));
    EXPECT_TRUE(notice(w)->text().contains(QDir::toNativeSeparators(scenario))) << notice(w)->text().toStdString();

    // Compute on the scenario as it is now: current again, and computed from L75 = 22.
    const std::vector<float> before = w->results()->yield;
    (*messages_)->clear();
    click(w->cmdThompson[0]);
    EXPECT_TRUE((*messages_)->messages().empty()) << (*messages_)->lastText().toStdString();
    EXPECT_TRUE(current(w)) << notice(w)->text().toStdString();
    ASSERT_TRUE(w->results().has_value());
    EXPECT_NE(w->results()->yield, before) << "the new selection was not used";
}

TEST_F(ScenarioResultsTest, ComputeNamesTheFileAndTheFieldItLacks)
{
    struct Case {
        const char* folder;
        const char* file;  // in the folder: its species table; none: the scenario
        const char* table; // the table that loses the field
        const char* field;
        QString message; // %1: the file's path
    };
    const Case cases[] = {
        {"nocatch", nullptr, "Catches", "Catch",
         QStringLiteral("The scenario file %1 cannot be used: The table \"Catches\" has no field \"Catch\".")},
        {"nol75", nullptr, "Selection", "L75",
         QStringLiteral("The scenario file %1 cannot be used: The table \"Selection\" has no field \"L75\".")},
        {"noft", "sardine.spc", "Header", "Ft",
         QStringLiteral("The file %1 cannot be read: the table \"Header\" has no field \"Ft\".")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        ASSERT_TRUE(QDir(path(QString())).mkpath(QLatin1String(c.folder)));
        const QString folder = path(QLatin1String(c.folder));
        const QString scenario = WriteOnePairScenario(folder);
        const QString damaged = c.file ? QDir(folder).filePath(QLatin1String(c.file)) : scenario;
        Database(damaged).execute(QStringLiteral("ALTER TABLE \"%1\" DROP COLUMN \"%2\"")
                                      .arg(QLatin1String(c.table), QLatin1String(c.field)));
        frmThompson* w = openThompson(scenario);
        ASSERT_NE(w, nullptr) << (*messages_)->lastText().toStdString();
        ASSERT_EQ(w->txtThompson[0]->text(), scenario);
        activate(w);
        (*messages_)->clear();
        click(w->cmdThompson[0]);
        ASSERT_EQ((*messages_)->messages().size(), 1u) << (*messages_)->lastText().toStdString();
        EXPECT_EQ((*messages_)->messages()[0].title, "Invalid Data");
        EXPECT_EQ((*messages_)->lastText(), c.message.arg(damaged));
        EXPECT_FALSE(w->results().has_value());
        delete w->parentWidget();
        settle();
    }
}

} // namespace
