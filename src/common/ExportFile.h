#pragma once
// The one way an export (a report's tab-delimited text, a table) is written
// into a file the user named. It keeps the rule of every write the program
// makes: a file that exists and that no dialog has asked about is asked
// about ("The file ... already exists. Do you want to replace it?"), and a
// file open in an editor is asked about first, saying what becomes of the
// editor; No writes nothing. The file is replaced whole or not at all. After
// it, the windows whose results came from the file know, and the editors
// open on it say that it was replaced and keep what they show, unsaved.
#include <QByteArray>
#include <QString>

// True when the bytes are in the file. When false, error holds
// KeptExistingFileReason() after the user said No (IsDeclinedWrite: the
// caller says nothing more), otherwise the reason it could not be written.
bool WriteExportFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);
