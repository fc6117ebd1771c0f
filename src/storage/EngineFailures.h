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
#include "storage/SettledDatabase.h"

#include <QString>

// The kind of a failure from the engine's codes alone.
DatabaseError::Kind KindOfEngineCodes(int engineCode, int systemErrno);

// The kind of a failure of the engine on the file at path, and the clause
// that names its cause (empty for a fault of the file's contents, or when
// nothing more is known), looked up at the path where the codes leave it
// open.
struct EngineFailureCause {
    DatabaseError::Kind kind = DatabaseError::Kind::Other;
    QString cause;
};
EngineFailureCause EngineFailureOn(const QString& path, int engineCode, int systemErrno);

// Whether a reason a writer gave is the engine's full disk, as told here.
bool SaysDiskFull(const QString& reason);

// "The file F is corrupted or has the wrong data format. Please check and
// try again.": said only of a file in which the engine finds no database or
// a damaged one, or of which nothing more is known.
QString CorruptedFileMessage(const QString& path);
