/*
 * Reads a file in full to take its size and SHA-1 digest, once when the stamp is made and again
 * when it is checked.
 */
#include "datafiles/FileStamp.h"

#include <QCryptographicHash>
#include <QFile>

namespace {
// The digest of the whole file; empty when it cannot be read.
QByteArray digestOf(const QString& path, qint64* size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!hash.addData(&file))
        return {};
    *size = file.size();
    return hash.result();
}
} // namespace

FileStamp::FileStamp(const QString& path) : path_(path) { digest_ = digestOf(path, &size_); }

bool FileStamp::isCurrent() const
{
    // Comparing sizes first spares reading and hashing a file whose length already differs.
    if (digest_.isEmpty() || QFile(path_).size() != size_)
        return false;
    qint64 size = -1;
    return digestOf(path_, &size) == digest_ && size == size_;
}
