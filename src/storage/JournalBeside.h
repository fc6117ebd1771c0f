#pragma once
// The database engine's journals found beside a data file, whose they can
// be, and the locks of the engine's connections that show another program at
// work on the file. Putting a journal back into its file is the settle's
// (JournalSettle.h); what the user is told of it, StorageMessages.h.
//
// A write killed before its commit leaves a hot journal beside the file: the
// file's pages are partly new, and the journal holds the old ones. A file
// left in write-ahead-log mode by an outside tool may likewise have committed
// pages in its log only. The engine applies either on the next read of any
// connection that may write, without asking whose it is; what it applies
// cannot be taken back. So the program decides first, and whatever it
// applies, it applies to a copy, keeps the file and the journal as they were
// found under names of their own, and says so.
#include "storage/OwnChange.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

// The engine's journals beside the file at path (path + "-journal", path + "-wal"),
// path being first resolved through symbolic links as the engine resolves it.
struct JournalBeside {
    enum class State {
        None,        // none with anything to apply: absent, empty, or a journal that is not hot (first byte 0)
        Pending,     // a hot journal, or a log with content, whose header fits the file: applied only once a
                     // copy of the file with it applied proves to be a sound file of its type (SettleJournal)
        Foreign,     // one that cannot belong to the file, or cannot be placed (mayBeOwn): a log holding a
                     // commit beside a file not in write-ahead-log mode or of another page size,
                     // a page size, original page count, change counter or page number that the file's
                     // history cannot have made (a journal of another file or of another version of this one),
                     // no journal header at all, or one whose result on a copy is no sound file of its type.
                     // Never a log of the engine's from which it puts nothing into the file: one holding no
                     // commit that its recovery finds (its frames of another run, their checksums failing,
                     // or no commit among them).
        Obstacle,    // a folder, a FIFO or anything but a plain file under the name of a journal, a log, the
                     // log's index, or the program's lock of the folder
        Protected,   // a hot journal of the file that cannot be undone: the journal, the file or its
                     // folder is write-protected (named in blocker)
        Busy,        // a journal or log that a live connection of another program is writing
        Reading,     // a hot journal of the file that cannot be undone while another program reads the file (its
                     // read lock stops the engine's undo); with no journal named, a change in place that cannot
                     // commit while another program reads the file
        Unsettled,   // a hot journal of the file that could not be undone now (the disk is full: see error;
                     // EEXIST: every name for the copies to keep is taken, the first of them in blocker)
        ReadOnlyLog, // a log of a file in write-ahead-log mode, without a hot journal, whose result is a sound
                     // file of its type, that this user may not write into the file: the log, its index or
                     // the file may not be written by this user (the first of them in blocker), as where
                     // another user's program committed and ended without checking the log in. The engine
                     // reads the file through it as it lies, with those commits; nothing may write the file
                     // (or replace it, leaving the log to the new one) until that user's program checks it in.
    };
    JournalBeside() = default;
    JournalBeside(State found, QString concerned, QString protectedOne = {})
        : state(found), journal(std::move(concerned)), blocker(std::move(protectedOne))
    {
    }
    State state = State::None;
    QString journal; // the journal or log concerned, unless State::None
    QString blocker; // State::Protected, ReadOnlyLog: what is write-protected; Unsettled by EEXIST: the first
                     // name taken
    int error = 0;   // State::Unsettled: the system's error number that stopped it
    // State::Pending, a hot journal: what the files show of whose it is
    // (OwnChange.h), and the judgement on it (judge). ownJournal: the
    // journal is judged the file's own (Whose::OwnWrite): the file's first
    // page is the one the interrupted write made from the journal's copy of
    // it (JournalFit::FirstPageWritten: the write reached this very file), or
    // the journal carries the mark of this program's write into this very
    // file (WriteMark.h), or, where a record of a save keeps the file's
    // content before it, the journal undone on a copy gives that content
    // back. Without any (another program's journal whose write had not
    // reached the first page, or a log) nothing in the files tells whose the
    // journal is: only that nothing in it contradicts the file. Neither the
    // mark nor the first page proves that nothing else wrote the file since
    // the write was stopped (a copy put over it in place): only the content.
    ChangeEvidence evidence;
    void judge(const ChangeEvidence& found);
    bool ownJournal = false;
    // The program's own journal, the file as it lies shown not to be its
    // write half done (Whose::OwnWriteOverAnother): another program wrote it
    // in place since; kept as found before the journal is undone.
    bool changedSinceOwnWrite = false;
    // ownJournal proven by the mark alone: the file's first page is not the
    // one the write made.
    bool ownByMark = false;
    // State::Pending: a hot journal carrying the mark of this program's write
    // into another file (WriteMark.h: another device or inode) than the one
    // beside which it lies: a file put under the name since that write was
    // stopped (renamed over it), or the file copied with its journal. Never
    // judged the file's own, whatever the file's first page: the file as
    // found is kept before it is undone (SettleJournal).
    bool otherFilesJournal = false;
    // Of the outcome of a settle (SettleJournal) that undid such a journal
    // into the file, changing it: the file as found was kept under this name
    // (empty: it was not, the engine finding it damaged).
    bool undidOtherFilesJournal = false;
    // The same of a settle that undid the program's own journal into a file
    // that another program wrote in place since (changedSinceOwnWrite).
    bool undidOverAnother = false;
    // Of the outcome of a settle that undid a journal judged the file's own
    // (ownJournal): the file is back to what it held before that write.
    bool undidOwnWrite = false;
    QString keptAs;
    // State::Busy: the connections of other programs that hold the file only
    // read it (a file in write-ahead-log mode that they have open).
    bool readersOnly = false;
    // State::Busy: the connection in the way is one of this program's own
    // (a window's work reading the file), not another program's.
    bool ours = false;
    // State::Busy or Reading: the user cancelled the wait for it.
    bool cancelled = false;
    // State::ReadOnlyLog: the log puts nothing into the file (no commit that
    // the engine's recovery finds, or only commits the file holds already).
    bool changesNothing = false;
    // State::Unsettled: a log alone (no hot journal) whose result is a sound
    // file of its type (on a copy; where the disk would not take the copy,
    // the file read through the log as it lies), which the disk would not
    // let the engine write into the file: the engine reads the file through
    // it as it lies, with its commits, writing nothing beside it either
    // (EngineConnection::openReadingAsItLies); nothing writes the file until
    // it is written in.
    bool readThroughLog = false;
    // State::Foreign: a hot journal whose header fits the file but whose
    // result is no sound file of its type: whose it is cannot be told. Were
    // it the file's own, the file without it would stay half written.
    bool mayBeOwn = false;
};
JournalBeside InspectJournalBeside(const QString& path);

// What a hot rollback journal at journal shows of whose it is, beside the
// database file at file (a path EngineFileOf gives): its mark (OwnChange.h).
ChangeEvidence JournalEvidence(const QString& file, const QString& journal);

// Whether the file may be read as it lies with what beside was found beside
// it: nothing to apply, a live writer's journal or log that the engine
// waits for or reads (Busy, the wait not cancelled), or a log that this
// user may not check in (ReadOnlyLog) or the disk would not let in
// (Unsettled, readThroughLog). Anything else refuses a read.
bool ReadableAsItLies(const JournalBeside& beside);

// Those of the log of the file in write-ahead-log mode at file (a path
// EngineFileOf gives), its index and the file itself that are there and
// that this user may not write: the engine could read the file through its
// log but not check the log into it. Empty when this user may write them.
QStringList LogCheckInBlockers(const QString& file);

// The names tried for the copies a settle keeps: "T.before-recovery", then
// "T.before-recovery-2" up to this number.
constexpr int kKeptNames = 1000;
// The n-th of those names of file (from 1); also those under which the file
// found at a name that a stopped save had exchanged with its new file is
// kept (HiddenFiles.h).
QString KeptCopyName(const QString& file, int n);

// What came beside a file since it was settled (or since the save that made
// it settled its folder) belongs to a connection at work on it: a live
// writer's journal, whose lock the engine waits for (Busy), or the log of a
// file in write-ahead-log mode that another program has open, which the
// engine reads as the file's (Busy). A hot journal that a reader holds back
// is Reading, as the settle would find it; anything else as
// InspectJournalBeside finds it.
JournalBeside InspectBesideSettledFile(const QString& path);

// Whether the log at log holds a commit that the engine's recovery finds
// (EngineHeaders.h, LastCommitInLog); one that cannot be read is taken to
// hold one.
bool LogHoldsACommit(const QString& log);

// True when the header of the database file at file (a link followed) says
// it is in write-ahead-log mode.
bool InWriteAheadLogMode(const QString& file);

// The path of the file the engine opens for path: links resolved as the
// engine resolves them (the absolute path when no file is there).
QString EngineFileOf(const QString& path);

// The super-journal that the journal at journal names (EngineHeaders.h:
// the journal of one of several files written by one transaction of the
// engine), as the engine reads it; empty when it names none.
QString SuperJournalOf(const QString& journal);
// Whether the engine takes a file to be at path, as it looks before it
// undoes a journal that names a super-journal: the name can be looked up,
// and is no empty plain file.
bool EngineFindsFileAt(const QString& path);

// Removes the super-journals in folder (names: one listing of it) that no
// program of the engine will ever look at again, which the engine itself
// never removes. A transaction of the engine over several files lists their
// journals in a super-journal ("D-mjXXXXXX9XX" beside the first database D
// of the transaction) and names it in each journal; the engine removes it
// only as it undoes a journal that names it, once no other journal it lists
// names it. A transaction killed before a journal named it, or once the
// journals naming it were never made hot, leaves one that nothing ever
// removes. The rule here is the engine's, of hot journals: one goes when it
// lists only journals (of absolute names) of which no hot one there names it
// (a journal that is not hot is never undone, so what it names is never
// looked at), and neither D nor any file whose journal it lists is held by a
// connection that may be writing (another program's that holds or waits for
// the write lock, or this program's own): a transaction writing a
// super-journal holds the write lock of every file it lists, until it is
// done. One that lists no journal yet (being written now, or stopped before
// its first name) goes only once it is a minute old.
void RemoveColdSuperJournals(const QString& folder, const QStringList& names);

// Lets the engine remove an idle log and its index beside the file at path
// (a read-only connection of a file in write-ahead-log mode leaves them and
// may not remove them): a connection that may write opens it, and the
// engine removes them as its last connection closes; while another
// connection of any program has it open, they stay. A database calls it as
// it closes a read-only connection. Nothing else removes them.
void ReleaseIdleLog(const QString& path);
// The same once InspectJournalBeside has found nothing to apply beside file
// (a path EngineFileOf gives).
void ReleaseIdleLogOf(const QString& file);
// For tests of two programs at work on one file: observer is called once an
// idle log beside file has been found that no connection holds, before the
// engine is let release it (another program may open the file in between);
// empty: none.
void ObserveIdleLogRelease(std::function<void(const QString& file)> observer);
