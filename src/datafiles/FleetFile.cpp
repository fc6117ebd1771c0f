/*
 * Opens the database read-only, takes the first header row by rowid and turns a failure, whether
 * the engine's or a fault found here, into one message in the single catch.
 */
#include "datafiles/FleetFile.h"

#include "datafiles/DataFileCheck.h"
#include "datafiles/FileFault.h"
#include "storage/Database.h"

bool ReadFleetFile(const QString& path, FleetHeader& header, QString* error)
{
    Database db; // outside the try: a statement the engine refused is named on the same connection
    try {
        db.open(path, Database::Mode::ReadOnly);
        Statement st = db.prepare(QStringLiteral("SELECT \"Fleet Name\", \"Remarks\" FROM \"Header\" ORDER BY rowid LIMIT 1"));
        if (!st.step())
            throw FileFault(NoHeaderRecordFault());
        // Both columns are checked before either is copied, so a null field leaves the caller's
        // header untouched.
        for (int column = 0; column < 2; ++column)
            if (st.isNull(column))
                throw FileFault(NoValueFault(HeaderPlace(), st.columnName(column)));
        header.fleetName = st.text(0);
        header.remarks = st.text(1);
        return true;
    } catch (const DatabaseError& e) {
        if (error)
            *error = RefusalOfRead(path, QStringLiteral("FLT"), e, db);
        return false;
    }
}
