#include "datafiles/Database.h"

#include "datafiles/DataFileCheck.h"
#include "datafiles/FileTemplates.h"
#include "datafiles/HiddenFiles.h"
#include "datafiles/TemplateFileSave.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <mutex>
#include <set>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
[[noreturn]] void fail(sqlite3* db, const QString& what)
{
    QString message = what;
    if (db)
        message += QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db));
    throw DatabaseError(message);
}

// Strict conversion of a text to a number: the whole text, blanks around it
// allowed, must be a number.
bool parseNumber(const QString& text, double& out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    out = t.toDouble(&ok);
    return ok && std::isfinite(out);
}
} // namespace

// A data file is the user's document, possibly received from anyone: its
// schema is never trusted. The engine stops any statement that runs more
// than this many virtual-machine steps (a recursive view, a cross join of
// large tables) plus an allowance proportional to the file's size, so that
// a genuine read of a large file always completes.
constexpr std::int64_t kBaseStatementSteps = 20'000'000;
constexpr std::int64_t kStepsPerFileByte = 200;
// How often (in virtual-machine steps) the engine asks whether to go on.
constexpr int kProgressInterval = 10'000;
// No text or blob of a data file is longer than this (8 MB); a longer one is
// refused instead of being built in memory.
constexpr int kMaxValueBytes = 8 << 20;

namespace {
int progressHandler(void* context)
{
    auto* guard = static_cast<DatabaseGuard*>(context);
    guard->used += kProgressInterval;
    return guard->used > guard->budget ? 1 : 0; // non-zero interrupts the statement
}
} // namespace

QString QuoteIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A write that was killed before its commit leaves a hot journal beside the
// file: the file's pages are partly new, and the journal holds the old ones.
// A file left in write-ahead-log mode by an outside tool may likewise have
// committed pages in its log only. Only a connection that may write can put
// either back into the file; a read-only one refuses the file. The engine
// rolls a hot journal back on the first read of a read-write connection (it
// leaves alone a journal that a live writer still holds), and the last
// connection to close checkpoints the log into the file and removes it.
//
// The engine trusts any journal it finds under the file's name: it opens a
// log beside a file of any mode and reads its pages as the file's, and it
// rolls back a hot journal of any page size, cutting the file to the size the
// journal records. A journal or log that some other database left under this
// name would make the file that database, or damage it. So before the engine
// sees the file, its header is compared with the journal's (SQLite file
// format: database header, rollback journal header, write-ahead log header),
// and a journal that cannot be the file's own is refused, naming it.
namespace {
constexpr int kDatabaseHeaderBytes = 100;
constexpr int kJournalHeaderBytes = 28;
constexpr int kLogHeaderBytes = 32;
constexpr std::uint32_t kLogMagic = 0x377f0682; // the low bit gives the checksum byte order
const unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

std::uint32_t bigEndian32(const QByteArray& bytes, int offset)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + offset;
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}

QByteArray firstBytes(const QString& path, int count)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(count) : QByteArray();
}

bool validPageSize(std::uint32_t size) { return size >= 512 && size <= 65536 && (size & (size - 1)) == 0; }

// What the database header of path says; pageSize 0 when it is no database.
struct DatabaseHeader {
    std::uint32_t pageSize = 0;
    bool writeAheadLog = false;
    std::uint32_t changeCounter = 0;
    // The size in pages as the engine takes it: the header's count while it
    // is valid (written by the commit that the change counter records), else
    // the file's size.
    std::uint32_t pageCount = 0;
};

DatabaseHeader parseDatabaseHeader(const QByteArray& bytes, qint64 fileSize)
{
    DatabaseHeader header;
    if (bytes.size() < kDatabaseHeaderBytes || !bytes.startsWith(QByteArray("SQLite format 3", 16)))
        return header;
    // Bytes 16-17: the page size, big-endian, 1 for 65536. Bytes 18-19: the
    // write and read versions, 2 in write-ahead-log mode. Bytes 24-27: the
    // change counter; 28-31: the size in pages, valid when bytes 92-95 hold
    // the same change counter.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const std::uint32_t size = (std::uint32_t(p[16]) << 8) | p[17];
    header.pageSize = size == 1 ? 65536 : size;
    header.writeAheadLog = p[18] == 2 && p[19] == 2;
    header.changeCounter = bigEndian32(bytes, 24);
    const std::uint32_t counted = bigEndian32(bytes, 28);
    header.pageCount = counted != 0 && bigEndian32(bytes, 92) == header.changeCounter
                           ? counted
                           : static_cast<std::uint32_t>(fileSize / std::max<std::uint32_t>(header.pageSize, 1));
    return header;
}

DatabaseHeader readDatabaseHeader(const QString& path)
{
    return parseDatabaseHeader(firstBytes(path, kDatabaseHeaderBytes), QFileInfo(path).size());
}

// The original of page 1 that a rollback journal holds (empty when it holds
// none). A journal is a run of segments, each a header
// (magic, record count, checksum nonce, original page count, sector size,
// page size) padded to the sector size, followed by its records (page
// number, the page, a checksum); a record count of 0 or 0xffffffff means
// "up to the end of the journal".
QByteArray journalPageOne(const QString& journal, std::uint32_t pageSize)
{
    QFile file(journal);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    const qint64 recordSize = qint64(pageSize) + 8;
    qint64 offset = 0;
    while (offset + kJournalHeaderBytes <= size) {
        file.seek(offset);
        const QByteArray header = file.read(kJournalHeaderBytes);
        if (header.size() < kJournalHeaderBytes ||
            !std::equal(std::begin(kJournalMagic), std::end(kJournalMagic),
                        reinterpret_cast<const unsigned char*>(header.constData())))
            return {};
        const std::uint32_t sector = bigEndian32(header, 20);
        if (sector < std::uint32_t(kJournalHeaderBytes) || sector > 65536 || bigEndian32(header, 24) != pageSize)
            return {};
        const std::uint32_t records = bigEndian32(header, 8);
        const qint64 start = offset + sector;
        const qint64 fitting = std::max<qint64>(0, (size - start) / recordSize);
        const qint64 count = records == 0 || records == 0xffffffffu ? fitting : std::min<qint64>(records, fitting);
        for (qint64 i = 0; i < count; ++i) {
            file.seek(start + i * recordSize);
            const QByteArray number = file.read(4);
            if (number.size() == 4 && bigEndian32(number, 0) == 1) {
                const QByteArray page = file.read(pageSize);
                return page.size() == qint64(pageSize) ? page : QByteArray();
            }
        }
        if (count == fitting)
            return {};
        // The next segment starts at the next sector boundary.
        const qint64 end = start + count * recordSize;
        offset = (end + sector - 1) / sector * sector;
    }
    return {};
}

// True when a hot journal can be the one of this file as it is now. The
// engine copies a page into the journal before it first changes it; page 1
// among them once the write changes the header (the page count when the
// file grows, and at the latest the change counter, which the engine raises
// whenever it writes page 1 back to the file, at every commit and when it
// spills page 1 from its cache before). So, of a write of this file that was
// killed:
// - with no page 1 in the journal, it never changed page 1: the file's header
//   still counts the pages the journal started from (its header bytes 16-19);
// - with page 1 in the journal and the file's change counter the same as
//   that copy's, it never wrote page 1 back: the file's page 1 is that copy,
//   byte for byte;
// - with the file's counter one above the copy's, it wrote page 1 (killed
//   during its commit, or after a spill).
// A copy of page 1 that counts other than the pages the journal started
// from, or any other change counter, makes it the journal of another file
// or of another version of this one (a write to an earlier copy of it).
bool journalFitsFile(const QString& journal, const QByteArray& journalHeader, const QString& file,
                     const DatabaseHeader& header)
{
    const std::uint32_t original = bigEndian32(journalHeader, 16);
    const QByteArray pageOne = journalPageOne(journal, header.pageSize);
    if (pageOne.isEmpty())
        return original == header.pageCount;
    const DatabaseHeader before = parseDatabaseHeader(pageOne, 0);
    if (before.pageSize != header.pageSize || before.pageCount != original)
        return false;
    if (before.changeCounter == header.changeCounter)
        return firstBytes(file, static_cast<int>(header.pageSize)) == pageOne;
    return before.changeCounter + 1 == header.changeCounter;
}

QString resolvedPath(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// Anything but a plain file under a journal's name (a folder, a link): the
// engine would fail on it with a bare input and output error, or follow it.
bool isObstacle(const QString& path)
{
    const QFileInfo info(path);
    return info.isSymLink() || (info.exists() && !info.isFile());
}

// The open connections of this process, by file (the engine's locks of one
// process are its own: another process's test of them would not see them).
std::mutex openFilesMutex;
std::multiset<QString>& openFiles()
{
    static std::multiset<QString> files;
    return files;
}

bool openInThisProcess(const QString& path)
{
    const std::lock_guard<std::mutex> lock(openFilesMutex);
    return openFiles().count(resolvedPath(path)) > 0;
}

// True when another process holds one of the engine's locks on the file
// (the shared-lock range of the database file, or any byte of a log index).
// Called only when no connection of this process has the file open: closing
// the descriptor of the test would drop this process's own locks on it.
bool lockedByAnotherProcess(const QString& file, off_t start, off_t length)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = start;
    probe.l_len = length;
    const bool locked = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return locked;
#else
    Q_UNUSED(file);
    Q_UNUSED(start);
    Q_UNUSED(length);
    return true;
#endif
}

// The engine's lock bytes of a database file start at 1 GB (pending, reserved, then 510 shared).
constexpr off_t kLockBytesStart = 0x40000000;
constexpr off_t kLockBytesLength = 512;

// An empty log and the log index beside path, which read-only connections
// of a file in write-ahead-log mode leave behind, are removed once nothing
// uses them; beside a file in the other mode the engine would take an empty
// log as a reason to write through it.
void removeIdleLogFiles(const QString& path)
{
    const QString log = LogOf(path);
    const QString index = LogIndexOf(path);
    const FileIdentity logFound = IdentityOf(log);
    const FileIdentity indexFound = IdentityOf(index);
    if ((logFound.exists && logFound.size > 0) || (!logFound.exists && !indexFound.exists))
        return;
    if (openInThisProcess(path))
        return;
    if (QFileInfo(path).isFile() && lockedByAnotherProcess(path, kLockBytesStart, kLockBytesLength))
        return;
    if (indexFound.exists && lockedByAnotherProcess(index, 0, 0))
        return;
    RemoveEngineFile(log, logFound);
    RemoveEngineFile(index, indexFound);
}
} // namespace

JournalBeside InspectJournalBeside(const QString& path)
{
    // The engine looks for the journal beside the file a link points to.
    const QString file = resolvedPath(path);
    const QString journal = JournalOf(file);
    const QString log = LogOf(file);
    for (const QString& name : {journal, log})
        if (isObstacle(name))
            return {JournalBeside::State::Obstacle, name};
    const QFileInfo journalInfo(journal);
    const QFileInfo logInfo(log);
    const bool journalHasContent = journalInfo.size() > 0;
    const bool logHasContent = logInfo.size() > 0;
    if (!journalHasContent && !logHasContent)
        return {};
    const DatabaseHeader header = readDatabaseHeader(file);
    const bool fileIsDatabase = header.pageSize != 0;
    // Beside a file that is there but is no database (a data file is never
    // empty, and every commit keeps the header's magic), no journal is its
    // own: the engine would make the file the journal's database, or delete
    // the journal beside an empty file.
    if (!fileIsDatabase && QFileInfo(file).isFile())
        return {JournalBeside::State::Foreign, journalHasContent ? journal : log};
    JournalBeside pending;

    if (logHasContent) {
        const QByteArray logHeader = firstBytes(log, kLogHeaderBytes);
        const bool isLog = logHeader.size() == kLogHeaderBytes && (bigEndian32(logHeader, 0) & ~1u) == kLogMagic &&
                           validPageSize(bigEndian32(logHeader, 8));
        if (!isLog)
            return {JournalBeside::State::Foreign, log};
        if (fileIsDatabase && (!header.writeAheadLog || bigEndian32(logHeader, 8) != header.pageSize))
            return {JournalBeside::State::Foreign, log};
        if (isObstacle(LogIndexOf(file)))
            return {JournalBeside::State::Obstacle, LogIndexOf(file)};
        pending = {JournalBeside::State::Pending, log};
    }
    if (journalHasContent) {
        const QByteArray journalHeader = firstBytes(journal, kJournalHeaderBytes);
        // A journal whose first byte is 0 is not hot: the engine ignores it
        // (an outside tool in PERSIST mode leaves it so after every commit).
        if (!journalHeader.isEmpty() && journalHeader[0] != '\0') {
            const bool isJournal = journalHeader.size() == kJournalHeaderBytes &&
                                   std::equal(std::begin(kJournalMagic), std::end(kJournalMagic),
                                              reinterpret_cast<const unsigned char*>(journalHeader.constData())) &&
                                   validPageSize(bigEndian32(journalHeader, 24));
            if (!isJournal)
                return {JournalBeside::State::Foreign, journal};
            if (fileIsDatabase && (bigEndian32(journalHeader, 24) != header.pageSize ||
                                   !journalFitsFile(journal, journalHeader, file, header)))
                return {JournalBeside::State::Foreign, journal};
            pending = {JournalBeside::State::Pending, journal};
        }
    }
    return pending;
}

namespace {
QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// Said of every journal that may hold the file's last complete state: the
// engine needs it to undo the interrupted write, and nothing else can.
QString keepJournal(const QString& journal)
{
    return QStringLiteral(" %1 must stay beside the file: it holds the file's last complete state.").arg(native(journal));
}

bool diskFull(int err)
{
#ifdef EDQUOT
    if (err == EDQUOT)
        return true;
#endif
    return err == ENOSPC;
}
} // namespace

QString JournalBesideMessage(const QString& path, const JournalBeside& beside, const QString& verb)
{
    const QString file = native(path);
    const QString journal = native(beside.journal);
    const QString interrupted =
        QStringLiteral("The file %1 cannot be %3: %2 beside it holds a write to it that was interrupted, which must be "
                       "undone first")
            .arg(file, journal, verb);
    switch (beside.state) {
    case JournalBeside::State::None: return {};
    case JournalBeside::State::Foreign:
        // Its header, or what it makes of the file, proves it another file's.
        return QStringLiteral("The file %1 cannot be %3 while %2, which does not belong to it, lies beside it. "
                              "Please move %2 elsewhere and try again.")
            .arg(file, journal, verb);
    case JournalBeside::State::Obstacle:
        return QStringLiteral("The file %1 cannot be %3 while %2, which is %4, lies beside it: the database engine "
                              "keeps the file's journal under that name. Please rename %2 or move it elsewhere and "
                              "try again.")
            .arg(file, journal, verb,
                 QFileInfo(beside.journal).isDir() && !QFileInfo(beside.journal).isSymLink()
                     ? QStringLiteral("a folder")
                     : QStringLiteral("not a plain file"));
    case JournalBeside::State::Protected:
        return interrupted + QStringLiteral(", and %1 is write-protected.").arg(native(beside.blocker)) +
               keepJournal(beside.journal) +
               QStringLiteral(" Please allow changes to %1 and try again.").arg(native(beside.blocker));
    case JournalBeside::State::Unsettled:
        if (diskFull(beside.error))
            return interrupted + QStringLiteral(", and the disk is full.") + keepJournal(beside.journal) +
                   QStringLiteral(" Please make room on the disk and try again.");
        return interrupted +
               QStringLiteral(", and it could not be undone (%1).").arg(QString::fromLocal8Bit(std::strerror(beside.error))) +
               keepJournal(beside.journal) + QStringLiteral(" Please try again.");
    case JournalBeside::State::Busy:
        return QStringLiteral("The file %1 cannot be %3 while another program is writing it (%2 lies beside it and "
                              "must stay there). Please close that program and try again.")
            .arg(file, journal, verb);
    case JournalBeside::State::Pending: break;
    }
    if (QFileInfo(path).isFile())
        return interrupted + QLatin1Char('.') + keepJournal(beside.journal) + QStringLiteral(" Please try again.");
    // Its file is gone: the journal may yet be needed, once the file is back.
    return QStringLiteral("The file %1 cannot be %3: %2 beside it holds an interrupted write to a file of that name, "
                          "which is not there to have it undone. %2 must stay where it is: it may hold that file's "
                          "last complete state. Please choose another name, or put the file back and try again.")
        .arg(file, journal, verb);
}

namespace {
bool writeProtected(const QString& path)
{
    const QFileInfo info(path);
    return !info.isWritable() ||
           !(info.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

// The journal or log beside copy applied to it by the engine, as a
// read-write connection does on its first read: 0 when nothing is left to
// apply, -1 when the engine finds it no journal of the copy (or the copy
// damaged by it), else the system's error number that stopped it (a full
// disk).
int applyJournal(const QString& copy, bool writeAheadLog)
{
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(copy).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    int systemError = 0;
    if (rc == SQLITE_OK) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK && writeAheadLog)
            rc = sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK && db)
        systemError = sqlite3_system_errno(db);
    // The last connection to close checks the log in and removes it.
    const bool closed = sqlite3_close(db) == SQLITE_OK;
    if (rc == SQLITE_FULL)
        return ENOSPC;
    if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB)
        return -1;
    if (rc != SQLITE_OK)
        return systemError != 0 ? systemError : EIO;
    if (!closed)
        return EIO;
    return QFileInfo(JournalOf(copy)).size() == 0 && QFileInfo(LogOf(copy)).size() == 0 ? 0 : -1;
}

// True when the copy is a sound file of its type: the engine finds it whole,
// and it holds the tables and fields that the readers of typeCode read.
bool soundFileOfType(const QString& copy, const QString& typeCode)
{
    try {
        Database db(copy);
        for (const QVariantList& row : db.rows(QStringLiteral("PRAGMA integrity_check")))
            if (row.value(0).toString() != QLatin1String("ok"))
                return false;
        return DataFileStructureProblem(db, typeCode).isEmpty();
    } catch (const DatabaseError&) {
        return false;
    }
}

// The file and the journal and log beside it, as found.
struct Found {
    FileIdentity file;
    FileIdentity journal;
    FileIdentity log;
    bool operator==(const Found&) const = default;
};

Found foundNow(const QString& file) { return {IdentityOf(file), IdentityOf(JournalOf(file)), IdentityOf(LogOf(file))}; }

// A settle stopped by the file system: the folder's rights, a full disk.
JournalBeside cannotSettle(const JournalBeside& beside, int err, const QString& file)
{
    if (err == EACCES || err == EPERM || err == EROFS)
        return {JournalBeside::State::Protected, beside.journal, QFileInfo(file).absolutePath()};
    JournalBeside unsettled(JournalBeside::State::Unsettled, beside.journal);
    unsettled.error = err;
    return unsettled;
}

std::function<void(const QString&)>& settleObserver()
{
    static std::function<void(const QString&)> observer;
    return observer;
}

// How often a settle starts again when the file or its journal changed
// under it (another program settled or replaced it) before it gives way.
constexpr int kSettleAttempts = 5;
} // namespace

// A hot journal or a log with content beside a data file can only come from
// another program: none of this program's writes changes a data file in
// place. Whoever left it, the engine would apply it on the next read without
// asking whose it is, and a journal of another database with the same page
// size (every template has 4096, as has the engine's default) would make the
// file that database. So it is applied to a copy of the file only, and the
// copy is kept only when it proves to be the file's own state. The copy then
// replaces the file in one rename (the file is at every instant either the
// file with its journal or the settled file), and the journal is removed
// only after: a kill between the two leaves the settled file with the
// journal beside it, which puts back the same pages again. Settling for good,
// rather than reading from a settled copy and leaving the journal, is what
// any connection of the engine would do to the file, and keeps later
// programs that do not check the journal from applying it on their own.
//
// The copy is a building file of the file (HiddenFiles.h), locked while the
// settle runs, so that no other process takes it for a killed save's. It
// replaces the file only while the file and its journal are those it was
// made from, checked under the folder's replace lock: another process may
// have settled the file meanwhile, or put a new file in its place, which a
// rename of the copy would undo. Then the copy goes and all starts again.
JournalBeside SettleJournal(const QString& path)
{
    const QString file = resolvedPath(path);
    const QString folder = QFileInfo(file).absolutePath();
    const QString journal = JournalOf(file);
    const QString log = LogOf(file);
    const QString index = LogIndexOf(file);
    // A connection that holds the file (this process's, or another's lock) is
    // writing it: the journal is that connection's, and not to be touched.
    const auto busy = [&] {
        return openInThisProcess(file) || lockedByAnotherProcess(file, kLockBytesStart, kLockBytesLength) ||
               (QFileInfo::exists(index) && lockedByAnotherProcess(index, 0, 0));
    };
    JournalBeside beside;
    for (int attempt = 0; attempt < kSettleAttempts; ++attempt) {
        const Found found = foundNow(file);
        beside = InspectJournalBeside(file);
        if (beside.state == JournalBeside::State::None)
            removeIdleLogFiles(file);
        if (beside.state != JournalBeside::State::Pending || !QFileInfo(file).isFile())
            return beside;
        if (busy())
            return {JournalBeside::State::Busy, beside.journal};
        for (const QString& protectedOne : {beside.journal, file, folder})
            if (writeProtected(protectedOne))
                return {JournalBeside::State::Protected, beside.journal, protectedOne};

        BuildingFile copy;
        int err = 0;
        if (!copy.create(file, &err))
            return cannotSettle(beside, err, file);
        err = copy.copyFrom(file);
        for (const auto& [side, id] : {std::pair{journal, found.journal}, std::pair{log, found.log}})
            if (err == 0 && id.size > 0)
                err = copy.copyBeside(side, side.mid(file.size()));
        if (foundNow(file) != found)
            continue; // written while it was copied
        if (err != 0)
            return cannotSettle(beside, err, file);
        const int applied = applyJournal(copy.path(), readDatabaseHeader(copy.path()).writeAheadLog);
        if (applied > 0)
            return cannotSettle(beside, applied, file);
        if (applied < 0 || !soundFileOfType(copy.path(), FileTypeOfPath(path)))
            return {JournalBeside::State::Foreign, beside.journal};
        if (::fsync(copy.handle()) != 0 && errno != EINVAL)
            return cannotSettle(beside, errno, file);
        QFile::setPermissions(copy.path(), QFile::permissions(file));
        if (const auto& observer = settleObserver())
            observer(file);

        const FolderReplaceLock lock(folder);
        if (busy())
            return {JournalBeside::State::Busy, beside.journal};
        if (foundNow(file) != found)
            continue; // settled or replaced by another program meanwhile
        if (!copy.renameOver(file, &err))
            return cannotSettle(beside, err, file);
        // What was applied goes, as it was found.
        RemoveEngineFile(journal, found.journal);
        RemoveEngineFile(log, found.log);
        if (found.log.plain)
            RemoveEngineFile(index, IdentityOf(index));
        return InspectJournalBeside(file);
    }
    // The file kept changing under the settle: someone is at work on it.
    return {JournalBeside::State::Busy, beside.journal};
}

void ObserveJournalSettle(std::function<void(const QString& file)> observer)
{
    settleObserver() = std::move(observer);
}

// ---------------------------------------------------------------- Statement

Statement::Statement(sqlite3* db, const QString& sql, DatabaseGuard* guard) : db_(db), guard_(guard)
{
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &stmt_, nullptr) != SQLITE_OK)
        fail(db, QStringLiteral("Cannot prepare \"%1\"").arg(sql));
}

Statement::~Statement()
{
    if (stmt_)
        sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_), guard_(other.guard_)
{
    other.stmt_ = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        if (stmt_)
            sqlite3_finalize(stmt_);
        db_ = other.db_;
        stmt_ = other.stmt_;
        guard_ = other.guard_;
        other.stmt_ = nullptr;
    }
    return *this;
}

Statement& Statement::bind(int position, double value)
{
    if (sqlite3_bind_double(stmt_, position, value) != SQLITE_OK)
        fail(db_, QStringLiteral("Cannot bind a value"));
    return *this;
}

Statement& Statement::bind(int position, std::int64_t value)
{
    if (sqlite3_bind_int64(stmt_, position, value) != SQLITE_OK)
        fail(db_, QStringLiteral("Cannot bind a value"));
    return *this;
}

Statement& Statement::bind(int position, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    if (sqlite3_bind_text(stmt_, position, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        fail(db_, QStringLiteral("Cannot bind a value"));
    return *this;
}

Statement& Statement::bindNull(int position)
{
    if (sqlite3_bind_null(stmt_, position) != SQLITE_OK)
        fail(db_, QStringLiteral("Cannot bind a value"));
    return *this;
}

Statement& Statement::bind(int position, const QVariant& value)
{
    if (!value.isValid())
        return bindNull(position);
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return bind(position, static_cast<std::int64_t>(value.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return bind(position, value.toDouble());
    default:
        return bind(position, value.toString());
    }
}

Statement& Statement::bindAll(const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
    return *this;
}

bool Statement::step()
{
    // A statement starting afresh gets the whole step allowance.
    if (guard_ && !sqlite3_stmt_busy(stmt_))
        guard_->used = 0;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(db_, QStringLiteral("Statement failed"));
}

void Statement::run()
{
    while (step()) {
    }
}

void Statement::reset()
{
    sqlite3_reset(stmt_);
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

QString Statement::columnName(int column) const { return QString::fromUtf8(sqlite3_column_name(stmt_, column)); }

int Statement::columnIndex(const QString& name) const
{
    const int n = columnCount();
    for (int i = 0; i < n; ++i)
        if (columnName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

QVariant Statement::value(int column) const
{
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_NULL: return QVariant();
    case SQLITE_INTEGER: return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt_, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt_, column));
    default: return QVariant(text(column));
    }
}

QVariant Statement::value(const QString& name) const
{
    const int column = columnIndex(name);
    if (column < 0)
        throw DatabaseError(QStringLiteral("Item not found in this collection: %1").arg(name));
    return value(column);
}

QString Statement::text(int column) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    const int n = sqlite3_column_bytes(stmt_, column);
    return p ? QString::fromUtf8(p, n) : QString();
}

bool Statement::number(int column, double& out) const
{
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: out = sqlite3_column_double(stmt_, column); return true;
    case SQLITE_TEXT: return parseNumber(text(column), out);
    default: return false;
    }
}

bool Statement::integer(int column, std::int64_t& out) const
{
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER: out = sqlite3_column_int64(stmt_, column); return true;
    case SQLITE_FLOAT:
    case SQLITE_TEXT: {
        double d = 0;
        if (!number(column, d) || std::fabs(d) > 9.0e15)
            return false;
        out = static_cast<std::int64_t>(std::nearbyint(d));
        return true;
    }
    default: return false;
    }
}

// ----------------------------------------------------------------- Database

Database::~Database() { close(); }

Database::Database(Database&& other) noexcept
    : db_(other.db_), path_(std::move(other.path_)), guard_(std::move(other.guard_))
{
    other.db_ = nullptr;
}

Database& Database::operator=(Database&& other) noexcept
{
    if (this != &other) {
        close();
        db_ = other.db_;
        path_ = std::move(other.path_);
        guard_ = std::move(other.guard_);
        other.db_ = nullptr;
    }
    return *this;
}

MissingFileError::MissingFileError(const QString& path)
    : DatabaseError(QStringLiteral("The file %1 cannot be found. It may have been deleted, moved or renamed.").arg(path))
{
}

void Database::open(const QString& path, Mode mode)
{
    close();
    // A save of several files killed half-way is finished (or undone) first,
    // so that the file read belongs with the others of its set.
    SettleInterruptedSaves(path);
    if (!QFileInfo(path).isFile())
        throw MissingFileError(path);
    // The engine would apply what lies beside the file on its first read,
    // whatever it is; settling first applies only the file's own, and also
    // clears an idle empty log, through which a connection would write. A
    // journal that a live writer holds is that writer's: the engine waits
    // for it.
    const JournalBeside beside = SettleJournal(path);
    if (beside.state != JournalBeside::State::None && beside.state != JournalBeside::State::Busy)
        throw ForeignJournalError(JournalBesideMessage(path, beside, QStringLiteral("read")), beside.journal);
    const int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = QStringLiteral("Cannot open '%1': %2")
                                    .arg(path, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        sqlite3_close(db);
        throw DatabaseError(message);
    }
    sqlite3_busy_timeout(db, 2000);
    // Nothing stored in the file runs with more rights than plain data: no
    // function with side effects from a view or trigger, no schema writes.
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // A double-quoted name is a name, never a text: without this, selecting
    // a field a damaged file lacks ("Title") would read the text "Title".
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    guard_ = std::make_unique<DatabaseGuard>();
    const qint64 size = QFileInfo(path).size();
    guard_->budget = kBaseStatementSteps +
                     std::min<std::int64_t>(size, std::numeric_limits<std::int64_t>::max() / (4 * kStepsPerFileByte)) *
                         kStepsPerFileByte;
    sqlite3_progress_handler(db, kProgressInterval, progressHandler, guard_.get());
    db_ = db;
    path_ = path;
    {
        const std::lock_guard<std::mutex> lock(openFilesMutex);
        openFiles().insert(resolvedPath(path));
    }
    try {
        // Reading the schema proves the file is a database. Data files hold
        // plain tables only: a view or a trigger (which would run its own
        // code on every read or write) or a virtual table makes the file
        // foreign, whatever its name.
        const QVariant foreign = scalar(QStringLiteral(
            "SELECT count(*) FROM sqlite_schema WHERE type IN ('view', 'trigger') "
            "OR (type = 'table' AND upper(substr(ltrim(sql), 1, 14)) = 'CREATE VIRTUAL')"));
        if (foreign.toLongLong() != 0)
            throw DatabaseError(QStringLiteral("'%1' holds views, triggers or virtual tables; no data file does.")
                                    .arg(path));
    } catch (...) {
        close();
        throw;
    }
}

void Database::close()
{
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        {
            const std::lock_guard<std::mutex> lock(openFilesMutex);
            auto& files = openFiles();
            const auto it = files.find(resolvedPath(path_));
            if (it != files.end())
                files.erase(it);
        }
        // A read-only connection of a file in write-ahead-log mode may not
        // remove the empty log and index it made.
        removeIdleLogFiles(path_);
    }
}

Statement Database::prepare(const QString& sql)
{
    if (!db_)
        throw DatabaseError(QStringLiteral("Database is not open"));
    return Statement(db_, sql, guard_.get());
}

void Database::execute(const QString& sql, const QVariantList& values)
{
    Statement st = prepare(sql);
    st.bindAll(values);
    st.run();
}

std::vector<QVariantList> Database::rows(const QString& sql, const QVariantList& values)
{
    Statement st = prepare(sql);
    st.bindAll(values);
    std::vector<QVariantList> result;
    const int n = st.columnCount();
    while (st.step()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.append(st.value(i));
        result.push_back(std::move(row));
    }
    return result;
}

QVariant Database::scalar(const QString& sql, const QVariantList& values)
{
    Statement st = prepare(sql);
    st.bindAll(values);
    return st.step() ? st.value(0) : QVariant();
}

bool Database::hasTable(const QString& table)
{
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = ?1"), {table})
               .toLongLong() > 0;
}

QStringList Database::fieldNames(const QString& table)
{
    QStringList names;
    Statement st = prepare(QStringLiteral("SELECT name FROM pragma_table_info(?1) ORDER BY cid"));
    st.bind(1, table);
    while (st.step())
        names << st.text(0);
    return names;
}

QString Database::fieldType(const QString& table, const QString& field)
{
    return scalar(QStringLiteral("SELECT type FROM pragma_table_info(?1) WHERE name = ?2"), {table, field})
        .toString()
        .toUpper();
}

void Database::begin() { execute(QStringLiteral("BEGIN IMMEDIATE")); }
void Database::commit() { execute(QStringLiteral("COMMIT")); }
bool Database::inTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

void Database::rollback()
{
    if (db_ && !sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

// -------------------------------------------------------------- Transaction

Transaction::Transaction(Database& db) : db_(db) { db_.begin(); }

Transaction::~Transaction()
{
    if (!done_)
        db_.rollback();
}

void Transaction::commit()
{
    db_.commit();
    done_ = true;
}

TransactionUnlessInOne::TransactionUnlessInOne(Database& db)
{
    if (!db.inTransaction())
        own_.emplace(db);
}

void TransactionUnlessInOne::commit()
{
    if (own_)
        own_->commit();
}

// ---------------------------------------------------------- ReadTransaction

ReadTransaction::ReadTransaction(Database& db) : db_(db) { db_.execute(QStringLiteral("BEGIN")); }

ReadTransaction::~ReadTransaction() { db_.rollback(); }
