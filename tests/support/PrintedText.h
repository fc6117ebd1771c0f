#pragma once
// What a window prints, read back: its Print button clicked with the scripted
// printer dialog answering "print into this PDF file", and the text of the
// file. Header only: the programs that use it link the graphics library and
// Qt6::Test.
#include "PdfText.h"

#include "graphics/PrintDialogService.h"

#include <QAbstractButton>
#include <QTest>

inline QString PrintedText(QAbstractButton* print, const QString& pdfPath)
{
    ScopedScriptedPrintDialog printer;
    printer->queuePrint(pdfPath);
    QTest::mouseClick(print, Qt::LeftButton);
    return PdfText(pdfPath);
}
