#pragma once
// New data files are copies of the empty template database of their type,
// kept in the program folder under Templates/Template.<TYPE>.
#include <QString>

// Program folder + "/Templates/Template." + type.
QString TemplateFilePath(const QString& fileType);
