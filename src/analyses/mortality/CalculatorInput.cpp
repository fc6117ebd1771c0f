/*
 * Gives calculator windows a checked way to read a number box and a way to step through their
 * boxes with Enter. An empty result means the user has already been told, so the caller need only
 * stop.
 */
#include "analyses/mortality/CalculatorInput.h"

#include "common/NumericInput.h"
#include "core/MessageService.h"

#include <QLineEdit>
#include <QObject>

#include <cmath>
#include <vector>

std::optional<float> ReadNumberBox(const QLineEdit* box, const QString& what)
{
    bool ok = true;
    const float value = ConvertTextToSingle(box->text().trimmed(), &ok);
    // Tested before the conversion result, so that an empty or blank box counts as 0 and brings up
    // no message.
    if (box->text().trimmed().isEmpty())
        return 0.0f;
    if (!ok || !std::isfinite(value)) {
        // A number beyond single precision lies beyond every limit the
        // calculators check: their range check refuses it as out of range.
        if (const std::optional<float> beyond = SingleBeyondRange(box->text().trimmed()))
            return *beyond;
        ShowMessage(QStringLiteral("The input for %1 (\"%2\") is not a number. Please check input.")
                        .arg(what, box->text()),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Input"));
        return std::nullopt;
    }
    return value;
}

void ChainEnterKeys(std::initializer_list<QWidget*> chain)
{
    const std::vector<QWidget*> widgets(chain);
    // Writing i + 1 on the left keeps the unsigned comparison right for an empty chain. The last
    // widget gets no connection, and one that is not a line edit can only be a target.
    for (std::size_t i = 0; i + 1 < widgets.size(); ++i) {
        auto* box = qobject_cast<QLineEdit*>(widgets[i]);
        if (!box)
            continue;
        QWidget* next = widgets[i + 1];
        QObject::connect(box, &QLineEdit::returnPressed, box, [next] { next->setFocus(); });
    }
}
