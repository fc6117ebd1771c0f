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

class FileStamp {
public:
    // Of no file: never current.
    FileStamp() = default;
    // Taken now.
    explicit FileStamp(const QString& path);

    const QString& path() const { return path_; }
    // True while the file holds the content it held when the stamp was taken.
    bool isCurrent() const;

    // What the file system says of the file, compared before the content.
    struct Metadata {
        FileIdentity file;
        FileIdentity log; // all 0 when there is no log beside the file, or it is empty
        bool operator==(const Metadata&) const = default;
    };

private:
    // Takes the metadata and the digest; true when the file could be read.
    bool confirm(QByteArray* digest) const;

    QString path_;
    QByteArray digest_; // empty: the file could not be read
    // The metadata with which the content was last found to be digest_, and
    // whether its times were old enough then to be trusted.
    mutable Metadata confirmed_;
    mutable bool trusted_ = false;
};
