// The files a window's results were computed from: the window learns that a
// file changed however it changed (a write by the program, by another
// program, seen as the window is shown), the line on it names that file, and
// a save of the same bytes is no change.
#include "TestEnvironment.h"
#include "WindowWaits.h"

#include "common/ResultSources.h"
#include "storage/TemplateFileSave.h"

#include <sqlite3.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

namespace {
bool writeBytes(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A window with a layout, as every analysis window has.
struct Window {
    QWidget widget;
    QLabel* result;
    Window()
    {
        auto* layout = new QVBoxLayout(&widget);
        result = new QLabel(QStringLiteral("b = 1.9771"), &widget);
        layout->addWidget(result);
    }
};

const QString kUpdate = QStringLiteral("Please read the file again.");
} // namespace

using ResultSourcesTest = TempDirTest;

TEST_F(ResultSourcesTest, TheWindowLearnsOfEveryWayItsFileChangesAndOfNoSaveOfTheSameBytes)
{
    const QByteArray original("points 1 2 3 4");
    struct Case {
        const char* name;
        // Changes the file; the window may be hidden meanwhile and shown again after.
        std::function<void(const QString& file, QWidget& window)> change;
        bool stale;
        bool watched = false; // learnt through the file watcher, in the event loop; else at once
    };
    const Case cases[] = {
        {"replaced through the program's write routine",
         [&](const QString& f, QWidget&) {
             writeBytes(f + ".new", original + " 5");
             ASSERT_TRUE(CopyFileReplacing(f + ".new", f));
         },
         true},
        {"replaced by the same bytes through the write routine",
         [&](const QString& f, QWidget&) {
             writeBytes(f + ".new", original);
             ASSERT_TRUE(CopyFileReplacing(f + ".new", f));
         },
         false},
        {"rewritten by another program while the window is open",
         [&](const QString& f, QWidget&) { ASSERT_TRUE(writeBytes(f, "points 9 9 9 9")); }, true, true},
        {"rewritten while the window was hidden, seen as it is shown again",
         [&](const QString& f, QWidget& window) {
             window.hide();
             ASSERT_TRUE(writeBytes(f, "points 8 8 8 8"));
             window.show(); // no event loop in between: the show itself checks
         },
         true},
        {"removed by another program", [](const QString& f, QWidget&) { QFile::remove(f); }, true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("data%1.xyf").arg(++n));
        ASSERT_TRUE(writeBytes(file, original));
        Window window;
        auto* sources = new ResultSources(&window.widget, kUpdate);
        QSignalSpy changed(sources, &ResultSources::changed);
        window.widget.show();
        sources->record(FileStamp(file));
        ASSERT_TRUE(sources->current());
        EXPECT_TRUE(sources->notice()->isHidden());

        c.change(file, window.widget);
        if (c.watched) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !sources->notice()->isHidden(); }, kWaitGuardMs));
        }
        EXPECT_EQ(!sources->notice()->isHidden(), c.stale);
        EXPECT_EQ(changed.count(), c.stale ? 1 : 0);
        EXPECT_EQ(sources->current(), !c.stale);
        if (c.stale) {
            EXPECT_EQ(changed.at(0).at(0).toString(), file);
            EXPECT_EQ(sources->changedFile(), file);
            EXPECT_EQ(sources->notice()->text(), ChangedFileNotice(file, kUpdate));
            EXPECT_EQ(sources->notice()->text().contains(QStringLiteral(" was deleted, moved or renamed since ")),
                      !QFileInfo::exists(file));
            EXPECT_TRUE(sources->notice()->text().contains(QStringLiteral("data%1.xyf").arg(n)));
            EXPECT_TRUE(sources->notice()->text().endsWith(kUpdate));
            // Told once, however often the window checks again.
            sources->current();
            EXPECT_EQ(changed.count(), 1);
        }
    }
}

// A database in write-ahead-log mode keeps the commits of the program that
// has it open in its log, beside it, until that program checks them into the
// file: the file's own bytes and times stay as they were.
TEST_F(ResultSourcesTest, ACommitIntoTheFilesLogByAnotherProgramMakesTheResultsOutOfDate)
{
    const QString file = path(QStringLiteral("catches.xyf"));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &other), SQLITE_OK);
    auto run = [other](const char* sql) {
        EXPECT_EQ(sqlite3_exec(other, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
    };
    run("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; CREATE TABLE t(x REAL); INSERT INTO t VALUES (1);");
    ASSERT_GT(QFileInfo(file + "-wal").size(), 0);

    Window window;
    auto* sources = new ResultSources(&window.widget, kUpdate);
    window.widget.show();
    sources->record(FileStamp(file));
    ASSERT_TRUE(sources->current());

    // Another program reads the file: no change.
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(reader, "SELECT count(*) FROM t", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(reader);
    EXPECT_TRUE(sources->current());

    auto bytes = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // A commit while the window is open: seen through the watch of the log.
    QByteArray fileBefore = bytes();
    run("UPDATE t SET x = 2;");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sources->notice()->isHidden(); }, kWaitGuardMs));
    EXPECT_EQ(bytes(), fileBefore); // the commit lies in the log only
    EXPECT_FALSE(sources->current());
    EXPECT_EQ(sources->changedFile(), file);

    // Read again; a commit while the window is hidden is seen as it is shown.
    sources->record(FileStamp(file));
    ASSERT_TRUE(sources->current());
    window.widget.hide();
    fileBefore = bytes();
    run("UPDATE t SET x = 3;");
    window.widget.show(); // no event loop in between: the show itself checks
    EXPECT_EQ(bytes(), fileBefore);
    EXPECT_FALSE(sources->notice()->isHidden());
    EXPECT_FALSE(sources->current());
    sqlite3_close(other);
}

TEST_F(ResultSourcesTest, OfSeveralFilesTheChangedOneIsNamedAndAFreshReadMakesTheWindowCurrentAgain)
{
    const QString scenario = path(QStringLiteral("fishery.sce"));
    const QString species = path(QStringLiteral("hake.spc"));
    ASSERT_TRUE(writeBytes(scenario, "scenario"));
    ASSERT_TRUE(writeBytes(species, "species"));
    Window window;
    auto* sources = new ResultSources(&window.widget, kUpdate);
    sources->record(FileStamp(scenario));
    sources->add(FileStamp(species));
    ASSERT_TRUE(sources->current());

    writeBytes(species + ".new", "species, changed");
    ASSERT_TRUE(CopyFileReplacing(species + ".new", species));
    EXPECT_FALSE(sources->current());
    EXPECT_EQ(sources->changedFile(), species);
    EXPECT_TRUE(sources->notice()->text().contains(QStringLiteral("hake.spc")));
    EXPECT_FALSE(sources->notice()->text().contains(QStringLiteral("fishery.sce")));

    // The window reads both again: current, the line gone.
    sources->record({FileStamp(scenario), FileStamp(species)});
    EXPECT_TRUE(sources->current());
    EXPECT_TRUE(sources->notice()->isHidden());

    // A file changed between its stamp and the record is caught at the record.
    const FileStamp before(scenario);
    ASSERT_TRUE(writeBytes(scenario, "scenario, changed while it was read"));
    sources->record(before);
    EXPECT_FALSE(sources->current());
    EXPECT_FALSE(sources->notice()->isHidden());

    // Nothing recorded: nothing to be out of date.
    sources->clear();
    EXPECT_TRUE(sources->current());
    EXPECT_TRUE(sources->notice()->isHidden());
}

TEST_F(ResultSourcesTest, AChildWindowOfTheWorkspaceChecksItsFileWhenTheUserComesBackToIt)
{
    const QString file = path(QStringLiteral("growth.xyf"));
    ASSERT_TRUE(writeBytes(file, "points 1 2 3"));
    QMdiArea area;
    auto* results = new QWidget;
    new QVBoxLayout(results);
    QMdiSubWindow* resultsFrame = area.addSubWindow(results);
    QMdiSubWindow* otherFrame = area.addSubWindow(new QWidget);
    auto* sources = new ResultSources(results, kUpdate);
    sources->record(FileStamp(file));
    area.show();
    ASSERT_TRUE(WaitExposed(&area));
    area.setActiveSubWindow(otherFrame);
    ASSERT_TRUE(sources->notice()->isHidden());

    // Changed by another program while the user works in the other window;
    // back in the results' window, with no event loop for the watcher between.
    ASSERT_TRUE(writeBytes(file, "points 1 2 4"));
    area.setActiveSubWindow(resultsFrame);
    EXPECT_FALSE(sources->notice()->isHidden());
    EXPECT_EQ(sources->changedFile(), file);
}

TEST_F(ResultSourcesTest, TheLineTakesItsRoomFromTheWindowNotFromItsControls)
{
    const QString file = path(QStringLiteral("growth.xyf"));
    ASSERT_TRUE(writeBytes(file, "points 1 2 3"));
    QMdiArea area;
    area.resize(1000, 800);
    // A picture that needs its room, and the buttons under it.
    auto* results = new QWidget;
    auto* layout = new QVBoxLayout(results);
    auto* picture = new QWidget(results);
    picture->setMinimumSize(300, 200);
    layout->addWidget(picture, 1);
    auto* button = new QPushButton(QStringLiteral("Close"), results);
    layout->addWidget(button);
    QMdiSubWindow* frame = area.addSubWindow(results);
    auto* sources = new ResultSources(results, kUpdate);
    sources->record(FileStamp(file));
    area.show();
    ASSERT_TRUE(WaitExposed(&area));
    frame->resize(frame->minimumSizeHint());
    QApplication::processEvents();
    ASSERT_LT(picture->geometry().bottom(), button->geometry().top());

    // The line of several rows at that width appears above them.
    ASSERT_TRUE(writeBytes(file, "points 1 2 4"));
    ASSERT_FALSE(sources->current());
    ASSERT_FALSE(sources->notice()->isHidden());
    EXPECT_LT(sources->notice()->geometry().bottom(), picture->geometry().top());
    EXPECT_LT(picture->geometry().bottom(), button->geometry().top()) << "the buttons lie over the picture";
    EXPECT_GE(picture->height(), 200);
}
