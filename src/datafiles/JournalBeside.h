#pragma once
// The database engine's journals found beside a data file: whose they can
// be, putting one back into its file (the settle), what the settle keeps and
// what it tells the user, and the locks of the engine's connections that
// show another program at work on the file.
//
// A write killed before its commit leaves a hot journal beside the file: the
// file's pages are partly new, and the journal holds the old ones. A file
// left in write-ahead-log mode by an outside tool may likewise have committed
// pages in its log only. The engine applies either on the next read of any
// connection that may write, without asking whose it is; what it applies
// cannot be taken back. This module decides first, and whatever it applies,
// it applies to a copy, keeps the file and the journal as they were found
// under names of their own, and says so.
#include <QString>

#include <functional>
#include <utility>

// The engine's journals beside the file at path (path + "-journal", path + "-wal"),
// path being first resolved through symbolic links as the engine resolves it.
struct JournalBeside {
    enum class State {
        None,      // none with anything to apply: absent, empty, or a journal that is not hot (first byte 0)
        Pending,   // a hot journal, or a log with content, whose header fits the file: applied only once a
                   // copy of the file with it applied proves to be a sound file of its type (SettleJournal)
        Foreign,   // one that cannot belong to the file: a log beside a file not in write-ahead-log mode,
                   // a page size, original page count, change counter or page number that the file's
                   // history cannot have made (a journal of another file or of another version of this one),
                   // no journal header at all, or one whose result on a copy is no sound file of its type
        Obstacle,  // a folder, a FIFO or anything but a plain file under the name of a journal, a log, the
                   // log's index, or the program's lock of the folder
        Protected, // a hot journal of the file that cannot be undone: the journal, the file or its
                   // folder is write-protected (named in blocker)
        Busy,      // a journal or log that a live connection of another program is writing
        Reading,   // a hot journal of the file that cannot be undone while another program reads the file (its
                   // read lock stops the engine's undo); with no journal named, a change in place that cannot
                   // commit while another program reads the file
        Unsettled, // a hot journal of the file that could not be undone now (the disk is full: see error;
                   // EEXIST: every name for the copies to keep is taken, the first of them in blocker)
    };
    JournalBeside() = default;
    JournalBeside(State found, QString concerned, QString protectedOne = {})
        : state(found), journal(std::move(concerned)), blocker(std::move(protectedOne))
    {
    }
    State state = State::None;
    QString journal; // the journal or log concerned, unless State::None
    QString blocker; // State::Protected: what is write-protected; Unsettled by EEXIST: the first name taken
    int error = 0;   // State::Unsettled: the system's error number that stopped it
    // State::Pending: the journal holds the file's first page as the
    // interrupted write found it, and the file's header fits it. Without it
    // (a write that changed values in place, or a log) nothing in the files
    // tells whose the journal is: only that nothing in it contradicts the file.
    bool firstPageFits = false;
    // State::Busy: the connections of other programs that hold the file only
    // read it (a file in write-ahead-log mode that they have open).
    bool readersOnly = false;
    // State::Busy: the connection in the way is one of this program's own
    // (a window's work reading the file), not another program's.
    bool ours = false;
    // State::Busy or Reading: the user cancelled the wait for it.
    bool cancelled = false;
};
JournalBeside InspectJournalBeside(const QString& path);

// Puts a pending journal or log back into the file it belongs to, and
// removes it; then removes an empty log and its index that no connection
// uses. The journal is applied to a copy of the file beside it first; the
// file changes only when the copy passes the engine's integrity check, it
// holds the tables and fields of its type (DataFileCheck.h), and the file and
// its journals are still those it was made from. Before it changes, the file
// and the journal and log as they were found are kept beside it under names
// that no file had ("T.before-recovery", with "T.before-recovery.journal"
// and "T.before-recovery.wal"; "T.before-recovery-2" ... when taken), and the
// user is told once what was done, what was kept and which copy to go back
// to in which case (on the window thread; from another thread, as soon as
// the window thread is free). The engine itself then applies the journal to
// the file in place, under its own locks, as any program of the engine
// would on its next read, so that every name of the file holds the same and
// no write of another program comes between. Else nothing changes, and what
// is found is returned (Foreign for a journal that is not the file's own,
// Reading while another program reads the file, Unsettled or Protected when
// no copy could be made or kept); State::None once nothing is left to
// apply, also when another program settled or replaced the file meanwhile.
JournalBeside SettleJournal(const QString& path);
// SettleJournal, waiting while a connection holds the journal back (Busy:
// a writer at work, whose journal it is; Reading: a reader that keeps the
// engine from undoing it), as the engine waits for a lock (LockWait.h: the
// same patience, and on the window thread the same window with Cancel),
// settling again at every turn. With writerAtWork, a writer's journal is no
// reason to wait: the caller's connection waits for the writer's lock
// itself, and the engine then finds no journal or one it may undo.
// cancelled says that the user cancelled the wait.
JournalBeside SettleJournalWaiting(const QString& path, bool writerAtWork = false);
// What the user is told when the file at path cannot be <verb> ("read",
// "replaced", ...) because of what lies beside it; names the journal and
// says what to do. For a foreign journal: "The file F cannot be <verb> while
// J, which does not belong to it, lies beside it. ..."; of a journal that may
// be the file's own, that it must stay beside the file; of a file another
// program is writing (Busy, the journal empty when none lies beside it):
// "The file F cannot be <verb> while another program is writing it ...";
// of one another program reads (Reading): "The file F cannot be <verb> now:
// another program is reading it (J lies beside it). ...".
QString JournalBesideMessage(const QString& path, const JournalBeside& beside, const QString& verb);

// For tests of two programs at work on one file: observer is called on the
// settling thread at each step of a settle: once the copy of the file with
// its journal applied is complete (before anything is kept), and once the
// copies are kept and the last check is made (before the engine applies the
// journal to the file); empty: none.
enum class SettleStep { CopyReady, Checked };
void ObserveJournalSettle(std::function<void(SettleStep step, const QString& file)> observer);

// Lets the engine remove an idle log and its index beside the file at path
// (a read-only connection of a file in write-ahead-log mode leaves them and
// may not remove them): a connection that may write opens it, and the
// engine removes them as its last connection closes; while another
// connection of any program has it open, they stay. Database calls it as it
// closes a read-only connection. Nothing else removes them.
void ReleaseIdleLog(const QString& path);
