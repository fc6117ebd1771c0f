// The settle of a file's own journal (the journal applied to a copy of the
// file beside it, then by the engine to the file itself) while another
// program works on the same file, and on a disk too full for the copy.
#include "FileContents.h"
#include "HostileFilesFixture.h"

#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/SharedData.h"
#include "storage/Database.h"
#include "storage/FileLocks.h"
#include "storage/HiddenFiles.h"
#include "storage/JournalSettle.h"
#include "storage/TemplateFileSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The species the file holds, or the reason it could not be read.
QString Species(const QString& file)
{
    try {
        return Database(file, Database::Mode::ReadOnly)
            .scalar(QStringLiteral("SELECT \"Speciesname\" FROM \"Grouped_LF\""))
            .toString();
    } catch (const DatabaseError& e) {
        return e.message();
    }
}

// A save of the file as a grouped file of the species; empty, or the reason it failed.
QString Save(const QString& file, const QString& species)
{
    QString error;
    if (WriteFileFromTemplate(
            file, QStringLiteral("LFQ"),
            [&](Database& db) {
                db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" VALUES (?1, 'Manila Bay', 'cm', "
                                          "'Total length (TL)', 10, 2, '')"),
                           {species});
            },
            &error))
        return QString();
    return error;
}

void WriteByte(int fd, char c) { ASSERT_EQ(::write(fd, &c, 1), 1); }

// The n-th case's folder, holding a grouped file with its own hot journal.
QString SharedFileWithItsJournal(const QString& root, int n)
{
    const QString folder = QDir(root).filePath(QStringLiteral("case%1").arg(n));
    QDir().mkpath(folder);
    const QString file = WriteLfq(folder, QStringLiteral("shared"));
    LeaveOwnHotJournal(file, QDir(root).filePath(QStringLiteral("scratch%1").arg(n)));
    return file;
}

} // namespace

using JournalSettleTest = TempDirTest;

// One program's settle is held once its copy is ready, before it keeps
// anything and applies the journal (the settle's seam), while another
// program saves or reads the file; then it goes on. The held program reads
// or saves the file.
TEST_F(JournalSettleTest, ASettleHeldOnceItsCopyIsReadyLosesNoSaveOfAnotherProgram)
{
    ScopedScriptedResponder messages; // the replace question answered Yes
    enum class Work { Read, Save };
    const struct Case {
        const char* name;
        Work held;
        Work other;
    } cases[] = {
        {"a read held while another program saves", Work::Read, Work::Save},
        {"a read held while another program reads", Work::Read, Work::Read},
        {"a save held while another program saves", Work::Save, Work::Save},
        {"a save held while another program reads", Work::Save, Work::Read},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = SharedFileWithItsJournal(dir_.path(), ++n);
        if (HasFatalFailure())
            return;
        const QString folder = QFileInfo(file).absolutePath();
        const QString journal = file + QStringLiteral("-journal");

        int atSeam[2], go[2], outcome[2];
        ASSERT_EQ(::pipe(atSeam), 0);
        ASSERT_EQ(::pipe(go), 0);
        ASSERT_EQ(::pipe(outcome), 0);
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ObserveJournalSettle([&](SettleStep step, const QString&) {
                if (step != SettleStep::CopyReady)
                    return;
                const char held = 'H';
                char letGo = 0;
                if (::write(atSeam[1], &held, 1) != 1 || ::read(go[0], &letGo, 1) != 1)
                    ::_exit(2);
            });
            const QString said = c.held == Work::Read ? Species(file) : Save(file, QStringLiteral("Held save"));
            const char ended = 'E';
            const QByteArray text = said.toUtf8();
            if (::write(atSeam[1], &ended, 1) != 1 || ::write(outcome[1], text.constData(), text.size()) != text.size())
                ::_exit(2);
            ::_exit(0);
        }
        ::close(outcome[1]);
        char seen = 0;
        ASSERT_EQ(::read(atSeam[0], &seen, 1), 1);
        EXPECT_EQ(seen, 'H') << "the held program never settled the journal";

        // The held program's copy is locked: the other program's sweep leaves it.
        const QStringList heldCopy = HiddenFilesIn(folder);
        EXPECT_FALSE(heldCopy.isEmpty());
        const QString otherSaid = c.other == Work::Read ? Species(file) : Save(file, QStringLiteral("Other save"));
        for (const QString& name : heldCopy)
            EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(name))) << name.toStdString() << " was removed";

        WriteByte(go[1], 'g');
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QByteArray heldSaid;
        char buffer[4096];
        for (ssize_t got; (got = ::read(outcome[0], buffer, sizeof buffer)) > 0;)
            heldSaid.append(buffer, got);
        for (int* fds : {atSeam, go, outcome})
            for (int k : {0, 1})
                ::close(fds[k]);

        // Both programs went through with no message; the file holds the last save.
        const QString otherExpected = c.other == Work::Read ? QStringLiteral("Sardinella") : QString();
        EXPECT_EQ(otherSaid.toStdString(), otherExpected.toStdString());
        const QString heldExpected = c.held == Work::Save          ? QString()
                                     : c.other == Work::Save       ? QStringLiteral("Other save")
                                                                   : QStringLiteral("Sardinella");
        EXPECT_EQ(heldSaid.toStdString(), heldExpected.toStdString());
        const QString last = c.held == Work::Save    ? QStringLiteral("Held save")
                             : c.other == Work::Save ? QStringLiteral("Other save")
                                                     : QStringLiteral("Sardinella");
        EXPECT_EQ(Species(file).toStdString(), last.toStdString());
        EXPECT_FALSE(QFile::exists(journal));
        EXPECT_EQ(HiddenFilesIn(folder), QStringList());
    }
}

TEST_F(JournalSettleTest, ASettleOnAFullDiskSaysSoAndKeepsTheJournalBesideTheFile)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir("small"));
    ScopedTmpfs mount(path("small"), "size=1m");
    if (!mount.mounted())
        GTEST_SKIP() << "needs root: mounts a small tmpfs (run the tests as root to include it)";
    // The file with its own journal, made elsewhere and copied onto the small disk.
    QDir().mkpath(path("made"));
    const QString made = WriteLfq(path("made"), QStringLiteral("full"));
    LeaveOwnHotJournal(made, path("scratch"));
    if (HasFatalFailure())
        return;
    const QString file = path("small/full.LFQ");
    const QString journal = file + QStringLiteral("-journal");
    ASSERT_TRUE(QFile::copy(made, file));
    ASSERT_TRUE(QFile::copy(made + "-journal", journal));
    // The rest of the disk filled.
    const QString filler = path("small/filler");
    {
        QFile fill(filler);
        ASSERT_TRUE(fill.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        while (fill.write(block) == block.size() && fill.flush()) {
        }
    }
    const QByteArray fileBefore = FileBytes(file);
    const QByteArray journalBefore = FileBytes(journal);

    ScopedScriptedResponder messages;
    ReadLFQ(file);
    EXPECT_TRUE(ReadError);
    const QString said = messages->lastText();
    EXPECT_TRUE(said.contains(
        QStringLiteral("the disk that holds the folder %1 is full").arg(QDir::toNativeSeparators(path("small")))))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(journal) + " must stay beside the file")) << said.toStdString();
    EXPECT_FALSE(said.contains("move")) << said.toStdString();
    EXPECT_EQ(FileBytes(file), fileBefore);
    EXPECT_EQ(FileBytes(journal), journalBefore);
    EXPECT_EQ(HiddenFilesIn(path("small")), QStringList());

    // With room again the journal is put back into the file.
    ASSERT_TRUE(QFile::remove(filler));
    messages->clear();
    ReadLFQ(file);
    EXPECT_FALSE(ReadError) << messages->lastText().toStdString();
    EXPECT_EQ(Species(file).toStdString(), "Sardinella");
    EXPECT_FALSE(QFile::exists(journal));
}

// One process settles the file's journal and is held at the seam after its
// last check, just before the engine applies the journal to the file; another
// saves the file meanwhile, settling it first itself. The held settle finds
// the file replaced and applies nothing to the new one: the save is the last
// word, and only one set of copies is kept. In a folder anyone may list, and
// in one whose owner may write to it but not list it.
TEST_F(JournalSettleTest, ASaveWhileASettleIsAboutToApplyTheJournalIsNotUndone)
{
    const struct Case {
        const char* name;
        QFile::Permissions mode;
    } cases[] = {
        {"a folder that may be listed (0755)", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                    QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther},
        {"a folder that may be written but not listed (0300)", QFile::WriteOwner | QFile::ExeOwner},
    };
    // The workers run as nobody when the test runs as root: the temporary folder lets them through.
    ASSERT_TRUE(QFile::setPermissions(dir_.path(), QFile::permissions(dir_.path()) | QFile::ExeGroup | QFile::ExeOther));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = SharedFileWithItsJournal(dir_.path(), ++n);
        if (HasFatalFailure())
            return;
        const QString folder = QFileInfo(file).absolutePath();
        for (const QString& owned : {folder, file, file + "-journal"})
            GiveToNobody(owned);
        ASSERT_TRUE(QFile::setPermissions(folder, c.mode));

        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        ForkedWorker settling(
            [&](const std::function<void(char)>& report) {
                ObserveJournalSettle([&](SettleStep step, const QString&) {
                    char letGo = 0;
                    if (step == SettleStep::Checked) {
                        report('H');
                        if (::read(go[0], &letGo, 1) != 1)
                            ::_exit(2);
                    }
                });
                ScopedScriptedResponder messages;
                return Species(file);
            },
            true);
        ASSERT_EQ(settling.next(), 'H') << "the settle was not held at its last check";
        ForkedWorker saving(
            [&](const std::function<void(char)>&) {
                ScopedScriptedResponder messages; // the replace question answered Yes
                return Save(file, QStringLiteral("Other save"));
            },
            true);
        // Nothing holds the save back: the held settle holds no lock yet.
        bool savedWell = false, settledWell = false;
        EXPECT_EQ(saving.next(), 'E');
        const QString saveError = saving.ended(&savedWell);
        WriteByte(go[1], 'g');
        EXPECT_EQ(settling.next(), 'E');
        const QString read = settling.ended(&settledWell);
        ::close(go[0]);
        ::close(go[1]);
        EXPECT_TRUE(settledWell && savedWell);

        ASSERT_TRUE(QFile::setPermissions(folder, QFile::permissions(folder) | QFile::ReadOwner));
        EXPECT_EQ(saveError.toStdString(), "");
        EXPECT_EQ(read.toStdString(), "Other save");
        EXPECT_EQ(Species(file).toStdString(), "Other save");
        // The copy the save's own settle kept, and no second one.
        const QStringList kept = QDir(folder).entryList({QStringLiteral("*.before-recovery*")}, QDir::Files);
        EXPECT_EQ(kept.size(), 1) << kept.join(' ').toStdString();
        EXPECT_FALSE(QFile::exists(file + "-journal"));
        EXPECT_EQ(HiddenFilesIn(folder), QStringList());
    }
}

// Another holder of the folder's replace lock that never lets go (a process
// stopped while it held it, or anyone who may open the lock file) holds up
// neither a read that settles the file's journal nor a save: the engine's
// own locks guard the file while it is settled and written.
TEST_F(JournalSettleTest, AFolderLockThatIsNeverLetGoHoldsUpNoSettleAndNoSave)
{
    const QString file = SharedFileWithItsJournal(dir_.path(), 1);
    if (HasFatalFailure())
        return;
    const QString folder = QFileInfo(file).absolutePath();
    const QString lockFile = QDir(folder).filePath(QStringLiteral(".tanvo-replace-lock"));
    // Held on a description of its own: it excludes this process's lock too.
    const int holder = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CREAT, 0666);
    ASSERT_GE(holder, 0);
    int err = 0;
    ASSERT_TRUE(TakeOwnLock(holder, false, &err)) << err;
    const std::chrono::milliseconds patience = OwnLockPatience();
    OwnLockPatience() = std::chrono::milliseconds(50);
    const auto everyName = [&] {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };

    ScopedScriptedResponder messages;
    ReadLFQ(file);
    EXPECT_FALSE(ReadError) << messages->lastText().toStdString();
    EXPECT_EQ(Species(file).toStdString(), "Sardinella");
    EXPECT_FALSE(QFile::exists(file + "-journal"));
    const QStringList namesBefore = everyName();

    EXPECT_EQ(Save(file, QStringLiteral("Rastrelliger")), QString());
    EXPECT_EQ(Species(file).toStdString(), "Rastrelliger");
    EXPECT_EQ(everyName(), namesBefore);
    ::close(holder);
    OwnLockPatience() = patience;
}
