#pragma once
// Moving sample headers (rows of Sample_LF) between a grouped length-frequency
// file and SampleSubheader records. Failures throw DatabaseError; a stored
// value a record cannot hold throws FileFault, naming the sample (by its
// rank) and the field.
#include "datafiles/SharedData.h"
#include "storage/Database.h"

#include <vector>

// The 23 field names of Sample_LF in table order.
const QStringList& SubheaderFieldNames();

// Binds the 23 fields, in table order, to positions 1..23 of an insert statement.
void WriteSubheaderFields(Statement& insert, const SampleSubheader& subheader);

// Every row of Sample_LF in ascending SampleNo order.
std::vector<SampleSubheader> ReadSubheaders(const QString& path);
std::vector<SampleSubheader> ReadSubheaders(Database& db);
// Replaces all rows of Sample_LF by the records, inside the caller's open
// database and transaction (the whole-file writer's, LFQWriter.h).
void WriteSubheaders(Database& db, const std::vector<SampleSubheader>& subheaders);
