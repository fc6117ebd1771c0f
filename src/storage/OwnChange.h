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
// - the file's first page is still the journal's copy of it: the write had
//   not reached the file, for the program's writes write the first page
//   before any other (a change in place keeps its whole change in the
//   engine's cache until its commit; a copy of pages spills pages first only
//   once more than its large cache is written, PagesInPlace.h, so never into
//   a file of up to kWritesFirstPageFirstUpTo but where that file is replaced
//   by one of more than the cache): the journal undone on a copy then
//   changes nothing of what the file holds, and where it does, another
//   program wrote the file since (a copy put over it in place);
// - of a target of a save of several files, what the record of the set
//   (HiddenFiles.h) keeps of it: its state (ContentState.h: identity across
//   mounts, header, size and time) and its content before the save (a
//   digest of its pages, FilePages.h, or in records of earlier versions of
//   its rows, FileStamp.h), and the digest of its new file.
// Neither the mark nor the first page written proves that nothing else wrote
// the file since the write was stopped (a copy put over it in place keeps its
// identity, and may keep its header and size). Only what the save recorded
// can: with the journal hot, the file not written since the save found it
// (its state, time and all), or every page of it the journal's copy or the
// page the save's write puts there (its new file's, as a copy of pages puts
// it) while the journal undone on a copy gives the content before back; a
// file without a journal whose state moved holds that content, or the new
// content, or another program's. A time that moved is never taken on trust.
// What a save's record keeps and how it is measured: SaveEvidence.h.

#include <cstdint>

// The size up to which a file, as it is and as the journal found it, is
// taken as written by the program's writes first page first.
constexpr std::int64_t kWritesFirstPageFirstUpTo = std::int64_t(1) << 20;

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
    // The file's first page is still the journal's copy of it, and the file
    // is small enough that no write of the program's into it writes another
    // page first; and, measured, the journal undone on a copy of the file
    // changes what it holds.
    bool firstPageUnwritten = false;
    bool undoChangesFile = false;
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
