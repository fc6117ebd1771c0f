#include "storage/ContentReplace.h"

#include "storage/SettledDatabase.h"

#include <QRegularExpression>

#include <vector>

namespace {
struct SchemaObject {
    QString type;
    QString name;
    QString table;
    QString sql; // empty for the indexes the engine makes for a table's constraints
    bool operator==(const SchemaObject&) const = default;
};

// The objects of schema, in the order they were made, leaving out the
// engine's own tables (sqlite_sequence, sqlite_stat1, ...).
std::vector<SchemaObject> objectsOf(SettledDatabase& db, const QString& schema)
{
    std::vector<SchemaObject> objects;
    for (const QVariantList& row :
         db.rows(QStringLiteral("SELECT type, name, tbl_name, sql FROM %1.sqlite_schema "
                                "WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid")
                     .arg(QuoteIdentifier(schema))))
        objects.push_back({row[0].toString(), row[1].toString(), row[2].toString(), row[3].toString()});
    return objects;
}

bool hasTable(SettledDatabase& db, const QString& schema, const QString& table)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1.sqlite_schema WHERE type = 'table' AND name = ?1")
                         .arg(QuoteIdentifier(schema)),
                     {table})
               .toLongLong() > 0;
}

// The statement that made object, made to make it in schema: the engine
// keeps it as it was given, its first words in capitals and without a schema
// before the object's name ("CREATE TABLE name ...", "CREATE UNIQUE INDEX
// name ON table ...").
QString createIn(const SchemaObject& object, const QString& schema)
{
    static const QRegularExpression head(
        QStringLiteral("^\\s*CREATE\\s+(UNIQUE\\s+)?(TABLE|INDEX)\\s+(IF\\s+NOT\\s+EXISTS\\s+)?"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = head.match(object.sql);
    if (!match.hasMatch() || (object.type != QLatin1String("table") && object.type != QLatin1String("index")))
        throw DatabaseError(QStringLiteral("The template holds a %1 (%2) that a data file cannot be given.")
                                .arg(object.type, object.name));
    return match.captured(0) + QuoteIdentifier(schema) + QLatin1Char('.') + object.sql.mid(match.capturedEnd(0));
}

void dropEverything(SettledDatabase& db, const QString& schema)
{
    const QString in = QuoteIdentifier(schema) + QLatin1Char('.');
    // Triggers and views first, indexes with their tables.
    for (const char* type : {"trigger", "view", "table"})
        for (const SchemaObject& object : objectsOf(db, schema))
            if (object.type == QLatin1String(type))
                db.execute(QStringLiteral("DROP %1 IF EXISTS %2%3")
                               .arg(QString::fromLatin1(type).toUpper(), in, QuoteIdentifier(object.name)));
    for (const SchemaObject& object : objectsOf(db, schema))
        if (object.type == QLatin1String("index"))
            db.execute(QStringLiteral("DROP INDEX IF EXISTS %1%2").arg(in, QuoteIdentifier(object.name)));
}
} // namespace

void ReplaceContent(SettledDatabase& db, const QString& into, const QString& from)
{
    const QString to = QuoteIdentifier(into) + QLatin1Char('.');
    const QString source = QuoteIdentifier(from) + QLatin1Char('.');
    const std::vector<SchemaObject> wanted = objectsOf(db, from);
    const bool sameLayout = objectsOf(db, into) == wanted;
    if (!sameLayout) {
        dropEverything(db, into);
        for (const SchemaObject& object : wanted)
            if (!object.sql.isEmpty())
                db.execute(createIn(object, into));
    }
    for (const SchemaObject& object : wanted) {
        if (object.type != QLatin1String("table"))
            continue;
        const QString table = QuoteIdentifier(object.name);
        if (sameLayout)
            db.execute(QStringLiteral("DELETE FROM %1%2").arg(to, table));
        // Into an empty table of the same definition the engine copies the
        // rows as they are stored, row numbers and all.
        db.execute(QStringLiteral("INSERT INTO %1%2 SELECT * FROM %3%2").arg(to, table, source));
    }
    // The counters of tables that number their rows themselves.
    if (hasTable(db, into, QStringLiteral("sqlite_sequence"))) {
        db.execute(QStringLiteral("DELETE FROM %1sqlite_sequence").arg(to));
        if (hasTable(db, from, QStringLiteral("sqlite_sequence")))
            db.execute(QStringLiteral("INSERT INTO %1sqlite_sequence SELECT * FROM %2sqlite_sequence").arg(to, source));
    }
    for (const char* setting : {"user_version", "application_id"}) {
        const qint64 wantedValue = db.scalar(QStringLiteral("PRAGMA %1%2").arg(source, QLatin1String(setting))).toLongLong();
        if (db.scalar(QStringLiteral("PRAGMA %1%2").arg(to, QLatin1String(setting))).toLongLong() != wantedValue)
            db.execute(QStringLiteral("PRAGMA %1%2 = %3").arg(to, QLatin1String(setting)).arg(wantedValue));
    }
}
