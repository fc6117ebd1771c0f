#pragma once
// Thin layer over SQLite for the data files: a connection of the engine to a
// database file, with its statements and transactions. Statements are
// prepared with bound values (values never enter SQL text) and identifiers
// come only from the fixed schema, quoted with QuoteIdentifier. Null is an
// invalid QVariant and stays distinct from an empty text.
// Every failure throws DatabaseError with SQLite's message and codes, but for
// a file that another program holds locked (FileBusyError) and what lies
// beside a file (ForeignJournalError, JournalBeside.h).
//
// A SettledDatabase opens a file as it lies, settling nothing: what lay
// beside the file has been settled by its caller (Database.h opens a file
// so, once it has settled it), or the file is a save's own new one.
#include "storage/EngineConnections.h"
#include "storage/EngineFailures.h"
#include "storage/JournalBeside.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The engine's allowance of virtual-machine steps for one statement on a
// file, and the file (as the caller named it) that its failures name.
class EngineConnection;
struct DatabaseGuard {
    std::int64_t budget = 0;
    std::int64_t used = 0;
    QString path;
    bool readOnly = true;
    // What a refusal says cannot be done with the file ("read", "written", "changed").
    QString verb;
    // The connection, for whose wait and company a refusal asks.
    const EngineConnection* connection = nullptr;
};

class DatabaseError : public std::runtime_error {
public:
    // What stopped the read or write (EngineFailures.h).
    using Kind = EngineFailureKind;
    explicit DatabaseError(const QString& message, Kind kind = Kind::Other)
        : std::runtime_error(message.toStdString()), kind_(kind)
    {
    }
    // A failure of the engine: its extended result code and the system's
    // error number it saw (0 when it gave none), the kind derived from both.
    DatabaseError(const QString& message, int engineCode, int systemErrno);
    // A failure of the engine on the file at path, told in plain words
    // (EngineFailures.h): the kind from the codes and from what lies at the
    // path where the codes leave it open; the message "The file F cannot be
    // <verb>: <cause>." (or the damaged-file message), never the engine's
    // statement; engineText, the engine's own message, only in brackets of
    // a statement it refused.
    DatabaseError(int engineCode, int systemErrno, const QString& path, const QString& verb,
                  const QString& engineText = QString());
    QString message() const { return QString::fromStdString(what()); }
    Kind kind() const { return kind_; }
    int engineCode() const { return engineCode_; }
    int systemErrno() const { return systemErrno_; }
    // What keeps the program from the file, as a clause that names the
    // folder or file concerned ("it is in write-ahead-log mode, and the
    // folder D may not be written"); empty when the engine blames the file's
    // contents or said nothing of it.
    const QString& cause() const { return cause_; }

private:
    Kind kind_ = Kind::Other;
    int engineCode_ = 0;
    int systemErrno_ = 0;
    QString cause_;
};

// No file at the path opened (deleted, moved or renamed since it was named):
// told as such, never as a damaged file.
class MissingFileError : public DatabaseError {
public:
    explicit MissingFileError(const QString& path);
};

// A folder on the path of the file that the program may not enter: the file
// is neither missing nor damaged, it cannot be reached.
class ClosedFolderError : public DatabaseError {
public:
    ClosedFolderError(const QString& path, const QString& folder);
    const QString& folder() const { return folder_; }

private:
    QString folder_;
};

// The count of what no data file holds, of the file open as main: views and
// triggers (which would run their own code on every read or write) and
// virtual tables. A data file holds plain tables only.
extern const char kForeignSchemaCount[];

// "Speciesname" -> "\"Speciesname\"", "F-array" -> "\"F-array\"".
QString QuoteIdentifier(const QString& name);

// A journal or write-ahead log beside a data file that is not applied to it
// (one that cannot belong to it, a folder under a journal's name, one that
// may not be undone), or another program at work on the file: the file is
// refused, never changed, and the message names the journal and says what
// to do. Every reader shows its message as it stands.
class ForeignJournalError : public DatabaseError {
public:
    ForeignJournalError(const QString& message, const QString& journal) : DatabaseError(message), journal_(journal) {}
    const QString& journal() const { return journal_; }

private:
    QString journal_;
};

// The file held by a connection of another program that is writing it,
// beyond the engine's wait: "The file F cannot be read while another program
// is writing it ...", as a save refused for that reason says
// (JournalBesideMessage); journal() names the journal or log beside it, if
// any.
class FileBusyError : public ForeignJournalError {
public:
    using ForeignJournalError::ForeignJournalError;
};

class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, const QString& sql, DatabaseGuard* guard = nullptr);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binding, positions from 1. An invalid QVariant binds Null.
    Statement& bind(int position, const QVariant& value);
    Statement& bind(int position, double value);
    Statement& bind(int position, std::int64_t value);
    Statement& bind(int position, int value) { return bind(position, static_cast<std::int64_t>(value)); }
    Statement& bind(int position, const QString& value);
    Statement& bindNull(int position);
    Statement& bindAll(const QVariantList& values);

    // Steps once: true when a row is available, false when done.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    void reset(); // keeps the bindings

    int columnCount() const;
    QString columnName(int column) const;
    int columnIndex(const QString& name) const; // -1 when absent
    bool isNull(int column) const;
    QVariant value(int column) const;
    QVariant value(const QString& name) const; // throws when the field does not exist
    QString text(int column) const;
    // Reads a number; fails (false) on Null or on a text that is not exactly a number.
    bool number(int column, double& out) const;
    bool integer(int column, std::int64_t& out) const;

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    DatabaseGuard* guard_ = nullptr;
};

class SettledDatabase {
public:
    enum class Mode { ReadWrite, ReadOnly };

    SettledDatabase() = default;
    ~SettledDatabase();
    SettledDatabase(SettledDatabase&& other) noexcept;
    SettledDatabase& operator=(SettledDatabase&& other) noexcept;
    SettledDatabase(const SettledDatabase&) = delete;
    SettledDatabase& operator=(const SettledDatabase&) = delete;

    // Opens an existing database file whose surroundings are settled; never
    // creates one. What came beside the file since belongs to a connection
    // at work on it (InspectBesideSettledFile): a live writer's journal is
    // that writer's, whose lock the engine waits for; anything else beside it
    // is refused (ForeignJournalError, before anything is read or changed).
    // Fails too on a missing file, a file that is not a database, a locked
    // file, and a file whose schema holds views, triggers or virtual tables.
    // The file's schema is not trusted, texts and blobs are bounded (8 MB)
    // and a statement that runs far longer than the file's size can explain
    // is stopped (it fails like any other). verb: what a refusal says cannot
    // be done with the file; empty: "read" or "written", by the mode.
    void open(const QString& path, Mode mode = Mode::ReadWrite, const QString& verb = QString());
    void close();
    // Attaches the database file at path (an absolute path, a file of the
    // program's own or one settled by the caller) as schema, read-only
    // unless writable; its statements may then run as long as that file's
    // size explains too. Only outside a transaction. Throws DatabaseError,
    // naming the file at path.
    void attach(const QString& path, const QString& schema, bool writable);
    bool isOpen() const { return connection_.isOpen(); }
    const QString& path() const { return path_; }

    Statement prepare(const QString& sql);
    void execute(const QString& sql, const QVariantList& values = {});
    // All rows of a query, each row a list of column values.
    std::vector<QVariantList> rows(const QString& sql, const QVariantList& values = {});
    // The first column of the first row, Null when there is none.
    QVariant scalar(const QString& sql, const QVariantList& values = {});

    bool hasTable(const QString& table);
    QStringList fieldNames(const QString& table);
    // Declared type of a field ("INTEGER", "REAL", "TEXT"), empty when unknown.
    QString fieldType(const QString& table, const QString& field);

    void begin();
    void commit();
    void rollback();
    // True between begin() and commit() or rollback().
    bool inTransaction() const;

    sqlite3* handle() const { return connection_.handle(); }
    // The file the connection opened, wherever its name leads now.
    const FileKey& file() const { return connection_.file(); }
    // Whether a lock another connection holds is waited for as the engine
    // waits (as an open sets it: for the engine's patience, or patience),
    // or refused at once.
    void waitForLocks(bool wait);
    void waitForLocks(std::chrono::milliseconds patience);
    // For patience at most, naming the file at path (one attached) as the
    // one waited for.
    void waitForLocks(std::chrono::milliseconds patience, const QString& path);
    // True when the user cancelled the last wait for a lock.
    bool waitCancelled() const { return connection_.waitCancelled(); }

protected:
    // The steps of an open, for a caller that settles first (Database.h).
    // What a refusal says cannot be done with the file: verb, else "read" or
    // "written" by the mode.
    static QString refusalVerb(Mode mode, const QString& verb);
    // Throws MissingFileError, or ClosedFolderError, when no plain file is at path.
    static void requireFile(const QString& path);
    // Refuses the file for what lies beside it (as the caller found it, or
    // left it once settled: only nothing, or a live writer's journal, lets it
    // be opened), else opens the engine's connection of it.
    void connect(const QString& path, Mode mode, const JournalBeside& beside, const QString& verb);
    // Reading the schema proves the file is a database; one that holds
    // anything but plain tables is refused. The caller closes on failure.
    void refuseForeignSchema();

private:
    EngineConnection connection_;
    QString path_;
    std::unique_ptr<DatabaseGuard> guard_;
};

// Begins a transaction; rolls it back unless commit() was called.
class Transaction {
public:
    explicit Transaction(SettledDatabase& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    SettledDatabase& db_;
    bool done_ = false;
};

// Joins the transaction open on db, or begins one of its own that it rolls
// back unless commit() was called (commit() leaves the caller's to the caller).
class TransactionUnlessInOne {
public:
    explicit TransactionUnlessInOne(SettledDatabase& db);
    void commit();

private:
    std::optional<Transaction> own_;
};

// A read transaction: every query inside it sees the same state of the
// file, under one lock. Ends (without changes to undo) when it goes out of
// scope; works on files opened read-only. Inside a transaction already open
// on db it joins that one (a reader called by a window that reads more of
// the same state) and leaves it to its owner.
class ReadTransaction {
public:
    explicit ReadTransaction(SettledDatabase& db);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    SettledDatabase& db_;
    bool own_ = false;
};
