#pragma once
// Saving a data file all or nothing: the new file is built beside the old
// one from the empty template of its type, filled by the caller, and renamed
// over the old file only once it is complete. Whatever fails on the way
// (template missing, folder or file write-protected, a value the file
// refuses), the old file stays exactly as it was and no building copy is
// left behind.
#include <QString>

#include <functional>

// write fills the building copy at the path it is given; it returns false,
// with the reason in its error argument, when it could not. False, with the
// reason in error, when the file was not replaced.
using TemplateFileWriter = std::function<bool(const QString& buildingPath, QString* error)>;
bool SaveFileFromTemplate(const QString& path, const QString& fileType, const TemplateFileWriter& write,
                          QString* error = nullptr);
