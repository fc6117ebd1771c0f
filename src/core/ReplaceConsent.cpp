#include "core/ReplaceConsent.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QObject>

#include <algorithm>
#include <set>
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
    const QObject* owner = nullptr; // the window whose action was asked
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

std::function<const QObject*()>& actingSource()
{
    static std::function<const QObject*()> source;
    return source;
}

const QObject* actingWindow()
{
    const auto& source = actingSource();
    return source ? source() : nullptr;
}

// Windows whose consents end with their next action (they have written),
// and windows whose destruction is watched (their consents go with them).
std::set<const QObject*>& actedWindows()
{
    static std::set<const QObject*> set;
    return set;
}
std::set<const QObject*>& watchedWindows()
{
    static std::set<const QObject*> set;
    return set;
}

void dropConsentsOf(const QObject* window)
{
    auto& list = consents();
    list.erase(std::remove_if(list.begin(), list.end(), [window](const Consent& c) { return c.owner == window; }),
               list.end());
}

// Called with the guard held.
void watch(const QObject* window)
{
    if (!window || !watchedWindows().insert(window).second)
        return;
    QObject::connect(window, &QObject::destroyed, [window] {
        const QMutexLocker lock(&guard());
        dropConsentsOf(window);
        actedWindows().erase(window);
        watchedWindows().erase(window);
    });
}

// The consent of path that still covers the file; consents that no longer
// do are dropped on the way.
bool lookUp(const QString& path, bool take)
{
    if (path.trimmed().isEmpty())
        return false;
    const QString key = keyOf(path);
    const FileState now(path);
    const QObject* acting = actingWindow();
    const QMutexLocker lock(&guard());
    if (take && acting)
        actedWindows().insert(acting);
    auto& list = consents();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->key != key || it->owner != acting)
            continue;
        const bool covers = it->state == now;
        if (take || !covers)
            list.erase(it);
        return covers;
    }
    return false;
}
} // namespace

bool FileToReplaceAt(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

void RecordReplaceConsent(const QString& path)
{
    if (path.trimmed().isEmpty())
        return;
    Consent consent{keyOf(path), FileState(path), actingWindow()};
    const QMutexLocker lock(&guard());
    watch(consent.owner);
    auto& list = consents();
    for (Consent& c : list)
        if (c.key == consent.key && c.owner == consent.owner) {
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

void InstallActingWindowSource(std::function<const QObject*()> source)
{
    actingSource() = std::move(source);
}

void BeginActionOf(const QObject* window)
{
    if (!window)
        return;
    const QMutexLocker lock(&guard());
    if (actedWindows().erase(window) > 0)
        dropConsentsOf(window);
}
