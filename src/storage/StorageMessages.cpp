/*
 * Builds the English texts that tell the user why a file cannot be read or written, what a journal
 * or log beside it means, and how an interrupted save was finished. Callers pass in a record of
 * what was found, and the functions choose wording from its flags; some also look at the disk
 * while they build the text, so the answer fits the moment of the call. Most sentences are a
 * template completed by a past participle such as "written", which SaidVerb may replace with the
 * verb a WriteCalled object has set for the current thread. That verb is the one piece of state
 * kept between calls. Several texts are built in halves that end without a period, so the order in
 * which the pieces are joined matters.
 */
#include "storage/StorageMessages.h"

#include "core/MessageService.h"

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
// Only the separators change, so the result is for showing. File lookups here use the path as it
// was passed in.
QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Decided by the name's ending alone, without opening the file: "a.db-wal" is a log, while
// "a.db-journal" and an empty name are not.
bool isLog(const QString& journal)
{
    return journal.endsWith(QLatin1String("-wal"));
}

// Said of every journal that may hold the file's last complete state: the
// engine needs it to undo the interrupted write, and nothing else can. A log
// holds commits not yet written into the file: without it the file lacks them.
QString keepJournal(const QString& journal)
{
    // Both sentences start with a space because they are appended to text that has already ended
    // with a period.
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
    // The blockers are looked up for the engine's file behind path, while the messages below name
    // path itself, as the user knows it.
    const QString file = EngineFileOf(path);
    const QString log = native(beside.journal);
    // The names this user may not write, and whose they are.
    QStringList names;
    std::optional<std::uint32_t> owner;
    bool oneOwner = true;
    // oneOwner turns false at the first owner that differs from the one before and stays false.
    // Owners 1000, 1000, 0 give false at the third name; owners 0, 1000, 0 give false at the
    // second, although the last equals the first.
    for (const QString& name : LogCheckInBlockers(file)) {
        const std::uint32_t its = IdentityOf(name).owner;
        oneOwner = oneOwner && (!owner || *owner == its);
        owner = its;
        names << native(name);
    }
    // With no blocker listed, the one recorded in beside is named instead. owner is then still
    // unset, so the text goes on to the general advice and names no user.
    if (names.isEmpty())
        names << native(beside.blocker);
    const QString listed = ListedNames(names);
    // Advice to ask another user makes sense only if one user owns all the blocking names and is
    // not the effective user of this process. With several owners, or with the user's own
    // write-protected files, the advice is to allow changes instead.
    const bool another = owner && oneOwner && *owner != ::geteuid();
    const QString user = another ? UserName(*owner) : QString();
    // A log that puts nothing into the file (a write killed before its
    // commit, commits the file holds already) stops a write all the same:
    // the engine writes no file whose log it may not write.
    const QString head =
        beside.changesNothing
            ? QStringLiteral("The file %1 cannot be %2: %3 beside it holds no change to the file, but the database "
                             "engine writes the file only once it has removed it, and it cannot be removed here: ")
                  .arg(native(path), verb, log)
            : QStringLiteral("The file %1 cannot be %2: %3 beside it holds changes committed to the file that are "
                             "not yet written into it, and they cannot be written into it here: ")
                  .arg(native(path), verb, log);
    const QString readAsItIs =
        beside.changesNothing
            ? QStringLiteral(" The file can be read as it is.")
            : QStringLiteral(" The file can be read, with those changes, as the database engine reads it.");
    // Fits after "which" in the advice below, so it is a verb phrase without a subject or a
    // period.
    const QString checkIn = beside.changesNothing ? QStringLiteral("removes %1").arg(log)
                                                  : QStringLiteral("writes %1 into the file and removes it").arg(log);
    const QString belong = names.size() == 1 ? QStringLiteral("belongs") : QStringLiteral("belong");
    if (another)
        return head + QStringLiteral("%1 %2 to the user %3 and may not be written by you.").arg(listed, belong, user) +
               readAsItIs +
               QStringLiteral(" Please ask %1 to open the file once and close it again, in this program or any other "
                              "program of the database engine, which %2; or save what the file holds under another "
                              "name.")
                   .arg(user, checkIn);
    return head + QStringLiteral("%1 may not be written.").arg(listed) + readAsItIs +
           QStringLiteral(" Please allow changes to %1 and try again, or save what the file holds under another name.")
               .arg(listed);
}

// A folder under the name itself (not a link to one).
bool folderAt(const QString& path)
{
    // QFileInfo::isDir follows a link to its target, so a link to a folder has to be excluded by
    // its own test. obstacleKind and NotAFileReason therefore call such a link "not a plain file"
    // and not a folder.
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink();
}

// What lies under a name that must be a plain file.
QString obstacleKind(const QString& path)
{
    return folderAt(path) ? QStringLiteral("a folder") : QStringLiteral("not a plain file");
}
} // namespace

// Returns one complete message for the state in beside, or an empty string for None, which callers
// can take as nothing to tell. step is a past participle that completes "cannot be ...". The two
// kinds of wait that concern the user's own actions or this program are answered first, and the
// switch then handles the rest by state.
QString JournalBesideMessage(const QString& path, const JournalBeside& beside, const QString& step)
{
    // Replaced once here, and the result is handed on to readOnlyLog, which uses its verb argument
    // as it stands.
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
    // Tested before the check for the program's own work: if both hold, the user is told of the
    // cancelled wait, with that work named as what was waited for.
    if (waited && beside.cancelled)
        return QStringLiteral("The file %1 was not %2: the wait for %3 to let go of it was cancelled.")
            .arg(file, verb,
                 beside.ours ? QStringLiteral("this program's own work on it") : QStringLiteral("another program"));
    // Waits for this program's own work end here, so the Busy and Reading cases below can speak of
    // another program without testing ours again.
    if (waited && beside.ours)
        return QStringLiteral("The file %1 cannot be %2 now: this program is still at work on it (a window reads it "
                              "or computes from it). Please try again once that work is done.")
            .arg(file, verb);
    // The cases that start with interrupted add to a sentence left open on purpose: each continues
    // it with a comma or ends it with a period. In those sums arg binds to the literal next to it
    // and not to the whole text, so a percent sign in a file name already placed in interrupted is
    // not taken for a marker.
    switch (beside.state) {
    case JournalBeside::State::None:
        return {};
    case JournalBeside::State::Foreign:
        // A hot journal whose header fits the file, and whose result is no
        // sound file: it is kept where it is, and both cases are said, for
        // moving the file's own journal away would leave the file half
        // written for good.
        if (beside.mayBeOwn)
            return QStringLiteral("The file %1 cannot be %3: %2 beside it holds a write to it that was stopped "
                                  "half-way, and the file with that write undone would not be a sound file of its "
                                  "type, so the file and the journal were both left as they were. Nothing in the "
                                  "files shows whether the journal was left by a write to this file. If a program was "
                                  "stopped while it wrote this file, the file is half written without the journal, "
                                  "which must stay beside it. If the file was put here (restored or copied) after "
                                  "the journal was left beside it, move the journal elsewhere, and the file can be %3 "
                                  "as it is.")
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
        // A folder named "a.db-journal" beside "a.db" gives "which is a folder, lies beside it:
        // the database engine keeps the file's journal under that name".
        return QStringLiteral("The file %1 cannot be %3 while %2, which is %4, lies beside it: %5 under that name. "
                              "Please rename %2 or move it elsewhere and try again.")
            .arg(file, journal, verb, obstacleKind(beside.journal),
                 engines ? QStringLiteral("the database engine keeps the file's journal")
                         : QStringLiteral("the program keeps the lock of the folder"));
    }
    case JournalBeside::State::Protected:
        // A disk mounted read-only is told apart from a protected name because allowing changes to
        // the name would not help there; the disk itself has to become writable.
        if (OnReadOnlyDisk(beside.blocker))
            return interrupted + QStringLiteral(", and %1.").arg(DiskReadOnlyCause(beside.journal)) +
                   keepJournal(beside.journal) + QStringLiteral(" Please make the disk writable and try again.");
        return interrupted + QStringLiteral(", and %1 is write-protected.").arg(native(beside.blocker)) +
               keepJournal(beside.journal) +
               QStringLiteral(" Please allow changes to %1 and try again.").arg(native(beside.blocker));
    case JournalBeside::State::Unsettled:
        // EEXIST here means that the copy to be made first found no free name. blocker is the
        // first name of the series: if kKeptNames were 9 and blocker "a.old", the text would run
        // from "a.old" to "a.old-9". It is tested before the general case, whose system error text
        // would not tell the user which names to clear.
        if (beside.error == EEXIST)
            return interrupted +
                   QStringLiteral(", and the file must first be kept as it is, but no name is free for the copy: "
                                  "%1 and every name numbered after it up to %2 are taken.")
                       .arg(native(beside.blocker), native(beside.blocker + QStringLiteral("-%1").arg(kKeptNames))) +
                   keepJournal(beside.journal) + QStringLiteral(" Please move some of them elsewhere and try again.");
        if (IsDiskFull(beside.error))
            return interrupted + QStringLiteral(", and %1.").arg(DiskFullCause(beside.journal)) +
                   keepJournal(beside.journal) + QStringLiteral(" Please make room on the disk and try again.");
        // The parentheses make arg apply to whichever literal was chosen. strerror gives its text
        // in the encoding of the locale, hence fromLocal8Bit.
        return interrupted +
               (isLog(beside.journal) ? QStringLiteral(", and they could not be written into it (%1).")
                                      : QStringLiteral(", and it could not be undone (%1)."))
                   .arg(QString::fromLocal8Bit(std::strerror(beside.error))) +
               keepJournal(beside.journal) + QStringLiteral(" Please try again.");
    case JournalBeside::State::Busy: {
        const QString doing = beside.readersOnly ? QStringLiteral("has it open") : QStringLiteral("is writing it");
        // The wait can concern the file alone, with no journal recorded. The sentence that names a
        // journal would then have a gap in it, so a shorter one is used; Reading makes the same
        // distinction.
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
    // Reached for Pending, the one case that leaves the switch by break. The disk is asked now
    // whether a plain file, or a link to one, is at path, since trying again helps only if there
    // is a file to undo the write in.
    if (QFileInfo(path).isFile())
        return interrupted + QLatin1Char('.') + keepJournal(beside.journal) + QStringLiteral(" Please try again.");
    // Its file is gone: the journal may yet be needed, once the file is back.
    return QStringLiteral("The file %1 cannot be %3: %2 beside it holds an interrupted write to a file of that name, "
                          "which is not there to have it undone. %2 must stay where it is: it may hold that file's "
                          "last complete state. Please choose another name, or put the file back and try again.")
        .arg(file, journal, verb);
}

// Tells what settling a journal or log did to the file. The tests run from the cases where the
// outcome is certain to the one where it is not, and the first that fits returns, so a later
// branch may rely on the earlier ones having failed. Changing their order would change which claim
// is made about the file.
QString SettledMessage(const QString& file, const SettleReport& settled)
{
    // Each may be empty: a settled log without a journal leaves J empty, and the branch for a log
    // alone is the one that does not name J.
    const QString F = native(file), J = native(settled.journal), L = native(settled.log);
    const bool log = !settled.log.isEmpty();
    // A log applied with the journal: what it held is in the file, and no
    // advice undoes it (a log alone is the file's ordinary state, of which
    // nothing is said).
    const QString logSentence =
        !log ? QString()
        : settled.logChanged
            ? QStringLiteral(" The changes that another program had committed to the file in %1 were written into "
                             "it, as the database engine does.")
                  .arg(L)
            : QStringLiteral(" %1 held no committed change and was removed.").arg(L);
    // The log of a save of several files, left for a later read, that holds
    // the save's write into the file that was at the name before another
    // program put this one there: written into this one as the save's finish
    // would, the file as found kept first.
    if (settled.otherFilesJournal && settled.journal.isEmpty() && settled.logChanged)
        return QStringLiteral("A save of several files that was interrupted had left its new content of the file "
                              "that was %1 in %2, and another program has put another file under that name since. "
                              "That content was written into %1, as the save would have; the file as that program "
                              "left it %3.")
            .arg(F, L,
                 settled.keptFile.isEmpty() ? QStringLiteral("was not kept: the database engine finds it damaged")
                                            : QStringLiteral("is kept as %1").arg(native(settled.keptFile)));
    // A completed write of several files had nothing to undo, so this comes before the sentences
    // about undoing. The journal was a leftover, and the file already holds the new content.
    if (settled.committed)
        return QStringLiteral("A write of several files at once that included the file %1 had been completed when "
                              "it was stopped: the file holds what it wrote. %2, which it left beside the file, was "
                              "removed, as the database engine does.")
                   .arg(F, J) +
               logSentence;
    // An unchanged file needs no advice about copies or about whose journal it was, so these
    // questions are left to the text below, which is reached only if the journal put something
    // back into the file.
    if (!settled.journalChanged)
        return QStringLiteral("A write to the file %1 had been stopped before it changed the file, which holds its "
                              "last complete state. %2, which it left beside the file, was removed, as the database "
                              "engine does.")
                   .arg(F, J) +
               logSentence;
    QString text = QStringLiteral("A write to the file %1 had been stopped half-way; it was undone with %2, which "
                                  "it left beside the file, as the database engine does.")
                       .arg(F, J) +
                   logSentence;
    // The file's own journal, and there is nothing to go back to. What
    // proves it the file's own is said, no more: neither proof rules out a
    // copy put over the file in place since the write was stopped.
    if (settled.ownJournal)
        return text +
               (settled.ownByMark
                    ? QStringLiteral(" The journal carried the mark of this program's write to this very file")
                    : QStringLiteral(" The file's first page was the one that write had made")) +
               QStringLiteral(": unless something else wrote the file since, it holds its last complete state.");
    // Starts with a comma because it is set directly after a kept file's name. The copy and its
    // log belong together, as the log may hold commits that the copy lacks.
    const QString withLog =
        settled.keptLog.isEmpty()
            ? QString()
            : QStringLiteral(", with %1 beside it under the log's name").arg(native(settled.keptLog));
    // Starts with the period that closes the sentence before it, so it must follow text left open;
    // appended to a finished sentence it would give two periods.
    const QString notKept = QStringLiteral(". The file as it was found was not kept: the database engine finds it "
                                           "damaged, so it is no file to go back to.");
    // This program's journal of this very file, which another program
    // wrote in place since that write was stopped.
    if (settled.changedSinceOwnWrite) {
        text += QStringLiteral(" The journal was that of this program's write to this file, but another program "
                               "wrote the file after that write was stopped");
        // An empty keptFile has two readings, told apart by foundSound: if the file as found was
        // sound, the text just ends, and if not, the user learns why there is no copy.
        if (settled.keptFile.isEmpty())
            return text + (settled.foundSound ? QStringLiteral(".") : notKept);
        return text + QStringLiteral(". The file as that program left it is kept as %1%2.")
                          .arg(native(settled.keptFile), withLog);
    }
    // This program's journal of a file that the disk does not show as this
    // one: a file put under the name since, or this very file on a disk that
    // numbers its files anew each time it is mounted. Which it is cannot be
    // told, and a copy that may be the stopped write half done is never
    // offered as a file to go back to.
    if (settled.otherFilesJournal) {
        text += QStringLiteral(" The journal carried the mark of this program's write to a file under this name "
                               "that the disk no longer shows as this one: either another file was put here since, "
                               "and the journal put the old pages of the file that was here into it, or the disk "
                               "numbers its files anew each time it is mounted, and the file now holds its last "
                               "complete state");
        // Same choice as for a file changed since this program's write: text is still open here,
        // so either a plain period or notKept has to close it.
        if (settled.keptFile.isEmpty())
            return text + (settled.foundSound ? QStringLiteral(".") : notKept);
        return text + QStringLiteral(". The file as it was found is kept as %1%2: in the first case it is the file "
                                     "that was put here; in the second it holds the half-done changes of the stopped "
                                     "write.")
                          .arg(native(settled.keptFile), withLog);
    }
    // The journal bears no proof of its origin in this last case, so both possibilities are told
    // and the user, who may know whether the file was restored or copied, has to decide.
    text += QStringLiteral(" Nothing in the files shows whether the journal was left by a write to this file. If a "
                           "program was stopped while it wrote this file, the file now holds its last complete "
                           "state. If the file was put here (restored or copied) after the journal was left beside "
                           "it, the journal put another copy's old pages into it");
    // Without a copy there is nothing to put back, so the advice turns to a backup, and only where
    // the file as found was damaged. "In that case" points back to the restored or copied file in
    // the sentence before.
    if (settled.keptFile.isEmpty())
        return text + (settled.foundSound ? QStringLiteral(".")
                                          : notKept + QStringLiteral(" In that case, please check what the file "
                                                                     "holds against a backup."));
    // The colon continues "the journal put another copy's old pages into it", so the advice to
    // exchange the files applies to that case alone. If a log was kept, withLog adds it, so that
    // it goes back together with the file.
    return text + QStringLiteral(": then close the file and put %1, the file as it was found, in its place%2. That "
                                 "copy holds the half-done changes of the stopped write, if that write was to this "
                                 "file.")
                      .arg(native(settled.keptFile), withLog);
}

// Joins names for use inside a sentence: "a", "a and b", "a, b and c". The names are used as
// given, so callers convert separators first where they want that.
QString ListedNames(const QStringList& names)
{
    // value(0) gives an empty string for an empty list, where at(0) would be out of range.
    if (names.size() <= 1)
        return names.value(0);
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.back();
}

// Both names are put into the text unchanged, so the caller passes them in the form to be shown.
// Any change other than Unproven and Emptied is told as "changed".
QString FoundKeptSentence(const QString& target, const QString& keptAs, FoundChange change)
{
    if (change == FoundChange::Unproven)
        return QStringLiteral("The file that was at %1 is kept as %2: whether another program changed it meanwhile "
                              "cannot be told.")
            .arg(target, keptAs);
    return QStringLiteral("The file that was at %1, which another program %2 meanwhile, is kept as %3.")
        .arg(target, change == FoundChange::Emptied ? QStringLiteral("emptied") : QStringLiteral("changed"), keptAs);
}

// newInPlace adds the claim that the new content is at the name, so it may be set only if that is
// so; without it the first sentence says just that the save was interrupted. The file found there
// is named in the second sentence either way.
QString StoppedExchangeMessage(const QString& target, const QString& keptAs, FoundChange change, bool newInPlace)
{
    const QString file = native(target);
    return QStringLiteral("The save of %1 was interrupted as its new file took the place of the file that was "
                          "there%2. ")
               .arg(file, newInPlace ? QStringLiteral(": %1 holds the new content").arg(file) : QString()) +
           FoundKeptSentence(file, native(keptAs), change);
}

// Sorts the files of an interrupted save into those that hold the new content and those left as
// another program wrote them, and collects the extra sentences about kept copies on the way. An
// empty result means there is nothing the user needs to be told.
QString SetFinishedMessage(const std::vector<SetFileEnd>& files, const QStringList& notRecords)
{
    QStringList all, holding, left;
    QString aside;
    for (const SetFileEnd& f : files) {
        all << f.file;
        // A file already told of by the save is still counted in all, so the message names the
        // whole save, but it is not reported a second time as holding or left.
        if (!f.toldBySave)
            (f.holdsNew ? holding : left) << f.file;
        // The file that was there when the save took its place. It is separate from the copy
        // described further down, which came after the interruption, so one file can add both
        // sentences.
        if (f.holdsNew && !f.foundKeptAs.isEmpty())
            aside += QLatin1Char(' ') + FoundKeptSentence(f.file, f.foundKeptAs, f.foundChange);
        // A file left without the new content has had nothing of another program's replaced, so no
        // copy of it is described.
        if (!f.holdsNew || f.aside == SetFileEnd::Aside::None)
            continue;
        const QString kept = f.keptAs.isEmpty()
                                 ? QStringLiteral("was not kept: the database engine finds it damaged")
                                 : QStringLiteral("is kept as %1").arg(f.keptAs);
        aside += f.aside == SetFileEnd::Aside::PutInPlace
                     ? QStringLiteral(" The file that another program put in the place of %1 after the save was "
                                      "interrupted %2.")
                           .arg(f.file, kept)
                     : QStringLiteral(" Another program wrote %1 after the save was interrupted; the file as that "
                                      "program left it %2.")
                           .arg(f.file, kept);
    }
    // The verbs agree with the count: one name gives "a lies where a record of that save was, and
    // was left as it was found", two give "a and b lie ... were left as they were found".
    if (!notRecords.isEmpty())
        aside += QStringLiteral(" %1 %2 where a record of that save was, and %3 left as %4 found.")
                     .arg(ListedNames(notRecords),
                          notRecords.size() == 1 ? QStringLiteral("lies") : QStringLiteral("lie"),
                          notRecords.size() == 1 ? QStringLiteral("was") : QStringLiteral("were"),
                          notRecords.size() == 1 ? QStringLiteral("it was") : QStringLiteral("they were"));
    // A save that was finished with nothing unusual stays silent, as does one with no file to
    // report as holding the new content, whatever was collected in aside.
    if (holding.isEmpty() || (left.isEmpty() && aside.isEmpty()))
        return {};
    const auto holds = [](const QStringList& names) {
        return names.size() == 1 ? QStringLiteral("holds") : QStringLiteral("hold");
    };
    // After the test above, an empty left means that aside has something to say, and that is why
    // this sentence is shown at all.
    if (left.isEmpty())
        return QStringLiteral("The save of %1 that was interrupted was finished: %2 %3 the new content.")
                   .arg(ListedNames(all), ListedNames(holding), holds(holding)) +
               aside;
    const bool oneLeft = left.size() == 1;
    // With a holding the new content and b left, this reads "The save of a and b that was
    // interrupted was finished in part: a holds the new content, and b, which another program
    // wrote after the save was interrupted, was left as that program left it."
    return QStringLiteral("The save of %1 that was interrupted was finished in part: %2 %3 the new content, and %4, "
                          "which another program wrote after the save was interrupted, %5 left as that program left "
                          "%6.")
               .arg(ListedNames(all), ListedNames(holding), holds(holding), ListedNames(left),
                    oneLeft ? QStringLiteral("was") : QStringLiteral("were"),
                    oneLeft ? QStringLiteral("it") : QStringLiteral("them")) +
           aside;
}

// files is the whole save and notYet the part that still has its old content. reason stands as a
// sentence of its own between the two, so it gets its period here if it lacks one.
QString SetNotFinishedMessage(const QStringList& files, const QStringList& notYet, const QString& reason)
{
    // One count governs three words: "b still holds what it held ..., and is put in place",
    // against "b and c still hold what they held ..., and are put in place".
    const bool one = notYet.size() == 1;
    return QStringLiteral("The save of %1 that was interrupted could not be finished now. %2 %3 still %4 what %5 "
                          "held before that save, and %6 put in place the next time any of the files is read.")
        .arg(ListedNames(files), WithFinalPeriod(reason), ListedNames(notYet),
             one ? QStringLiteral("holds") : QStringLiteral("hold"), one ? QStringLiteral("it") : QStringLiteral("they"),
             one ? QStringLiteral("is") : QStringLiteral("are"));
}

QString SetNotFinishedTitle() { return QStringLiteral("Interrupted Write Not Finished"); }

QString SetsLogBesideAnotherFileReason(const QString& target, const QString& log)
{
    return QStringLiteral("%2 holds that save's new content of the file that was %1 when it was interrupted, and "
                          "another program has put another file under that name since: %1 cannot be read or "
                          "replaced while %2 lies beside it. Please move %2 elsewhere.")
        .arg(native(target), native(log));
}

QString SettledMessageTitle() { return QStringLiteral("Interrupted Write Finished"); }

// Takes the error number so that the system's text can tell the two limits apart: EMFILE is the
// limit of this process, ENFILE that of the whole system.
QString NoDescriptorLeftReason(const QString& file, int err)
{
    return QStringLiteral("The file %1 cannot be used now: no more files can be opened (%2). Please close some "
                          "windows or other programs and try again.")
        .arg(QDir::toNativeSeparators(file), QString::fromLocal8Bit(std::strerror(err)));
}

namespace {
// One value for each thread, so a verb set for a write on one thread does not turn up in messages
// built on another. Empty means that no replacement is in force.
thread_local QString writeCalled;
} // namespace

// Puts the new verb in force and keeps the one it displaces, so scopes can be nested. An empty
// verb turns the replacement off for the length of the scope.
WriteCalled::WriteCalled(QString verb) : previous_(std::exchange(writeCalled, std::move(verb))) {}

// Gives back the verb of the enclosing scope. This works only if the objects end in reverse order
// of their creation and on the thread that made them, as local variables do.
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
    // With "exported" in force, "written" becomes "exported", but a verb outside the four, such as
    // "removed", stays as it is. Applying this twice gives the same result as once, so a verb
    // already replaced does no harm.
    return writes && !writeCalled.isEmpty() ? writeCalled : verb;
}

// Looks for the most helpful explanation first: descriptors used up, then a cause
// WriteRefusalCause knows, then the caller's fallback, then the system's text for err, and last a
// bare refusal.
QString WriteFailureReason(int err, const QString& target, const QString& verb, const QString& fallback)
{
    if (err == EMFILE || err == ENFILE)
        return NoDescriptorLeftReason(target, err);
    QString cause = WriteRefusalCause(err, target);
    // The fallback is returned whole, without the file's name or the verb being added, so it has
    // to be a complete message in itself.
    if (cause.isEmpty() && !fallback.isEmpty())
        return fallback;
    // An err of 0 means no system error was recorded, and strerror would then describe success,
    // which is no cause for a refusal. The sentence without a cause is used instead.
    if (cause.isEmpty() && err != 0)
        cause = QString::fromLocal8Bit(std::strerror(err));
    const QString file = native(target);
    if (cause.isEmpty())
        return QStringLiteral("The file %1 cannot be %2.").arg(file, SaidVerb(verb));
    return QStringLiteral("The file %1 cannot be %2: %3.").arg(file, SaidVerb(verb), cause);
}

QString NotAFileReason(const QString& path, const QString& verb)
{
    const QString there = folderAt(path) ? QStringLiteral("there is a folder of that name")
                                         : QStringLiteral("what has that name is not a plain file");
    return QStringLiteral("The file %1 cannot be %2: %3.").arg(native(path), SaidVerb(verb), there);
}

// The result is false in every case, so a function that returns bool can report and leave in one
// statement: return FailWith(error, reason). A caller that does not want the text may pass null.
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
    // Each text is a clause without capital or period, since StartedAgainMessage sets it between
    // "now: " and "each time this program was about to write it".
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

// Gives a clause without capital or period, the form RefusalWithWhatWasLeft expects for left, or
// nothing if no plain file is at the name. A link to a plain file counts, because isFile follows
// it.
QString LeftAtNameOf(const QString& file)
{
    return QFileInfo(file).isFile() ? QStringLiteral("the file was left as it was") : QString();
}

// Joins a refusal with what became of the file. If the reason names the file, left goes into that
// sentence and opening is not used, since the file is already introduced; otherwise opening,
// reason and left follow one another as separate sentences.
QString RefusalWithWhatWasLeft(const QString& file, const QString& opening, const QString& reason,
                               const QString& left, const QString& afterOpening)
{
    const QString said = WithFinalPeriod(reason);
    const QString named = QDir::toNativeSeparators(file);
    // The file is looked for in the form with native separators, as the messages show it. An empty
    // name is ruled out first because indexOf finds an empty string at position 0, which would
    // count as a match in any reason.
    const qsizetype at = file.isEmpty() || said.isEmpty() ? -1 : said.indexOf(named);
    if (at >= 0) {
        if (left.isEmpty())
            return said;
        // The clause joins the sentence that names the file, before its end.
        qsizetype end = said.indexOf(QLatin1String(". "), at + named.size());
        // No further sentence follows, so the clause goes in front of the last character, the
        // final period.
        if (end < 0)
            end = said.size() - 1;
        // "The file /a/b cannot be written: disk full. Please make room." with left "the file was
        // left as it was" becomes "The file /a/b cannot be written: disk full; the file was left
        // as it was. Please make room." The search for the end starts behind the name, so a period
        // and space within the name do not split it.
        return said.left(end) + QStringLiteral("; ") + left + said.mid(end);
    }
    QStringList after;
    if (!said.isEmpty())
        after << said;
    // Here left stands as its own sentence, so its first letter is raised and a period is added:
    // "the file was left as it was" becomes "The file was left as it was."
    if (!left.isEmpty())
        after << left.at(0).toUpper() + WithFinalPeriod(left).mid(1);
    const QString rest = after.join(QLatin1Char(' '));
    // afterOpening separates two parts, so it is left out when one of them is missing; otherwise
    // the text would start or end with a stray separator.
    if (opening.isEmpty() || rest.isEmpty())
        return opening + rest;
    return opening + afterOpening + rest;
}
