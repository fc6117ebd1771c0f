#include "datafiles/JournalBeside.h"

#include "core/MessageService.h"
#include "datafiles/DataFileCheck.h"
#include "datafiles/Database.h"
#include "datafiles/EngineConnections.h"
#include "datafiles/FileLocks.h"
#include "datafiles/FileTemplates.h"
#include "datafiles/HiddenFiles.h"
#include "datafiles/LockWait.h"
#include "datafiles/WriteHooks.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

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

bool validPageSize(std::uint32_t size)
{
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

// What the database header of path says; pageSize 0 when it is no database.
struct DatabaseHeader {
    std::uint32_t pageSize = 0;
    bool writeAheadLog = false;
    std::uint32_t changeCounter = 0;
    // The size in pages as the engine takes it: the header's count while it
    // is valid (written by the commit that the change counter records), else
    // the file's size.
    std::uint32_t pageCount = 0;
    // The pages the file holds, by its size.
    qint64 pagesOnDisk = 0;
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
    header.pagesOnDisk = fileSize / std::max<std::uint32_t>(header.pageSize, 1);
    const std::uint32_t counted = bigEndian32(bytes, 28);
    header.pageCount = counted != 0 && bigEndian32(bytes, 92) == header.changeCounter
                           ? counted
                           : static_cast<std::uint32_t>(header.pagesOnDisk);
    return header;
}

DatabaseHeader readDatabaseHeader(const QString& path)
{
    return parseDatabaseHeader(FirstBytesOf(path, kDatabaseHeaderBytes, Links::Followed),
                               IdentityOf(path, Links::Followed).size);
}

// What a rollback journal holds: the number of every page it has an
// original of, and the original of page 1 (empty when it holds none). A
// journal is a run of segments, each a header (magic, record count, checksum
// nonce, original page count, sector size, page size) padded to the sector
// size, followed by its records (page number, the page, a checksum); a
// record count of 0 or 0xffffffff means "up to the end of the journal".
struct JournalPages {
    std::vector<std::uint32_t> numbers;
    QByteArray pageOne;
};

JournalPages journalPages(const QString& journal, std::uint32_t pageSize)
{
    JournalPages found;
    const PlainFile read(journal, O_RDONLY);
    if (!read.isOpen())
        return found;
    const int fd = read.fd();
    const qint64 size = IdentityOf(journal).size;
    const qint64 recordSize = qint64(pageSize) + 8;
    qint64 offset = 0;
    while (offset + kJournalHeaderBytes <= size) {
        const QByteArray header = BytesAt(fd, offset, kJournalHeaderBytes);
        if (header.size() < kJournalHeaderBytes ||
            !std::equal(std::begin(kJournalMagic), std::end(kJournalMagic),
                        reinterpret_cast<const unsigned char*>(header.constData())))
            break;
        const std::uint32_t sector = bigEndian32(header, 20);
        if (sector < std::uint32_t(kJournalHeaderBytes) || sector > 65536 || bigEndian32(header, 24) != pageSize)
            break;
        const std::uint32_t records = bigEndian32(header, 8);
        const qint64 start = offset + sector;
        const qint64 fitting = std::max<qint64>(0, (size - start) / recordSize);
        const qint64 count = records == 0 || records == 0xffffffffu ? fitting : std::min<qint64>(records, fitting);
        for (qint64 i = 0; i < count; ++i) {
            const qint64 at = start + i * recordSize;
            const QByteArray number = BytesAt(fd, at, 4);
            if (number.size() < 4)
                break;
            found.numbers.push_back(bigEndian32(number, 0));
            if (found.numbers.back() == 1 && found.pageOne.isEmpty())
                found.pageOne = BytesAt(fd, at + 4, pageSize);
        }
        if (count == fitting)
            break;
        // The next segment starts at the next sector boundary.
        const qint64 end = start + count * recordSize;
        offset = (end + sector - 1) / sector * sector;
    }
    if (found.pageOne.size() != qint64(pageSize))
        found.pageOne.clear();
    return found;
}

// Whether a hot journal can be the one of this file as it is now. The
// engine copies a page into the journal before it first changes it, and only
// pages within the file's size when the write began (the journal's original
// page count): page 1 among them once the write changes the header (the page
// count or the free-page list when the file grows or shrinks, and at the
// latest the change counter, which the engine raises whenever it writes page
// 1 back to the file, at every commit and when it spills page 1 from its
// cache before). So, of a write of this file that was killed:
// - every page of the journal lies within the original page count;
// - with no page 1 in the journal, it never changed page 1: the file's header
//   still counts the pages the journal started from (its header bytes 16-19),
//   and the file was never cut below them;
// - with page 1 in the journal and the file's change counter the same as
//   that copy's, it never wrote page 1 back: the file's page 1 is that copy,
//   byte for byte;
// - with the file's counter one above the copy's, it wrote page 1 (killed
//   during its commit, or after a spill).
// Anything else makes it the journal of another file or of another version
// of this one (a write to an earlier copy of it). What passes is not proved
// the file's own: two copies of one file edited alike have the same first
// page, and a write that changed values in place leaves no first page at all.
enum class Fit { No, PageCounts, FirstPage };

Fit journalFitsFile(const QString& journal, const QByteArray& journalHeader, const QString& file,
                    const DatabaseHeader& header)
{
    const std::uint32_t original = bigEndian32(journalHeader, 16);
    const JournalPages pages = journalPages(journal, header.pageSize);
    for (const std::uint32_t number : pages.numbers)
        if (number == 0 || number > original)
            return Fit::No;
    if (pages.pageOne.isEmpty())
        return original == header.pageCount && header.pagesOnDisk >= original ? Fit::PageCounts : Fit::No;
    const DatabaseHeader before = parseDatabaseHeader(pages.pageOne, 0);
    if (before.pageSize != header.pageSize || before.pageCount != original)
        return Fit::No;
    if (before.changeCounter == header.changeCounter)
        return FirstBytesOf(file, header.pageSize, Links::Followed) == pages.pageOne ? Fit::FirstPage : Fit::No;
    return before.changeCounter + 1 == header.changeCounter ? Fit::FirstPage : Fit::No;
}

QString resolvedPath(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// Anything but a plain file under a journal's name (a folder, a link, a
// FIFO): the engine would fail on it with a bare input and output error,
// follow it, or wait on it for ever.
bool isObstacle(const QString& path)
{
    const FileIdentity found = IdentityOf(path);
    return found.exists && !found.plain;
}

// ------------------------------------------------ the engine's connections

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

// An empty log, or the index of a file in write-ahead-log mode without its
// log, beside file (resolved), which nothing else lies beside: a read-only
// connection of such a file leaves them, and may not remove them. The
// engine opens the file through its log and, as the last connection of it,
// removes both on its close; while any other connection has it open, it
// leaves them to that one. The program never removes them itself: a
// connection that opened the file meanwhile would commit into a log no
// longer named.
void releaseIdleLogOf(const QString& file)
{
    const FileIdentity log = IdentityOf(LogOf(file));
    const FileIdentity index = IdentityOf(LogIndexOf(file));
    const bool idle = log.exists ? log.plain && log.size == 0
                                 : index.plain && readDatabaseHeader(file).writeAheadLog;
    if (!idle || !IdentityOf(file).plain || EngineUseOf(file) != EngineUse::None)
        return;
    const ReadingWriter last(file);
}
} // namespace

void ReleaseIdleLog(const QString& path)
{
    const QString file = resolvedPath(path);
    if ((IdentityOf(LogOf(file)).exists || IdentityOf(LogIndexOf(file)).exists) &&
        InspectJournalBeside(file).state == JournalBeside::State::None)
        releaseIdleLogOf(file);
}

// ------------------------------------------------------------ inspection// ------------------------------------------------------------ inspection

JournalBeside InspectJournalBeside(const QString& path)
{
    // The engine looks for the journal beside the file a link points to.
    const QString file = resolvedPath(path);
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
    // the journal beside an empty file.
    if (!fileIsDatabase && IdentityOf(file).plain)
        return {JournalBeside::State::Foreign, journalHasContent ? journal : log};
    JournalBeside pending;

    if (logHasContent) {
        const QByteArray logHeader = FirstBytesOf(log, kLogHeaderBytes);
        const bool isLog = logHeader.size() == kLogHeaderBytes && (bigEndian32(logHeader, 0) & ~1u) == kLogMagic &&
                           validPageSize(bigEndian32(logHeader, 8));
        if (!isLog)
            return {JournalBeside::State::Foreign, log};
        if (fileIsDatabase && (!header.writeAheadLog || bigEndian32(logHeader, 8) != header.pageSize))
            return {JournalBeside::State::Foreign, log};
        pending = {JournalBeside::State::Pending, log};
    }
    if (journalHasContent) {
        const QByteArray journalHeader = FirstBytesOf(journal, kJournalHeaderBytes);
        // A journal whose first byte is 0 is not hot: the engine ignores it
        // (an outside tool in PERSIST mode leaves it so after every commit).
        if (!journalHeader.isEmpty() && journalHeader[0] != '\0') {
            const bool isJournal = journalHeader.size() == kJournalHeaderBytes &&
                                   std::equal(std::begin(kJournalMagic), std::end(kJournalMagic),
                                              reinterpret_cast<const unsigned char*>(journalHeader.constData())) &&
                                   validPageSize(bigEndian32(journalHeader, 24));
            if (!isJournal)
                return {JournalBeside::State::Foreign, journal};
            Fit fit = Fit::PageCounts;
            if (fileIsDatabase && (bigEndian32(journalHeader, 24) != header.pageSize ||
                                   (fit = journalFitsFile(journal, journalHeader, file, header)) == Fit::No))
                return {JournalBeside::State::Foreign, journal};
            pending = {JournalBeside::State::Pending, journal};
            pending.firstPageFits = fit == Fit::FirstPage;
        }
    }
    return pending;
}

// ------------------------------------------------------------- messages

namespace {
QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Said of every journal that may hold the file's last complete state: the
// engine needs it to undo the interrupted write, and nothing else can.
QString keepJournal(const QString& journal)
{
    return QStringLiteral(" %1 must stay beside the file: it holds the file's last complete state.")
        .arg(native(journal));
}

// The names tried for the copies a settle keeps: "T.before-recovery", then
// "T.before-recovery-2" up to this number.
constexpr int kKeptNames = 1000;

bool diskFull(int err)
{
#ifdef EDQUOT
    if (err == EDQUOT)
        return true;
#endif
    return err == ENOSPC;
}

// What lies under a name that must be a plain file.
QString obstacleKind(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink() ? QStringLiteral("a folder") : QStringLiteral("not a plain file");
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
    // A wait the user cancelled, and a wait for the program's own work, say so
    // whatever was waited for.
    const bool waited = beside.state == JournalBeside::State::Busy || beside.state == JournalBeside::State::Reading;
    if (waited && beside.cancelled)
        return QStringLiteral("The file %1 was not %2: the wait for %3 to let go of it was cancelled.")
            .arg(file, verb,
                 beside.ours ? QStringLiteral("this program's own work on it") : QStringLiteral("another program"));
    if (waited && beside.ours)
        return QStringLiteral("The file %1 cannot be %2 now: this program is still at work on it (a window reads it "
                              "or computes from it). Please try again once that work is done.")
            .arg(file, verb);
    switch (beside.state) {
    case JournalBeside::State::None:
        return {};
    case JournalBeside::State::Foreign:
        // Its header, or what it makes of the file, proves it another file's.
        return QStringLiteral("The file %1 cannot be %3 while %2, which does not belong to it, lies beside it. "
                              "Please move %2 elsewhere and try again.")
            .arg(file, journal, verb);
    case JournalBeside::State::Obstacle: {
        // The engine's names end so; any other is the program's lock.
        const bool engines = beside.journal.endsWith(QLatin1String("-journal")) ||
                             beside.journal.endsWith(QLatin1String("-wal")) ||
                             beside.journal.endsWith(QLatin1String("-shm"));
        return QStringLiteral("The file %1 cannot be %3 while %2, which is %4, lies beside it: %5 under that name. "
                              "Please rename %2 or move it elsewhere and try again.")
            .arg(file, journal, verb, obstacleKind(beside.journal),
                 engines ? QStringLiteral("the database engine keeps the file's journal")
                         : QStringLiteral("the program keeps the lock of the folder"));
    }
    case JournalBeside::State::Protected:
        return interrupted + QStringLiteral(", and %1 is write-protected.").arg(native(beside.blocker)) +
               keepJournal(beside.journal) +
               QStringLiteral(" Please allow changes to %1 and try again.").arg(native(beside.blocker));
    case JournalBeside::State::Unsettled:
        if (beside.error == EEXIST)
            return interrupted +
                   QStringLiteral(", and the file and %1 must first be kept as they are, but no name is free for the "
                                  "copies: %2 and every name numbered after it up to %3 are taken.")
                       .arg(journal, native(beside.blocker), native(beside.blocker + QStringLiteral("-%1").arg(kKeptNames))) +
                   keepJournal(beside.journal) + QStringLiteral(" Please move some of them elsewhere and try again.");
        if (diskFull(beside.error))
            return interrupted + QStringLiteral(", and the disk is full.") + keepJournal(beside.journal) +
                   QStringLiteral(" Please make room on the disk and try again.");
        return interrupted +
               QStringLiteral(", and it could not be undone (%1).")
                   .arg(QString::fromLocal8Bit(std::strerror(beside.error))) +
               keepJournal(beside.journal) + QStringLiteral(" Please try again.");
    case JournalBeside::State::Busy: {
        const QString doing = beside.readersOnly ? QStringLiteral("has it open") : QStringLiteral("is writing it");
        if (beside.journal.isEmpty())
            return QStringLiteral("The file %1 cannot be %2 while another program %3. Please close that program and "
                                  "try again.")
                .arg(file, verb, doing);
        return QStringLiteral("The file %1 cannot be %3 while another program %4 (%2 lies beside it and must stay "
                              "there). Please close that program and try again.")
            .arg(file, journal, verb, doing);
    }
    case JournalBeside::State::Reading:
        if (beside.journal.isEmpty())
            return QStringLiteral("The file %1 cannot be %2 now: another program is reading it. Close the other "
                                  "program or try again.")
                .arg(file, verb);
        return QStringLiteral("The file %1 cannot be %3 now: another program is reading it (%2 lies beside it). Close "
                              "the other program or try again.")
            .arg(file, journal, verb);
    case JournalBeside::State::Pending:
        break;
    }
    if (QFileInfo(path).isFile())
        return interrupted + QLatin1Char('.') + keepJournal(beside.journal) + QStringLiteral(" Please try again.");
    // Its file is gone: the journal may yet be needed, once the file is back.
    return QStringLiteral("The file %1 cannot be %3: %2 beside it holds an interrupted write to a file of that name, "
                          "which is not there to have it undone. %2 must stay where it is: it may hold that file's "
                          "last complete state. Please choose another name, or put the file back and try again.")
        .arg(file, journal, verb);
}

// --------------------------------------------------------------- settle

namespace {
bool writeProtected(const QString& path)
{
    const QFileInfo info(path);
    return !info.isWritable() ||
           !(info.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

// applyJournal: the engine found what lay beside the file no journal of it.
constexpr int kNotItsJournal = -1;
// applyJournal: the file at the name is no longer the one found.
constexpr int kFileReplaced = -2;

// The journal or log beside a database file applied to it by the engine, as
// a read-write connection does on its first read (with writeAheadLog, the log
// checked into the file): 0 when nothing is left to apply, kNotItsJournal
// when the engine finds it no journal of the file (or the file damaged by
// it), EBUSY when another connection holds the file beyond the engine's
// wait, else the system's error number that stopped it (a full disk). With
// found, only while the name still leads to that file (kFileReplaced).
int applyJournal(const QString& file, bool writeAheadLog, const FileIdentity* found = nullptr)
{
    EngineConnection connection;
    int rc = connection.openUntrusted(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    if (rc == SQLITE_OK && found &&
        (connection.file().device != found->device || connection.file().inode != found->inode))
        return kFileReplaced;
    sqlite3* db = connection.handle();
    int systemError = 0;
    if (rc == SQLITE_OK) {
        connection.waitAsTheEngineWaits();
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK && writeAheadLog)
            rc = sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK && db)
        systemError = sqlite3_system_errno(db);
    // The last connection to close checks the log in and removes it.
    const bool closed = connection.close();
    if ((rc & 0xff) == SQLITE_BUSY)
        return EBUSY;
    if (rc == SQLITE_FULL)
        return ENOSPC;
    if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB)
        return kNotItsJournal;
    if (rc != SQLITE_OK)
        return systemError != 0 ? systemError : EIO;
    if (!closed)
        return EIO;
    return IdentityOf(JournalOf(file)).size == 0 && IdentityOf(LogOf(file)).size == 0 ? 0 : kNotItsJournal;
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

// The digest of every byte of a file; empty when it cannot be read.
QByteArray contentDigest(const QString& path)
{
    const PlainFile read(path, O_RDONLY);
    if (!read.isOpen())
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    constexpr qint64 kChunk = 1 << 20;
    for (qint64 at = 0;; at += kChunk) {
        const QByteArray bytes = read.bytesAt(at, kChunk);
        hash.addData(bytes);
        if (bytes.size() < kChunk)
            break;
    }
    return hash.result();
}

// The file and the journal and log beside it, as found.
struct Found {
    FileIdentity file;
    FileIdentity journal;
    FileIdentity log;
    bool operator==(const Found&) const = default;
};

Found foundNow(const QString& file)
{
    return {IdentityOf(file), IdentityOf(JournalOf(file)), IdentityOf(LogOf(file))};
}

// A settle stopped by the file system: the folder's rights, a full disk, a
// connection of another program that holds the file.
JournalBeside cannotSettle(const JournalBeside& beside, int err, const QString& file)
{
    if (err == EACCES || err == EPERM || err == EROFS)
        return {JournalBeside::State::Protected, beside.journal, QFileInfo(file).absolutePath()};
    if (err == EBUSY)
        return {JournalBeside::State::Busy, beside.journal};
    JournalBeside unsettled(JournalBeside::State::Unsettled, beside.journal);
    unsettled.error = err;
    if (err == EEXIST)
        unsettled.blocker = file + QStringLiteral(".before-recovery");
    return unsettled;
}

// A pending journal that another program's connection holds back: a reader
// of the file, whose read lock keeps the engine from undoing a hot journal,
// or a writer, whose journal or log it is.
JournalBeside heldBack(const JournalBeside& beside, EngineUse use, const QString& file)
{
    if (use == EngineUse::Reading && beside.journal == JournalOf(file))
        return {JournalBeside::State::Reading, beside.journal};
    JournalBeside busy(JournalBeside::State::Busy, beside.journal);
    busy.readersOnly = use == EngineUse::Reading;
    busy.ours = use == EngineUse::Ours;
    return busy;
}

std::function<void(SettleStep, const QString&)>& settleObserver()
{
    static std::function<void(SettleStep, const QString&)> observer;
    return observer;
}

void observe(SettleStep step, const QString& file)
{
    if (const auto& observer = settleObserver())
        observer(step, file);
}

// How often a settle starts again when the file or its journal changed
// under it (another program settled or replaced it) before it gives way.
constexpr int kSettleAttempts = 5;

// The file and its journal and log as they were found, kept beside the file
// under names that no file had (empty: not kept).
struct Kept {
    QString file;
    QString journal;
    QString log;
    FileIdentity fileMade;
    FileIdentity journalMade;
    FileIdentity logMade;
};

// The copies a settle that did not go through had kept, while they are still
// the files it made.
void discardKept(const Kept& kept)
{
    for (const auto& [name, made] : {std::pair{kept.journal, kept.journalMade}, std::pair{kept.log, kept.logMade},
                                     std::pair{kept.file, kept.fileMade}})
        if (!name.isEmpty() && made.plain && IdentityOf(name) == made)
            ::unlink(QFile::encodeName(name).constData());
}

// Copies the file and the journal and the log beside it that are applied
// (the file's as found) to names of their own: "T.before-recovery" with
// "T.before-recovery.journal" and "T.before-recovery.wal", numbered from 2
// when any of them is taken. Each copy is complete and on the disk before it
// takes its name, which it takes only while no file has it. 0, -1 when the
// file or a journal changed meanwhile, or the system's error number (EEXIST:
// every name is taken).
int keepAsFound(const QString& file, bool journalApplied, bool logApplied, const Found& found, Kept* kept)
{
    const QString sources[3] = {file, journalApplied ? JournalOf(file) : QString(), logApplied ? LogOf(file) : QString()};
    const QString extensions[3] = {QString(), QStringLiteral(".journal"), QStringLiteral(".wal")};
    BuildingFile copies[3];
    for (int k = 0; k < 3; ++k) {
        if (sources[k].isEmpty())
            continue;
        int err = 0;
        if (!copies[k].create(file, &err))
            return err;
        if ((err = copies[k].copyFrom(sources[k])) == 0 && ::fsync(copies[k].handle()) != 0 && errno != EINVAL)
            err = errno;
        if (err != 0)
            return foundNow(file) == found ? err : -1; // gone or changed meanwhile: settled by another
        QFile::setPermissions(copies[k].path(), QFile::permissions(sources[k]));
    }
    if (foundNow(file) != found)
        return -1;
    for (int n = 1; n <= kKeptNames; ++n) {
        const QString name =
            file + QStringLiteral(".before-recovery") + (n > 1 ? QStringLiteral("-%1").arg(n) : QString());
        bool taken = false;
        for (int k = 0; k < 3; ++k)
            taken = taken || (!sources[k].isEmpty() && IdentityOf(name + extensions[k]).exists);
        if (taken)
            continue;
        Kept made;
        QString* names[3] = {&made.file, &made.journal, &made.log};
        FileIdentity* identities[3] = {&made.fileMade, &made.journalMade, &made.logMade};
        int err = 0;
        for (int k = 0; k < 3 && err == 0; ++k) {
            if (sources[k].isEmpty())
                continue;
            if (!copies[k].renameToNewName(name + extensions[k], &err))
                break;
            *names[k] = name + extensions[k];
            *identities[k] = IdentityOf(*names[k]);
        }
        if (err == 0) {
            *kept = made;
            return 0;
        }
        discardKept(made);
        if (err != EEXIST)
            return err;
    }
    return EEXIST;
}

// What a settle found the journal and the log to have changed in the file,
// and what it kept.
struct Settled {
    QString journal; // the journal applied (empty: none)
    QString log;     // the log applied (empty: none)
    bool journalChanged = false;
    bool logChanged = false;
    bool firstPageFits = false;
};

// What the user is told once a settle is done: what lay beside the file,
// what was done with it, what was kept, and which copy to go back to in
// which case.
QString settledMessage(const QString& file, const Settled& settled, const Kept& kept)
{
    const QString F = native(file), J = native(settled.journal), L = native(settled.log), K = native(kept.file);
    const bool journal = !settled.journal.isEmpty(), log = !settled.log.isEmpty();
    QString text = journal && log ? QStringLiteral("The file %1 was found with %2 and %3 beside it.").arg(F, J, L)
                                  : QStringLiteral("The file %1 was found with %2 beside it.").arg(F, journal ? J : L);
    if (journal)
        text += settled.journalChanged
                    ? QStringLiteral(" A write to it had been interrupted; the write was undone with %1, as the "
                                     "database engine would have done.")
                          .arg(J)
                    : QStringLiteral(" A write to it had been interrupted before it changed the file; %1 was "
                                     "removed, as the database engine would have done.")
                          .arg(J);
    if (log)
        text += settled.logChanged
                    ? QStringLiteral(" %1 held changes that another program had committed to the file and not yet "
                                     "written into it; they were written into the file, as the database engine would "
                                     "have done.")
                          .arg(L)
                    : QStringLiteral(" %1 held no committed change; nothing of it was written into the file, and it "
                                     "was removed.")
                          .arg(L);
    QStringList keptNames = {QStringLiteral("the file as it was found as %1").arg(K)};
    if (journal)
        keptNames << QStringLiteral("%1 as %2").arg(J, native(kept.journal));
    if (log)
        keptNames << QStringLiteral("%1 as %2").arg(L, native(kept.log));
    const QString lastKept = keptNames.takeLast();
    text += QStringLiteral(" Kept beside it are ") +
            (keptNames.isEmpty() ? lastKept : keptNames.join(QStringLiteral(", ")) + QStringLiteral(" and ") + lastKept) +
            QLatin1Char('.');
    if (!settled.journalChanged && !settled.logChanged)
        return text + QStringLiteral(" %1 holds the same as %2.").arg(F, K);
    if (settled.journalChanged) {
        if (settled.firstPageFits)
            return text + QStringLiteral(" %1 fits the file in every check the files allow: it was the file's own, so "
                                         "%2 now holds its last complete state, and %3, the file half written, is not "
                                         "a file to go back to.")
                              .arg(J, F, K);
        return text + QStringLiteral(" Whether %1 was this file's own cannot be told from the files. If it was, %2 now "
                                     "holds its last complete state, and %3 is the file half written. If %2 does not "
                                     "hold what you expect, %1 was not its own: close %2 and put %3 in its place, "
                                     "without %4.")
                          .arg(J, F, K, native(kept.journal));
    }
    return text + QStringLiteral(" Whether %1 was this file's own cannot be told from the files. If %2 does not hold "
                                 "what you expect, close it and put %3 in its place, without %4: %3 is the file "
                                 "without the changes %1 held.")
                      .arg(L, F, K, native(kept.log));
}

// Says once what a settle did; on the window thread.
void tellSettled(const QString& text)
{
    const auto show = [text] {
        ShowMessage(text, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Interrupted Write Finished"));
    };
    if (OnWindowThread())
        show();
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), show, Qt::QueuedConnection);
}

// Applies the journal (copied beside the copy) and then the log found
// beside file to its copy, saying what each changed; 0, or applyJournal's
// failure, or the system's error number of the log's copy.
int applyToCopy(BuildingFile& copy, const QString& file, bool journal, bool log, Settled* settled)
{
    QByteArray digest = contentDigest(copy.path());
    if (journal) {
        const int applied = applyJournal(copy.path(), false);
        if (applied != 0)
            return applied;
        const QByteArray after = contentDigest(copy.path());
        settled->journalChanged = after != digest;
        digest = after;
    }
    if (log) {
        // The engine applies the journal first and the log after: so does the copy.
        if (const int err = copy.copyBeside(LogOf(file), QStringLiteral("-wal")); err != 0)
            return err;
        const int applied = applyJournal(copy.path(), true);
        if (applied != 0)
            return applied;
        settled->logChanged = contentDigest(copy.path()) != digest;
    }
    return 0;
}
} // namespace

// A hot journal or a log with content beside a data file comes from a write
// that was killed (another program's, or a change in place of this one), or
// was put there by someone. Whoever left it, the engine would apply it on
// the next read without asking whose it is, and a journal of another database with the same page
// size (every template has 4096, as has the engine's default) would make the
// file that database; one of another copy of the same file would mix the two
// without a trace. So it is applied to a copy of the file first, and only
// when the copy proves to be a sound file of its type does the engine apply
// it to the file itself; the file and the journal as they were are kept
// first, and the user is told.
//
// The file itself is settled by the engine, in place, as any program of the
// engine would on its next read: under the engine's own locks (its exclusive
// lock while it undoes a journal), so that no other program's connection
// reads or writes the file half settled, and every name of the file holds
// the same. The engine undoes a journal all or nothing: a kill half-way
// leaves the journal beside the file to be undone again.
//
// The copy is a building file of the file (HiddenFiles.h), locked while the
// settle runs, so that no other process takes it for a killed save's. The
// journal is applied to the file only while the file and its journals are
// those the copy was made from, and nobody holds the file: another process
// may have settled the file meanwhile, or put a new file in its place. Then
// the copies kept go and all starts again.
JournalBeside SettleJournal(const QString& path)
{
    const QString file = resolvedPath(path);
    const QString folder = QFileInfo(file).absolutePath();
    const QString journal = JournalOf(file);
    const QString log = LogOf(file);
    JournalBeside beside;
    for (int attempt = 0; attempt < kSettleAttempts; ++attempt) {
        const Found found = foundNow(file);
        beside = InspectJournalBeside(file);
        // What was found is said only of the file and journal it was found
        // of: another process may have settled or replaced them meanwhile.
        const auto said = [&](const JournalBeside& outcome) {
            return foundNow(file) == found ? outcome : JournalBeside();
        };
        if (beside.state == JournalBeside::State::None)
            releaseIdleLogOf(file);
        const bool applicable =
            beside.state == JournalBeside::State::Pending || beside.state == JournalBeside::State::Foreign;
        const EngineUse use = applicable ? EngineUseOf(file) : EngineUse::None;
        // A journal that a live connection is writing is that connection's,
        // whatever it looks like half-written: not to be touched, nor moved.
        if (beside.state == JournalBeside::State::Foreign && (use == EngineUse::Writing || use == EngineUse::Ours)) {
            beside = {JournalBeside::State::Busy, beside.journal};
            beside.ours = use == EngineUse::Ours;
        }
        if (beside.state != JournalBeside::State::Pending || !found.file.plain) {
            const JournalBeside outcome = said(beside);
            if (outcome.state == beside.state)
                return beside;
            continue;
        }
        // A connection that holds the file is at work on it: the journal is
        // that connection's, or it holds the engine back from undoing it.
        if (use != EngineUse::None) {
            if (said(beside).state == JournalBeside::State::None)
                continue;
            return heldBack(beside, use, file);
        }
        JournalBeside blocked;
        for (const QString& protectedOne : {beside.journal, file, folder})
            if (blocked.state == JournalBeside::State::None && writeProtected(protectedOne))
                blocked = {JournalBeside::State::Protected, beside.journal, protectedOne};
        if (blocked.state != JournalBeside::State::None) {
            if (said(blocked).state == JournalBeside::State::None)
                continue;
            return blocked;
        }

        // What is applied: a hot journal (first byte not 0) and a log with content.
        const bool journalApplied = found.journal.size > 0 && FirstBytesOf(journal, 1) != QByteArray(1, '\0');
        const bool logApplied = found.log.size > 0;
        BuildingFile copy;
        int err = 0;
        if (!copy.create(file, &err))
            return cannotSettle(beside, err, file);
        err = copy.copyFrom(file);
        if (err == 0 && journalApplied)
            err = copy.copyBeside(journal, QStringLiteral("-journal"));
        Settled settled;
        settled.journal = journalApplied ? journal : QString();
        settled.log = logApplied ? log : QString();
        settled.firstPageFits = beside.firstPageFits;
        const int applied = err != 0 ? err : applyToCopy(copy, file, journalApplied, logApplied, &settled);
        if (foundNow(file) != found)
            continue; // written while it was copied
        if (applied > 0)
            return cannotSettle(beside, applied, file);
        if (applied < 0 || !soundFileOfType(copy.path(), FileTypeOfPath(path)))
            return {JournalBeside::State::Foreign, beside.journal};
        observe(SettleStep::CopyReady, file);

        Kept kept;
        err = keepAsFound(file, journalApplied, logApplied, found, &kept);
        if (err < 0)
            continue;
        if (err > 0)
            return cannotSettle(beside, err, file);
        // The last check: the files are still as found, and nobody holds them.
        if (foundNow(file) != found) {
            discardKept(kept);
            continue;
        }
        if (const EngineUse now = EngineUseOf(file); now != EngineUse::None) {
            discardKept(kept);
            return heldBack(beside, now, file);
        }
        observe(SettleStep::Checked, file);
        const int inPlace = applyJournal(file, logApplied || readDatabaseHeader(file).writeAheadLog, &found.file);
        if (inPlace != 0) {
            // Replaced by another program meanwhile, or held: nothing applied.
            const bool unchanged = foundNow(file) == found;
            if (inPlace == kFileReplaced || unchanged)
                discardKept(kept);
            if (inPlace == kFileReplaced || !unchanged)
                continue;
            if (inPlace == EBUSY || inPlace == kNotItsJournal)
                return heldBack(beside, EngineUseOf(file) == EngineUse::Reading ? EngineUse::Reading : EngineUse::Writing,
                                file);
            return cannotSettle(beside, inPlace, file);
        }
        tellSettled(settledMessage(file, settled, kept));
        return InspectJournalBeside(file);
    }
    // The file kept changing under the settle: someone is at work on it.
    return {JournalBeside::State::Busy, beside.journal};
}

JournalBeside SettleJournalWaiting(const QString& path, bool writerAtWork)
{
    std::optional<LockWait> wait;
    for (;;) {
        JournalBeside beside = SettleJournal(path);
        const bool heldBack = beside.state == JournalBeside::State::Reading ||
                              (beside.state == JournalBeside::State::Busy && (!writerAtWork || beside.ours));
        if (!heldBack)
            return beside;
        if (!wait)
            wait.emplace(beside.ours ? QStringLiteral("this program's own work on the file %1 to end").arg(native(path))
                                     : QStringLiteral("another program to let go of the file %1").arg(native(path)),
                         EnginePatience());
        if (!wait->pause()) {
            beside.cancelled = wait->cancelled();
            return beside;
        }
    }
}

void ObserveJournalSettle(std::function<void(SettleStep, const QString&)> observer)
{
    settleObserver() = std::move(observer);
}
