#include "storage/LockedSource.h"

#include "storage/StorageMessages.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

namespace {
// Why a data file to be copied could not be read through the engine, in
// words the user can act on (never the engine's own).
QString unreadableSource(const DatabaseError& e, const QString& source, const QString& verb)
{
    using Kind = DatabaseError::Kind;
    switch (e.kind()) {
    case Kind::Missing:
    case Kind::ClosedFolder:
    case Kind::NotADatabase: return e.message();
    case Kind::NoDescriptors: return NoDescriptorLeftReason(source, e.systemErrno() != 0 ? e.systemErrno() : EMFILE);
    case Kind::Busy: return JournalBesideMessage(source, {JournalBeside::State::Busy, QString()}, verb);
    case Kind::Damaged:
        return QStringLiteral("The file %1 cannot be %2: the database engine finds it damaged.").arg(source, verb);
    case Kind::InputOutput:
        // A read the disk failed names the disk and folder (EngineFailures.h).
        if (e.systemErrno() != 0)
            return QStringLiteral("The file %1 cannot be read: %2.")
                .arg(source, !e.cause().isEmpty() ? e.cause() : QString::fromLocal8Bit(std::strerror(e.systemErrno())));
        break;
    default: break;
    }
    // A cause the engine's codes and the file's place name (a folder that may
    // not be written, another user's log index, a full disk) is told as such.
    if (!e.cause().isEmpty())
        return e.message();
    return QStringLiteral("The file %1 cannot be read.").arg(source);
}

// Why the source of a copy could not be opened for reading, of the system's
// error number err (PlainFile's: ENXIO when it is no plain file).
QString cannotOpenSource(const QString& source, int err)
{
    if (err == EMFILE || err == ENFILE)
        return NoDescriptorLeftReason(source, err);
    return QStringLiteral("The file %1 cannot be read: %2.")
        .arg(source,
             err == ENXIO ? QStringLiteral("it is not a plain file") : QString::fromLocal8Bit(std::strerror(err)));
}
} // namespace

bool SourceOpens(const QString& source, QString* error)
{
    const PlainFile readable(source, O_RDONLY, Links::Followed);
    return readable.isOpen() || FailWith(error, cannotOpenSource(source, readable.error()));
}

bool LockedSource::take(const QString& source, const QString& verb, QString* error)
{
    letGo();
    path_ = source;
    if (!SourceOpens(source, error))
        return false;
    // A name that leads to another file each time it is read: another
    // program is replacing it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        try {
            reading_.emplace(source, Database::Mode::ReadOnly, Database::Settling::Done, verb);
            lock_.emplace(*reading_);
            reading_->scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema"));
            log_ = reading_->scalar(QStringLiteral("PRAGMA journal_mode"))
                       .toString()
                       .compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
        } catch (const ForeignJournalError& e) {
            letGo();
            return FailWith(error, e.message());
        } catch (const DatabaseError& e) {
            letGo();
            return (e.engineCode() & 0xff) == SQLITE_NOTADB || FailWith(error, unreadableSource(e, source, verb));
        }
        if (log_)
            return true;
        bytes_ = PlainFile(source, O_RDONLY, Links::Followed);
        if (!bytes_.isOpen()) {
            const int err = bytes_.error();
            letGo();
            return FailWith(error, cannotOpenSource(source, err));
        }
        struct stat st {};
        if (::fstat(bytes_.fd(), &st) == 0 && FileKey{st.st_dev, st.st_ino} == reading_->file())
            return true;
        letGo();
    }
    return FailWith(error, JournalBesideMessage(source, {JournalBeside::State::Busy, QString()}, verb));
}

void LockedSource::letGo()
{
    bytes_.close();
    lock_.reset();
    reading_.reset();
    log_ = false;
}
