#pragma once
// Whether what a data file holds is the program's own work: the one answer
// that the settle of a journal beside a file (JournalSettle.h), the read of
// a single file and the finish of a killed save of several files
// (InterruptedSaves.h) ask for, from one table of what the files show.
//
// The evidence, and what each proves:
// - the mark of this program's write in a hot rollback journal beside the
//   file (WriteMark.h): the journal is the one of a write of the program's
//   into this very file (by its key, FileIdentity.h: the same file after its
//   disk is mounted again under another device number), or into another file
//   that was under the name when that write was stopped;
// - the file's first page is the one that the journal's write made from the
//   journal's copy of it (EngineHeaders.h, JournalFit::FirstPageWritten):
//   that write reached this very file;
// - of a target of a save of several files, what the record of the set
//   (HiddenFiles.h) keeps of it: its state (ContentState.h: identity across
//   mounts, header, size and time) and its content before the save (a
//   digest of its pages, FilePages.h, or in records of earlier versions of
//   its rows, FileStamp.h), and the digest of its new file.
// Neither the mark nor the first page proves that nothing else wrote the
// file since the write was stopped (a copy put over it in place keeps its
// identity, and may keep its header and size). Only what the save recorded
// can: with the journal hot, the file not written since the save found it
// (its state, time and all), or every page of it the journal's copy or the
// page the save's write puts there (its new file's, as a copy of pages puts
// it) while the journal undone on a copy gives the content before back; a
// file without a journal whose state moved holds that content, or the new
// content, or another program's. A time that moved is never taken on trust.
#include "storage/FileIdentity.h"

#include <QByteArray>
#include <QString>

// The mark found in a hot rollback journal beside the file.
enum class JournalMark {
    None,        // no mark of this program's (another program's journal, or one of a version without marks)
    ThisFile,    // of a write into this very file (SameDiskFile)
    AnotherFile, // of a write into another file, the one under the name when that write was stopped
};

// What the file holds, measured against what a save's record keeps (with a
// hot journal beside it: what it holds once that journal is undone on a copy).
enum class HeldContent {
    NotRead,  // not measured yet
    AsBefore, // what it held as the save began (its digest is the record's)
    New,      // the save's new content
    Other,    // anything else (another program's), or nothing readable
};

struct ChangeEvidence {
    // A hot rollback journal lies beside the file.
    bool hotJournal = false;
    JournalMark mark = JournalMark::None;
    // The file's first page is the one the journal's write made.
    bool firstPageWritten = false;
    // A record of a save of several files keeps the file's state before that
    // save, and whether the file still holds it: the very file (across
    // mounts), of the same header, size and time.
    bool stateRecorded = false;
    bool stateHolds = false;
    // A record keeps the digest of the file's content before the save, and
    // what the file holds measured against it.
    bool contentRecorded = false;
    HeldContent content = HeldContent::NotRead;
    // With a hot journal: every page of the file as it lies is the journal's
    // copy of it or the page the save's write puts there, and the pages the
    // journal holds no copy of are shown unchanged: it holds every page the
    // file had, or its undo gives the content back (FileIsWriteHalfDone).
    bool writeExplains = false;
};

enum class Whose {
    // The file holds what the save found: nobody wrote it since, or only an
    // undo gave it back that content.
    Untouched,
    // The journal is the program's own stopped write into this file, and
    // nothing else is shown to have written it: undone without a copy kept
    // (the file as it lies is that write half done).
    OwnWrite,
    // The program's own journal, but the file as it lies is not that write
    // half done: another program wrote it in place since. Kept as found
    // before the journal is undone, and named.
    OwnWriteOverAnother,
    // The program's journal of a file that was under the name before this
    // one was put there: kept as found before it is undone, and named.
    AnotherFilesJournal,
    // A journal that nothing proves the file's own: settled as a stranger's
    // (kept as found where it changes the file, once it proves sound).
    NotProven,
    // The file holds the save's new content already.
    NewContent,
    // Another program wrote the file since the save found it: left as it is.
    Another,
    // What was measured so far decides nothing: the content is to be
    // measured (HeldContent), and the question asked again.
    MeasureContent,
};

Whose WhoseChange(const ChangeEvidence& evidence);

// What a record keeps of a target's content before its save, and of the new
// content, to measure a file against (MeasureHeld).
struct RecordedContent {
    QByteArray state;       // the target's state before the save (ContentState.h; empty: not kept)
    QByteArray undoneState; // its state once the program's own undo of the save's write was done (empty: none)
    QByteArray pagesBefore; // FilePages' digest of the target before the save (empty: not kept)
    QByteArray rowsBefore;  // ContentDigest of the target before the save (records of earlier versions)
    QString newFile;        // the save's new file, whose content is the new content
    QByteArray rowsNew;     // ContentDigest of the new content, where the record keeps it
    // A log lies beside the target that holds the save's own write into the
    // file that was at the name, and another file is there now
    // (OwnLogBesideAnotherFile): the settle keeps that file as found before
    // the log is checked into it.
    bool logOfAnotherFile = false;
    bool contentKept() const { return !pagesBefore.isEmpty() || !rowsBefore.isEmpty(); }
};

// What the file at path holds measured against what was recorded: its
// pages, then its rows (both as the engine reads them, a log's commits
// included). At a cost that grows with the file: only where the cheap
// evidence decides nothing.
HeldContent MeasureHeld(const QString& path, const RecordedContent& recorded);

// The largest target, in bytes, of which a save of several files keeps the
// digest of the content it found: a digest costs a read of the whole file,
// which a save of a large file never makes (its cost follows what it
// writes); 1 MiB. Of a larger one, the state and the notes of the program's
// own undo must do: a file whose state moved otherwise holds the new
// content or is another program's.
constexpr qint64 kContentKeptUpTo = 1 << 20;

// Whether the file at path holds the state the record keeps of it before
// the save, or the one the program's own undo left (ContentState.h).
bool RecordedStateHolds(const QString& path, const RecordedContent& recorded);

// Of a target of a save of several files, whose what it holds now is, by
// what the record keeps of it: its states and content. A hot journal beside
// it is the settle's to judge first (NotProven here: what the file holds
// with it undone is not known).
Whose WhoseTargetNow(const QString& target, const RecordedContent& recorded);

// Whether the write-ahead log at log holds a commit of the new file at
// newFile (a save's page copy into the file the log was beside): every page
// of its present run but the first (whose header bytes the copy sets anew)
// is newFile's page of that number, and its last commit gives newFile's
// size. What ties a log left beside a file that another program put under
// the name since to the save that wrote it; at a cost that follows the log.
bool LogHoldsWriteOf(const QString& log, const QString& newFile);

// Whether every page of the database file at file, as it lies, is what the
// hot journal at journal holds of it (not yet written) or the page that a
// copy of the pages of newFile puts there (page 1 but the header bytes such
// a copy sets anew: the change counter, the schema cookie, the version
// stamps); pages past the journal's original size are newFile's
// (explained). A write stopped half-way leaves nothing else; another
// program's copy over the file in place does. And whether the journal holds
// every page the file had as the write began (complete): a copy of pages
// journals each page before the first is written into the file, as long as
// its cache holds them all. At a cost that grows with the file.
struct HalfDone {
    bool explained = false;
    bool complete = false;
};
HalfDone FileIsWriteHalfDone(const QString& file, const QString& journal, const QString& newFile);

// Whether the write-ahead log beside target holds the save's own write of
// newFile (LogHoldsWriteOf) while the file at the name is not the one the
// save found (state: its state then, ContentState.h): another program put a
// file under the name since, leaving the save's log beside it.
bool OwnLogBesideAnotherFile(const QString& target, const QByteArray& state, const QString& newFile);
