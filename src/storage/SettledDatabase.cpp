#include "storage/SettledDatabase.h"

#include "storage/EngineConnections.h"
#include "storage/EngineFailures.h"
#include "storage/FileIdentity.h"
#include "storage/FilePaths.h"
#include "storage/StorageMessages.h"

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>

namespace {
// The journal or log that lies beside a file another program is writing
// (empty when none does), as the messages name it.
QString journalOfWriter(const QString& path)
{
    const QString file = QFileInfo(path).canonicalFilePath();
    for (const QString& name : {JournalOf(file), LogOf(file)})
        if (!file.isEmpty() && IdentityOf(name).size > 0)
            return name;
    return {};
}

// A failure of the engine on the file of guard. The file locked by a
// connection of another program past the wait is said so, in the words a
// save refused for that reason uses, never in the engine's; so is a hot
// journal that the engine may not undo for a read-only connection, while
// another program reads the file or since it came after the settle.
[[noreturn]] void fail(sqlite3* db, const DatabaseGuard* guard, const QString& what)
{
    const QString verb = guard ? guard->verb : QString();
    if (db && guard && (sqlite3_errcode(db) & 0xff) == SQLITE_BUSY) {
        // A write transaction of this connection that cannot commit waits on
        // readers (the engine's write lock is ours, and its journal); else on
        // another writer.
        const bool committing = sqlite3_txn_state(db, "main") == SQLITE_TXN_WRITE;
        JournalBeside busy = committing ? JournalBeside(JournalBeside::State::Reading, QString())
                                        : JournalBeside(JournalBeside::State::Busy, journalOfWriter(guard->path));
        if (guard->connection) {
            busy.cancelled = guard->connection->waitCancelled();
            busy.ours = guard->connection->fileSharedInProcess();
        }
        throw FileBusyError(JournalBesideMessage(guard->path, busy, verb), busy.journal);
    }
    if (db && guard && sqlite3_extended_errcode(db) == SQLITE_READONLY_ROLLBACK) {
        const JournalBeside held(JournalBeside::State::Busy, JournalOf(QFileInfo(guard->path).canonicalFilePath()));
        throw FileBusyError(JournalBesideMessage(guard->path, held, verb), held.journal);
    }
    if (!db)
        throw DatabaseError(what);
    // Told in plain words, naming the file and what keeps the program from
    // it; the statement that failed is the program's own business.
    if (guard)
        throw DatabaseError(sqlite3_extended_errcode(db), EngineSystemErrno(db), guard->path, verb,
                            QString::fromUtf8(sqlite3_errmsg(db)));
    throw DatabaseError(what + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db)),
                        sqlite3_extended_errcode(db), EngineSystemErrno(db));
}

// No plain file to open at path: gone, or behind a folder the program may
// not enter (the lookup refused, not the file missing).
[[noreturn]] void failNoFile(const QString& path)
{
    if (const QString folder = ClosedFolderOnPath(path); !folder.isEmpty())
        throw ClosedFolderError(path, folder);
    throw MissingFileError(path);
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

DatabaseError::DatabaseError(const QString& message, int engineCode, int systemErrno)
    : std::runtime_error(message.toStdString()), engineCode_(engineCode)
{
    // The engine keeps the system's error number of its last failed call of
    // the system: it belongs to a failure to open or read, to no other.
    const int primary = engineCode & 0xff;
    systemErrno_ = primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR ? systemErrno : 0;
    kind_ = KindOfEngineCodes(engineCode, systemErrno_);
}

namespace {
// What a failure of the engine on the file at path says: the cause named,
// or the damaged-file message, or the engine's word for a statement it
// refused or stopped (never the statement).
QString engineFailureMessage(const QString& path, const QString& verb, int engineCode, const QString& engineText,
                             const EngineFailureCause& found)
{
    using Kind = DatabaseError::Kind;
    const QString file = QDir::toNativeSeparators(path);
    const QString action = SaidVerb(verb.isEmpty() ? QStringLiteral("read") : verb);
    if (!found.cause.isEmpty())
        return QStringLiteral("The file %1 cannot be %2: %3.").arg(file, action, found.cause);
    if (found.kind == Kind::NotADatabase || found.kind == Kind::Damaged)
        return CorruptedFileMessage(path);
    if ((engineCode & 0xff) == SQLITE_INTERRUPT)
        return QStringLiteral("The file %1 cannot be %2: a statement on it ran far longer than the file's size can "
                              "explain, and was stopped.")
            .arg(file, action);
    const QString said = engineText.isEmpty() ? QString::fromUtf8(sqlite3_errstr(engineCode)) : engineText;
    if (found.kind == Kind::Refused)
        return QStringLiteral("The file %1 cannot be %2: the database engine refused a statement on it (%3).")
            .arg(file, action, said);
    return QStringLiteral("The file %1 cannot be %2: the database engine stopped (%3).").arg(file, action, said);
}
} // namespace

DatabaseError::DatabaseError(int engineCode, int systemErrno, const QString& path, const QString& verb,
                             const QString& engineText)
    : DatabaseError(QString(), engineCode, systemErrno)
{
    const EngineFailureCause found = EngineFailureOn(path, engineCode, systemErrno_);
    kind_ = found.kind;
    cause_ = found.cause;
    static_cast<std::runtime_error&>(*this) =
        std::runtime_error(engineFailureMessage(path, verb, engineCode, engineText, found).toStdString());
}

QString QuoteIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// ---------------------------------------------------------------- Statement

Statement::Statement(sqlite3* db, const QString& sql, DatabaseGuard* guard) : db_(db), guard_(guard)
{
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &stmt_, nullptr) != SQLITE_OK)
        fail(db, guard, QStringLiteral("Cannot prepare \"%1\"").arg(sql));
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
        fail(db_, guard_, QStringLiteral("Cannot bind a value"));
    return *this;
}

Statement& Statement::bind(int position, std::int64_t value)
{
    if (sqlite3_bind_int64(stmt_, position, value) != SQLITE_OK)
        fail(db_, guard_, QStringLiteral("Cannot bind a value"));
    return *this;
}

Statement& Statement::bind(int position, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    if (sqlite3_bind_text(stmt_, position, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        fail(db_, guard_, QStringLiteral("Cannot bind a value"));
    return *this;
}

Statement& Statement::bindNull(int position)
{
    if (sqlite3_bind_null(stmt_, position) != SQLITE_OK)
        fail(db_, guard_, QStringLiteral("Cannot bind a value"));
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
    fail(db_, guard_, QStringLiteral("Statement failed"));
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
        throw DatabaseError(QStringLiteral("Item not found in this collection: %1").arg(name),
                            DatabaseError::Kind::Refused);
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

// ---------------------------------------------------------- SettledDatabase

SettledDatabase::~SettledDatabase() { close(); }

SettledDatabase::SettledDatabase(SettledDatabase&& other) noexcept
    : connection_(std::move(other.connection_)), path_(std::move(other.path_)), guard_(std::move(other.guard_))
{
    if (guard_)
        guard_->connection = &connection_;
}

SettledDatabase& SettledDatabase::operator=(SettledDatabase&& other) noexcept
{
    if (this != &other) {
        close();
        connection_ = std::move(other.connection_);
        path_ = std::move(other.path_);
        guard_ = std::move(other.guard_);
        if (guard_)
            guard_->connection = &connection_;
    }
    return *this;
}

MissingFileError::MissingFileError(const QString& path)
    : DatabaseError(QStringLiteral("The file %1 cannot be found. It may have been deleted, moved or renamed.").arg(path),
                    Kind::Missing)
{
}

ClosedFolderError::ClosedFolderError(const QString& path, const QString& folder)
    : DatabaseError(QStringLiteral("Cannot open '%1': the folder '%2' may not be entered").arg(path, folder),
                    Kind::ClosedFolder),
      folder_(folder)
{
}

QString SettledDatabase::refusalVerb(Mode mode, const QString& verb)
{
    return !verb.isEmpty() ? verb : mode == Mode::ReadOnly ? QStringLiteral("read") : QStringLiteral("written");
}

void SettledDatabase::requireFile(const QString& path)
{
    if (!QFileInfo(path).isFile())
        failNoFile(path);
}

void SettledDatabase::open(const QString& path, Mode mode, const QString& verb)
{
    close();
    requireFile(path);
    connect(path, mode, InspectBesideSettledFile(path), refusalVerb(mode, verb));
    try {
        refuseForeignSchema();
    } catch (...) {
        close();
        throw;
    }
}

const char kForeignSchemaCount[] = "SELECT count(*) FROM sqlite_schema WHERE type IN ('view', 'trigger') "
                                   "OR (type = 'table' AND upper(substr(ltrim(sql), 1, 14)) = 'CREATE VIRTUAL')";

void SettledDatabase::refuseForeignSchema()
{
    // Data files hold plain tables only: anything else makes the file
    // foreign, whatever its name.
    const QVariant foreign = scalar(QString::fromLatin1(kForeignSchemaCount));
    if (foreign.toLongLong() != 0)
        throw DatabaseError(QStringLiteral("'%1' holds views, triggers or virtual tables; no data file does.").arg(path_),
                            DatabaseError::Kind::NotADatabase);
}

void SettledDatabase::connect(const QString& path, Mode mode, const JournalBeside& beside, const QString& verb)
{
    if (beside.state == JournalBeside::State::Reading || (beside.state == JournalBeside::State::Busy && beside.cancelled))
        throw FileBusyError(JournalBesideMessage(path, beside, verb), beside.journal);
    // A log this user may not check in, or the disk would not let in, is
    // read through as the engine reads it; a connection that may write would
    // write into it, and is refused.
    const bool readThroughLog = (beside.state == JournalBeside::State::ReadOnlyLog ||
                                 (beside.state == JournalBeside::State::Unsettled && beside.readThroughLog)) &&
                                mode == Mode::ReadOnly;
    if (beside.state != JournalBeside::State::None && beside.state != JournalBeside::State::Busy && !readThroughLog)
        throw ForeignJournalError(JournalBesideMessage(path, beside, verb), beside.journal);
    const int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    // Nothing stored in the file runs with more rights than plain data: no
    // function with side effects from a view or trigger, no schema writes.
    // Through a log that may not be written into the file, nothing is
    // written beside it either (its index, which a full disk refuses); a
    // reader whose index the disk refuses reads so too.
    EngineConnection::OpenFailure failure;
    const int rc = readThroughLog           ? connection_.openReadingAsItLies(path, &failure)
                   : mode == Mode::ReadOnly ? connection_.openReading(path, &failure)
                                            : connection_.openUntrusted(path, flags | SQLITE_OPEN_NOMUTEX, &failure);
    if (rc != SQLITE_OK) {
        if (!QFileInfo(path).isFile())
            failNoFile(path);
        throw DatabaseError(failure.engineCode, failure.systemErrno, path, verb);
    }
    sqlite3* db = connection_.handle();
    // A lock that another program holds is waited for as the engine waits.
    connection_.waitAsTheEngineWaits();
    // A double-quoted name is a name, never a text: without this, selecting
    // a field a damaged file lacks ("Title") would read the text "Title".
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    guard_ = std::make_unique<DatabaseGuard>();
    guard_->path = path;
    guard_->readOnly = mode == Mode::ReadOnly;
    guard_->verb = verb;
    guard_->connection = &connection_;
    const qint64 size = QFileInfo(path).size();
    guard_->budget = kBaseStatementSteps +
                     std::min<std::int64_t>(size, std::numeric_limits<std::int64_t>::max() / (4 * kStepsPerFileByte)) *
                         kStepsPerFileByte;
    sqlite3_progress_handler(db, kProgressInterval, progressHandler, guard_.get());
    path_ = path;
}

void SettledDatabase::attach(const QString& path, const QString& schema, bool writable)
{
    if (!isOpen())
        throw DatabaseError(QStringLiteral("Database is not open"));
    const int rc = connection_.attach(path, schema, writable);
    if (rc != SQLITE_OK) {
        sqlite3* db = connection_.handle();
        throw DatabaseError(sqlite3_extended_errcode(db) != SQLITE_OK ? sqlite3_extended_errcode(db) : rc,
                            sqlite3_system_errno(db), path, writable ? QStringLiteral("written") : QStringLiteral("read"));
    }
    if (guard_) {
        const qint64 size = QFileInfo(path).size();
        guard_->budget += std::min<std::int64_t>(size, std::numeric_limits<std::int64_t>::max() /
                                                           (4 * kStepsPerFileByte)) *
                          kStepsPerFileByte;
    }
}

void SettledDatabase::waitForLocks(bool wait)
{
    if (!connection_.isOpen())
        return;
    if (wait)
        connection_.waitAsTheEngineWaits();
    else
        sqlite3_busy_handler(connection_.handle(), nullptr, nullptr);
}

void SettledDatabase::waitForLocks(std::chrono::milliseconds patience)
{
    if (connection_.isOpen())
        connection_.waitAsTheEngineWaits(patience);
}

void SettledDatabase::waitForLocks(std::chrono::milliseconds patience, const QString& path)
{
    if (connection_.isOpen())
        connection_.waitAsTheEngineWaits(patience, path);
}

void SettledDatabase::close()
{
    if (connection_.isOpen()) {
        connection_.close();
        // A read-only connection of a file in write-ahead-log mode leaves an
        // empty log and its index that it may not remove: the engine does.
        if (guard_ && guard_->readOnly)
            ReleaseIdleLog(path_);
    }
}

Statement SettledDatabase::prepare(const QString& sql)
{
    if (!isOpen())
        throw DatabaseError(QStringLiteral("Database is not open"));
    return Statement(handle(), sql, guard_.get());
}

void SettledDatabase::execute(const QString& sql, const QVariantList& values)
{
    Statement st = prepare(sql);
    st.bindAll(values);
    st.run();
}

std::vector<QVariantList> SettledDatabase::rows(const QString& sql, const QVariantList& values)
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

QVariant SettledDatabase::scalar(const QString& sql, const QVariantList& values)
{
    Statement st = prepare(sql);
    st.bindAll(values);
    return st.step() ? st.value(0) : QVariant();
}

bool SettledDatabase::hasTable(const QString& table)
{
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = ?1"), {table})
               .toLongLong() > 0;
}

QStringList SettledDatabase::fieldNames(const QString& table)
{
    QStringList names;
    Statement st = prepare(QStringLiteral("SELECT name FROM pragma_table_info(?1) ORDER BY cid"));
    st.bind(1, table);
    while (st.step())
        names << st.text(0);
    return names;
}

QString SettledDatabase::fieldType(const QString& table, const QString& field)
{
    return scalar(QStringLiteral("SELECT type FROM pragma_table_info(?1) WHERE name = ?2"), {table, field})
        .toString()
        .toUpper();
}

void SettledDatabase::begin() { execute(QStringLiteral("BEGIN IMMEDIATE")); }
void SettledDatabase::commit() { execute(QStringLiteral("COMMIT")); }
bool SettledDatabase::inTransaction() const { return isOpen() && !sqlite3_get_autocommit(handle()); }

void SettledDatabase::rollback()
{
    if (inTransaction())
        sqlite3_exec(handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

// -------------------------------------------------------------- Transaction

Transaction::Transaction(SettledDatabase& db) : db_(db) { db_.begin(); }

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

TransactionUnlessInOne::TransactionUnlessInOne(SettledDatabase& db)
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

ReadTransaction::ReadTransaction(SettledDatabase& db) : db_(db)
{
    if (db_.inTransaction())
        return;
    db_.execute(QStringLiteral("BEGIN"));
    own_ = true;
}

ReadTransaction::~ReadTransaction()
{
    if (own_)
        db_.rollback();
}
