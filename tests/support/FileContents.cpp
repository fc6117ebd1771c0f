#include "FileContents.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

QByteArray FileBytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool WriteFileBytes(const QString& file, const QByteArray& data)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

bool ChangeMetadataOnly(const QString& file, MetadataChange change, QString* why)
{
    const QByteArray name = QFile::encodeName(file);
    int rc = -1;
    switch (change) {
    case MetadataChange::Touched: rc = ::utimensat(AT_FDCWD, name.constData(), nullptr, 0); break;
    case MetadataChange::SameModeSet: {
        struct stat st {};
        rc = ::stat(name.constData(), &st) == 0 ? ::chmod(name.constData(), st.st_mode & 07777) : -1;
        break;
    }
    case MetadataChange::SameOwnerSet: {
        struct stat st {};
        rc = ::stat(name.constData(), &st) == 0 ? ::chown(name.constData(), st.st_uid, st.st_gid) : -1;
        break;
    }
    case MetadataChange::AttributeSet:
        rc = ::setxattr(name.constData(), "user.backup.checked", "yes", 3, 0);
        break;
    }
    if (rc != 0 && why)
        *why = QString::fromLocal8Bit(std::strerror(errno));
    return rc == 0;
}
