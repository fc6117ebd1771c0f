/*
 * Paces a caller's retries of a lock: after each failed try the caller calls pause(), and tries
 * again while it returns true. The clock starts at construction, so time spent in the tries counts
 * against the patience too. The view maker and the observer are shared by the whole process, while
 * the pause count, the cancellation and the view belong to one wait.
 */
#include "storage/LockWait.h"

#include "core/WindowThread.h"

#include <QDir>

#include <algorithm>
#include <iterator>
#include <thread>
#include <utility>

namespace {
LockWaitViewMaker& viewMaker()
{
    static LockWaitViewMaker make;
    return make;
}

// The engine's pauses between its tries of a lock (its busy timeout), then
// the last of them again and again.
constexpr std::chrono::milliseconds kPauses[] = {
    std::chrono::milliseconds(1),  std::chrono::milliseconds(2),  std::chrono::milliseconds(5),
    std::chrono::milliseconds(10), std::chrono::milliseconds(15), std::chrono::milliseconds(20),
    std::chrono::milliseconds(25), std::chrono::milliseconds(25), std::chrono::milliseconds(25),
    std::chrono::milliseconds(50), std::chrono::milliseconds(50), std::chrono::milliseconds(100)};
// While a view shows, the windows are answered at least this often.
constexpr std::chrono::milliseconds kViewSlice{20};

std::function<void(const QString&)>& waitObserver()
{
    static std::function<void(const QString&)> observer;
    return observer;
}
} // namespace

QString WaitForHolderOf(const QString& path, bool ours)
{
    return ours ? QStringLiteral("this program's own work on the file %1 to end").arg(QDir::toNativeSeparators(path))
                : QStringLiteral("another program to let go of the file %1").arg(QDir::toNativeSeparators(path));
}

QString PartyInTheWay(bool ours)
{
    return ours ? QStringLiteral("this program's own work") : QStringLiteral("another program");
}

void InstallLockWaitView(LockWaitViewMaker make) { viewMaker() = std::move(make); }

void ObserveLockWaits(std::function<void(const QString& what)> observer) { waitObserver() = std::move(observer); }

LockWait::LockWait(QString what, std::chrono::milliseconds patience)
    : what_(std::move(what)), patience_(patience), start_(std::chrono::steady_clock::now())
{
}

LockWait::~LockWait() = default;

bool LockWait::pause()
{
    const auto waited = std::chrono::steady_clock::now() - start_;
    // Tested before anything else, so a patience of zero ends the wait without a sleep or a call
    // of the observer, and a cancelled wait stays ended.
    if (cancelled_ || waited >= patience_)
        return false;
    // The index stops at the last entry, and the remaining patience caps the pause: with a
    // patience of 250 ms and instant tries, eleven pauses use 228 ms and the twelfth is cut from
    // 100 to 22.
    const auto pause =
        std::min<std::chrono::steady_clock::duration>(kPauses[std::min<std::size_t>(pauses_, std::size(kPauses) - 1)],
                                                      patience_ - waited);
    if (pauses_++ == 0)
        if (const auto& observer = waitObserver())
            observer(what_);
    if (!view_ && waited >= kLockWaitUnseen && viewMaker() && OnWindowThread()) {
        messagesHeld_.emplace();
        view_ = viewMaker()(what_);
    }
    if (!view_) {
        std::this_thread::sleep_for(pause);
        return true;
    }
    const auto until = std::chrono::steady_clock::now() + pause;
    // The view is asked at least once per pause, however short. A slow answer may run past the
    // end, hence the floor of zero below.
    do {
        if (!view_->keepWaiting()) {
            cancelled_ = true;
            return false;
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            kViewSlice, std::max<std::chrono::steady_clock::duration>(until - std::chrono::steady_clock::now(), {})));
    } while (std::chrono::steady_clock::now() < until);
    return true;
}
