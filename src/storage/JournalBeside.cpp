#include "storage/JournalBeside.h"

#include "storage/EngineConnections.h"
#include "storage/EngineHeaders.h"
#include "storage/FileIdentity.h"
#include "storage/WriteMark.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The engine trusts any journal it finds under the file's name: it opens a
// log beside a file of any mode and reads its pages as the file's, and it
// rolls back a hot journal of any page size, cutting the file to the size the
// journal records. A journal or log that some other database left under this
// name would make the file that database, or damage it. So before the engine
// sees the file, its header is compared with the journal's (EngineHeaders.h),
// and a journal that cannot be the file's own is refused, naming it.
namespace {
DatabaseHeader readDatabaseHeader(const QString& path)
{
    return ParseDatabaseHeader(FirstBytesOf(path, kDatabaseHeaderBytes, Links::Followed),
                               IdentityOf(path, Links::Followed).size);
}

// Whether the hot journal whose header is journalHeader can be the one of
// file as it is now, whose header is header (FitOfJournal).
JournalFit journalFitsFile(const QString& journal, const QByteArray& journalHeader, const QString& file,
                           const DatabaseHeader& header)
{
    JournalPages pages;
    const PlainFile read(journal, O_RDONLY);
    if (read.isOpen())
        pages = ReadJournalPages([&read](qint64 offset, qint64 count) { return read.bytesAt(offset, count); },
                                 IdentityOf(journal).size, header.pageSize);
    return FitOfJournal(journalHeader, pages, header,
                        [&] { return FirstBytesOf(file, header.pageSize, Links::Followed); });
}

bool logHoldsACommit(const QString& log, const QByteArray& logHeader)
{
    const PlainFile read(log, O_RDONLY);
    if (!read.isOpen())
        return true;
    const std::optional<LogCommit> last = LastCommitInLog(
        [&read](qint64 offset, qint64 count) { return read.bytesAt(offset, count); }, IdentityOf(log).size, logHeader);
    return !last || last->frame >= 0;
}

// Whether the hot journal at journal is the one of this program's write into
// the file at file while it was empty (the engine takes an empty file for a
// database of no pages): an original size of no pages, this program's mark
// naming that very file. Its undo empties the file again.
bool ownWriteIntoEmptyFile(const QString& file, const QString& journal)
{
    const QByteArray header = FirstBytesOf(journal, kJournalHeaderBytes);
    return IsHotJournal(header) && IsJournalHeader(header) && JournalOriginalPageCount(header) == 0 &&
           JournalEvidence(file, journal).mark == JournalMark::ThisFile;
}

// Anything but a plain file under a journal's name (a folder, a link, a
// FIFO): the engine would fail on it with a bare input and output error,
// follow it, or wait on it for ever.
bool isObstacle(const QString& path)
{
    const FileIdentity found = IdentityOf(path);
    return found.exists && !found.plain;
}

// Opens a connection of the engine that may write the file and reads its
// first page, so that the engine looks at what lies beside it; nothing is
// written. Closed with the object.
struct ReadingWriter {
    explicit ReadingWriter(const QString& file)
    {
        if (connection.openUntrusted(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX) != SQLITE_OK)
            return;
        read = sqlite3_exec(connection.handle(), "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) ==
               SQLITE_OK;
    }
    EngineConnection connection;
    bool read = false;
};

std::function<void(const QString&)>& idleLogObserver()
{
    static std::function<void(const QString&)> observer;
    return observer;
}
} // namespace

ChangeEvidence JournalEvidence(const QString& file, const QString& journal)
{
    ChangeEvidence evidence;
    const QByteArray first = FirstBytesOf(journal, kWriteMarkEnd);
    evidence.hotJournal = IsHotJournal(first);
    const DiskFileKey at = DiskKeyOf(file);
    evidence.mark = HoldsWriteMark(first, at)                ? JournalMark::ThisFile
                    : HoldsWriteMarkOfAnotherFile(first, at) ? JournalMark::AnotherFile
                                                             : JournalMark::None;
    return evidence;
}

void JournalBeside::judge(const ChangeEvidence& found)
{
    evidence = found;
    const Whose whose = WhoseChange(found);
    ownJournal = whose == Whose::OwnWrite;
    ownByMark = ownJournal && !found.firstPageWritten && found.mark == JournalMark::ThisFile;
    otherFilesJournal = whose == Whose::AnotherFilesJournal;
    changedSinceOwnWrite = whose == Whose::OwnWriteOverAnother;
}

QString KeptCopyName(const QString& file, int n)
{
    return file + QStringLiteral(".before-recovery") + (n > 1 ? QStringLiteral("-%1").arg(n) : QString());
}

bool LogHoldsACommit(const QString& log)
{
    return logHoldsACommit(log, FirstBytesOf(log, kLogHeaderBytes));
}

bool InWriteAheadLogMode(const QString& file)
{
    return readDatabaseHeader(file).writeAheadLog;
}

QString EngineFileOf(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// An empty log, or the index of a file in write-ahead-log mode without its
// log, beside file (resolved), which nothing else lies beside: a read-only
// connection of such a file leaves them, and may not remove them. The
// engine opens the file through its log and, as the last connection of it,
// removes both on its close; while any other connection has it open, it
// leaves them to that one. The program never removes them itself: a
// connection that opened the file meanwhile would commit into a log no
// longer named.
void ReleaseIdleLogOf(const QString& file)
{
    const FileIdentity log = IdentityOf(LogOf(file));
    const FileIdentity index = IdentityOf(LogIndexOf(file));
    const bool idle = log.exists ? log.plain && log.size == 0 : index.plain && InWriteAheadLogMode(file);
    if (!idle || !IdentityOf(file).plain || EngineUseOf(file) != EngineUse::None)
        return;
    if (const auto& observer = idleLogObserver())
        observer(file);
    const ReadingWriter last(file);
}

void ReleaseIdleLog(const QString& path)
{
    const QString file = EngineFileOf(path);
    if ((IdentityOf(LogOf(file)).exists || IdentityOf(LogIndexOf(file)).exists) &&
        InspectJournalBeside(file).state == JournalBeside::State::None)
        ReleaseIdleLogOf(file);
}

void ObserveIdleLogRelease(std::function<void(const QString& file)> observer)
{
    idleLogObserver() = std::move(observer);
}

JournalBeside InspectJournalBeside(const QString& path)
{
    // The engine looks for the journal beside the file a link points to.
    const QString file = EngineFileOf(path);
    const QString journal = JournalOf(file);
    const QString log = LogOf(file);
    // The engine opens all three names: none may be anything but a plain file.
    for (const QString& name : {journal, log, LogIndexOf(file)})
        if (isObstacle(name))
            return {JournalBeside::State::Obstacle, name};
    const bool journalHasContent = IdentityOf(journal).size > 0;
    const bool logHasContent = IdentityOf(log).size > 0;
    if (!journalHasContent && !logHasContent)
        return {};
    const DatabaseHeader header = readDatabaseHeader(file);
    const bool fileIsDatabase = header.pageSize != 0;
    // Beside a file that is there but is no database (a data file is never
    // empty, and every commit keeps the header's magic), no journal is its
    // own: the engine would make the file the journal's database, or delete
    // the journal beside an empty file. But the journal of this program's
    // own write into that very file while it was empty, stopped before it
    // wrote a page: its undo leaves the file empty, as the engine leaves it.
    if (!fileIsDatabase && IdentityOf(file).plain && !ownWriteIntoEmptyFile(file, journal))
        return {JournalBeside::State::Foreign, journalHasContent ? journal : log};
    JournalBeside pending;

    if (logHasContent) {
        const QByteArray logHeader = FirstBytesOf(log, kLogHeaderBytes);
        // No log of the engine's at all (whatever someone keeps under that
        // name): refused, rather than let the engine remove it.
        if (!IsLogHeader(logHeader))
            return {JournalBeside::State::Foreign, log};
        // The engine reads a log beside any database, whatever its mode, and
        // puts the pages of the commits its recovery finds over the file's:
        // one of another page size, or beside a file in the rollback mode,
        // is another database's. One holding no such commit (a write killed
        // before its commit, the frames of an earlier run) changes nothing:
        // the engine reads the file through it as it lies, and a connection
        // that may write lets it go as it closes (the settle).
        if (fileIsDatabase && (!header.writeAheadLog || LogPageSize(logHeader) != header.pageSize) &&
            logHoldsACommit(log, logHeader))
            return {JournalBeside::State::Foreign, log};
        pending = {JournalBeside::State::Pending, log};
    }
    if (journalHasContent) {
        const QByteArray journalHeader = FirstBytesOf(journal, kJournalHeaderBytes);
        if (IsHotJournal(journalHeader)) {
            if (!IsJournalHeader(journalHeader))
                return {JournalBeside::State::Foreign, journal};
            ChangeEvidence evidence = JournalEvidence(file, journal);
            JournalFit fit = JournalFit::PageCounts;
            if (fileIsDatabase && !ownWriteIntoEmptyFile(file, journal) &&
                (JournalPageSize(journalHeader) != header.pageSize ||
                 (fit = journalFitsFile(journal, journalHeader, file, header)) == JournalFit::No))
                return {JournalBeside::State::Foreign, journal};
            pending = {JournalBeside::State::Pending, journal};
            evidence.firstPageWritten = fit == JournalFit::FirstPageWritten;
            evidence.firstPageUnwritten =
                fit == JournalFit::FirstPage && IdentityOf(file).size <= kWritesFirstPageFirstUpTo &&
                qint64(JournalOriginalPageCount(journalHeader)) * header.pageSize <= kWritesFirstPageFirstUpTo;
            pending.judge(evidence);
        }
    }
    return pending;
}

JournalBeside InspectBesideSettledFile(const QString& path)
{
    JournalBeside beside = InspectJournalBeside(path);
    if (beside.state == JournalBeside::State::Pending || beside.state == JournalBeside::State::Foreign) {
        const EngineUse use = EngineUseOf(path);
        const bool log = beside.journal.endsWith(QLatin1String("-wal"));
        if (use == EngineUse::Writing || (use == EngineUse::Reading && log))
            beside = {JournalBeside::State::Busy, beside.journal};
        else if (use == EngineUse::Reading && beside.state == JournalBeside::State::Pending)
            beside.state = JournalBeside::State::Reading;
        else if (use == EngineUse::None && beside.state == JournalBeside::State::Pending && log) {
            // A log this user may not check in, which the settle found sound
            // on a copy: read through as the engine reads it.
            if (const QStringList blockers = LogCheckInBlockers(EngineFileOf(path)); !blockers.isEmpty()) {
                beside = {JournalBeside::State::ReadOnlyLog, beside.journal, blockers.front()};
                beside.changesNothing = !LogHoldsACommit(beside.journal);
            }
        }
    }
    return beside;
}

bool ReadableAsItLies(const JournalBeside& beside)
{
    using State = JournalBeside::State;
    return beside.state == State::None || beside.state == State::ReadOnlyLog ||
           (beside.state == State::Unsettled && beside.readThroughLog) ||
           (beside.state == State::Busy && !beside.cancelled);
}

QStringList LogCheckInBlockers(const QString& file)
{
    // The rights of the user the program runs as, as the system checks them
    // when the engine opens each name for writing.
    QStringList blockers;
    for (const QString& name : {LogOf(file), LogIndexOf(file), file})
        if (IdentityOf(name).exists && !MayBeWritten(name))
            blockers << name;
    return blockers;
}

QString SuperJournalOf(const QString& journal)
{
    const PlainFile read(journal, O_RDONLY);
    if (!read.isOpen())
        return {};
    return QFile::decodeName(SuperJournalNamedBy(
        [&read](qint64 offset, qint64 count) { return read.bytesAt(offset, count); }, IdentityOf(journal).size));
}

bool EngineFindsFileAt(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_size > 0);
}

namespace {
// A super-journal that lists no journal yet is left this long (seconds) for
// the transaction that may be writing it now.
constexpr qint64 kListsItsFirstJournalWithin = 60;

// The journals a super-journal lists, each name followed by a zero byte; a
// name not yet ended is not counted. Nothing when it is no super-journal of
// the engine's: no plain file, larger than any list of names, or listing
// anything but journals by absolute name.
std::optional<QStringList> journalsListedIn(const QString& super)
{
    constexpr qint64 kLongestList = 1 << 20;
    const FileIdentity found = IdentityOf(super);
    if (!found.plain || found.size > kLongestList)
        return std::nullopt;
    const QByteArray bytes = FirstBytesOf(super, found.size);
    QStringList journals;
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype end = bytes.indexOf('\0', at);
        if (end < 0)
            break;
        const QByteArray name = bytes.mid(at, end - at);
        if (!name.startsWith('/') || !name.endsWith("-journal"))
            return std::nullopt;
        journals << QFile::decodeName(name);
        at = end + 1;
    }
    return journals;
}

// Whether the hot journal at journal names the super-journal super, as the
// engine asks it (by its name; here also by any other name of that file).
// A journal that is not hot (its first byte 0: its transaction never synced
// it) names nothing the engine will ever look at: no program of the engine
// undoes it, and a transaction that writes it anew writes it from its start.
bool namesSuperJournal(const QString& journal, const QString& super, const FileIdentity& superFound)
{
    if (!EngineFindsFileAt(journal) || !IsHotJournal(FirstBytesOf(journal, 1)))
        return false;
    const QString named = SuperJournalOf(journal);
    if (named.isEmpty())
        return false;
    const FileIdentity there = IdentityOf(named, Links::Followed);
    return named == super || (there.exists && there.device == superFound.device && there.inode == superFound.inode);
}

bool heldByAWriter(const QString& file)
{
    const EngineUse use = EngineUseOf(file);
    return use == EngineUse::Writing || use == EngineUse::Ours;
}
} // namespace

void RemoveColdSuperJournals(const QString& folder, const QStringList& names)
{
    static const QRegularExpression engineName(QStringLiteral("^(.+)-mj[0-9A-F]{6}9[0-9A-F]{2}$"));
    const QDir dir(folder);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = engineName.match(name);
        if (!match.hasMatch())
            continue;
        const QString super = dir.absoluteFilePath(name);
        const FileIdentity found = IdentityOf(super);
        const std::optional<QStringList> journals = journalsListedIn(super);
        if (!journals)
            continue;
        if (journals->isEmpty() &&
            QDateTime::currentMSecsSinceEpoch() / 1000 - found.modifiedNs / 1'000'000'000 < kListsItsFirstJournalWithin)
            continue;
        bool cold = !heldByAWriter(dir.absoluteFilePath(match.captured(1)));
        for (const QString& journal : *journals)
            cold = cold && !namesSuperJournal(journal, super, found) &&
                   !heldByAWriter(journal.chopped(int(qstrlen("-journal"))));
        // Still the file that was looked at.
        if (cold && IdentityOf(super) == found)
            ::unlink(QFile::encodeName(super).constData());
    }
}
