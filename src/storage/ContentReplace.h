#pragma once
// Replacing what a database file holds by what another holds, inside one
// write transaction of the engine on the file: the way a save puts new
// content into an existing data file without putting another file in its
// place, so that the file keeps its identity, another program's open
// connection to it stays valid (and sees the new content at its next read),
// and the engine's journal makes the replacement all or nothing.
#include <QString>

class SettledDatabase;

// Inside the write transaction open on db, makes the schema into hold
// exactly what the schema from holds (both attached to db; "main" is the
// file db opened): where into holds the same tables (and indexes) as from,
// each is emptied and filled with from's rows, their row numbers kept;
// where it holds others (a file of another type or of an older layout), its
// tables, indexes, views and triggers are dropped and from's created. The
// user version and application id of the file become from's; its page size,
// text encoding and journal mode stay its own. Throws DatabaseError.
void ReplaceContent(SettledDatabase& db, const QString& into, const QString& from);
