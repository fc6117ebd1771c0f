#include "common/StoredNumberBox.h"

#include <QLineEdit>
#include <QVariant>

namespace {
// Dynamic properties of the box: the stored number and the text shown for it.
constexpr char kStored[] = "storedNumber";
constexpr char kShown[] = "storedNumberText";
} // namespace

void ShowStoredNumber(QLineEdit* box, double stored, const QString& shown)
{
    box->setText(shown);
    box->setProperty(kStored, stored);
    box->setProperty(kShown, shown);
}

std::optional<double> KeptNumber(const QLineEdit* box)
{
    const QVariant stored = box->property(kStored);
    if (!stored.isValid() || box->text() != box->property(kShown).toString())
        return std::nullopt;
    return stored.toDouble();
}
