#include "storage/InterruptedSaves.h"

#include "core/WindowThread.h"
#include "storage/FileIdentity.h"
#include "storage/FilePaths.h"
#include "storage/HiddenFiles.h"
#include "storage/ReadBasis.h"
#include "storage/ReplaceUnderLocks.h"
#include "storage/SaveSteps.h"
#include "storage/WriteHooks.h"

#include <QFileInfo>
#include <QMap>

#include <optional>
#include <vector>

namespace {
// Finishes the set of a save of several files that was killed once its new
// files were all complete (its record beside every target), as that save
// would have: the editors holding unsaved changes of a target are asked, a
// journal beside a target is settled or refuses the set, every target is
// replaced, and the windows holding one read it again. A set whose new files
// were not all complete is undone. False when the set is left as it is (its
// save still runs, or a target may not be replaced now). The editors are
// asked, and the windows told, on the window thread only: a read on another
// thread leaves the set for the next read there.
bool finishSet(const OwnSet& set)
{
    if (set.running)
        return false;
    if (!set.complete) {
        RemoveSet(set, true);
        return true;
    }
    std::vector<SetFile> waiting;
    for (const SetFile& f : set.files)
        if (IdentityOf(f.building).exists)
            waiting.push_back(f);
    if (!waiting.empty() && !OnWindowThread())
        return false;
    for (const SetFile& f : waiting)
        if (!MayWriteIntoDataFile(f.target))
            return false;
    for (const SetFile& f : waiting)
        if (!JournalAllows(f.target, QStringLiteral("replaced"), nullptr))
            return false;
    std::vector<QString> replaced;
    bool finished = true;
    for (const SetFile& f : waiting) {
        const auto place = [&f] {
            int err = 0;
            return PlaceSetFile(f, &err) ? 0 : -1;
        };
        if (ActUnderLocks(f.target, true, QStringLiteral("replaced"), place, nullptr) != UnderLocks::Done) {
            finished = false;
            break;
        }
        replaced.push_back(f.target);
        NoteSaveStep(SaveStep::Replaced, f.target);
    }
    if (finished)
        RemoveSet(set, false);
    for (const QString& target : replaced)
        DataFileWritten(target);
    return finished;
}
} // namespace

void SettleLeftBeside(const QStringList& targets)
{
    // A set of files a killed save left is put in place as that save began
    // it, whatever the write under way here rests on.
    const ReadBasesSuspended independent;
    QMap<QString, QStringList> listings;
    for (const QString& target : targets) {
        const QString folder = QFileInfo(target).absolutePath();
        if (!listings.contains(folder))
            listings.insert(folder, NamesBeside(target));
        const QStringList& names = listings[folder];
        QStringList keep;
        for (const QString& record : SetRecordsBeside(target, names)) {
            const std::optional<OwnSet> set = ReadOwnSet(record);
            if (set && !finishSet(*set))
                for (const SetFile& f : set->files)
                    keep << f.building;
        }
        RemoveWorkLeftOver(target, names, keep);
    }
}

void SettleInterruptedSaves(const QString& path) { SettleLeftBeside(QStringList{FileBehindLinks(path)}); }
