// A save started while another program holds a short write transaction on
// the file (300 ms from its first change to its COMMIT, as a program that
// writes a few records does): the save waits for that commit and then
// replaces the file. The time is the save's, from its start while the other
// program's transaction is open; the counters say how long the other
// program's COMMIT itself took (next to nothing unless the save's wait holds
// what it needs), and how many saves and commits failed.
#include "datafiles/FileTemplates.h"
#include "storage/Database.h"
#include "storage/TemplateFileSave.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {
// What the other program tells once it is done: its COMMIT's result and time.
struct Commit {
    int rc = -1;
    double seconds = 0;
};

// The other program, a child process: opens the file, begins its write and
// changes a record, says so through ready, commits 300 ms later, and tells
// its commit through told.
[[noreturn]] void writeFor300ms(const QString& file, int ready, int told)
{
    sqlite3* db = nullptr;
    Commit commit;
    char began = 0;
    // It waits for a lock up to 5 s, as Python's sqlite3 module does unless told otherwise.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_busy_timeout(db, 5000) == SQLITE_OK &&
        sqlite3_exec(db, "BEGIN IMMEDIATE; UPDATE \"Grouped_LF\" SET \"Remarks\" = 'other'", nullptr, nullptr,
                     nullptr) == SQLITE_OK)
        began = 1;
    if (::write(ready, &began, 1) != 1 || !began)
        ::_exit(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    commit.rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    commit.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sqlite3_close(db);
    const bool sent = ::write(told, &commit, sizeof commit) == ssize_t(sizeof commit);
    ::_exit(sent ? 0 : 1);
}

void saveDuringAnotherProgramsWrite(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("catch.LFQ"));
    CopyTemplate(QStringLiteral("LFQ"), file);
    Database(file).execute(QStringLiteral("INSERT INTO \"Grouped_LF\" VALUES ('Bench', '', 'cm', 'TL', 5, 1, '')"));
    double commitSeconds = 0, slowestCommit = 0;
    int refusedSaves = 0, failedCommits = 0, runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        int ready[2], told[2];
        if (::pipe(ready) != 0 || ::pipe(told) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0)
            writeFor300ms(file, ready[1], told[1]);
        ::close(ready[1]);
        ::close(told[1]);
        char began = 0;
        if (::read(ready[0], &began, 1) != 1 || !began) {
            state.SkipWithError("the other program could not begin its write");
            ::waitpid(child, nullptr, 0);
            break;
        }
        state.ResumeTiming();
        QString error;
        const bool saved = WriteFileFromTemplate(
            file, QStringLiteral("LFQ"),
            [](Database& db) {
                db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" VALUES ('Ours', '', 'cm', 'TL', 5, 1, '')"));
            },
            &error);
        state.PauseTiming();
        Commit commit;
        if (::read(told[0], &commit, sizeof commit) != ssize_t(sizeof commit))
            commit.rc = -1;
        ::waitpid(child, nullptr, 0);
        ::close(ready[0]);
        ::close(told[0]);
        refusedSaves += saved ? 0 : 1;
        failedCommits += commit.rc == SQLITE_OK ? 0 : 1;
        commitSeconds += commit.seconds;
        slowestCommit = std::max(slowestCommit, commit.seconds);
        ++runs;
        state.ResumeTiming();
    }
    state.counters["refused_saves"] = refusedSaves;
    state.counters["failed_commits"] = failedCommits;
    state.counters["commit_ms_mean"] = runs > 0 ? 1000 * commitSeconds / runs : 0;
    state.counters["commit_ms_max"] = 1000 * slowestCommit;
}
} // namespace

BENCHMARK(saveDuringAnotherProgramsWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
