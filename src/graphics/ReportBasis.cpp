/*
 * Turns the state of a sample window's list and buttons into three labelled report lines.
 */
#include "graphics/ReportBasis.h"

#include <QListWidget>
#include <QRadioButton>

ReportBasis SampleChoiceBasis(const QListWidget& samples, const std::vector<bool>& chosen,
                              const std::array<QRadioButton*, 3>& rules, CatchTransform rule, bool temporalWeighting)
{
    QStringList used;
    // The bound on the list matters because item() returns null past its end; the total printed
    // still counts all of chosen.
    for (std::size_t s = 0; s < chosen.size(); ++s)
        if (chosen[s] && static_cast<int>(s) < samples.count())
            used << samples.item(static_cast<int>(s))->text();
    // Rule values start at 1 and buttons at 0, so value 2 takes rules[1]; a value outside the
    // array or a null button leaves the text empty.
    const int button = static_cast<int>(rule) - 1;
    return {{QStringLiteral("Samples used:"),
             QStringLiteral("%1 of %2: ").arg(used.size()).arg(chosen.size()) + used.join(QStringLiteral(", ")), true},
            {QStringLiteral("Transformation:"),
             button >= 0 && button < static_cast<int>(rules.size()) && rules[static_cast<std::size_t>(button)]
                 ? rules[static_cast<std::size_t>(button)]->text()
                 : QString()},
            {QStringLiteral("Temporal weighting:"),
             temporalWeighting ? QStringLiteral("applied") : QStringLiteral("not applied")}};
}
