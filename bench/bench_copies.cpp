// Copying a small data file onto another (Save As by copy) and changing one
// in place, alone in its folder and among 2,000 other files: each action
// lists the folder for the program's hidden files, and should do so once.
// And a change in place of a file of a million records, which should cost
// what the change costs, not what the file weighs.
// A fixed number of actions each, so that the whole program's time compares
// too.
#include "datafiles/FileTemplates.h"
#include "storage/Database.h"
#include "storage/FileStamp.h"
#include "storage/ReadBasis.h"
#include "storage/TemplateFileSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// A small grouped file in a folder with `others` other files beside it.
QString smallFileAmong(const QString& folder, int others)
{
    const QString path = QDir(folder).filePath(QStringLiteral("catch.LFQ"));
    CopyTemplate(QStringLiteral("LFQ"), path);
    {
        Database db(path);
        db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" VALUES ('Bench', '', 'cm', 'TL', 5, 1, '')"));
    }
    for (int k = 0; k < others; ++k) {
        QFile other(QDir(folder).filePath(QStringLiteral("other%1.txt").arg(k)));
        other.open(QIODevice::WriteOnly);
    }
    return path;
}

void copyFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString source = smallFileAmong(dir.path(), static_cast<int>(state.range(0)));
    const QString target = QDir(dir.path()).filePath(QStringLiteral("copy.LFQ"));
    QFile::remove(target);
    for (auto _ : state) {
        QString error;
        // The first copy makes the target; later ones replace it (agreed once).
        if (!CopyFileReplacing(source, target, &error) || !QFile::remove(target))
            state.SkipWithError("the copy failed");
    }
}

// The small file grown to `records` frequency records (1,000 samples of
// records / 1,000 classes each).
QString largeFile(const QString& folder, int records)
{
    const QString path = smallFileAmong(folder, 0);
    Database db(path);
    Transaction transaction(db);
    // In statements of 100,000 records, each well inside the steps the
    // engine allows one statement.
    constexpr int kChunk = 100000;
    for (int from = 0; from < records; from += kChunk)
        db.execute(QStringLiteral("WITH RECURSIVE r(i) AS (SELECT ?1 UNION ALL SELECT i + 1 FROM r WHERE i + 1 < ?2) "
                                  "INSERT INTO \"GLF_Measures\" SELECT 1 + i / 1000, 5 + i % 1000, i % 97 FROM r"),
                   {from, std::min(from + kChunk, records)});
    transaction.commit();
    return path;
}

void changeInPlace(benchmark::State& state, const QString& file)
{
    int n = 0;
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
    for (auto _ : state) {
        if (!change()) {
            state.SkipWithError("the change failed");
            return;
        }
    }
    state.counters["MB"] = double(QFileInfo(file).size()) / 1e6;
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
