#pragma once
// The thirteen data-file types: their dialog filters, templates and editors.
#include <QString>

#include <vector>

struct DataFileType {
    QString code;       // "LFQ"
    QString newEntry;   // filter entry of the New and Save As dialogs, "Grouped length frequencies (*.lfq)|*.lfq|"
    QString openEntry;  // filter entry of the Open dialog
    QString editorName; // "frmLFQ"
};

// In the order the dialogs list them.
const std::vector<DataFileType>& DataFileTypes();
const DataFileType* FindDataFileType(const QString& code);

inline const QString kAllFilesEntry = QStringLiteral("All Files (*.*)|*.*");

// Filters in the "description|pattern|..." form.
QString NewDialogFilter();
QString OpenDialogFilter();
QString SaveAsDialogFilter(const QString& type);

// The same filter in Qt's "description;;description" form.
QString QtFilter(const QString& barSeparated);

// True when the text is the absolute path of an existing file.
bool NamesExistingFile(const QString& path);
