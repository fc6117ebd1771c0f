#pragma once
// A new file built beside its target under a hidden name of the program's
// own (HiddenFiles.h: locked while it is built, removed unless it took the
// target's place or was kept): the new content of a save, or the copy of a
// file to be copied, from which the target is written.
//
// The engine writes a building file without a journal on the disk and
// without syncs (Database.h): until it is complete it is nobody's file (a
// kill leaves it for the next save to remove), and a file whose pages go
// into an existing target is only read by the target's own transaction,
// which puts them on the disk itself. Only a file that is to take a name,
// or that a set's record is to name, is put on the disk first.
#include "storage/HiddenFiles.h"
#include "storage/ReplaceUnderLocks.h"

#include <QString>

class LockedSource;

class BuiltBeside {
public:
    // Creates the file beside target with the content of source, copied as
    // it lies (none: an empty file). False, with the reason naming target,
    // when it cannot be made.
    bool start(const QString& target, const QString& source, QString* error);
    // Creates the file beside target as a copy of the data file source,
    // whose read lock the caller has taken (LockedSource.h), as the engine
    // says it is committed: of a file in rollback mode its bytes, read
    // through a descriptor of the file locked, which no other program may
    // write while the read lasts; of one in write-ahead-log mode, whose
    // latest commits may lie in its log, every page through the engine's
    // backup; of a file in which the engine finds no database, its bytes as
    // they lie. The lock is let go once the copy is made.
    bool startCopyOf(const QString& target, LockedSource& source, QString* error);

    const QString& path() const { return file_.path(); }
    // A file built from a template for an existing database whose pages are
    // of another size is given that size (before anything is written into
    // it), so that its pages can go into that file as they are.
    void takePageSizeOf(const QString& target);
    // False when the source of a copy holds no database of the engine (it
    // was copied as it lies).
    bool holdsDatabase() const { return holdsDatabase_; }

    // Puts what was written into the file, by any path, on the disk. Its
    // failure refuses the save: the file has no name the user knows yet,
    // and the target is as it was. A file system that cannot sync a file
    // (EINVAL) is taken at its word, and so is the sync of the folder after
    // the file takes its name (SyncFolderOf), which comes after the save
    // is done.
    bool sync(const QString& target, QString* error) const;

    // Why what a writer put into the file fell short when the writer could
    // not say (a PDF printer and an image writer lose the system's error of
    // a write): the disk is asked with a block written at the file's end and
    // put on it, and its refusal names the cause, in the words of every
    // refusal by the disk ("The file F cannot be written: the disk that holds
    // the folder D is full."); "The file F cannot be written." when the disk
    // takes the block. The file is no one's yet: what is added goes with it.
    QString shortWriteReason(const QString& target) const;

    // Puts the file on the disk, then takes target's name, a name no file
    // has (it never replaces one);
    // false, with EEXIST when a file has come under the name, or the
    // system's error number, in err.
    bool takeNewName(const QString& target, int* err);

    // Puts the file on the disk, then replaces target in one step: a file
    // that holds no database of the engine, or, over AnyFile, one that is no
    // data file (an export's); a database there is replaced under the
    // engine's write lock (ReplaceUnderLocks.h). Over NoDataFile (a save of
    // a data file), a data file found at target under that lock (one whose
    // read failed as another program was at work on it) is left as it is:
    // false, with *dataFile set and nothing said in error. With asFound (a
    // save of several files, whose record keeps the file found), a file at
    // target that is no longer that very file, unchanged (FoundFileUnchanged),
    // is left so too.
    bool replace(const QString& target, QString* error, RenameOver over = RenameOver::AnyFile, bool* dataFile = nullptr,
                 const FileIdentity* asFound = nullptr);

    // The file stays where it is when this object goes (a file of a save of
    // several files whose record is written: the next read puts it in place).
    void keep() { file_.keep(); }

private:
    void finish(const QString& target);
    bool backUp(class SettledDatabase& source, QString* error, const QString& target, const QString& sourcePath);

    BuildingFile file_;
    bool holdsDatabase_ = true;
};

// The reason a save's writer gave, unless the engine said the disk was full;
// a reason that names the building file names the target it was built for.
QString DescribeWriteFailure(const QString& reason, const QString& building = QString(),
                             const QString& target = QString());
