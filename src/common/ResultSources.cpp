#include "common/ResultSources.h"

#include "common/NoticeLine.h"
#include "common/OpenEditorWrites.h"
#include "core/MessageService.h"
#include "storage/FilePaths.h"
#include "storage/HiddenFiles.h"

#include <QBoxLayout>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGridLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QWidget>

#include <algorithm>

namespace {
// The sources alive, for the check after a write into a data file.
std::vector<ResultSources*>& liveSources()
{
    static std::vector<ResultSources*> sources;
    return sources;
}

// The line at the top of the window's layout (below it when the layout is a grid).
void placeNotice(QWidget& window, QLabel& notice)
{
    if (auto* box = qobject_cast<QBoxLayout*>(window.layout())) {
        box->insertWidget(0, &notice);
    } else if (auto* grid = qobject_cast<QGridLayout*>(window.layout())) {
        grid->addWidget(&notice, grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
    } else if (window.layout()) {
        window.layout()->addWidget(&notice);
    }
}
} // namespace

QString ReopenWithButtonUpdate()
{
    return QStringLiteral("The results shown belong to the file as it was. Please open it again with \"...\" and "
                          "compute them again.");
}

QString ChangedFileNotice(const QString& path, const QString& update)
{
    // A file no longer there is told as such: its results cannot be checked against it at all.
    const QString what = QFileInfo::exists(path) ? QStringLiteral("has changed")
                                                 : QStringLiteral("was deleted, moved or renamed");
    return QStringLiteral("The file %1 %2 since the results were computed. ").arg(QDir::toNativeSeparators(path), what) +
           update;
}

void TellResultsRefused(const QString& path, const QString& update, const QString& refused)
{
    ShowMessage(QStringLiteral("The results are not %1. ").arg(refused) + ChangedFileNotice(path, update),
                MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Results Out of Date"));
}

const FileStamp* FirstChangedFile(const std::vector<FileStamp>& stamps)
{
    for (const FileStamp& stamp : stamps)
        if (!stamp.isCurrent())
            return &stamp;
    return nullptr;
}

void CheckResultSourcesOf(const QString& path)
{
    // A copy: a window told of the change may close and take its sources along.
    const std::vector<ResultSources*> sources = liveSources();
    for (ResultSources* s : sources) {
        if (std::find(liveSources().begin(), liveSources().end(), s) == liveSources().end())
            continue;
        const auto& stamps = s->stamps();
        if (std::any_of(stamps.begin(), stamps.end(),
                        [&path](const FileStamp& stamp) { return IsSameFile(stamp.path(), path); }))
            s->current();
    }
}

ResultOrigin::ResultOrigin(std::vector<FileStamp> stamps, ResultSources* window, QString update)
    : stamps_(std::move(stamps)), window_(window), update_(std::move(update))
{
}

bool ResultOrigin::isCurrent() const
{
    return FirstChangedFile(stamps_) == nullptr;
}

bool ResultOrigin::confirm() const
{
    const FileStamp* changed = FirstChangedFile(stamps_);
    if (!changed)
        return true;
    if (window_)
        window_->current(); // the window says so on itself
    TellResultsRefused(changed->path(), update_);
    return false;
}

ResultSources::ResultSources(QWidget* window, QString update)
    : QObject(window), window_(window), update_(std::move(update))
{
    setObjectName(QStringLiteral("resultSources"));
    notice_ = MakeNoticeLine(window, QStringLiteral("lblOutOfDate"));

    // A save replaces the file (its folder changes) or rewrites it in place.
    watcher_ = new QFileSystemWatcher(this);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] { current(); });
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { current(); });
    window->installEventFilter(this);
    followFrame();
    // Writes by the program's other windows are announced through the write
    // hooks, which check every window's sources first.
    InstallOpenEditorWriteHooks(CheckResultSourcesOf);
    liveSources().push_back(this);
}

ResultSources::~ResultSources()
{
    auto& live = liveSources();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void ResultSources::record(std::vector<FileStamp> stamps)
{
    if (dropResults_)
        dropResults_();
    stamps_ = std::move(stamps);
    changed_.clear();
    notice_->hide();
    watch();
    current();
}

void ResultSources::add(const FileStamp& stamp)
{
    stamps_.push_back(stamp);
    watch();
    current();
}

void ResultSources::clear()
{
    if (dropResults_)
        dropResults_();
    stamps_.clear();
    changed_.clear();
    notice_->hide();
    watch();
}

void ResultSources::watch()
{
    QStringList wanted;
    for (const FileStamp& stamp : stamps_) {
        if (stamp.path().isEmpty())
            continue;
        wanted << QFileInfo(stamp.path()).absolutePath();
        if (QFileInfo::exists(stamp.path()))
            wanted << stamp.path();
        // Another program's commits into a database in write-ahead-log mode
        // change only its log.
        if (QFileInfo::exists(LogOf(stamp.path())))
            wanted << LogOf(stamp.path());
    }
    wanted.removeDuplicates();
    QStringList watched = watcher_->files() + watcher_->directories();
    for (const QString& path : watched)
        if (!wanted.contains(path))
            watcher_->removePath(path);
    watched = watcher_->files() + watcher_->directories();
    for (const QString& path : wanted)
        if (!watched.contains(path))
            watcher_->addPath(path);
}

bool ResultSources::current()
{
    if (!changed_.isEmpty())
        return false;
    // A file replaced by a save is no longer watched under its name.
    watch();
    const FileStamp* changed = FirstChangedFile(stamps_);
    if (!changed)
        return true;
    changed_ = changed->path();
    // Placed when first needed: a window may build its layout after its sources.
    if (!placed_) {
        placeNotice(*window_, *notice_);
        placed_ = true;
    }
    ShowNoticeLine(*notice_, ChangedFileNotice(changed_, update_));
    emit this->changed(changed_);
    return false;
}

bool ResultSources::toldRefusedSave(const QString& error)
{
    if (IsDeclinedWrite(error))
        return true;
    if (!IsChangedSinceRead(error))
        return false;
    // Told as a save refused before the wait is told, with how to bring the
    // results up to date (the window's Compute may not read its file again);
    // should the file have changed back meanwhile, by the reason itself.
    if (!confirmCurrent(QStringLiteral("saved")))
        return true;
    return TellRefusedResultsWrite(error);
}

ResultOrigin ResultSources::origin()
{
    return ResultOrigin(stamps_, this, update_);
}

bool ResultSources::confirmCurrent(const QString& refused)
{
    if (current())
        return true;
    TellResultsRefused(changed_, update_, refused);
    return false;
}

void ResultSources::followFrame()
{
    // Inside the main window's workspace the window itself is not activated
    // when the user moves from one child window to another: its frame is.
    auto* frame = qobject_cast<QMdiSubWindow*>(window_->parentWidget());
    if (frame == frame_)
        return;
    if (frame_)
        disconnect(frame_, &QMdiSubWindow::aboutToActivate, this, nullptr);
    frame_ = frame;
    if (frame_)
        connect(frame_, &QMdiSubWindow::aboutToActivate, this, [this] { current(); });
}

bool ResultSources::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_) {
        if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate)
            current();
        else if (event->type() == QEvent::ParentChange)
            followFrame();
    }
    return QObject::eventFilter(watched, event);
}

ResultsSave::ResultsSave(ResultSources& sources)
    : sources_(sources), writes_([this] { return confirm(); }), from_(sources.stamps())
{
}

bool ResultsSave::confirm() const
{
    return sources_.confirmCurrent(QStringLiteral("saved"));
}


bool TellRefusedResultsWrite(const QString& error, const std::function<void()>& outOfDate)
{
    if (IsDeclinedWrite(error))
        return true;
    if (!IsChangedSinceRead(error))
        return false;
    if (outOfDate)
        outOfDate();
    ShowMessage(error, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Results Out of Date"));
    return true;
}
