// Saves under attack: simultaneous saves of one file, saves killed half-way,
// links, read-only folders and full disks. The report always matches what is
// on disk, a failed save leaves the previous file intact, and no building
// file stays behind.
#include "FileContents.h"
#include "HostileFilesFixture.h"

#include "core/MessageService.h"
#include "datafiles/FileTemplates.h"
#include "datafiles/LFQWriter.h"
#include "storage/Database.h"
#include "storage/HiddenFiles.h"
#include "storage/FileStamp.h"
#include "storage/TemplateFileSave.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QString Species(const QString& file)
{
    Database db(file, Database::Mode::ReadOnly);
    return db.scalar("SELECT \"Speciesname\" FROM \"Grouped_LF\"").toString();
}

// A whole grouped file of samples x classes for the species.
bool SaveLfq(const QString& path, const QString& species, int samples, int classes, QString* error,
             const std::function<void()>& written = {})
{
    LFQHeader header;
    header.SpeciesName = species;
    header.Unit = "cm";
    header.MeasurementType = "Total length (TL)";
    header.SmallestML = 10;
    header.ClassInterval = 1;
    std::vector<SampleDate> dates(static_cast<std::size_t>(samples), SampleDate{1990, 1, 15});
    Array2<double> f(1, samples, 1, classes, 7.0);
    return SaveFileFromTemplate(
        path, "LFQ",
        [&](const QString& building, QString* writeError) {
            const bool ok = WriteLFQFile(building, header, dates, f, writeError);
            if (written)
                written();
            return ok;
        },
        error);
}

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

void MakeOld(const QString& file)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
}

void Touch(const QString& file, bool old)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("half a file");
    f.close();
    if (old)
        MakeOld(file);
}
} // namespace

// Two saves to one new name: the slow one starts first and builds its file;
// the fast one runs whole while the slow one waits (a minute is only a guard
// against a hang), and takes the name. The slow one then finds a file at a
// name that had none: never replaced in silence, and here, off the window
// thread, where nobody can be asked, refused.
TEST_F(TempDirTest, TwoSavesToOneNewNameNeverBothTakeIt)
{
    const QString file = path("shared.lfq");
    QString firstError, secondError;
    bool first = false, second = false;
    std::promise<void> slowWritten, fastDone;
    std::thread slow([&] {
        first = SaveLfq(file, "Slow", 20, 30, &firstError, [&] {
            slowWritten.set_value();
            (void)fastDone.get_future().wait_for(std::chrono::minutes(1));
        });
    });
    EXPECT_EQ(slowWritten.get_future().wait_for(std::chrono::minutes(1)), std::future_status::ready);
    second = SaveLfq(file, "Fast", 20, 30, &secondError);
    fastDone.set_value();
    slow.join();
    EXPECT_FALSE(first);
    EXPECT_EQ(firstError, QStringLiteral("The file %1 already exists.").arg(file));
    EXPECT_TRUE(second) << secondError.toStdString();
    EXPECT_EQ(Species(file), "Fast");
    EXPECT_EQ(FilesIn(dir_.path()), QStringList{"shared.lfq"});
}

TEST_F(TempDirTest, WhatKilledSavesLeftBehindGoesWithTheNextSaveOfTheSameFile)
{
    const QString file = path("catch.lfq");
    QString error;
    ASSERT_TRUE(SaveLfq(file, "First", 2, 3, &error));
    const QString prefix = path(".catch.lfq.tanvo-");
    // Left by killed saves, File New and imports of this file, a minute ago and more.
    const QStringList stale = {prefix + "a1b2c3", prefix + "a1b2c3-journal", prefix + "zzzzzz-journal"};
    for (const QString& s : stale)
        Touch(s, true);
    // Still being built: locked by a running save (here this process's, the
    // program's own way), just created under the name it has before its
    // save locks it, or made a moment ago by a process whose lock this file
    // system might not show.
    const QString young = path(".catch.lfq.tanvo~young1");
    const QString fresh = prefix + "fresh1";
    Touch(young, false);
    Touch(fresh, false);
    auto running = std::make_unique<BuildingFile>();
    int err = 0;
    ASSERT_TRUE(running->create(file, &err)) << err;
    MakeOld(running->path());
    const QString runningName = QFileInfo(running->path()).fileName();
    // Another file's leftovers are not this save's business, nor are the
    // user's own files that merely start like a building file's name, nor
    // what download tools and versions never released call T.partial and
    // T.saving.
    const QString other = path(".other.lfq.tanvo-a1b2c3");
    Touch(other, true);
    const QStringList lookAlikes = {"catch.lfq.partial",
                                    "catch.lfq.saving",
                                    "catch.lfq.saving-journal",
                                    "catch.lfq.partial-wal",
                                    "catch.lfq.partial.txt",
                                    "catch.lfq.savings.xls",
                                    "catch.lfq.saving-journal.doc",
                                    ".catch.lfq.tanvo-abc",
                                    ".catch.lfq.tanvo-a1b2c3.bak",
                                    ".catch.lfq.tanvo-a1b2c3d",
                                    ".catch.lfq.tanvo-a1b2c3\n"};
    for (const QString& name : lookAlikes)
        Touch(path(name), true);
    // Nor is a link under a building file's name: only plain files are the program's.
    Touch(path("notes.txt"), true);
    ASSERT_TRUE(QFile::link("notes.txt", path(".catch.lfq.tanvo-linked")));

    ASSERT_TRUE(SaveLfq(file, "Second", 2, 3, &error)) << error.toStdString();
    EXPECT_EQ(Species(file), "Second");
    QStringList expected = QStringList{runningName,
                                       ".catch.lfq.tanvo~young1",
                                       ".catch.lfq.tanvo-fresh1",
                                       ".other.lfq.tanvo-a1b2c3",
                                       ".catch.lfq.tanvo-linked",
                                       "catch.lfq",
                                       "notes.txt"} +
                           lookAlikes;
    expected.sort();
    EXPECT_EQ(FilesIn(dir_.path()), expected);
    // Once its save has ended (its lock gone), the next read removes it;
    // the fresh one goes once its minute is over.
    running->keep();
    running.reset();
    EXPECT_EQ(Species(file), "Second");
    EXPECT_FALSE(QFile::exists(path(runningName)));
    EXPECT_TRUE(QFile::exists(fresh));
    MakeOld(fresh);
    EXPECT_EQ(Species(file), "Second");
    EXPECT_FALSE(QFile::exists(fresh));

    // File New over the file clears them as well.
    MakeOld(young);
    ASSERT_TRUE(CopyTemplate("LFQ", file, &error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(young));
    EXPECT_EQ(ContentDigestOf(file), ContentDigestOf(TemplatePath("LFQ")));
    // Through all the saves and reads, what is not the program's stayed.
    for (const QString& name : lookAlikes)
        EXPECT_TRUE(QFile::exists(path(name))) << name.toStdString();
}

TEST_F(TempDirTest, ASaveThroughASymbolicLinkReplacesTheLinkedFileAndKeepsTheLink)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir("real"));
    const QString real = path("real/data.lfq");
    const QString link = path("link.lfq");
    QString error;
    ASSERT_TRUE(SaveLfq(real, "Before", 2, 3, &error));
    ASSERT_TRUE(QFile::link(real, link));

    ASSERT_TRUE(SaveLfq(link, "Through the link", 2, 3, &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Species(real), "Through the link");

    const QString copy = path("copy.lfq");
    ASSERT_TRUE(SaveLfq(copy, "Copied", 2, 3, &error));
    ASSERT_TRUE(CopyFileReplacing(copy, link, &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Species(real), "Copied");
    EXPECT_EQ(FilesIn(path("real")), QStringList{"data.lfq"});
}

// Save As by copy reads a data file under the engine's read lock, so that
// no other program writes it half-way through the copy: a source the engine
// cannot read is refused, saying why, never copied without the lock; only a
// file in which the engine finds no database at all, which no program of the
// engine writes, is copied as it lies: to a new name, never over a data
// file, which it would make unreadable.
TEST_F(TempDirTest, ACopyIsMadeUnderTheEnginesReadLockOrNotAtAll)
{
    ScopedScriptedResponder messages; // Yes to the replace question
    const QString sound = path("sound.lfq");
    QString error;
    ASSERT_TRUE(SaveLfq(sound, "Sound", 2, 3, &error)) << error.toStdString();
    QByteArray damaged = ReadAll(sound);
    damaged[100] = '\x42'; // the first page's kind: no page of the engine's has it
    const struct Source {
        const char* name;
        QByteArray bytes;
        const char* refusal; // %1 the source; empty: copied as it lies
    } sources[] = {
        {"a database whose table of tables is damaged", damaged,
         "The file %1 cannot be copied: the database engine finds it damaged."},
        {"a file that holds no database, to a new name", QByteArray("points 1 2 3 4"), ""},
        {"a file that holds no database, over a data file", QByteArray("points 1 2 3 4"),
         "The file %2 cannot be replaced by a copy of a file that holds no database: it is a data file, and was left "
         "as it was."},
    };
    int n = 0;
    for (const Source& s : sources) {
        SCOPED_TRACE(s.name);
        const QString source = path(QStringLiteral("source%1.lfq").arg(++n));
        const QString target = path(QStringLiteral("target%1.lfq").arg(n));
        ASSERT_TRUE(WriteFileBytes(source, s.bytes));
        const bool toNewName = *s.refusal == '\0';
        if (!toNewName) {
            ASSERT_TRUE(SaveLfq(target, "Kept", 2, 3, &error));
        }
        const QByteArray before = ReadAll(target);
        const bool copied = CopyFileReplacing(source, target, &error);
        if (toNewName) {
            EXPECT_TRUE(copied) << error.toStdString();
            EXPECT_EQ(ReadAll(target), s.bytes);
            continue;
        }
        EXPECT_FALSE(copied);
        EXPECT_EQ(error, QString::fromLatin1(s.refusal)
                             .replace(QStringLiteral("%1"), QDir::toNativeSeparators(source))
                             .replace(QStringLiteral("%2"), QDir::toNativeSeparators(target)));
        EXPECT_EQ(ReadAll(target), before);
    }
}

TEST_F(TempDirTest, AWriteProtectedFolderOrFileIsNamedAndLeftAsItWas)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir("ro"));
    ScopedTmpfs mount(path("ro"), "size=1m");
    if (!mount.mounted())
        GTEST_SKIP() << "needs root: mounts a small tmpfs (run the tests as root to include it)";
    const QString existing = path("ro/kept.lfq");
    QString error;
    ASSERT_TRUE(SaveLfq(existing, "Kept", 2, 3, &error));
    const QByteArray before = ReadAll(existing);
    ASSERT_TRUE(mount.makeReadOnly());

    // A disk mounted read-only is named as every refusal by the disk is.
    const QString readOnly =
        QStringLiteral("The file %1 cannot be written: the disk that holds the folder %2 is read-only.")
            .arg(QDir::toNativeSeparators(existing), QDir::toNativeSeparators(path("ro")));
    EXPECT_FALSE(SaveLfq(existing, "Lost", 2, 3, &error));
    EXPECT_EQ(error, readOnly);
    EXPECT_FALSE(CopyTemplate("LFQ", existing, &error)); // File New refuses it like every save
    EXPECT_EQ(error, readOnly);
    EXPECT_EQ(ReadAll(existing), before);

    // The refusal names the file, and the disk of its folder as the cause.
    const QString refused =
        QStringLiteral("The file %1 cannot be written: the disk that holds the folder %2 is read-only.")
            .arg(QDir::toNativeSeparators(path("ro/new.lfq")), QDir::toNativeSeparators(path("ro")));
    EXPECT_FALSE(SaveLfq(path("ro/new.lfq"), "New", 2, 3, &error));
    EXPECT_EQ(error, refused);
    EXPECT_FALSE(CopyTemplate("LFQ", path("ro/new.lfq"), &error));
    EXPECT_EQ(error, refused);
    EXPECT_EQ(FilesIn(path("ro")), QStringList{"kept.lfq"});
}

TEST_F(TempDirTest, AFullDiskIsSaidSoAndThePreviousFileStays)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir("small"));
    ScopedTmpfs mount(path("small"), "size=96k");
    if (!mount.mounted())
        GTEST_SKIP() << "needs root: mounts a small tmpfs (run the tests as root to include it)";
    const QString file = path("small/full.lfq");
    QString error;
    ASSERT_TRUE(SaveLfq(file, "Small", 2, 3, &error)) << error.toStdString();
    const QByteArray before = ReadAll(file);

    // 60,000 records do not fit beside it: the refusal names the file, and
    // the disk of its folder as the cause.
    const QString full = QStringLiteral("The file %1 cannot be written: the disk that holds the folder %2 is full.")
                             .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(path("small")));
    EXPECT_FALSE(SaveLfq(file, "Large", 200, 300, &error));
    EXPECT_EQ(error, full);
    EXPECT_EQ(ReadAll(file), before);
    // Neither does a second copy of the template (File New, Save As).
    const QString big = path("big.lfq");
    ASSERT_TRUE(SaveLfq(big, "Large", 200, 300, &error));
    EXPECT_FALSE(CopyFileReplacing(big, file, &error));
    EXPECT_EQ(error, full);
    EXPECT_EQ(ReadAll(file), before);
    EXPECT_EQ(FilesIn(path("small")), QStringList{"full.lfq"});
}
