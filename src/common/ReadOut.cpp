/*
 * Turns a line edit into a display of results, grey like its window and closed to typing, and back
 * into an input box.
 */
#include "common/ReadOut.h"

#include <QColor>
#include <QLineEdit>

namespace {
const char* const kReadOutBackground = "background-color: palette(window);";
} // namespace

void MakeReadOut(QLineEdit* box)
{
    box->setReadOnly(true);
    // Tab skips the box, but a click still lets its text be selected and copied.
    box->setFocusPolicy(Qt::ClickFocus);
    box->setStyleSheet(QStringLiteral("QLineEdit { %1 }").arg(QLatin1String(kReadOutBackground)));
}

void MakeReadOut(QLineEdit* box, const QColor& text)
{
    MakeReadOut(box);
    // This replaces the sheet just set, so the background is repeated.
    box->setStyleSheet(QStringLiteral("QLineEdit { %1 color: %2; }")
                           .arg(QLatin1String(kReadOutBackground), text.name()));
}

void SetReadOut(QLineEdit* box, bool readOut)
{
    if (readOut) {
        MakeReadOut(box);
        return;
    }
    box->setReadOnly(false);
    box->setFocusPolicy(Qt::StrongFocus);
    box->setStyleSheet(QString());
}
