#include "storage/StorageMessages.h"

#include "storage/EngineFailures.h"
#include "storage/FileIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include <unistd.h>

namespace {
QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

bool isLog(const QString& journal)
{
    return journal.endsWith(QLatin1String("-wal"));
}

// Said of every journal that may hold the file's last complete state: the
// engine needs it to undo the interrupted write, and nothing else can. A log
// holds commits not yet written into the file: without it the file lacks them.
QString keepJournal(const QString& journal)
{
    if (isLog(journal))
        return QStringLiteral(" %1 must stay beside the file: without it the file lacks those changes.")
            .arg(native(journal));
    return QStringLiteral(" %1 must stay beside the file: it holds the file's last complete state.")
        .arg(native(journal));
}

// What the user is told of a log this user may not check into the file at
// path (JournalBeside::State::ReadOnlyLog): who may, and what to do.
QString readOnlyLog(const QString& path, const JournalBeside& beside, const QString& verb)
{
    const QString file = EngineFileOf(path);
    const QString log = native(beside.journal);
    // The names this user may not write, and whose they are.
    QStringList names;
    std::optional<std::uint32_t> owner;
    bool oneOwner = true;
    for (const QString& name : LogCheckInBlockers(file)) {
        const std::uint32_t its = IdentityOf(name).owner;
        oneOwner = oneOwner && (!owner || *owner == its);
        owner = its;
        names << native(name);
    }
    if (names.isEmpty())
        names << native(beside.blocker);
    const QString listed = names.size() == 1 ? names.front()
                                             : names.mid(0, names.size() - 1).join(QStringLiteral(", ")) +
                                                   QStringLiteral(" and ") + names.back();
    const bool another = owner && oneOwner && *owner != ::geteuid();
    const QString user = another ? UserName(*owner) : QString();
    const QString head =
        QStringLiteral("The file %1 cannot be %2: %3 beside it holds changes committed to the file that are not yet "
                       "written into it, and they cannot be written into it here: ")
            .arg(native(path), verb, log);
    const QString readAsItIs =
        QStringLiteral(" The file can be read, with those changes, as the database engine reads it.");
    const QString belong = names.size() == 1 ? QStringLiteral("belongs") : QStringLiteral("belong");
    if (another)
        return head + QStringLiteral("%1 %2 to the user %3 and may not be written by you.").arg(listed, belong, user) +
               readAsItIs +
               QStringLiteral(" Please ask %1 to open the file once and close it again, in this program or any other "
                              "program of the database engine, which writes %2 into the file and removes it; or save "
                              "what the file holds under another name.")
                   .arg(user, log);
    return head + QStringLiteral("%1 may not be written.").arg(listed) + readAsItIs +
           QStringLiteral(" Please allow changes to %1 and try again, or save what the file holds under another name.")
               .arg(listed);
}

// What lies under a name that must be a plain file.
QString obstacleKind(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink() ? QStringLiteral("a folder") : QStringLiteral("not a plain file");
}
} // namespace

QString JournalBesideMessage(const QString& path, const JournalBeside& beside, const QString& step)
{
    const QString verb = SaidVerb(step);
    const QString file = native(path);
    const QString journal = native(beside.journal);
    // A hot journal holds an interrupted write to undo; a log, commits not
    // yet written into the file (never an interrupted write).
    const QString interrupted =
        isLog(beside.journal)
            ? QStringLiteral("The file %1 cannot be %3: %2 beside it holds changes committed to the file that are not "
                             "yet written into it, which must be written into it first")
                  .arg(file, journal, verb)
            : QStringLiteral("The file %1 cannot be %3: %2 beside it holds a write to it that was interrupted, which "
                             "must be undone first")
                  .arg(file, journal, verb);
    // A wait the user cancelled, and a wait for the program's own work, say so
    // whatever was waited for.
    const bool waited = beside.state == JournalBeside::State::Busy || beside.state == JournalBeside::State::Reading;
    if (waited && beside.cancelled)
        return QStringLiteral("The file %1 was not %2: the wait for %3 to let go of it was cancelled.")
            .arg(file, verb,
                 beside.ours ? QStringLiteral("this program's own work on it") : QStringLiteral("another program"));
    if (waited && beside.ours)
        return QStringLiteral("The file %1 cannot be %2 now: this program is still at work on it (a window reads it "
                              "or computes from it). Please try again once that work is done.")
            .arg(file, verb);
    switch (beside.state) {
    case JournalBeside::State::None:
        return {};
    case JournalBeside::State::Foreign:
        // A hot journal whose header fits the file, and whose result is no
        // sound file: it is kept where it is, and both cases are said, for
        // moving the file's own journal away would leave the file half
        // written for good.
        if (beside.mayBeOwn)
            return QStringLiteral("The file %1 cannot be %3: %2 beside it holds an interrupted write that fits the "
                                  "file, but the file with that write undone would not be a sound file of its type, "
                                  "so whose %2 is cannot be told from the files. %2 was left where it is. It is the "
                                  "file's own if a program that was writing %1 stopped before it finished (it was "
                                  "closed by force or failed, or the computer stopped) and %1 has not been replaced "
                                  "or copied over since: then the file is half written without it, and %2 must stay "
                                  "beside it: the write cannot be undone here. If instead %1 was put here (restored "
                                  "from a backup, copied from elsewhere) after %2 was left beside it, or %2 came from "
                                  "beside another copy of %1, move %2 beside that copy; then %1 can be %3 as it is.")
                .arg(file, journal, verb);
        // Its header, or what it makes of the file, proves it another file's.
        return QStringLiteral("The file %1 cannot be %3 while %2, which does not belong to it, lies beside it. "
                              "Please move %2 elsewhere and try again.")
            .arg(file, journal, verb);
    case JournalBeside::State::Obstacle: {
        // The engine's names end so; any other is the program's lock.
        const bool engines = beside.journal.endsWith(QLatin1String("-journal")) ||
                             beside.journal.endsWith(QLatin1String("-wal")) ||
                             beside.journal.endsWith(QLatin1String("-shm"));
        return QStringLiteral("The file %1 cannot be %3 while %2, which is %4, lies beside it: %5 under that name. "
                              "Please rename %2 or move it elsewhere and try again.")
            .arg(file, journal, verb, obstacleKind(beside.journal),
                 engines ? QStringLiteral("the database engine keeps the file's journal")
                         : QStringLiteral("the program keeps the lock of the folder"));
    }
    case JournalBeside::State::Protected:
        return interrupted + QStringLiteral(", and %1 is write-protected.").arg(native(beside.blocker)) +
               keepJournal(beside.journal) +
               QStringLiteral(" Please allow changes to %1 and try again.").arg(native(beside.blocker));
    case JournalBeside::State::Unsettled:
        if (beside.error == EEXIST)
            return interrupted +
                   QStringLiteral(", and the file and %1 must first be kept as they are, but no name is free for the "
                                  "copies: %2 and every name numbered after it up to %3 are taken.")
                       .arg(journal, native(beside.blocker), native(beside.blocker + QStringLiteral("-%1").arg(kKeptNames))) +
                   keepJournal(beside.journal) + QStringLiteral(" Please move some of them elsewhere and try again.");
        if (IsDiskFull(beside.error))
            return interrupted + QStringLiteral(", and the disk is full.") + keepJournal(beside.journal) +
                   QStringLiteral(" Please make room on the disk and try again.");
        return interrupted +
               QStringLiteral(", and it could not be undone (%1).")
                   .arg(QString::fromLocal8Bit(std::strerror(beside.error))) +
               keepJournal(beside.journal) + QStringLiteral(" Please try again.");
    case JournalBeside::State::Busy: {
        const QString doing = beside.readersOnly ? QStringLiteral("has it open") : QStringLiteral("is writing it");
        if (beside.journal.isEmpty())
            return QStringLiteral("The file %1 cannot be %2 while another program %3. Please close that program and "
                                  "try again.")
                .arg(file, verb, doing);
        return QStringLiteral("The file %1 cannot be %3 while another program %4 (%2 lies beside it and must stay "
                              "there). Please close that program and try again.")
            .arg(file, journal, verb, doing);
    }
    case JournalBeside::State::Reading:
        if (beside.journal.isEmpty())
            return QStringLiteral("The file %1 cannot be %2 now: another program is reading it. Close the other "
                                  "program or try again.")
                .arg(file, verb);
        return QStringLiteral("The file %1 cannot be %3 now: another program is reading it (%2 lies beside it). Close "
                              "the other program or try again.")
            .arg(file, journal, verb);
    case JournalBeside::State::ReadOnlyLog:
        return readOnlyLog(path, beside, verb);
    case JournalBeside::State::Pending:
        break;
    }
    if (QFileInfo(path).isFile())
        return interrupted + QLatin1Char('.') + keepJournal(beside.journal) + QStringLiteral(" Please try again.");
    // Its file is gone: the journal may yet be needed, once the file is back.
    return QStringLiteral("The file %1 cannot be %3: %2 beside it holds an interrupted write to a file of that name, "
                          "which is not there to have it undone. %2 must stay where it is: it may hold that file's "
                          "last complete state. Please choose another name, or put the file back and try again.")
        .arg(file, journal, verb);
}

QString SettledMessage(const QString& file, const SettleReport& settled)
{
    const QString F = native(file), J = native(settled.journal), L = native(settled.log), K = native(settled.keptFile);
    const bool journal = !settled.journal.isEmpty(), log = !settled.log.isEmpty();
    QString text = journal && log ? QStringLiteral("The file %1 was found with %2 and %3 beside it.").arg(F, J, L)
                                  : QStringLiteral("The file %1 was found with %2 beside it.").arg(F, journal ? J : L);
    if (journal)
        text += settled.journalChanged
                    ? QStringLiteral(" A write to it had been interrupted; the write was undone with %1, as the "
                                     "database engine would have done.")
                          .arg(J)
                    : QStringLiteral(" A write to it had been interrupted before it changed the file; %1 was "
                                     "removed, as the database engine would have done.")
                          .arg(J);
    // The log is said only with a journal (a log alone is the file's
    // ordinary state, of which nothing is said): what it held is in the
    // file, and no advice undoes it.
    if (log)
        text += settled.logChanged
                    ? QStringLiteral(" %1 held changes that another program had committed to the file and not yet "
                                     "written into it; they were written into the file, as the database engine would "
                                     "have done.")
                          .arg(L)
                    : QStringLiteral(" %1 held no committed change; nothing of it was written into the file, and it "
                                     "was removed.")
                          .arg(L);
    const QString withCommits = log && settled.logChanged
                                    ? QStringLiteral(", with the commits of another program that %1 held").arg(L)
                                    : QString();
    // Nothing kept: the journal was the file's own, or changed nothing.
    // There is no other state of the file to go back to, and no advice.
    if (settled.keptFile.isEmpty()) {
        if (journal && settled.journalChanged && settled.firstPageWritten)
            text += QStringLiteral(" %1 was the file's own: the file's first page is the one that write made from "
                                   "the copy %1 holds of it.")
                        .arg(J);
        return text + QStringLiteral(" %1 holds its last complete state%2.").arg(F, withCommits);
    }
    QStringList keptNames = {QStringLiteral("the file as it was found as %1").arg(K)};
    if (journal)
        keptNames << QStringLiteral("%1 as %2").arg(J, native(settled.keptJournal));
    if (log)
        keptNames << QStringLiteral("%1 as %2").arg(L, native(settled.keptLog));
    const QString lastKept = keptNames.takeLast();
    text += QStringLiteral(" Kept beside it are ") +
            (keptNames.isEmpty() ? lastKept : keptNames.join(QStringLiteral(", ")) + QStringLiteral(" and ") + lastKept) +
            QLatin1Char('.');
    // A copy the engine finds damaged is the file half written (whoever's
    // write it was): never a file to put in the file's place.
    if (!settled.keptFileSound)
        text += QStringLiteral(" %1 is not a sound database file (the database engine's integrity check fails on it): "
                               "it is %2 half written, not a file to go back to.")
                    .arg(K, F);
    // Why it cannot be told, then what the user knows and the files do not:
    // how the journal came beside the file.
    text += settled.firstPageFits
                ? QStringLiteral(" Whether %1 was this file's own cannot be told from the files: its copy of the "
                                 "file's first page is the file's first page as it is, which the interrupted write "
                                 "had not yet changed, so it fits this file and any copy of it alike.")
                      .arg(J)
                : QStringLiteral(" Whether %1 was this file's own cannot be told from the files: it holds no copy of "
                                 "the file's first page (the interrupted write changed values in place), so nothing "
                                 "in it ties it to this file rather than to another copy of it.")
                      .arg(J);
    const QString itsOwn =
        QStringLiteral(" It was its own if a program that was writing %1 stopped before it finished (it was closed by "
                       "force or failed, or the computer stopped) and %1 has not been replaced or copied over since: "
                       "then %1 now holds its last complete state%2")
            .arg(F, withCommits);
    // Of a damaged copy, only what is proven is said, and how to check the rest.
    if (!settled.keptFileSound)
        return text + itsOwn +
               QStringLiteral(". If instead %1 was put here (restored from a backup, copied from elsewhere) after %2 "
                              "was left beside it, or %2 came from beside another copy of %1, then %2 has put that "
                              "copy's old pages into %1: please check what %1 holds against a backup or another copy "
                              "of it.")
                   .arg(F, J);
    // Going back keeps the commits of another program that the log held:
    // the log kept goes beside the file again, under the log's name.
    const QString withLog = log ? QStringLiteral(" with %1 beside it as %2 (it holds the commits of another program)")
                                      .arg(native(settled.keptLog), L)
                                : QString();
    return text + itsOwn +
           QStringLiteral(", and %3 is %1 half written, not a file to go back to. It was not its own if %1 was put "
                          "here (restored from a backup, copied from elsewhere) after %2 was left beside it, or if %2 "
                          "came from beside another copy of %1: then %2 has put that copy's old pages into %1, and %3 "
                          "is %1 as it was found, with nothing of %2 in it. To go back to it, close %1 and put %3 in "
                          "its place%4, without %5.")
               .arg(F, J, K, withLog, native(settled.keptJournal));
}

QString SettledMessageTitle() { return QStringLiteral("Interrupted Write Finished"); }

QString NoDescriptorLeftReason(const QString& file, int err)
{
    return QStringLiteral("The file %1 cannot be used now: no more files can be opened (%2). Please close some "
                          "windows or other programs and try again.")
        .arg(QDir::toNativeSeparators(file), QString::fromLocal8Bit(std::strerror(err)));
}

namespace {
thread_local QString writeCalled;
} // namespace

WriteCalled::WriteCalled(QString verb) : previous_(std::exchange(writeCalled, std::move(verb))) {}

WriteCalled::~WriteCalled()
{
    writeCalled = previous_;
}

QString SaidVerb(const QString& verb)
{
    // A read of the file as a step of the write (to compare before it
    // writes) is refused as the write is.
    const bool writes = verb == QLatin1String("written") || verb == QLatin1String("replaced") ||
                        verb == QLatin1String("changed") || verb == QLatin1String("read");
    return writes && !writeCalled.isEmpty() ? writeCalled : verb;
}

QString WriteFailureReason(int err, const QString& target, const QString& verb, const QString& fallback)
{
    if (err == EMFILE || err == ENFILE)
        return NoDescriptorLeftReason(target, err);
    QString cause = WriteRefusalCause(err, target);
    if (cause.isEmpty() && !fallback.isEmpty())
        return fallback;
    if (cause.isEmpty() && err != 0)
        cause = QString::fromLocal8Bit(std::strerror(err));
    const QString file = native(target);
    if (cause.isEmpty())
        return QStringLiteral("The file %1 cannot be %2.").arg(file, SaidVerb(verb));
    return QStringLiteral("The file %1 cannot be %2: %3.").arg(file, SaidVerb(verb), cause);
}

bool FailWith(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

namespace {
// What another program did each time a write was about to be made.
QString doneMeanwhile(StartedAgain why)
{
    switch (why) {
    case StartedAgain::Renamed: return QStringLiteral("another program put another file under its name");
    case StartedAgain::Beside: return QStringLiteral("another program left a journal of an interrupted write beside it");
    case StartedAgain::SourceHeld: return QStringLiteral("another program held a file the results were computed from");
    case StartedAgain::Changed: return QStringLiteral("another program changed it");
    case StartedAgain::Writing: return QStringLiteral("another program was writing it");
    case StartedAgain::Reading: return QStringLiteral("another program was reading it");
    }
    return {};
}
} // namespace

QString StartedAgainMessage(const QString& path, const QString& verb, StartedAgain why)
{
    return QStringLiteral("The file %1 cannot be %2 now: %3 each time this program was about to write it (%4 "
                          "times). Nothing was written. Please try again once that program is done with the file.")
        .arg(QDir::toNativeSeparators(path), SaidVerb(verb), doneMeanwhile(why))
        .arg(kStartAgainLimit);
}
