/*
 * Builds test databases by copying templates from the program folder, and caps file growth for a
 * scope by changing process-wide state that the destructor puts back.
 */
#include "TestEnvironment.h"

#include "core/ProgramFolder.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/resource.h>

QString TemplatePath(const QString& type)
{
    return QDir(ProgramFolder()).filePath(QStringLiteral("Templates/Template.") + type.toUpper());
}

QString CopyTemplateTo(const QString& type, const QString& folder, const QString& baseName)
{
    const QString target = QDir(folder).filePath(baseName + QLatin1Char('.') + type.toUpper());
    // QFile::copy refuses to overwrite, so a leftover target must go first.
    QFile::remove(target);
    if (!QFile::copy(TemplatePath(type), target))
        ADD_FAILURE() << "cannot copy template " << type.toStdString();
    // The copy takes over the template's permissions; a read-only template would otherwise give an
    // unwritable database.
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

QString LooseTable(const char* table, const char* fields)
{
    return QStringLiteral("DROP TABLE \"%1\"; CREATE TABLE \"%1\" (%2)").arg(QLatin1String(table), QLatin1String(fields));
}

ScopedFileSizeLimit::ScopedFileSizeLimit(long long bytes)
{
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    previousSoft_ = static_cast<long long>(limit.rlim_cur);
    // Only the soft limit drops; the hard limit stays, so the destructor can raise it again
    // without privileges.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(previousSoft_);
    setrlimit(RLIMIT_FSIZE, &limit);
    // Restored last, so the signal stays ignored while the lowered limit still applies.
    std::signal(SIGXFSZ, previousHandler_);
}
