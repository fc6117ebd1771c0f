#pragma once
// The text of a PDF file as a reader sees it, by pdftotext (poppler-utils),
// so that a test can check what a printout says: the program, the title, the
// file, the date and the results.
#include <QString>
#include <QStringList>

// True when the text of a PDF can be read on this machine.
bool CanReadPdfText();
// The text of every page, in reading order (-layout keeps a line's cells on
// one line; pages are separated by form feeds); empty when the file cannot be read.
QString ReadPdfText(const QString& pdfPath);
// The same, but the test fails when the file cannot be read.
QString PdfText(const QString& pdfPath);

// The lines of the text that contain `word`.
QStringList LinesWith(const QString& text, const QString& word);
