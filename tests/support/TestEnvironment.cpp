#include "TestEnvironment.h"

#include "core/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <sys/resource.h>

QString TemplatePath(const QString& type)
{
    return QDir(ProgramFolder()).filePath(QStringLiteral("Templates/Template.") + type.toUpper());
}

QString CopyTemplateTo(const QString& type, const QString& folder, const QString& baseName)
{
    const QString target = QDir(folder).filePath(baseName + QLatin1Char('.') + type.toUpper());
    QFile::remove(target);
    if (!QFile::copy(TemplatePath(type), target))
        ADD_FAILURE() << "cannot copy template " << type.toStdString();
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

ScopedFileSizeLimit::ScopedFileSizeLimit(long long bytes)
{
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    previousSoft_ = static_cast<long long>(limit.rlim_cur);
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(previousSoft_);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousHandler_);
}

QString PdfText(const QString& pdfPath)
{
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
    if (!reader.waitForFinished(30000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext could not read " << pdfPath.toStdString() << ": "
                      << reader.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(reader.readAllStandardOutput());
}
