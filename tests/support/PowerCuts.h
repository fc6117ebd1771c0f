#pragma once
// What a power cut leaves of the files of one folder.
//
// While a recording runs, every call of this process that changes a file of
// the folder or a name in it is noted in order, with its file: writes, cuts,
// syncs of a file and of the folder, creations, renames, links, exchanges
// of two names and removals, whether the database engine makes them or the
// program itself.
// The test program interposes the C library's calls (its own definitions
// of open, write, fsync, rename ... come before the library's, for the
// engine's shared library too), so that it sees every call of the process
// whatever made it.
//
// A cut keeps, of each file, every change up to that file's last sync and
// any prefix of the changes made after it; of the folder, every change of
// its names up to its last sync (the folder's own, or one the engine makes
// of the folder as it syncs a journal it has just made) and any prefix of
// those after it: each file and the folder independently, as a disk writes
// them back in any order it likes between syncs.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <set>
#include <vector>

#include <sys/types.h>

// One state a cut leaves: at moment (the calls made before it: 0, none; all
// of them, the operation ended), kept[u] changes of each file or folder u
// (0 the folder, then the files in the order met).
struct CutState {
    int moment = 0;
    std::vector<int> kept;
    // A cut after the last call (the operation ended) may leave it as well.
    bool atTheEnd = false;
};

class RecordedChanges {
public:
    RecordedChanges() = default;
    ~RecordedChanges();
    RecordedChanges(const RecordedChanges&) = delete;
    RecordedChanges& operator=(const RecordedChanges&) = delete;

    // Notes from now on the changes made in folder (an absolute path, no
    // files in folders below it), whose files as they lie now are the
    // starting point. One recording at a time in the process. With
    // beforeEach, a seam for tests of other programs at work meanwhile:
    // it is called before each of those calls is made, on the thread that
    // makes it (what it changes itself is not noted).
    void start(const QString& folder, std::function<void()> beforeEach = {});
    // Stops noting. The files still there keep their identity (device and
    // inode) in every state laid out: a second name of each is kept in a
    // folder beside, folder + "-kept".
    void stop();

    // The calls noted.
    int moments() const { return int(changes_.size()); }
    // What the model could not follow (a name moved into or out of the
    // folder, a folder made in it), and any file that the changes replayed
    // do not leave as the folder holds it at the stop: empty when the
    // record is whole.
    const QStringList& unfollowed() const { return unfollowed_; }

    // Every distinct state a cut may leave, each once, at the first moment
    // it may occur. A file that was never synced and never had a name but the program's
    // building names (HiddenFiles.h: nobody's file until it takes a name)
    // is taken as the moment leaves it, whatever prefix of its writes a cut
    // would keep. More than most states at one moment fail the test (a
    // record too large to replay).
    std::vector<CutState> states(long most = 200000) const;
    // The folder as the recording began, and as it ended (every change kept).
    CutState first() const;
    CutState last() const;

    // Lays the folder out as state leaves it (the log's index, which the
    // engine rebuilds, left out). Files there at the stop keep their
    // identity; others are made anew. Each file keeps the modification time
    // its last change kept gave it (as it was at the start, where none is
    // kept), as the disk keeps it with that change.
    void layOut(const CutState& state) const;

    // One call noted.
    struct Change {
        enum class Kind { Write, Cut, Sync, Create, Rename, Link, Exchange, Remove, FolderSync };
        Kind kind = Kind::Write;
        int unit = 0;       // 0: the folder (names); else the file written, cut or synced
        qint64 at = 0;      // Write: the offset; Cut: the size
        QByteArray bytes;   // Write
        QString name, to;   // Create, Remove: name; Rename, Link: name to to; Exchange: the two names
        int file = 0;       // Create: the file made
        qint64 modifiedNs = -1; // Write, Cut: the file's modification time after the call
    };

private:
    friend struct RecordingHook;
    int unitOfNewFile(dev_t device, ino_t inode);
    // The states at moment, of which those not in seen are added to found.
    bool statesAt(int moment, long most, std::set<std::vector<int>>& seen, std::vector<CutState>& found) const;
    void note(Change change);

    QString folder_;
    std::vector<Change> changes_;
    std::vector<std::vector<int>> byUnit_;        // the changes of each unit, in order
    std::map<QString, int> initialNames_;         // name -> file unit
    std::map<int, QByteArray> initialBytes_;      // file unit -> bytes
    std::map<int, qint64> initialTimes_;          // file unit -> its modification time (ns)
    std::map<std::pair<dev_t, ino_t>, int> units_; // the files of the folder as now named
    std::vector<bool> relevant_;
    std::map<int, QString> keptAs_; // file unit -> its name in the folder beside
    std::function<void()> beforeEach_;
    QStringList unfollowed_;
};
