#pragma once
// The text of a printed PDF file, read back with pdftotext (poppler-utils)
// keeping the page layout, so a test can check what a report printed beside
// what. Pages are separated by form feeds.
#include <QProcess>
#include <QString>
#include <QStringList>

inline QString PdfText(const QString& pdfPath)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The lines of the text that contain `word`.
inline QStringList LinesWith(const QString& text, const QString& word)
{
    QStringList found;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.contains(word))
            found << line;
    return found;
}
