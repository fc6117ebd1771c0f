#pragma once
// Writes that rest on what was read.
//
// A window that shows a file (an editor) or computed from it (the sample
// weights) writes what it holds into that file: its write is right
// only while the file still holds what the window read, or another
// program's commit made since would be undone in silence. The window
// declares what it read (WritesRestOnRead, with the stamp taken as it read:
// FileStamp.h), and the save routines check it in the one place where no
// other program can commit any more: under the engine's write lock on the
// file, inside the transaction of a change in place and before the rename
// or removal of a replace. The stamp's bytes decide first (the pages as the
// engine reads them, which a log checked into the file leaves as they were);
// where they differ, the content as the engine reads it, where the stamp
// keeps it (of what the program wrote or built itself: FileStamp.h). A file
// that no longer holds it is
//   - refused, nothing written: "The file F has changed since the results
//     were computed: nothing was written. Compute again." (a tool, a
//     computed write);
//   - or, for a window that asks (an editor), asked about once the locks are
//     let go: Yes writes over what the file held at the check (should it
//     change again meanwhile, the user is asked again); No writes nothing,
//     and the reason is KeptExistingFileReason() (WriteHooks.h).
// After a write of the window (into its file, or another it writes whole),
// written() is the stamp of what the file holds now, for the next write to
// rest on: the window's own writes are never taken for another program's.
// Results written into a file (another, or the one they were computed from)
// rest in the same way on the files they were computed from
// (WriteRestingOnSources).
#include "storage/FileStamp.h"

#include <QString>

#include <functional>
#include <utility>
#include <vector>

struct sqlite3;

// Writes made on this thread while an object of this class lives rest on
// read (of no file: on nothing). ask, given, is asked on the window thread
// whether the file at path, which no longer holds what was read, may be
// written over all the same (verb: "replaced", "saved", "changed",
// "deleted"); without it, or off the window thread, such a write is refused.
class WritesRestOnRead {
public:
    using Ask = std::function<bool(const QString& path, const QString& verb)>;
    explicit WritesRestOnRead(FileStamp read, Ask ask = {});
    ~WritesRestOnRead();
    WritesRestOnRead(const WritesRestOnRead&) = delete;
    WritesRestOnRead& operator=(const WritesRestOnRead&) = delete;

    // What the file last written while this object lived holds now (its
    // content as written); of no file when nothing was written.
    const FileStamp& written() const { return written_; }

private:
    friend struct ReadBasisAccess;
    FileStamp read_;
    Ask ask_;
    // The content found under the lock where it was not the one read, and,
    // once the user let it be written over, the content the write rests on.
    QByteArray found_;
    QByteArray agreed_;
    bool hasAgreed_ = false;
    FileStamp written_;
    WritesRestOnRead* previous_;
};

// The data files that results written into a data file were computed from,
// each with the stamp taken as it was read (StampForRead): an argument,
// without a default, of every routine that writes results (the analyses'
// files, the sample tools' destinations, the simulated samples), so that no
// results are written without the files they rest on.
class ComputedFrom {
public:
    explicit ComputedFrom(std::vector<FileStamp> sources) : sources_(std::move(sources)) {}
    explicit ComputedFrom(FileStamp source) { sources_.push_back(std::move(source)); }
    // Results of typed values alone (a simulation's), which rest on no file.
    static ComputedFrom NoFile() { return ComputedFrom(std::vector<FileStamp>{}); }

    const std::vector<FileStamp>& stamps() const { return sources_; }

private:
    std::vector<FileStamp> sources_;
};

// Runs write, a write (or a save of several files) of results computed from
// sources, and returns what it returns. Each write into a data file that it
// makes on this thread checks, at the check below and so under the engine's
// write lock on its target, that every source still holds what it held as
// read (a source that is the target itself read through the connection that
// holds that lock), and is refused, nothing written, once one does not
// (ChangedSinceReadReason of that file). No question: results of another
// content are never written.
bool WriteRestingOnSources(const ComputedFrom& sources, const std::function<bool()>& write);

// The declaration of those sources on the thread while write runs; only
// WriteRestingOnSources makes one.
class WritesRestOnSources {
public:
    ~WritesRestOnSources();
    WritesRestOnSources(const WritesRestOnSources&) = delete;
    WritesRestOnSources& operator=(const WritesRestOnSources&) = delete;

private:
    explicit WritesRestOnSources(const ComputedFrom& sources);
    friend bool WriteRestingOnSources(const ComputedFrom& sources, const std::function<bool()>& write);
    friend struct ReadBasisAccess;
    std::vector<FileStamp> sources_;
    WritesRestOnSources* previous_;
};

// The check of the save routines, under the engine's write lock on target
// (db: the connection that holds it, inside its transaction; null when the
// file is empty, absent or no database, and nothing was locked).
enum class ReadBasisCheck {
    Holds,   // no write rests on a read of target, or the file still holds it
             // (and every source of the results written what it was read with)
    Refused, // it does not, or a source changed: nothing may be written (the reason in error)
    Changed, // it does not: the user is to be asked once the locks are let go
    SourceBusy, // a source could not be read without waiting for another program's lock: the locks are to be
                // let go, the source waited for (WaitForBusySource), and the write started again
};
ReadBasisCheck CheckReadBasis(const QString& target, sqlite3* db, QString* error);
// The same check where target's content may not be read through the
// connection that holds its lock (the engine's copy of a database holds
// it): true when every write resting on a read of target holds by the
// file's version or its bytes, and every source of the results written
// still holds what it was read with (another file read waiting for no
// lock). False decides nothing: CheckReadBasis is then to decide.
bool ReadBasisHeldByBytes(const QString& target);
// After SourceBusy, outside every lock: waits for the source as the engine
// waits; false, with the reason, when it could still not be read.
bool WaitForBusySource(QString* error);
// After Changed, outside every lock: asks; true when the write is to go
// ahead (and rest, at its next check, on what the file held at this one);
// false, with KeptExistingFileReason() in error, on No.
bool MayWriteOverChange(const QString& target, const QString& verb, QString* error);
// For a write that found nothing to change: true when the file at path
// still holds what the write rests on; else false with the reason (an
// answer "nothing to write" would be about another file).
bool ReadBasisHolds(const QString& path, QString* error);

// The stamp the write on target made now rests on (of the innermost
// WritesRestOnRead of target), as the check under the lock left it, for the
// stamp of the write's own commit to start from; null when no write rests
// on a read of target, or the user agreed to write over a change (what the
// file held was then told by its content alone).
const FileStamp* StampWriteRestsOn(const QString& target);

// Whether a write made now rests on a read at all (a write stamps what it
// puts in place only then).
bool WritesRestOnAnyRead();
// A write resting on a read put into its target what written is the stamp
// of (taken where no other program could write in between: the file built,
// the transaction's own content, the bytes under the read lock that follows
// the commit): written() says so.
void NoteWritten(FileStamp written);

// While an object of this class lives, no write on this thread rests on a
// read: a save that another, killed, left to finish is finished as it was
// begun, whatever the write under way rests on.
class ReadBasesSuspended {
public:
    ReadBasesSuspended();
    ~ReadBasesSuspended();
    ReadBasesSuspended(const ReadBasesSuspended&) = delete;
    ReadBasesSuspended& operator=(const ReadBasesSuspended&) = delete;

private:
    WritesRestOnRead* suspended_;
    WritesRestOnSources* suspendedSources_;
};

// "The file F has changed since the results were computed: nothing was
// written. Compute again."
QString ChangedSinceReadReason(const QString& path);
bool IsChangedSinceRead(const QString& reason);
