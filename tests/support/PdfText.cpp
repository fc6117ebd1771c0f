#include "PdfText.h"

#include <QProcess>
#include <QStandardPaths>

bool CanReadPdfText()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

QString ReadPdfText(const QString& pdfPath)
{
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0)
        return {};
    return QString::fromUtf8(reader.readAllStandardOutput());
}

QStringList LinesWith(const QString& text, const QString& word)
{
    QStringList found;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.contains(word))
            found << line;
    return found;
}
