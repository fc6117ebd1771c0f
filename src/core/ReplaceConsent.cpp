#include "core/ReplaceConsent.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

#include <vector>

namespace {
// What the user saw at the time of the question: whether a file was there,
// and if so its size and time of last change.
struct FileState {
    bool exists = false;
    qint64 size = 0;
    qint64 modified = 0;

    explicit FileState(const QString& path)
    {
        const QFileInfo info(path);
        exists = info.exists();
        if (exists) {
            size = info.size();
            modified = info.lastModified().toMSecsSinceEpoch();
        }
    }
    bool operator==(const FileState&) const = default;
};

struct Consent {
    QString key;
    FileState state;
};

constexpr std::size_t kMostKept = 64;

// One spelling per file: absolute, cleaned; the case is kept, for on a
// case-sensitive disk "gill.PRB" is not the file "gill.prb" the user chose.
QString keyOf(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

QMutex& guard()
{
    static QMutex mutex;
    return mutex;
}

std::vector<Consent>& consents()
{
    static std::vector<Consent> list;
    return list;
}

// The consent of path that still covers the file; consents that no longer
// do are dropped on the way.
bool lookUp(const QString& path, bool take)
{
    if (path.trimmed().isEmpty())
        return false;
    const QString key = keyOf(path);
    const FileState now(path);
    const QMutexLocker lock(&guard());
    auto& list = consents();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->key != key)
            continue;
        const bool covers = it->state == now;
        if (take || !covers)
            list.erase(it);
        return covers;
    }
    return false;
}
} // namespace

void RecordReplaceConsent(const QString& path)
{
    if (path.trimmed().isEmpty())
        return;
    Consent consent{keyOf(path), FileState(path)};
    const QMutexLocker lock(&guard());
    auto& list = consents();
    for (Consent& c : list)
        if (c.key == consent.key) {
            c = std::move(consent);
            return;
        }
    // Names chosen for exports are never written through the data-file
    // routine and would stay for good: the oldest go (at worst the user is
    // asked once more).
    if (list.size() >= kMostKept)
        list.erase(list.begin());
    list.push_back(std::move(consent));
}

bool HasReplaceConsent(const QString& path) { return lookUp(path, false); }

bool TakeReplaceConsent(const QString& path) { return lookUp(path, true); }
