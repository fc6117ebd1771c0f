#include "storage/ReadBasis.h"

#include "core/WindowThread.h"
#include "storage/FilePaths.h"
#include "storage/StorageMessages.h"
#include "storage/WriteHooks.h"

#include <QDir>

#include <optional>
#include <utility>

namespace {
thread_local WritesRestOnRead* current = nullptr;
thread_local WritesRestOnSources* currentSources = nullptr;
// The source that a check could not read without waiting.
thread_local QString busySource;

const QString kChangedTail =
    QStringLiteral(" has changed since the results were computed: nothing was written. Compute again.");
} // namespace

// The members of the writes resting on reads, for the routines below.
struct ReadBasisAccess {
    // The innermost write resting on a read of the file at target.
    static WritesRestOnRead* of(const QString& target)
    {
        for (WritesRestOnRead* basis = current; basis; basis = basis->previous_)
            if (!basis->read_.path().isEmpty() && IsSameFile(basis->read_.path(), target))
                return basis;
        return nullptr;
    }

    // The first source of the results written that no longer holds what it
    // was read with; null when all do. A source that is target itself is
    // read through db, the connection that holds its lock; another is read
    // without waiting for a lock (the check holds target's): busy, when
    // given, says that one could not be read so, and it is returned.
    static const FileStamp* changedSource(const QString& target, sqlite3* db, bool* busy = nullptr)
    {
        for (const WritesRestOnSources* s = currentSources; s; s = s->previous_)
            for (const FileStamp& source : s->sources_) {
                if (source.path().isEmpty())
                    continue;
                if (IsSameFile(source.path(), target)) {
                    if (!source.holdsThrough(db))
                        return &source;
                    continue;
                }
                std::optional<ReadsWaitForNoLock> noWait;
                if (busy)
                    noWait.emplace();
                if (!source.isCurrent()) {
                    if (busy)
                        *busy = noWait->busy();
                    return &source;
                }
            }
        return nullptr;
    }

    static ReadBasisCheck check(const QString& target, sqlite3* db, QString* error)
    {
        bool busy = false;
        if (const FileStamp* changed = changedSource(target, db, &busy)) {
            if (busy) {
                busySource = changed->path();
                return ReadBasisCheck::SourceBusy;
            }
            FailWith(error, ChangedSinceReadReason(changed->path()));
            return ReadBasisCheck::Refused;
        }
        WritesRestOnRead* basis = of(target);
        if (!basis)
            return ReadBasisCheck::Holds;
        QByteArray found;
        bool holds = false;
        if (basis->hasAgreed_) {
            // What the user let be written over; an agreement on a content
            // the engine could not read is one on whatever is there.
            found = db ? ContentDigest(db) : ContentDigestOf(target);
            holds = basis->agreed_.isEmpty() || found == basis->agreed_;
        } else {
            // The content found is needed only for a question about it.
            holds = basis->read_.holdsThrough(db, basis->ask_ ? &found : nullptr);
        }
        if (holds)
            return ReadBasisCheck::Holds;
        basis->found_ = found;
        if (!basis->ask_ || !OnWindowThread()) {
            FailWith(error, ChangedSinceReadReason(basis->read_.path()));
            return ReadBasisCheck::Refused;
        }
        return ReadBasisCheck::Changed;
    }

    static bool heldByBytes(const QString& target)
    {
        for (const WritesRestOnSources* s = currentSources; s; s = s->previous_)
            for (const FileStamp& source : s->sources_) {
                if (source.path().isEmpty())
                    continue;
                if (IsSameFile(source.path(), target)) {
                    if (!source.holdsByBytes())
                        return false;
                    continue;
                }
                const ReadsWaitForNoLock noWait;
                if (!source.isCurrent())
                    return false;
            }
        const WritesRestOnRead* basis = of(target);
        return !basis || (!basis->hasAgreed_ && basis->read_.holdsByBytes());
    }

    static bool mayWriteOver(const QString& target, const QString& verb, QString* error)
    {
        WritesRestOnRead* basis = of(target);
        if (!basis || !basis->ask_)
            return FailWith(error, ChangedSinceReadReason(basis ? basis->read_.path() : target));
        if (!basis->ask_(target, verb))
            return FailWith(error, KeptExistingFileReason());
        basis->agreed_ = basis->found_;
        basis->hasAgreed_ = true;
        return true;
    }

    static bool holds(const QString& path, QString* error)
    {
        if (const FileStamp* changed = changedSource(path, nullptr))
            return FailWith(error, ChangedSinceReadReason(changed->path()));
        const WritesRestOnRead* basis = of(path);
        if (!basis)
            return true;
        const bool held = basis->hasAgreed_ ? basis->agreed_.isEmpty() || ContentDigestOf(path) == basis->agreed_
                                            : basis->read_.isCurrent();
        return held || FailWith(error, ChangedSinceReadReason(basis->read_.path()));
    }

    static const FileStamp* restsOn(const QString& target)
    {
        const WritesRestOnRead* basis = of(target);
        return basis && !basis->hasAgreed_ ? &basis->read_ : nullptr;
    }

    static void written(FileStamp stamp)
    {
        if (current)
            current->written_ = std::move(stamp);
    }

    static WritesRestOnRead*& innermost() { return current; }
    static WritesRestOnSources*& innermostSources() { return currentSources; }
};

WritesRestOnRead::WritesRestOnRead(FileStamp read, Ask ask)
    : read_(std::move(read)), ask_(std::move(ask)), previous_(current)
{
    current = this;
}

WritesRestOnRead::~WritesRestOnRead() { current = previous_; }

WritesRestOnSources::WritesRestOnSources(const ComputedFrom& sources)
    : sources_(sources.stamps()), previous_(currentSources)
{
    currentSources = this;
}

WritesRestOnSources::~WritesRestOnSources() { currentSources = previous_; }

bool WriteRestingOnSources(const ComputedFrom& sources, const std::function<bool()>& write)
{
    const WritesRestOnSources restsOn(sources);
    return write();
}

ReadBasisCheck CheckReadBasis(const QString& target, sqlite3* db, QString* error)
{
    return ReadBasisAccess::check(target, db, error);
}

bool ReadBasisHeldByBytes(const QString& target) { return ReadBasisAccess::heldByBytes(target); }

bool WaitForBusySource(QString* error)
{
    const QString source = std::exchange(busySource, QString());
    // A read that waits as the engine waits; one still refused after it
    // could not be told from a change.
    if (source.isEmpty() || !ContentDigestOf(source).isEmpty())
        return true;
    return FailWith(error, QStringLiteral("The file %1, which the results were computed from, cannot be read now: "
                                          "another program holds it. Nothing was written. Please try again once "
                                          "that program is done.")
                               .arg(QDir::toNativeSeparators(source)));
}

bool MayWriteOverChange(const QString& target, const QString& verb, QString* error)
{
    return ReadBasisAccess::mayWriteOver(target, verb, error);
}

bool ReadBasisHolds(const QString& path, QString* error) { return ReadBasisAccess::holds(path, error); }

const FileStamp* StampWriteRestsOn(const QString& target) { return ReadBasisAccess::restsOn(target); }

bool WritesRestOnAnyRead() { return current != nullptr; }

void NoteWritten(FileStamp written) { ReadBasisAccess::written(std::move(written)); }

ReadBasesSuspended::ReadBasesSuspended()
    : suspended_(std::exchange(ReadBasisAccess::innermost(), nullptr)),
      suspendedSources_(std::exchange(ReadBasisAccess::innermostSources(), nullptr))
{
}

ReadBasesSuspended::~ReadBasesSuspended()
{
    ReadBasisAccess::innermost() = suspended_;
    ReadBasisAccess::innermostSources() = suspendedSources_;
}

QString ChangedSinceReadReason(const QString& path)
{
    return QStringLiteral("The file ") + QDir::toNativeSeparators(path) + kChangedTail;
}

bool IsChangedSinceRead(const QString& reason) { return reason.startsWith(QStringLiteral("The file ")) && reason.endsWith(kChangedTail); }
