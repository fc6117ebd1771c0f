#pragma once
// The one way an export (a report's tab-delimited text, a table, a graph
// saved as a bitmap, a report printed into a PDF file) is written into a file
// the user named. It keeps the rule of every write the program makes: a file
// that exists and that no dialog has asked about is asked about ("The file
// ... already exists. Do you want to replace it?"), and a file open in an
// editor is asked about first, saying what becomes of the editor; No writes
// nothing. The file is built beside the target and replaces it whole or not
// at all. After it, the windows whose results came from the file know, and
// the editors open on it say that it was replaced and keep what they show,
// unsaved.
#include "storage/TemplateFileSave.h"

#include <QByteArray>
#include <QString>


// Writes the whole new file at buildingPath (any way it likes: QImage::save,
// a PDF printer); false with its reason when it could not.
using ExportWriter = WholeFileWriter;

// What is written, as the question about an editor and the editor's notice
// name it: "The bitmap replaces it", "was replaced by a bitmap". Export is a
// table or report written as text.
enum class ExportKind { Export, Bitmap, PdfFile };

// True when the file is written. When false, error holds
// KeptExistingFileReason() after the user said No (IsDeclinedWrite: the
// caller says nothing more), otherwise the reason it could not be written.
bool WriteExportFile(const QString& path, ExportKind kind, const ExportWriter& write, QString* error = nullptr);
// The same with the bytes of the file.
bool WriteExportFile(const QString& path, ExportKind kind, const QByteArray& bytes, QString* error = nullptr);

