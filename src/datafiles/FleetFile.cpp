#include "datafiles/FleetFile.h"

#include "datafiles/Database.h"
#include "datafiles/TemplateFileSave.h"

bool ReadFleetFile(const QString& path, FleetHeader& header, QString* error)
{
    try {
        Database db(path, Database::Mode::ReadOnly);
        Statement st = db.prepare(QStringLiteral("SELECT \"Fleet Name\", \"Remarks\" FROM \"Header\" ORDER BY rowid LIMIT 1"));
        if (!st.step())
            throw DatabaseError(QStringLiteral("The fleet file has no header."));
        if (st.isNull(0) || st.isNull(1))
            throw DatabaseError(QStringLiteral("The fleet file's header is incomplete."));
        header.fleetName = st.text(0);
        header.remarks = st.text(1);
        return true;
    } catch (const DatabaseError& e) {
        if (error)
            *error = e.message();
        return false;
    }
}

bool WriteFleetFile(const QString& path, const FleetHeader& header, QString* error)
{
    return WriteFileFromTemplate(
        path, QStringLiteral("FLT"),
        [&header](Database& db) {
            db.execute(QStringLiteral("DELETE FROM \"Header\""));
            db.execute(QStringLiteral("INSERT INTO \"Header\" (\"Fleet Name\", \"Remarks\") VALUES (?, ?)"),
                       {header.fleetName, header.remarks});
        },
        error);
}
