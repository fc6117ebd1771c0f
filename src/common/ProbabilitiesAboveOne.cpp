/*
 * Picks out the classes whose probability exceeds 1 and words them for a message. The filter has
 * to run first: the text function names whatever classes it is given and tests no probability
 * itself. Nothing is kept between calls.
 */
#include "common/ProbabilitiesAboveOne.h"

#include "common/NumericInput.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

namespace {
// Classes named one by one; a file of the catch curve may hold hundreds.
constexpr std::size_t kNamed = 10;
} // namespace

std::vector<ClassProbability> ClassesAboveOne(const std::vector<ClassProbability>& classes)
{
    std::vector<ClassProbability> above;
    // The test is strict, so a class at exactly 1 is left out.
    std::copy_if(classes.begin(), classes.end(), std::back_inserter(above),
                 [](const ClassProbability& c) { return c.probability > 1.0f; });
    return above;
}

QString ClassesAboveOneText(const std::vector<ClassProbability>& classes)
{
    if (classes.empty())
        return {};
    QStringList named;
    const std::size_t shown = std::min(classes.size(), kNamed);
    for (std::size_t i = 0; i < shown; ++i)
        named << QStringLiteral("%1 (%2)").arg(SingleToText(classes[i].midlength),
                                               SingleToText(classes[i].probability));
    if (classes.size() == 1)
        return QStringLiteral("the class of midlength ") + named.front();
    // With 11 classes, ten names are joined by commas and "and 1 more" follows. Up to ten, the
    // last name is split off, so three classes read "x, y and z".
    QString list;
    if (classes.size() > shown)
        list = named.join(QStringLiteral(", ")) + QStringLiteral(" and %1 more").arg(classes.size() - shown);
    else
        list = QStringList(named.mid(0, named.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
               named.back();
    return QStringLiteral("the classes of midlength ") + list;
}

QString ProbabilitiesAboveOneNature()
{
    return QStringLiteral("A probability of capture is at most 1: values above it are the catch curve's ratios of "
                          "observed to expected catch, or the sum of the curves of two gillnets.");
}
