/*
 * Connects text boxes, lists and option buttons to the text-based number checks. Clamping runs the
 * character test first, then the real conversion, and rewrites the box only when both succeed.
 */
#include "common/InputControls.h"

#include "common/NumericInput.h"
#include "core/MessageService.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>

bool ValidateTextBoxNumber(const QLineEdit* box, float minimum, float maximum, const QString& message)
{
    return ValidateNumberText(box->text(), minimum, maximum, message);
}

bool IsTextBoxNumeric(const QLineEdit* box, int showMessage, const QString& message)
{
    const bool ok = IsNumericText(box->text());
    if (!ok && showMessage == 1)
        ShowMessage(message, MsgButtons::OK, MsgIcon::Exclamation);
    return ok;
}

bool ClampTextBoxNumber(QLineEdit* box, float minimum, float maximum, const QString& pattern)
{
    // The 0 keeps this test silent, so that either kind of failure leads to the single message
    // below.
    bool ok = IsTextBoxNumeric(box, 0, QString());
    float value = 0;
    // A text that passes the character test may still be no number (a lone sign, "1-2").
    if (ok)
        value = ConvertTextToSingle(box->text(), &ok);
    if (!ok) {
        ShowMessage(QStringLiteral("Invalid number."), MsgButtons::OK, MsgIcon::Exclamation);
        return false;
    }
    box->setText(FormatNumber(ClampSingle(value, minimum, maximum), pattern));
    return true;
}

void SelectAllListItems(QListWidget* list, bool selected)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSelected(selected);
}

int GetSelectedOptionIndex(const std::vector<QAbstractButton*>& options)
{
    // Null entries are skipped but still count: with a null, an unchecked and a checked button the
    // result is 2.
    for (std::size_t i = 0; i < options.size(); ++i)
        if (options[i] && options[i]->isChecked())
            return static_cast<int>(i);
    return 0;
}
