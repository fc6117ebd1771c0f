// A FIFO (which holds an ordinary open until someone writes to it) under
// every name the engine or the program uses beside a data file: every read
// and save of the file returns, refusing the file with the message any other
// thing under that name gets where the name is one that must be a plain
// file, and leaving the FIFO as it was.
#include "FileContents.h"
#include "HostileFilesFixture.h"
#include "WaitGuard.h"

#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/SharedData.h"
#include "storage/Database.h"
#include "storage/FileStamp.h"
#include "storage/TemplateFileSave.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs work in a child process and returns what it said, or "<hung>" when
// it has not returned within the guard (the child is then killed). The
// guard only stops a hang.
QString RunGuarded(const std::function<QString()>& work)
{
    int said[2];
    if (::pipe(said) != 0)
        return QStringLiteral("<no pipe>");
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(said[0]);
        const QByteArray text = work().toUtf8();
        const bool written = ::write(said[1], text.constData(), text.size()) == text.size();
        ::_exit(written ? 0 : 2);
    }
    ::close(said[1]);
    QByteArray text;
    bool hung = false;
    for (;;) {
        pollfd waiting{said[0], POLLIN, 0};
        if (::poll(&waiting, 1, kWaitGuardMs) <= 0) {
            hung = true;
            break;
        }
        char buffer[4096];
        const ssize_t got = ::read(said[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        text.append(buffer, got);
    }
    if (hung)
        ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(said[0]);
    return hung ? QStringLiteral("<hung>") : QString::fromUtf8(text);
}

bool IsFifo(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

} // namespace

using FifosBesideAFileTest = TempDirTest;

TEST_F(FifosBesideAFileTest, EveryReadAndSaveReturnsAndAFifoUnderAPlainFilesNameIsRefused)
{
    enum class Refused { ByNone, ByEveryWay, BySaves };
    const struct Name {
        const char* name; // "T" is the data file's name
        Refused refused;
        const char* says; // of a refusal, after the FIFO's path
    } names[] = {
        {"T-journal", Refused::ByEveryWay, ", which is not a plain file, lies beside it: the database engine"},
        {"T-wal", Refused::ByEveryWay, ", which is not a plain file, lies beside it: the database engine"},
        {"T-shm", Refused::ByEveryWay, ", which is not a plain file, lies beside it: the database engine"},
        {".T.tanvo-abc123", Refused::ByNone, nullptr},
        {".T.tanvo~abc123", Refused::ByNone, nullptr},
        {".T.tanvo-abc123-journal", Refused::ByNone, nullptr},
        {".T.tanvo-set-abc123", Refused::ByNone, nullptr},
        {".T.tanvo-set-abc123~", Refused::ByNone, nullptr},
        // A save writes into the file itself: the folder's lock is none of its business.
        {".tanvo-replace-lock", Refused::ByNone, nullptr},
    };
    const struct Way {
        const char* name;
        bool save;
        std::function<QString(const QString& file)> run; // what it said; empty when it went through
    } ways[] = {
        {"read", false,
         [](const QString& file) {
             ScopedScriptedResponder messages;
             ReadLFQ(file);
             FileStamp stamp(file);
             return ReadError || !stamp.isCurrent() ? QStringLiteral("refused: ") + messages->lastText() : QString();
         }},
        {"save", true,
         [](const QString& file) {
             ScopedScriptedResponder messages; // the replace question answered Yes
             QString error;
             const bool saved = WriteFileFromTemplate(
                 file, QStringLiteral("LFQ"),
                 [](Database& db) {
                     db.execute(QStringLiteral("INSERT INTO \"Grouped_LF\" VALUES ('Saved', 'Manila Bay', 'cm', "
                                               "'Total length (TL)', 10, 2, '')"));
                 },
                 &error);
             return saved ? QString() : QStringLiteral("refused: ") + error;
         }},
    };

    int n = 0;
    for (const Name& name : names) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(name.name) + ", " + way.name);
            const QString folder = path(QStringLiteral("case%1").arg(++n));
            QDir().mkpath(folder);
            const QString file = WriteLfq(folder, QStringLiteral("catch"));
            const QString fifo = QDir(folder).filePath(
                QString::fromLatin1(name.name).replace(QLatin1Char('T'), QFileInfo(file).fileName()));
            ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
            const QByteArray before = FileBytes(file);

            const QString said = RunGuarded([&] { return way.run(file); });
            ASSERT_NE(said, "<hung>");
            const bool refused = name.refused == Refused::ByEveryWay || (name.refused == Refused::BySaves && way.save);
            if (refused) {
                EXPECT_TRUE(said.startsWith("refused: ")) << said.toStdString();
                EXPECT_TRUE(said.contains(QDir::toNativeSeparators(fifo) + QString::fromLatin1(name.says)))
                    << said.toStdString();
                EXPECT_EQ(FileBytes(file), before);
            } else {
                EXPECT_EQ(said, QString());
            }
            EXPECT_TRUE(IsFifo(fifo));
        }
    }
}

// The name a settle keeps the file under, taken by a FIFO: the next free
// name is used, and the FIFO stays.
TEST_F(FifosBesideAFileTest, ASettleKeepsTheFileUnderANameNoFifoHas)
{
    const QString file = WriteLfq(dir_.path(), QStringLiteral("catch"));
    LeaveOwnHotJournal(file, path("scratch"));
    if (HasFatalFailure())
        return;
    const QString taken = file + ".before-recovery";
    ASSERT_EQ(::mkfifo(QFile::encodeName(taken).constData(), 0644), 0);
    const QByteArray found = FileBytes(file);

    const QString said = RunGuarded([&] {
        ScopedScriptedResponder messages;
        ReadLFQ(file);
        return ReadError ? QStringLiteral("refused: ") + messages->lastText() : messages->lastText();
    });
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(taken + "-2"))) << said.toStdString();
    EXPECT_EQ(FileBytes(taken + "-2"), found);
    EXPECT_TRUE(IsFifo(taken));
    EXPECT_FALSE(QFile::exists(file + "-journal"));
}
