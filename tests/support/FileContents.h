#pragma once
// A file's bytes, read and written whole, for tests that check a file was
// left byte for byte as it was.
#include <QByteArray>
#include <QString>

// The whole file; "<missing>" when it cannot be read.
QByteArray FileBytes(const QString& file);
// Writes `data` as the whole file; false when it cannot be written.
bool WriteFileBytes(const QString& file, const QByteArray& data);
