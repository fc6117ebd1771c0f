#include "PdfText.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {
bool RunPdfToText(const QString& pdfPath, QString& text, QString& error)
{
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
    if (!reader.waitForFinished(30000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        error = reader.errorString() + QLatin1Char(' ') + QString::fromUtf8(reader.readAllStandardError());
        return false;
    }
    // Qt's PDF writer maps a ligature glyph (the "fi" of a temporary folder's
    // name, say) to its presentation form: read it back as the letters it
    // draws, as a viewer's search does.
    const QString raw = QString::fromUtf8(reader.readAllStandardOutput());
    text.clear();
    text.reserve(raw.size());
    for (const QChar c : raw) {
        if (c.unicode() >= 0xFB00 && c.unicode() <= 0xFB06)
            text += QString(c).normalized(QString::NormalizationForm_KC);
        else
            text += c;
    }
    return true;
}
} // namespace

bool CanReadPdfText()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

QString ReadPdfText(const QString& pdfPath)
{
    QString text, error;
    RunPdfToText(pdfPath, text, error);
    return text;
}

QString PdfText(const QString& pdfPath)
{
    QString text, error;
    if (!RunPdfToText(pdfPath, text, error))
        ADD_FAILURE() << "pdftotext could not read " << pdfPath.toStdString() << ": " << error.toStdString();
    return text;
}

QStringList LinesWith(const QString& text, const QString& word)
{
    QStringList found;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.contains(word))
            found << line;
    return found;
}
