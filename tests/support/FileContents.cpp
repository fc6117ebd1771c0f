/*
 * Reads and writes files whole, and tells what SQLite makes of a database file or whether the
 * system takes a change of metadata. BytesApartFromCommitCounters blanks parts of what FileBytes
 * returns, so that two copies can be compared directly. EngineContentInPlace opens the file itself
 * and turns it into one text to compare. The functions share no state and report failure in their
 * results.
 */
#include "FileContents.h"

#include <sqlite3.h>

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

QByteArray FileBytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QByteArray BytesApartFromCommitCounters(const QString& file)
{
    // Data too short for a counter, such as an empty file or the nine bytes of "<missing>", comes
    // back unchanged.
    QByteArray bytes = FileBytes(file);
    // The four-byte counters at offsets 24, 40 and 92 of the 100-byte header.
    for (const int at : {24, 40, 92})
        if (bytes.size() >= at + 4)
            bytes.replace(at, 4, QByteArray(4, '\0'));
    return bytes;
}

bool WriteFileBytes(const QString& file, const QByteArray& data)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QString EngineContentInPlace(const QString& file)
{
    sqlite3* db = nullptr;
    QString content;
    // Adds a query's rows to out, each value ended by '|' and each row by a line break. A failure
    // half way gives false but leaves the earlier rows in out; a NULL reads as empty text.
    const auto rows = [&](const QString& sql, QString* out) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            return false;
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            for (int k = 0; k < sqlite3_column_count(st); ++k)
                *out += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, k))) + u'|';
            *out += u'\n';
        }
        sqlite3_finalize(st);
        return rc == SQLITE_DONE;
    };
    QString check, tables;
    // Each test runs only if those before it passed. Without the create flag, a file that is not
    // there fails to open instead of being made.
    bool sound = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                 rows(QStringLiteral("PRAGMA integrity_check"), &check) && check == QStringLiteral("ok|\n") &&
                 rows(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name"), &tables) &&
                 rows(QStringLiteral("SELECT sql FROM sqlite_schema ORDER BY name"), &content);
    // Each line is a name with its '|', as "GIN|"; chopped(1) leaves the name.
    for (const QString& line : tables.split(u'\n', Qt::SkipEmptyParts))
        sound = sound && rows(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(line.chopped(1)), &content);
    // Needed after a failed open too, which can still leave a handle to free.
    sqlite3_close(db);
    return sound ? content : QString();
}

bool ChangeMetadataOnly(const QString& file, MetadataChange change, QString* why)
{
    const QByteArray name = QFile::encodeName(file);
    int rc = -1;
    switch (change) {
    case MetadataChange::Touched: rc = ::utimensat(AT_FDCWD, name.constData(), nullptr, 0); break;
    case MetadataChange::SameModeSet: {
        struct stat st {};
        // The mask drops the file type and keeps the permission bits: 0100644 gives 0644.
        rc = ::stat(name.constData(), &st) == 0 ? ::chmod(name.constData(), st.st_mode & 07777) : -1;
        break;
    }
    case MetadataChange::SameOwnerSet: {
        struct stat st {};
        rc = ::stat(name.constData(), &st) == 0 ? ::chown(name.constData(), st.st_uid, st.st_gid) : -1;
        break;
    }
    case MetadataChange::AttributeSet:
        rc = ::setxattr(name.constData(), "user.backup.checked", "yes", 3, 0);
        break;
    }
    if (rc != 0 && why)
        *why = QString::fromLocal8Bit(std::strerror(errno));
    return rc == 0;
}
