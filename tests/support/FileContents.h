#pragma once
// A file's bytes, read and written whole, for tests that check a file was
// left byte for byte as it was; and changes that leave them alone.
#include <QByteArray>
#include <QString>

// The whole file; "<missing>" when it cannot be read.
QByteArray FileBytes(const QString& file);
// Writes `data` as the whole file; false when it cannot be written.
bool WriteFileBytes(const QString& file, const QByteArray& data);
// The bytes of a database file but the three counters in its header that
// the engine moves at every commit, whatever it writes (the change counter,
// the schema cookie and the version-valid-for number): what a save that
// writes the file's content again as it stood leaves byte for byte.
QByteArray BytesApartFromCommitCounters(const QString& file);

// What the database engine makes of the file at path as it lies in its
// folder, read by a connection of the engine that may write (which undoes a
// hot journal beside it, looking for the super-journal it names, and reads
// the commits of its log, as any program of the engine would on its next
// read): the statements of its schema and every table's rows in stored
// order, in text; empty when the engine cannot read it or its integrity
// check fails.
QString EngineContentInPlace(const QString& file);

// What moves a file's times, mode or attributes and leaves its bytes alone,
// as touch, chmod, sync clients and backup tools do.
enum class MetadataChange {
    Touched,       // its times set to now
    SameModeSet,   // its mode set to what it is
    SameOwnerSet,  // its owner and group set to what they are
    AttributeSet,  // an extended attribute of the user's set
};
// Makes the change; false, with the system's reason in why, when the
// system refuses it (a file system that keeps no extended attributes).
bool ChangeMetadataOnly(const QString& file, MetadataChange change, QString* why);
