#pragma once
// A data file to be copied, read as the engine says it is committed: inside
// one read transaction of a connection of the engine, which no other
// program may write through while it lasts, and only through that
// connection or a descriptor of the very file it locked (another program
// may put another file under the name meanwhile).
#include "storage/Database.h"
#include "storage/EngineConnections.h"

#include <QString>

#include <optional>

class LockedSource {
public:
    // Takes the read lock on source (what lay beside it settled by the
    // caller); a write under way is waited for as the engine waits, and
    // beyond that refused, saying so with verb ("copied"). True also for a
    // file in which the engine finds no database: nothing of the engine's to
    // lock, and isDatabase() false. Else false, with the reason in error
    // (a file that cannot be opened for reading names the system's cause).
    bool take(const QString& source, const QString& verb, QString* error);
    // Lets go of the lock and of the file.
    void letGo();

    const QString& path() const { return path_; }
    bool isDatabase() const { return reading_.has_value(); }
    bool inWriteAheadLogMode() const { return log_; }
    // The connection holding the read transaction (a database only).
    Database& database() { return *reading_; }
    // A descriptor of the file the connection locked (rollback mode).
    const PlainFile& bytes() const { return bytes_; }

private:
    QString path_;
    std::optional<Database> reading_;
    std::optional<ReadTransaction> lock_;
    PlainFile bytes_; // closed with the connection's last descriptor of the file
    bool log_ = false;
};

// Whether the file source can be opened for reading; where it cannot,
// false with the reason in error (the system's cause, or that the program
// may open no more files).
bool SourceOpens(const QString& source, QString* error);
