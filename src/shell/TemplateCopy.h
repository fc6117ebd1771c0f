#pragma once
// Copies a template database over a file, all or nothing: the target is
// replaced only once the whole copy is written.
#include <QString>

bool CopyTemplateFile(const QString& templatePath, const QString& target, QString* error);
