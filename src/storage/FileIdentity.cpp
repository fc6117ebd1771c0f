#include "storage/FileIdentity.h"

#include <QFile>

#include <sys/stat.h>

FileIdentity IdentityOf(const QString& path, Links links)
{
    FileIdentity id;
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if ((links == Links::Followed ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0)
        return id;
    id.exists = true;
    id.plain = S_ISREG(st.st_mode);
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.links = st.st_nlink;
    id.owner = st.st_uid;
    id.modifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    id.statusChangedNs = std::int64_t(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    return id;
}

QString JournalOf(const QString& file) { return file + QStringLiteral("-journal"); }
QString LogOf(const QString& file) { return file + QStringLiteral("-wal"); }
QString LogIndexOf(const QString& file) { return file + QStringLiteral("-shm"); }
