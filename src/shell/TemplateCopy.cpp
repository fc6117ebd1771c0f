/*
 * Reads the template whole into memory, then writes it through QSaveFile, which replaces the
 * target at commit.
 */
#include "shell/TemplateCopy.h"

#include <QFile>
#include <QSaveFile>

bool CopyTemplateFile(const QString& templatePath, const QString& target, QString* error)
{
    QFile source(templatePath);
    if (!source.open(QIODevice::ReadOnly)) {
        if (error)
            *error = source.errorString();
        return false;
    }
    const QByteArray bytes = source.readAll();
    QSaveFile out(target);
    // The order matters: a failed open or short write skips the commit, leaving the target
    // untouched.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}
