#pragma once
// What a failure of the database engine on a data file means, told once for
// every read and every change: the engine's result code says what failed
// (it could not open a file, not write one, found no database), the
// system's error number why, and where both leave it open what lies at the
// file's path says which name is in the way: its folder, where the engine
// keeps the file's journal, or the log's index of a file in write-ahead-log
// mode; that index left by another user; the file's other names, beside one
// of which a journal may lie that the engine cannot see from this one. Every
// statement and open of a file goes through SettledDatabase, whose failures
// are built here (DatabaseError's constructor with a path), so that no
// window shows the engine's own words or calls a sound file damaged.

#include <QString>

#include <cstdint>

struct sqlite3;

// What stopped a read or write of a file, as the engine's codes (or the
// system's answer when the file's name was looked up) tell it
// (DatabaseError::Kind).
enum class EngineFailureKind {
    Other,          // nothing the codes tell: a check of the program's own, a statement stopped
    Missing,        // no file under the name (MissingFileError)
    ClosedFolder,   // a folder on the path that may not be entered (ClosedFolderError)
    NotReadable,    // the file's permissions keep the program from it
    InputOutput,    // the system could not read or open it (systemErrno() says why, where it gave a reason)
    NoMemory,       // out of memory
    NoDescriptors,  // out of file descriptors, in the program or in the system
    NotADatabase,   // the engine finds no database in the file, or the file holds what no data file holds
    Damaged,        // the engine finds the database damaged
    Busy,           // held by another connection past the wait
    Refused,        // a statement the engine refused: a table or field the file lacks
    WriteProtected, // a name the engine must write may not be written: the folder (for its journal, or
                    // the log's index of a file in write-ahead-log mode), the log's index, the file itself
    DiskFull,       // no room left on the disk for what the engine writes
    OtherName,      // the engine finds the file damaged, and it has other names: a write through one of
                    // them may have been interrupted, its journal beside that name (the engine's limit)
};

// Whether the system's error number says that the disk is full (or the
// user's share of it, a quota).
bool IsDiskFull(int systemErrno);

// The name of the user uid, or its number when the system knows no name.
QString UserName(std::uint32_t uid);

// The kind of a failure from the engine's codes alone.
EngineFailureKind KindOfEngineCodes(int engineCode, int systemErrno);

// The kind of a failure of the engine on the file at path, and the clause
// that names its cause (empty for a fault of the file's contents, or when
// nothing more is known), looked up at the path where the codes leave it
// open.
struct EngineFailureCause {
    EngineFailureKind kind = EngineFailureKind::Other;
    QString cause;
};
EngineFailureCause EngineFailureOn(const QString& path, int engineCode, int systemErrno);

// The system's error number behind the engine's last failure on db: the one
// the engine kept, or where it kept none (a commit whose write failed), the
// last error of a write into the database file or into its journal or log
// that the disk refused (an input/output error, a full disk, a read-only
// one); 0 when none is known.
int EngineSystemErrno(sqlite3* db);

// "the disk that holds the folder D is full", D the folder of the file at
// path: the cause every full disk is told with.
QString DiskFullCause(const QString& path);
// "the disk that holds the folder D could not be written (Input/output
// error)": the cause of a write the disk failed, in the system's words.
QString DiskNotWrittenCause(const QString& path, int systemErrno);
// "the disk that holds the folder D could not be read (Input/output
// error)": the cause of a read the disk failed, in the same words.
QString DiskNotReadCause(const QString& path, int systemErrno);
// Whether the file or folder at path lies on a disk mounted read-only; and
// "the disk that holds the folder D is read-only", D the folder of path.
bool OnReadOnlyDisk(const QString& path);
QString DiskReadOnlyCause(const QString& path);
// The cause of a write of the file at path (or of a file beside it: its
// journal, its log, a building file of it) that the system refused for the
// place that holds it, whichever file it was: DiskFullCause,
// DiskReadOnlyCause, "the folder D is write-protected" (a folder of no
// rights), DiskNotWrittenCause of an input/output error; empty for any
// other error number.
QString WriteRefusalCause(int systemErrno, const QString& path);
// Whether a reason a writer gave is a full disk, as told here.
bool SaysDiskFull(const QString& reason);

// "The file F is corrupted or has the wrong data format. Please check and
// try again.": said only of a file in which the engine finds no database or
// a damaged one, or of which nothing more is known.
QString CorruptedFileMessage(const QString& path);
