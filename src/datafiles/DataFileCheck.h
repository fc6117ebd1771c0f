#pragma once
// What the readers and the editor of each data-file type need of a file's
// structure: its tables and, in each, the fields they read. A file that lacks one is
// refused by every reader of its type (the analyses stop with the damaged-
// file message), so an editor checks it before it shows anything: it never
// opens, and later saves, a file that the analyses of its type refuse.
//
// The settle of a journal beside a data file (storage/JournalSettle.h)
// checks with it that a copy with the journal applied holds what its type's
// readers read: this library hands the settle that check as every program
// starts (a static initialiser; every program that links it takes it whole,
// see CMakeLists.txt).
//
// Fields that a reader takes only where the file has them (the type of
// measurement of a means file, the population of its records, the optional
// sample-header fields of a grouped file) are not listed: a file without
// them is read, and an editor's save writes them from the template.
#include "datafiles/FileFault.h"
#include "storage/Database.h"

#include <QString>

// Empty when the file holds every table and field its type's readers and
// editor read;
// else the reason, naming the table and the field: 'The table "Catches" is
// missing.' or 'The table "Sample_LF" has no field "Sampling_Year".'. Table
// and field names compare without regard to case, as the database engine
// finds them. A type of no list (an unknown code) passes. Throws DatabaseError
// when the file is not a database.
QString DataFileStructureProblem(SettledDatabase& db, const QString& typeCode);
// The same reason as a clause of a reader's refusal (FileFault.h): 'the
// table "Catches" is missing'.
QString DataFileStructureFault(SettledDatabase& db, const QString& typeCode);

// The clause naming the first table or field of the type typeCode that the
// file open on db lacks, when error is a statement the engine refused there
// (DatabaseError::Kind::Refused); empty for any other failure, or when the
// file lacks nothing its type needs. Looked up on the connection that
// failed: the file is not opened again.
QString MissingStructureFault(SettledDatabase& db, const QString& typeCode, const DatabaseError& error);

// RefusalOfRead (FileFault.h) for a reader of a file of the type typeCode
// that still holds it open on db: a statement the engine refused names the
// first table or field of the type that the file lacks, looked up on db
// (DataFileStructureFault), where it lacks one.
QString RefusalOfRead(const QString& path, const QString& typeCode, const DatabaseError& error, Database& db);

// Opens the file at path read-only and returns read(db), for a reader of
// the type typeCode: a statement of it that the engine refused for a table
// or field the file lacks becomes the file's fault naming them (a FileFault,
// MissingStructureFault); every other failure goes on as it came.
template <class Read>
auto ReadDataFile(const QString& path, const QString& typeCode, Read&& read)
{
    Database db;
    try {
        db.open(path, Database::Mode::ReadOnly);
        return read(db);
    } catch (const DatabaseError& e) {
        if (const QString missing = MissingStructureFault(db, typeCode, e); !missing.isEmpty())
            throw FileFault(missing);
        throw;
    }
}
