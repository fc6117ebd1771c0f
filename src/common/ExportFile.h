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

// True when the file is written. When false, the user has been told why,
// in the words of every write's refusal ("The file F cannot be written:
// there is a folder of that name.", "... the disk that holds the folder D
// is full."), unless the user said No (error then holds
// KeptExistingFileReason(), IsDeclinedWrite) or the writer told it itself
// (a report refused since its files changed): no export is refused in
// silence, and the callers say nothing more. error holds the reason. A name
// that names no file a write could go into is refused before anything is
// asked (TargetOfWrite). A writer that fails without a reason has the disk
// asked for one (ReplaceFileWhole).
bool WriteExportFile(const QString& path, ExportKind kind, const ExportWriter& write, QString* error = nullptr);
// The same with the bytes of the file.
bool WriteExportFile(const QString& path, ExportKind kind, const QByteArray& bytes, QString* error = nullptr);

