#include "common/StoredNumberBox.h"

#include <QLineEdit>
#include <QVariant>

namespace {
// Dynamic properties of the box: the stored number, the text shown for it,
// and whether the box already forgets the number when typed into.
constexpr char kStored[] = "storedNumber";
constexpr char kShown[] = "storedNumberText";
constexpr char kWatched[] = "storedNumberWatched";
} // namespace

void ShowStoredNumber(QLineEdit* box, double stored, const QString& shown)
{
    if (!box->property(kWatched).toBool()) {
        box->setProperty(kWatched, true);
        // Typing makes the text the value, even a text equal to the shown one.
        QObject::connect(box, &QLineEdit::textEdited, box, [box] { box->setProperty(kStored, QVariant()); });
    }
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
