// Copying a small data file onto another (Save As by copy) and changing one
// in place, alone in its folder and among 2,000 other files: each action
// lists the folder for the program's hidden files, and should do so once.
// And a change in place of a file of a million records, which should cost
// what the change costs, not what the file weighs, also in write-ahead-log
// mode beside another program's read; and a copy over an existing data
// file, which should cost about what a copy to a new name costs.
// A fixed number of actions each, so that the whole program's time compares
// too.
#include "GroupedBenchFiles.h"
#include "SystemCounts.h"

#include "core/ReplaceConsent.h"
#include "storage/CopyPageMemory.h"
#include "storage/Database.h"
#include "storage/FileStamp.h"
#include "storage/ReadBasis.h"
#include "storage/TemplateFileSave.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>

#include <malloc.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
void copyFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString source = smallFileAmong(dir.path(), static_cast<int>(state.range(0)));
    const QString target = QDir(dir.path()).filePath(QStringLiteral("copy.LFQ"));
    QFile::remove(target);
    const CountedIo counted(state);
    for (auto _ : state) {
        QString error;
        // The first copy makes the target; later ones replace it (agreed once).
        if (!CopyFileReplacing(source, target, &error) || !QFile::remove(target))
            state.SkipWithError("the copy failed");
    }
}

void changeInPlace(benchmark::State& state, const QString& file)
{
    int n = 0;
    const CountedIo counted(state);
    for (auto _ : state) {
        QString error;
        if (!ChangeFileInPlace(
                file,
                [&](Database& db) {
                    db.execute(QStringLiteral("UPDATE \"Grouped_LF\" SET \"Remarks\" = ?1"), {QString::number(++n)});
                },
                &error))
            state.SkipWithError("the change failed");
    }
}
} // namespace

// Save As by copy of a small file, alone in its folder and among 2,000 files.
static void BM_CopySmallFile(benchmark::State& state) { copyFile(state); }
BENCHMARK(BM_CopySmallFile)->Arg(0)->Arg(2000)->Iterations(200)->Unit(benchmark::kMillisecond);

// A change in place of a small file, alone in its folder and among 2,000 files.
static void BM_ChangeSmallFileInPlace(benchmark::State& state)
{
    QTemporaryDir dir;
    changeInPlace(state, smallFileAmong(dir.path(), static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ChangeSmallFileInPlace)->Arg(0)->Arg(2000)->Iterations(200)->Unit(benchmark::kMillisecond);

// A change of the header in place of a file of 1,000,000 records.
static void BM_ChangeLargeFileInPlace(benchmark::State& state)
{
    QTemporaryDir dir;
    changeInPlace(state, largeFile(dir.path(), static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ChangeLargeFileInPlace)->Arg(1000000)->Iterations(20)->Unit(benchmark::kMillisecond);

// One-row changes in place of file on behalf of a window that read it, the
// check of what it read under the engine's lock, the change, and the stamp
// of what it wrote, which the next change rests on, each iteration.
static void changesForAWindow(benchmark::State& state, const QString& file)
{
    // The window's read, and a first change, not timed: the file was built
    // just now, within a clock tick of the read, which the first check reads
    // whole to tell from another program's write.
    FileStamp read(file, FileStamp::WithContent::Kept);
    int n = 0;
    const auto change = [&] {
        const WritesRestOnRead basis(read);
        QString error;
        const bool changed = ChangeFileInPlace(
            file,
            [&](Database& db) {
                db.execute(QStringLiteral("UPDATE \"Grouped_LF\" SET \"Remarks\" = ?1"), {QString::number(++n)});
            },
            &error);
        read = basis.written();
        return changed;
    };
    if (!change()) {
        state.SkipWithError("the change failed");
        return;
    }
    const CountedIo counted(state);
    for (auto _ : state) {
        if (!change()) {
            state.SkipWithError("the change failed");
            return;
        }
    }
    state.counters["MB"] = double(QFileInfo(file).size()) / 1e6;
}

// A change of one row in place on behalf of a window that read the file (as
// Sample Weights and the scenario editor write): the check of what the
// window read under the engine's lock, the change, and the stamp of what it
// wrote, which the next change rests on. It should cost what the change
// costs whatever the file weighs: a file of 72,000 records (about 1 MB),
// and of 6,450,000 (about 100 MB; ..._LargeFile, left out of the quick run);
// and whoever writes it: the second argument 1 makes the changes as another
// user allowed to write the file (mode 0666 in a folder anyone may write, as
// a shared team folder), which the benchmark, run as root, becomes for them.
static void changeForAWindow(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = largeFile(dir.path(), static_cast<int>(state.range(0)));
    const bool otherUser = state.range(1) != 0;
    constexpr uid_t kNobody = 65534;
    if (otherUser) {
        if (::geteuid() != 0 || ::chmod(QFile::encodeName(dir.path()).constData(), 0777) != 0 ||
            ::chmod(QFile::encodeName(file).constData(), 0666) != 0 || ::seteuid(kNobody) != 0) {
            state.SkipWithError("another user can be acted as only by root");
            return;
        }
    }
    // Root again once done, whatever happened (the folder is removed as root).
    const auto asBefore = qScopeGuard([&] {
        if (otherUser && ::seteuid(0) != 0)
            std::abort();
    });
    changesForAWindow(state, file);
}
static void BM_ChangeForAWindow(benchmark::State& state) { changeForAWindow(state); }
BENCHMARK(BM_ChangeForAWindow)
    ->ArgNames({"records", "other_user"})
    ->Args({72000, 0})
    ->Args({72000, 1})
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond);
static void BM_ChangeForAWindow_LargeFile(benchmark::State& state) { changeForAWindow(state); }
BENCHMARK(BM_ChangeForAWindow_LargeFile)
    ->ArgNames({"records", "other_user"})
    ->Args({6450000, 0})
    ->Args({6450000, 1})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

namespace {
// Another program holding a read transaction open on file: a child process
// with a connection of the engine of its own, reading until it is ended.
class ReaderOfAnotherProgram {
public:
    explicit ReaderOfAnotherProgram(const QString& file)
    {
        int ready[2], stop[2];
        if (::pipe(ready) != 0 || ::pipe(stop) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(stop[1]); // its end is seen once the parent's is closed
            sqlite3* db = nullptr;
            char began = 0;
            if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
                sqlite3_exec(db, "BEGIN; SELECT count(*) FROM \"Grouped_LF\"", nullptr, nullptr, nullptr) == SQLITE_OK)
                began = 1;
            if (::write(ready[1], &began, 1) != 1)
                ::_exit(1);
            char end = 0;
            while (::read(stop[0], &end, 1) < 0 && errno == EINTR) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(stop[0]);
        stop_ = stop[1];
        char began = 0;
        reading_ = pid_ > 0 && ::read(ready[0], &began, 1) == 1 && began == 1;
        ::close(ready[0]);
    }
    ~ReaderOfAnotherProgram()
    {
        if (stop_ >= 0)
            ::close(stop_);
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
    }
    bool reading() const { return reading_; }

private:
    pid_t pid_ = -1;
    int stop_ = -1;
    bool reading_ = false;
};
} // namespace

// A one-row change for a window, as above, of a file of about 46 and 110 MB
// in write-ahead-log mode, alone (second argument 0) and while another
// program holds a read transaction open on it (1), so that the log cannot be
// checked into the file after the change: it should read what changed, not
// the file.
static void BM_ChangeForAWindowInLogMode_LargeFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = largeFile(dir.path(), static_cast<int>(state.range(0)));
    {
        Database db(file);
        db.execute(QStringLiteral("PRAGMA journal_mode = WAL"));
    }
    std::optional<ReaderOfAnotherProgram> reader;
    if (state.range(1) != 0 && !reader.emplace(file).reading()) {
        state.SkipWithError("the other program could not read the file");
        return;
    }
    changesForAWindow(state, file);
}
BENCHMARK(BM_ChangeForAWindowInLogMode_LargeFile)
    ->ArgNames({"records", "reader"})
    ->Args({2970000, 0})
    ->Args({2970000, 1})
    ->Args({7100000, 0})
    ->Args({7100000, 1})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

namespace {
// Copies of one of two files of `records` records (the same size, other
// frequencies), in turn, to a target: over an existing data file of that
// size (the user agreed to replace it), or to a new name.
void copies(benchmark::State& state, bool overExisting)
{
    QTemporaryDir dir;
    const int records = static_cast<int>(state.range(0));
    const QString sources[2] = {largeFile(dir.path(), records, QStringLiteral("one.LFQ"), 0),
                                largeFile(dir.path(), records, QStringLiteral("two.LFQ"), 1)};
    const QString target = QDir(dir.path()).filePath(QStringLiteral("target.LFQ"));
    if (overExisting)
        largeFile(dir.path(), records, QStringLiteral("target.LFQ"), 2);
    // The program idle before the row: no copies' memory kept from another.
    GiveBackCopyPageMemory();
    int n = 0;
    const CountedIo counted(state);
    for (auto _ : state) {
        if (overExisting) {
            RecordReplaceConsent(target);
        } else {
            state.PauseTiming();
            QFile::remove(target);
            state.ResumeTiming();
        }
        QString error;
        if (!CopyFileReplacing(sources[n++ % 2], target, &error)) {
            state.SkipWithError("the copy failed");
            return;
        }
    }
    state.counters["MB"] = double(QFileInfo(target).size()) / 1e6;
}
} // namespace

// A copy over an existing data file (Save As of an editor that copies its
// file, Bhattacharya's copy of a means file) of about 1, 10 and 110 MB
// (..._LargeFile), beside a copy of the same file to a new name.
static void BM_CopyOverExistingFile(benchmark::State& state) { copies(state, true); }
static void BM_CopyToNewName(benchmark::State& state) { copies(state, false); }
static void BM_CopyOverExistingFile_LargeFile(benchmark::State& state) { copies(state, true); }
static void BM_CopyToNewName_LargeFile(benchmark::State& state) { copies(state, false); }
BENCHMARK(BM_CopyOverExistingFile)->Arg(72000)->Arg(720000)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyToNewName)->Arg(72000)->Arg(720000)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyOverExistingFile_LargeFile)->Arg(7100000)->Iterations(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyToNewName_LargeFile)->Arg(7100000)->Iterations(4)->Unit(benchmark::kMillisecond);

namespace {
// The process's CPU time so far (every thread's, user and system), in
// milliseconds.
double processCpuMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Copies over an existing data file of `records` records in the rollback
// mode (second argument 0) or in write-ahead-log mode (1), of one of two
// files in turn, and the memory they leave the process, beside their time:
// the most it held resident during them (peak_MB), what it holds resident
// right after them (held_MB: the copies' memory kept for a next copy) and
// once the program has gone idle after them (kept_MB), each beyond what it
// held before the first, once the files were built and the allocator's free
// memory given back. And the CPU, wall time and minor faults of the row's
// first copy (first_cpu_ms, first_wall_ms, first_faults), which takes its
// pages from the system as a session's first copy does, and of each copy
// after it (later_cpu_ms, later_wall_ms, later_faults), which take their
// pages from what the first took, where it is kept.
void copyMemory(benchmark::State& state)
{
    QTemporaryDir dir;
    const int records = static_cast<int>(state.range(0));
    const bool logMode = state.range(1) == 1;
    const QString sources[2] = {largeFile(dir.path(), records, QStringLiteral("one.LFQ"), 0),
                                largeFile(dir.path(), records, QStringLiteral("two.LFQ"), 1)};
    const QString target = largeFile(dir.path(), records, QStringLiteral("target.LFQ"), 2);
    if (logMode)
        Database(target).scalar(QStringLiteral("PRAGMA journal_mode = WAL"));
    GiveBackCopyPageMemory();
    ::malloc_trim(0);
    const double before = double(ResidentBytes());
    ResetPeakResident();
    int n = 0;
    double firstCpuMs = 0, firstWallMs = 0, firstFaults = 0, laterCpuMs = 0, laterWallMs = 0, laterFaults = 0;
    {
        const CountedIo counted(state);
        for (auto _ : state) {
            const double cpuFrom = processCpuMs();
            const auto wallFrom = std::chrono::steady_clock::now();
            const std::uint64_t faultsFrom = SystemCountsNow().faults;
            RecordReplaceConsent(target);
            QString error;
            if (!CopyFileReplacing(sources[n++ % 2], target, &error)) {
                state.SkipWithError("the copy failed");
                return;
            }
            const double cpuMs = processCpuMs() - cpuFrom;
            const double wallMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallFrom).count();
            const auto faults = double(SystemCountsNow().faults - faultsFrom);
            if (n == 1) {
                firstCpuMs = cpuMs;
                firstWallMs = wallMs;
                firstFaults = faults;
            } else {
                laterCpuMs += cpuMs;
                laterWallMs += wallMs;
                laterFaults += faults;
            }
        }
    }
    state.counters["peak_MB"] = (double(PeakResidentBytes()) - before) / 1e6;
    state.counters["held_MB"] = (double(ResidentBytes()) - before) / 1e6;
    // The program idle: what its timer does once no copy has run a while.
    GiveBackCopyPageMemory();
    state.counters["kept_MB"] = (double(ResidentBytes()) - before) / 1e6;
    state.counters["MB"] = double(QFileInfo(target).size()) / 1e6;
    state.counters["first_cpu_ms"] = firstCpuMs;
    state.counters["first_wall_ms"] = firstWallMs;
    state.counters["first_faults"] = firstFaults;
    if (n > 1) {
        state.counters["later_cpu_ms"] = laterCpuMs / (n - 1);
        state.counters["later_wall_ms"] = laterWallMs / (n - 1);
        state.counters["later_faults"] = laterFaults / (n - 1);
    }
}
} // namespace

// The memory of copies over an existing data file of about 1 and 10 MB,
// and of 37 and 110 MB (..._LargeFile), in either journal mode.
static void BM_CopyOverExistingFileMemory(benchmark::State& state) { copyMemory(state); }
static void BM_CopyOverExistingFileMemory_LargeFile(benchmark::State& state) { copyMemory(state); }
BENCHMARK(BM_CopyOverExistingFileMemory)
    ->ArgNames({"records", "log"})
    ->ArgsProduct({{72000, 720000}, {0, 1}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyOverExistingFileMemory_LargeFile)
    ->ArgNames({"records", "log"})
    ->ArgsProduct({{2500000, 7100000}, {0, 1}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Five copies in a row over an existing data file of about 37 and 110 MB in
// the rollback mode, as a user repeats a Save As over a file: each should
// cost what the first costs at most, and once the program is idle after
// them it should hold no more than before them but for the engine's store
// of page memory (EngineMemory.h). CPU of the whole process; the first
// copy's CPU and wall time beside the later ones' (a session's first copy
// takes its cache's memory from the system).
static void BM_CopyOverExistingFileFiveInARow_LargeFile(benchmark::State& state) { copyMemory(state); }
BENCHMARK(BM_CopyOverExistingFileFiveInARow_LargeFile)
    ->ArgNames({"records", "log"})
    ->ArgsProduct({{2500000, 7100000}, {0}})
    ->Iterations(5)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// A save of three small files as one (the gillnet selection's probability
// files, the simulated catches and population): to new names (a record of
// the set beside each, then each file given its name, the folder synced
// after each), over existing files in the rollback mode (one transaction
// of the engine over the three, each journal's removal synced), and over
// existing files in write-ahead-log mode (the records, then each file's
// commit into its log). Argument: 0, 1 and 2 in that order.
static void BM_SaveFilesTogether(benchmark::State& state)
{
    QTemporaryDir dir;
    const int kind = static_cast<int>(state.range(0));
    QStringList targets;
    for (int k = 0; k < 3; ++k)
        targets << QDir(dir.path()).filePath(QStringLiteral("part%1.LFQ").arg(k));
    if (kind > 0)
        for (const QString& target : targets) {
            smallFileAmong(dir.path(), 0, QFileInfo(target).fileName());
            if (kind == 2) {
                Database db(target);
                db.execute(QStringLiteral("PRAGMA journal_mode = WAL"));
            }
        }
    int n = 0;
    for (auto _ : state) {
        if (kind == 0) {
            state.PauseTiming();
            for (const QString& target : targets)
                QFile::remove(target);
            state.ResumeTiming();
        }
        std::vector<TemplateFilePart> parts;
        for (const QString& target : targets) {
            RecordReplaceConsent(target);
            parts.emplace_back(target, QStringLiteral("LFQ"), WriterInOneTransaction([&](Database& db) {
                                   db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" VALUES ('Bench', '', 'cm', "
                                                             "'TL', 5, 1, ?1)"),
                                              {QString::number(++n)});
                               }));
        }
        QString error;
        if (!SaveFilesFromTemplate(parts, WhenOneIsKept::WriteNone, &error)) {
            state.SkipWithError("the save failed");
            return;
        }
    }
}
BENCHMARK(BM_SaveFilesTogether)->DenseRange(0, 2)->Iterations(50)->Unit(benchmark::kMillisecond);
