#include "storage/FolderSync.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

void SyncFolderOf(const QString& path)
{
    SyncFolderOfName(QFile::encodeName(QFileInfo(path).absoluteFilePath()).constData());
}

void SyncFolderOfName(const char* path)
{
    // What the engine does after it makes a journal or removes one at its
    // EXTRA level: the folder opened for reading and synced; whatever the
    // sync returns, nothing more can be done for the names in it.
    const char* slash = path ? std::strrchr(path, '/') : nullptr;
    const std::string folder = !slash ? std::string(".") : slash == path ? std::string("/") : std::string(path, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}
