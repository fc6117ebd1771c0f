#pragma once
// What every write into a data file does around the write itself.
//
// A window that holds a whole data file in memory (an editor) writes all of
// it back when it saves, so a write into that file by anyone else would be
// undone by the window's next save. The save routines of TemplateFileSave,
// through which every write into a data file goes, therefore ask before they
// write and announce after a complete write. The windows live in a layer
// above this one; that layer installs the hooks once:
// - mayWrite(path, writer): false when the write must not go ahead (the user
//   chose to keep an editor's unsaved changes of the file);
// - written(path, writer): the file at path was replaced; every window that
//   holds it reads it again;
// - holdsFile(path, writer): true when writer is the window that holds the
//   file at path (an editor saving its own file), whose save replaces no
//   file but its own;
// - mayDelete(path, writer) and deleted(path, writer): the same as mayWrite
//   and written for a deletion of the file (empty: mayWrite and written are
//   called), so that the windows holding it are asked and told of a
//   deletion, not of a write;
// - mayReplace(path, writer): asked before new content replaces the
//   existing file at path that writer does not hold, whatever the user
//   agreed to before (a save dialog cannot tell that a window shows the
//   file): nothing when no window needs to be named (the plain question
//   below is asked then), else whether the user lets the file be replaced,
//   having been asked in words that name the window showing it.
// The hooks of a write that puts a file of a known type in place read that
// type with WrittenFileType(): a window of another type cannot read the new
// file.
//
// A write that puts new content in place of an existing file (all but the
// updates in place) is asked about first, "The file ... already exists. Do
// you want to replace it?" (No writes nothing), unless the user has agreed
// already (ReplaceConsent.h: the save dialog that returned the name, or an
// earlier question), the writer holds the file, or mayReplace asked.
// writer is the window on whose behalf the write is made (declared with
// WritesBy), null for a write by anyone else. A window's own save neither
// asks that window nor reloads it; other windows open on the same file are
// asked and reloaded all the same.
#include <QString>

#include <functional>
#include <optional>

class QObject;

struct DataFileWriteHooks {
    std::function<bool(const QString& path, const QObject* writer)> mayWrite{};
    std::function<void(const QString& path, const QObject* writer)> written{};
    std::function<bool(const QString& path, const QObject* writer)> holdsFile{};
    std::function<bool(const QString& path, const QObject* writer)> mayDelete{};
    std::function<void(const QString& path, const QObject* writer)> deleted{};
    std::function<std::optional<bool>(const QString& path, const QObject* writer)> mayReplace{};
};

// Installs the hooks (replacing any installed before); empty members do nothing.
void InstallDataFileWriteHooks(DataFileWriteHooks hooks);

// Writes made on this thread while an object of this class lives are made by
// writer.
class WritesBy {
public:
    explicit WritesBy(const QObject* writer);
    ~WritesBy();
    WritesBy(const WritesBy&) = delete;
    WritesBy& operator=(const WritesBy&) = delete;

private:
    const QObject* previous_;
};

// Writes made on this thread while an object of this class lives put a file
// of the type ("LFQ", "XYF", ...) in place; without one, the type is not
// known (a copy) or a write changes a file in place.
class WritesFileType {
public:
    explicit WritesFileType(QString type);
    ~WritesFileType();
    WritesFileType(const WritesFileType&) = delete;
    WritesFileType& operator=(const WritesFileType&) = delete;

private:
    QString previous_;
};
// The type of the file the write under way on this thread puts in place;
// empty when it is not known.
QString WrittenFileType();

// Writes made on this thread while an object of this class lives write
// results computed from data files (a file of probabilities of capture, of
// means and s.d., a species table): each asks allowed() before anything else,
// and writes nothing when it says no (it has told the user why; the save
// routine's reason is DeclinedWriteReason()). Nested ones are all asked.
class WritesResultsIf {
public:
    explicit WritesResultsIf(std::function<bool()> allowed);
    ~WritesResultsIf();
    WritesResultsIf(const WritesResultsIf&) = delete;
    WritesResultsIf& operator=(const WritesResultsIf&) = delete;

private:
    std::function<bool()> allowed_;
    const WritesResultsIf* previous_;

    // True when every one living on this thread allows the write.
    static bool allAllow();

    friend bool MayWriteIntoDataFile(const QString& path);
    friend bool MayDeleteDataFile(const QString& path);
    friend bool MayReplaceDataFile(const QString& path, QString* error);
};

// Called by the save routines around a write into path, and around the
// deletion of the file at path.
bool MayWriteIntoDataFile(const QString& path);
void DataFileWritten(const QString& path);
bool MayDeleteDataFile(const QString& path);
void DataFileDeleted(const QString& path);
// Called by the save routines before a write that replaces the file at path
// (see above): true when nothing is there, when the user has agreed (the
// consent is used up either way), when the writer holds the file, or when the
// user answers Yes now. A write made off the window thread cannot ask: an
// existing file nobody agreed to replace is refused, and error says so.
bool MayReplaceDataFile(const QString& path, QString* error);

// The reason a save routine gives when the write was declined by mayWrite;
// the callers say nothing more, the user having just answered.
QString DeclinedWriteReason();
// The reason when the user chose to keep the existing file.
QString KeptExistingFileReason();
// True for both reasons above: the user declined and nothing was written.
bool IsDeclinedWrite(const QString& reason);
bool IsKeptExistingFile(const QString& reason);
