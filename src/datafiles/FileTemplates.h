#pragma once
// The types that have templates, and a new data file made from the template
// of its type (whose path TemplatePath.h gives).
#include "storage/TemplatePath.h"

#include <QString>
#include <QStringList>

// The type codes that have templates ("bmp" is accepted as well).
const QStringList& TemplateTypes();
// The upper-cased last three characters of a path: the file's type.
QString FileTypeOfPath(const QString& path);

// Copies the template of fileType over fileName, replacing a file of that
// name in one step. false (with the reason in error) when the template is
// missing, the file is write-protected or the copy fails; the file is then
// as it was and no partial file is left behind.
bool CopyTemplate(const QString& fileType, const QString& fileName, QString* error = nullptr);
