#pragma once
// The stored state of a data file that a result was computed from. A window
// takes the stamp as it reads the file and, before it shows or prints the
// result as current, asks whether the file still holds what it held then.
// The stamp is the file's content (its size and a digest of its bytes), not
// its clock: a save that replaces the file within the same tick of the file
// system's clock, or with a file of the same size, still makes it stale, and
// saving the same content again does not. A file that cannot be read is
// never current.
#include <QByteArray>
#include <QString>

class FileStamp {
public:
    // Of no file: never current.
    FileStamp() = default;
    // Taken now.
    explicit FileStamp(const QString& path);

    const QString& path() const { return path_; }
    // True while the file holds the bytes it held when the stamp was taken.
    bool isCurrent() const;

private:
    QString path_;
    qint64 size_ = -1;
    QByteArray digest_; // empty: the file could not be read
};
