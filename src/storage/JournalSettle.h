#pragma once
// Putting a journal found beside a data file back into the file it belongs
// to (the settle), once a copy of the file with it applied proves to be a
// sound file of its type.
#include "storage/JournalBeside.h"

#include <QString>

#include <functional>

class SettledDatabase;
struct RecordedContent;

// Puts a pending journal or log back into the file it belongs to, and
// removes it; then removes an empty log and its index that no connection
// uses, and a super-journal the journal named that no hot journal names any
// more (RemoveColdSuperJournals). The journal is applied to a copy of the
// file beside it first; the file changes only when the file and its
// journals are still those the copy was made from, and the copy passes the
// engine's integrity check and holds the tables and fields of its type (the
// check the file formats install, InstallStructureCheck), or, whatever the
// copy holds, when the journal is the file's own (its write reached this
// very file, or this program's write into it marked it: JournalBeside's
// ownJournal; or a settle of it that judged it so left its mark) or when
// the journal or the log changes nothing in it (a write stopped before it
// wrote the file or, in write-ahead-log mode, before its commit; or one
// whose commit was done): the engine undoes such a journal, and reads the
// file through such a log, whatever the file was before the write, and the
// read then refuses the content for what it is (another type, an older
// layout), which a save may replace. Before
// the file changes, unless the journal is judged its own or changes nothing,
// the file as it was found (with the log, when one is applied too) is kept
// beside it under a name no file had ("T.before-recovery", with
// "T.before-recovery.wal"; "T.before-recovery-2" ... when taken), once, and
// only when the engine finds it a sound database: a copy kept already under
// one of those names, byte for byte, is that copy. The user is told once
// what was done, in a few sentences (StorageMessages.h), on the window
// thread; from another thread, as soon as the window thread is free. Before
// the engine writes the first page back, the settle leaves its mark in the
// journal (SettleMark.h): a settle stopped half-way is gone on with by the
// next as the settle it was, keeping nothing more, whatever of the journal
// is back in the file already. A log alone, without a hot journal, whose
// result passes the same checks is the file's ordinary state in
// write-ahead-log mode: nothing is kept and nothing said of it, as no
// program of the engine would. Where the disk will not take the copy of a
// log alone (full, failing), the file read through the log as it lies, by
// a connection that writes nothing, is what is checked; where the disk then
// refuses the engine the log's check-in too, the file is read through it as
// it lies (Unsettled, readThroughLog), and nothing writes it, until the disk
// takes it. The engine itself then applies the journal to
// the file in place, under its own locks, as any program of the engine
// would on its next read, so that every name of the file holds the same and
// no write of another program comes between. Else nothing changes, and what
// is found is returned (Foreign for a journal that is not the file's own, or
// one not proven its own whose header fits but whose result is no sound
// file, mayBeOwn; Reading while another program reads the file, Unsettled or
// Protected when no copy could be made or kept); State::None once nothing
// is left to apply, also when another program settled or replaced the file
// meanwhile.
// With recorded, what a save's record keeps of the file's content before
// that save (OwnChange.h): the journal undone on the copy decides whose the
// file as it lies is, whatever the journal's mark says.
JournalBeside SettleJournal(const QString& path, const RecordedContent* recorded = nullptr);
// SettleJournal, waiting while a connection holds the journal back (Busy:
// a writer at work, whose journal it is; Reading: a reader that keeps the
// engine from undoing it), as the engine waits for a lock (LockWait.h: the
// same patience, and on the window thread the same window with Cancel),
// settling again at every turn. With writerAtWork, a writer's journal is no
// reason to wait: the caller's connection waits for the writer's lock
// itself, and the engine then finds no journal or one it may undo.
// cancelled says that the user cancelled the wait.
JournalBeside SettleJournalWaiting(const QString& path, bool writerAtWork = false,
                                   const RecordedContent* recorded = nullptr);

// Tells the user once what a settle of what lay beside a file did, under
// SettledMessageTitle(): on the window thread at once, from another thread
// as soon as the window thread is free.
void TellSettled(const QString& text);

// While an object of this class lives, a settle on this thread says nothing
// of a journal it undoes as the file's own, or that changed nothing, where
// it kept no copy and applied no change of another program's log: a save of
// several files that a kill interrupted is being finished, which writes each
// such file's new content next, as the save would have (InterruptedSaves.h).
class OwnSettlesUntold {
public:
    OwnSettlesUntold();
    ~OwnSettlesUntold();
    OwnSettlesUntold(const OwnSettlesUntold&) = delete;
    OwnSettlesUntold& operator=(const OwnSettlesUntold&) = delete;

private:
    bool was_;
};

// What a copy of a data file with its journal applied lacks as a file of
// the type of dataFile (the file as its caller named it); empty when it
// holds every table and field that type's readers read. May throw
// DatabaseError (the copy is then no sound file either).
using StructureCheck = std::function<QString(SettledDatabase& copy, const QString& dataFile)>;
// Installed once by the file formats, which alone know the tables of each
// type; without one, a copy the engine finds whole is sound.
void InstallStructureCheck(StructureCheck check);

// For tests of two programs at work on one file: observer is called on the
// settling thread at each step of a settle: once the copy of the file with
// its journal applied is complete (before anything is kept), and once the
// copies are kept and the last check is made (before the settle marks the
// journal and the engine applies it to the file); empty: none.
enum class SettleStep { CopyReady, Checked };
void ObserveJournalSettle(std::function<void(SettleStep step, const QString& file)> observer);
