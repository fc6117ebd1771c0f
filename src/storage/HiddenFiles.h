#pragma once
// The program's own hidden files beside a data file, and the one place that
// names, makes, locks and recognises them: is this ours, and is its work
// over? For a file T (the target) in folder F, all of them in F:
//
//   .T.tanvo-XXXXXX       a building file: a new T being written by a save,
//                         the copy of T on which its journal is settled, or
//                         a copy of T being kept. It is made as
//                         .T.tanvo~XXXXXX, locked (FileLocks.h: the
//                         program's own lock, on a descriptor of its own),
//                         and only then given its name, so that a building
//                         file nobody holds locked is one whose work died.
//   .T.tanvo-XXXXXX-journal, -wal, -shm
//                         the database engine's journals of a building file.
//   .T.tanvo-set-XXXXXX   the record of a save of several files (written as
//                         .T.tanvo-set-XXXXXX~ and renamed when complete).
//   .T.tanvo-XXXXXX-found the note of an exchange of the names of a building
//                         file and its target (RenameOverUnchanged): what the
//                         file found at T was, on the disk before the two
//                         names are exchanged, held locked while the exchange
//                         lasts.
//   .tanvo-replace-lock   the folder's replace lock,
//                         there only while a process holds it or was killed
//                         holding it.
//
// XXXXXX is six letters or digits. Nothing else beside a data file is the
// program's (T.saving and T.partial, the building files of versions never
// released, are the names download tools give unfinished files): it removes
// or renames no other file that the user did not name, and this module
// proves a file its own before it goes. A hidden file that nobody holds is
// left for a minute after its last change all the same, for a process that
// has just made it, or whose lock this file system does not show. Whatever
// fails a check (another name, a link, a folder, a FIFO, a record naming
// other files or other folders) is left as found.
#include "storage/FileIdentity.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class PlainFile;

// The file found at a target that a new file is exchanged with
// (RenameOverUnchanged): what it was as the engine's lock found it, and the
// check that it is still so once it no longer has the name
// (EngineWriteLock::foundUnchanged). Empty (no check) for a plain rename.
struct FoundUnchanged {
    FileIdentity identity;
    std::function<bool()> check;
    explicit operator bool() const { return static_cast<bool>(check); }
};

// Whether the file now (at any name) is the file found, unchanged: the very
// file (its inode; a disk mounted again may give it another device number),
// not emptied, of the size and modification time it had. Another program
// that makes a data file of a file empties it first.
bool FoundFileUnchanged(const FileIdentity& now, const FileIdentity& found);

// How the file found at a target, which an exchange of names left under a
// building name (a save stopped before it was removed or put back), differs
// from what it was: emptied, changed otherwise, or not to be told (nothing
// kept of what it was: records of earlier versions).
enum class FoundChange { Emptied, Changed, Unproven };

// A building file of a target, locked from before it takes its name until
// this object goes. It then goes too, with its journals, unless it was
// renamed over its target or kept.
class BuildingFile {
public:
    BuildingFile() = default;
    ~BuildingFile();
    BuildingFile(const BuildingFile&) = delete;
    BuildingFile& operator=(const BuildingFile&) = delete;

    // Makes an empty building file beside target (a file's absolute path);
    // false, with the system's error number in err, when it cannot.
    bool create(const QString& target, int* err);
    const QString& path() const { return path_; }
    // Open for writing while the object lives.
    int handle() const { return fd_; }
    // Writes the content of the plain file at source (a link followed) into
    // it; 0, or the system's error number.
    int copyFrom(const QString& source);
    // The same from a descriptor the caller opened (the file a connection of
    // the engine locked, whatever its name leads to now).
    int copyFrom(const PlainFile& source);
    // Writes the content of the plain file at source into a new file named
    // as it with suffix ("-journal"), removed with it; 0, or the error number.
    int copyBeside(const QString& source, const QString& suffix);
    // Renames it over target in one step (RenameOverUnchanged), the folder
    // synced after it (on the disk once the file is: SyncFolderOf); false,
    // with the system's error number in err, when it cannot, or with err 0
    // when the file found had changed and was put back (it is then still
    // this building file). The caller holds the engine's write lock on the
    // target and has made its last checks under it.
    bool renameOver(const QString& target, int* err, const FoundUnchanged& foundUnchanged = {});
    // Gives it the name, a file's absolute path in its folder, only while no
    // file has that name (it never replaces one), the folder synced after it;
    // false, with EEXIST or the system's error number in err, when it cannot.
    bool renameToNewName(const QString& name, int* err);
    // The file stays when this object goes (a file of a save of several
    // files whose record is written: the next save or read puts it in place).
    void keep() { kept_ = true; }

private:
    QString path_;
    int fd_ = -1;     // written through
    int lockFd_ = -1; // holds the program's lock, never written through
    bool kept_ = false;
};

// Whether path names a building file that a BuildingFile of this process
// holds: its folder was settled by the save that made it, and it has
// nothing of its own beside it to settle.
bool IsBuildingFileOfThisProcess(const QString& path);

// True when the names in folder can be listed (the records of a save of
// several files are found only so).
bool FolderCanBeListed(const QString& folder);

// One file of a save of several files: its new file and its target, by
// absolute path, both in one folder, and how the new file is put in place.
struct SetFile {
    QString building;
    QString target;
    enum class Put {
        Rename,  // renamed over the target (a file that holds no database; the sets of earlier versions)
        NewName, // given the target's name, where no file was (never replacing one that came since)
        Content, // its content written into the target, a database, in one write transaction of the engine
    };
    Put put = Put::Rename;
    // Put::Content: what the target held before the save, by which the next
    // read tells whether it still holds it (and so is still to be written):
    // its state (ContentState.h), or, where none could be taken and in the
    // records of earlier versions, the digest of its content (ContentDigest,
    // FileStamp.h) with that of the new content in after.
    QByteArray before;
    QByteArray after;
    bool beforeIsState = false;
    // Put::Rename of a record that says how each file is put: the target
    // held no data file when the save began, and one found there now is
    // another program's (the sets of earlier versions renamed over any file).
    bool overNoDataFileOnly = false;
    // Put::Content, where before is its state: the digest of the target's
    // pages (FilePages.h) as the save found it, which its content is
    // measured against where its state moved (OwnChange.h); kept of a small
    // target only (kContentKeptUpTo), empty in the records of earlier
    // versions, or where its pages could not be read.
    QByteArray pagesBefore;
    // Put::Content: the state the program's own undo of the set's write into
    // the target left (NoteOwnUndo; empty: none noted).
    QByteArray undoneState;
    // Put::Rename and Put::NewName in the records of this version (kept in
    // the field of before): the identity of the new file and of the file
    // found at the target (Rename) as the record was written. The next read
    // puts the new file over that very file only while it is unchanged
    // (FoundFileUnchanged), and tells a new file put in place from a target
    // that the save itself left to another program, and told so (its new
    // file gone, another file at the name).
    bool identitiesKept = false;
    FileIdentity builtAtRecord = {};
    FileIdentity foundAtRecord = {};
};

// Writes the record of a set beside each of its targets: every record
// names, by name only (any name the system allows), all the records of the
// set in its folder and every building file there with its target (the
// files of a set in several folders make one set a folder). Each is written
// under its pending name, synced and renamed, so that a record is complete
// whenever it exists; written(target) is called as each is complete. The
// records of a folder are on the disk (its names synced) before the next
// folder's are written, and all before this returns: no target is written
// before every record names it. The records' paths, or empty (none of them
// left) with the target whose record failed in failedTarget and the
// system's error number in err.
QStringList WriteSetRecords(const std::vector<SetFile>& files, const std::function<void(const QString& target)>& written,
                            QString* failedTarget, int* err);

// Notes in every record of the set (records, the set's own) that the set
// begins to write its targets, before the first of them is written: a set
// that began is finished by the next read, never undone, even where some
// of its records went meanwhile or something else was put at their names.
// In place and without a sync: a kill loses nothing written, and after a
// power cut the first write's journal, synced before its target is written,
// shows the write as it does without the note. 0, or the system's error
// number.
int NoteSetWriteBegins(const QStringList& records);

// Notes in the record of target (one of records, the set's own) the state
// (ContentState.h) that the program's own undo of the set's write into it
// left: the engine's undo of a write the disk refused, or the undo of the
// set's own journal by the finish of a killed set. The next read takes the
// target as holding what the save found while it holds that state. In
// place, over the slot the record keeps for it, and synced. 0, or the
// system's error number.
int NoteOwnUndo(const QStringList& records, const QString& target, const QByteArray& state);

// A record of a set that the program wrote for this folder and these
// targets: its name, every name in it, the building files' names and the
// records' are its own patterns for targets in the record's folder, and it
// names itself; records and building files found are plain files.
struct OwnSet {
    QStringList records;        // absolute paths
    std::vector<SetFile> files; // absolute paths
    bool complete = false;      // every record of the set is there: every new file was complete
    bool running = false;       // a live save holds one of its building files, or that cannot be told
    // A record of the set notes that it began to write its targets
    // (NoteSetWriteBegins; in records of the sixth version, that its write
    // into one target began): every record was complete then.
    bool begun = false;
    // The records' names that hold something else than a plain file (a
    // pipe, a link, a folder): left as found, and told.
    QStringList notRecords;
};
// The set of the record at path, or nothing when the record fails a check
// (it is then left as it is and never acted on).
std::optional<OwnSet> ReadOwnSet(const QString& record);
// The names in target's folder (one listing of it), for the two below.
QStringList NamesBeside(const QString& target);
// The records of sets found beside target, of the names in its folder: the
// names of its own records that are plain files (whether each is one of
// ours, ReadOwnSet says).
QStringList SetRecordsBeside(const QString& target, const QStringList& names);
// Whether file's new file is still a plain building file of its target that
// no live save holds, and the target absent or a plain file: one that may be
// put in place.
bool SetFileMayBePlaced(const SetFile& file);
// Renames from over to (both absolute paths in one folder) in one step, to
// always naming a file. With foundUnchanged (the file found at to as the
// engine's lock found it, and the check that it is still so,
// EngineWriteLock.h), the two names are exchanged instead, the file found
// then checked, no longer at its name: unchanged, it goes (under from's
// name); changed (another program emptied it to make a data file of it,
// between the last check and the rename), the two are exchanged back, and
// *putBack says so. Before the exchange, the note of it (from + "-found")
// is written and put on the disk, and held locked until the exchange is
// over: a save stopped in between leaves under from's name a file that the
// next read knows as the one found (FinishStoppedExchange), removed only
// where it is unchanged, else kept aside. Meanwhile the
// new file is held as the engine's writer holds a file, so that no program
// writes in it while it lies at to for that instant (one that opened it then
// finds it moved at its first write: the engine refuses it). A file system
// that cannot exchange two names renames. 0, or the system's error number
// (the note could not be written: nothing was renamed).
int RenameOverUnchanged(const QString& from, const QString& to, const FoundUnchanged& foundUnchanged, bool* putBack);

// What became of a file found at a target that a stopped exchange of names
// (RenameOverUnchanged) left under the target's building name.
struct FoundFileEnd {
    enum class End {
        None,    // no such file there (nothing was exchanged, or the exchange ended)
        Removed, // the file found, unchanged: removed, as the exchange would have
        Kept,    // the file found, changed or not proven unchanged: kept aside as keptAs
        NotNow,  // the exchange still runs, or the file could not be kept aside now: left as it is
    };
    End end = End::None;
    QString keptAs = {};
    FoundChange change = FoundChange::Changed;
    bool newInPlace = false; // the target is the new file the exchange put there
};
// Of file (Put::Rename) of a set: whether its building name holds, instead
// of its new file, the file that was at the target, the set's rename having
// exchanged the two names and been stopped before that file went or was put
// back; and what then became of that file. The file found is known by the
// note of the exchange, or by the record's identities; in a record of an
// earlier version, which keeps neither, by what the two hold (a set's new
// file is always a database of the engine, the file it replaces none), and
// it is then kept aside, not being provably unchanged. Removed is what the
// rename replaces; Kept is named to the user (StorageMessages.h).
FoundFileEnd FinishStoppedExchange(const SetFile& file);
// The same for every note of an exchange beside target, of the names in its
// folder (a save of one file stopped in its exchange), but those of the
// building files in keep (of sets left for a later read): the ends of the
// files found, with their targets.
std::vector<std::pair<QString, FoundFileEnd>> FinishStoppedExchanges(const QString& target, const QStringList& names,
                                                                     const QStringList& keep = {});
// Puts a new file of a finished set in place of its target by its name
// (Put::Rename: over the target; Put::NewName: only while no file has the
// name, EEXIST in err otherwise), when SetFileMayBePlaced, the folder synced
// after it; true when it was put in place (or was already). The caller holds the engine's write lock on
// a database it renames over (ReplaceUnderLocks.h); with foundUnchanged,
// as RenameOverUnchanged: false with *putBack when the file found was put back.
bool PlaceSetFile(const SetFile& file, int* err, const FoundUnchanged& foundUnchanged = {}, bool* putBack = nullptr);
// Removes the records of a set (once it is finished), and with undo its
// building files and their journals first (a set whose new files were not
// all complete): those nobody holds and whose minute is over (younger ones
// go with a later sweep). With finished, the building files of a set just
// finished go at once (the record proves them its own; nobody holds them).
void RemoveSet(const OwnSet& set, bool undo, bool finished = false);

// Removes what the program's work of target left once it ended, of the
// names in its folder: building files nobody holds (and their journals) and
// records never completed, a minute after their last change (each checked
// again as it goes), and notes of exchanges that no longer note anything
// (FinishStoppedExchanges runs first). The building files in keep (those of
// sets left in place) stay, and so does one that a note of an exchange
// tells to be the file found at the target (never removed but by
// FinishStoppedExchange).
void RemoveWorkLeftOver(const QString& target, const QStringList& names, const QStringList& keep = {});
