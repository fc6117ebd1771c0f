#pragma once
// The stored state of a data file that a result was computed from. A window
// takes the stamp as it reads the file and, before it shows or prints the
// result as current, asks whether the file still holds what it held then.
//
// The stamp is the file's content (its size and a digest of its bytes), not
// its clock: a save that replaces the file within the same tick of the file
// system's clock, or with a file of the same size, still makes it stale, and
// saving the same content again does not. Of a database file the digest
// leaves out the header bytes that only record that a write happened (the
// engine's change counter, the counter the page count is valid for, and the
// engine's version number), so that a commit that changes no stored value
// leaves results current. A file that cannot be read is never current.
//
// A database in write-ahead-log mode keeps its latest commits in its log
// (path + "-wal") until they are checked into the file: the log's bytes are
// part of the content, and its size and times part of the metadata (an
// absent log and an empty one are the same).
//
// Of a file in write-ahead-log mode the stamp may also keep the content as
// the engine reads it (ContentDigest: the schema and every row of every
// table, in stored order), taken inside the read transaction of the read
// itself, or by the stamp just after its bytes. Where the bytes differ, that
// content decides: the engine checks the log into the file at the close of
// a connection that may write (of this program or another), which moves
// bytes and changes no row, and a write that rests on what was read
// (ReadBasis.h) must not take that for another program's commit. Of a file
// in the rollback mode its bytes are its content (reading every row would
// cost many times what the bytes cost), and none is kept.
//
// Reading a large file at every check would be slow, so a check first
// compares the file's size, modification and status-change times and
// identity (device and inode): while they are those of the last time the
// content was confirmed, the content is too. The times are trusted only once
// they lie a clock tick before that confirmation: a file written in the same
// tick could otherwise change without moving them. One stamp serves one
// thread at a time.
#include "storage/FileIdentity.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

struct sqlite3;

// The content of the database open on db as the engine reads it, inside the
// caller's transaction: its schema and the rows of its tables in stored
// order, each value with its type (not the pages, the header's counters, the
// journal mode, nor whether a commit still lies in the log). Empty when the
// engine cannot read it.
QByteArray ContentDigest(sqlite3* db);
// The same of the file at path, read through a connection of its own in one
// read transaction; of no file (none there) a digest of that absence; of a
// file the engine does not read (no database, a journal it may not undo) a
// digest of its bytes; empty when it cannot be read at all.
QByteArray ContentDigestOf(const QString& path);

class FileStamp {
public:
    // Of no file: never current.
    FileStamp() = default;
    // Taken now.
    explicit FileStamp(const QString& path);
    // Taken now, and of a file in write-ahead-log mode, or one whose bytes
    // cannot be read (none there), with the content as the engine reads it
    // (ContentDigestOf) just after the bytes.
    enum class WithContent { Kept };
    FileStamp(const QString& path, WithContent);
    // Of what a write put into the file at path: its content (ContentDigest)
    // and no bytes; with no content, of a file whose content is not known
    // (never current).
    static FileStamp OfWrittenContent(const QString& path, QByteArray content);
    // Of the file built at built, complete, that is to take path's place
    // (its bytes, and its content as WithContent keeps it).
    static FileStamp OfBuiltFile(const QString& path, const QString& built);

    const QString& path() const { return path_; }
    // True while the file holds the content it held when the stamp was taken.
    bool isCurrent() const;

    // Keeps the content as read through db, a connection to the file inside
    // the read transaction of the read that this stamp is of (begun after
    // the stamp was taken, so that its bytes are no later than the read),
    // when the file is in write-ahead-log mode.
    void keepContent(sqlite3* db);
    // The content kept; empty when none was.
    const QByteArray& content() const { return content_; }
    // Under the engine's write lock on the file, db being the connection
    // that holds it (inside its transaction; null when the file is no
    // database the lock was taken on): true when the file holds what the
    // stamp was taken of, its bytes the same or, where they are not, its
    // content. current, when given, receives the content found (empty when
    // the bytes decided, or when the engine could not read it).
    bool holdsThrough(sqlite3* db, QByteArray* current = nullptr) const;
    // The same stamp at another path, where a copy of the file lies: the
    // copy holds what the stamp was taken of while it has the same bytes, or
    // (of a file in write-ahead-log mode) the same content.
    FileStamp movedTo(const QString& path) const;

    // What the file system says of the file, compared before the content.
    struct Metadata {
        FileIdentity file;
        FileIdentity log; // all 0 when there is no log beside the file, or it is empty
        bool operator==(const Metadata&) const = default;
    };

private:
    // Takes the metadata and the digest; true when the file could be read.
    bool confirm(QByteArray* digest) const;
    // True while the bytes are those the stamp confirmed last.
    bool bytesCurrent() const;
    // True when the content read now is the one kept; the bytes read just
    // before it are then confirmed as its, when nothing moved meanwhile.
    bool contentCurrent() const;

    QString path_;
    mutable QByteArray digest_; // empty: the bytes are not known
    QByteArray content_;        // empty: not kept
    // The metadata with which the content was last found to be digest_, and
    // whether its times were old enough then to be trusted.
    mutable Metadata confirmed_;
    mutable bool trusted_ = false;
};
