// An analysis window whose read settles what another program's killed write
// left beside a file (its journal rolled back into the file, the user told
// once) shows what it read and computed as current: the settle is no change
// since the read. A change another program commits afterwards still makes
// the results out of date. A window that reads on a worker settles there,
// as its reader would, and tells the user on its own thread.
#include "FileContents.h"
#include "HeldLongTasks.h"
#include "HostileFilesFixture.h"
#include "OtherProgram.h"
#include "ScenarioFiles.h"
#include "WaitGuard.h"

#include "analyses/growth_lf/ElefanLoad.h"
#include "analyses/growth_lf/frmELEFAN1.h"
#include "analyses/mortality/frmJonesZalinge.h"
#include "analyses/vpa_prediction/frmThompson.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/SettingsStore.h"
#include "storage/StorageMessages.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <functional>
#include <memory>
#include <string>

namespace {
using ResultsAfterASettleTest = AnotherProgramTest;

// A write of another program to a grouped file that grows it (its cache
// spilling changed pages into the file) and one to a species table.
const char* const kGrowGrouped = "UPDATE \"Grouped_LF\" SET \"Speciesname\" = 'half-written';"
                                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                                 "INSERT INTO \"GLF_Measures\" SELECT 9, i, i FROM n;";
const char* const kGrowSpecies = "UPDATE \"Header\" SET \"Species Name\" = 'half-written';"
                                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                                 "INSERT INTO \"F-array\" SELECT 100 + i, 0.5 FROM n;";

void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

QLabel* Notice(QWidget& window) { return window.findChild<QLabel*>(QStringLiteral("lblOutOfDate")); }

// A new window of the kind, shown and active.
template <class Window> std::unique_ptr<Window> ShownWindow()
{
    auto w = std::make_unique<Window>();
    w->show();
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
    return w;
}
} // namespace

TEST_F(ResultsAfterASettleTest, ResultsReadThroughASettleAreCurrentUntilAnotherProgramCommits)
{
    ScopedScriptedResponder messages;
    ScopedScriptedFileDialog files;
    SetActiveFilePath(QString()); // no window loads anything as it opens
    const qint64 inline_ = ElefanInlineLoadBytes();
    const auto restore = qScopeGuard([inline_] { ElefanInlineLoadBytes() = inline_; });
    ElefanInlineLoadBytes() = 0; // ELEFAN I reads every file on a worker
    QString scenario;

    const struct Case {
        const char* window;
        // Writes the files; returns the one the window reads and the other
        // program writes to (made in folder).
        std::function<QString(const QString& folder)> write;
        const char* killedWrite;
        const char* laterChange;
        // Shows the window, reads and computes as a user does, given the
        // file the window opens; returns the window.
        std::function<std::unique_ptr<QWidget>(const QString& file)> readAndCompute;
    } cases[] = {
        {"Jones and van Zalinge, read on the window's thread",
         [](const QString& folder) { return WriteLfq(folder, QStringLiteral("catches")); }, kGrowGrouped,
         "UPDATE \"GLF_Measures\" SET \"Frequency\" = \"Frequency\" + 1 WHERE rowid = 1;",
         [&](const QString& file) -> std::unique_ptr<QWidget> {
             auto w = ShownWindow<frmJonesZalinge>();
             files->queuePath(file);
             Click(w->cmdJonZal[frmJonesZalinge::kOpen]);
             EXPECT_EQ(w->txtJonZal[0]->text(), file);
             return w;
         }},
        {"ELEFAN I, read on a worker",
         [](const QString& folder) { return WriteLfq(folder, QStringLiteral("catches")); }, kGrowGrouped,
         "UPDATE \"GLF_Measures\" SET \"Frequency\" = \"Frequency\" + 1 WHERE rowid = 1;",
         [&](const QString& file) -> std::unique_ptr<QWidget> {
             auto w = ShownWindow<frmELEFAN1>();
             {
                 HeldLongTasks held;
                 files->queuePath(file);
                 Click(w->cmdELEFAN1[frmELEFAN1::kOpen]);
                 EXPECT_TRUE(w->IsComputing());
                 EXPECT_TRUE(HeldLongTasks::waitHeld());
                 // Nothing settled on the window's thread before the worker's read.
                 EXPECT_TRUE(QFile::exists(file + QStringLiteral("-journal")));
                 EXPECT_TRUE(messages->messages().empty()) << messages->lastText().toStdString();
             }
             w->WaitForComputation();
             QCoreApplication::processEvents(); // the worker's results and its message, on this thread
             EXPECT_TRUE(w->HasData()) << messages->lastText().toStdString();
             return w;
         }},
        {"Thompson and Bell, a species table read as it computes",
         [&scenario](const QString& folder) {
             scenario = WriteOnePairScenario(folder);
             return folder + QStringLiteral("/sardine.spc");
         },
         kGrowSpecies, "UPDATE \"F-array\" SET \"F\" = \"F\" + 0.1 WHERE rowid = 1;",
         [&](const QString&) -> std::unique_ptr<QWidget> { // opens the scenario
             auto w = ShownWindow<frmThompson>();
             files->queuePath(scenario);
             Click(w->cmdThompson[2]);
             Click(w->cmdThompson[0]);
             EXPECT_TRUE(w->results().has_value()) << messages->lastText().toStdString();
             return w;
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        const QString folder = path(QStringLiteral("case%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = c.write(folder);
        const QByteArray whole = FileBytes(file);
        KillMidWrite(file, c.killedWrite);
        if (HasFatalFailure())
            return;
        // Without its journal the file is half-written: a stamp of it could
        // never be current once the journal is rolled back.
        ASSERT_NE(FileBytes(file), whole);

        messages->clear();
        const std::unique_ptr<QWidget> w = c.readAndCompute(file);
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(messages->messages().empty());
        EXPECT_EQ(messages->messages().front().title, SettledMessageTitle())
            << messages->messages().front().text.toStdString();
        EXPECT_EQ(messages->messages().size(), 1u) << messages->lastText().toStdString();
        EXPECT_FALSE(QFile::exists(file + QStringLiteral("-journal")));
        QLabel* notice = Notice(*w);
        ASSERT_NE(notice, nullptr);
        QCoreApplication::processEvents(); // the watch of the file has nothing to report
        EXPECT_TRUE(notice->isHidden()) << notice->text().toStdString();

        // Another program's commit: the window says its results belong to the file as it was.
        {
            OtherProgram other(file);
            ASSERT_EQ(other.run(c.laterChange), SQLITE_OK);
        }
        EXPECT_TRUE(QTest::qWaitFor([notice] { return !notice->isHidden(); }, kWaitGuardMs));
        EXPECT_TRUE(notice->text().contains(QDir::toNativeSeparators(file))) << notice->text().toStdString();
    }
}
