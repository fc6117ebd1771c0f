#pragma once
// What a save of several files records of each target's content and
// measures of it later (OwnChange.h takes these as its evidence): the
// content held measured against the record, the file as a stopped write
// leaves it, a log left by the save's own write.
#include "storage/OwnChange.h"

#include <QByteArray>
#include <QString>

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
