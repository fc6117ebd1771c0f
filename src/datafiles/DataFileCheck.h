#pragma once
// What the readers and the editor of each data-file type need of a file's
// structure: its tables and, in each, the fields they read. A file that lacks one is
// refused by every reader of its type (the analyses stop with the damaged-
// file message), so an editor checks it before it shows anything: it never
// opens, and later saves, a file that the analyses of its type refuse.
//
// Fields that a reader takes only where the file has them (the type of
// measurement of a means file, the population of its records, the optional
// sample-header fields of a grouped file) are not listed: a file without
// them is read, and an editor's save writes them from the template.
#include <QString>

class Database;

// Empty when the file holds every table and field its type's readers and
// editor read;
// else the reason, naming the table and the field: 'The table "Catches" is
// missing.' or 'The table "Sample_LF" has no field "Sampling_Year".'. Table
// and field names compare without regard to case, as the database engine
// finds them. A type of no list (an unknown code) passes. Throws DatabaseError
// when the file is not a database.
QString DataFileStructureProblem(Database& db, const QString& typeCode);
// The same reason as a clause of a reader's refusal (FileFault.h): 'the
// table "Catches" is missing'.
QString DataFileStructureFault(Database& db, const QString& typeCode);
