/*
 * Turns the texts typed for a simulation into numbers and refuses those the model cannot work
 * with. ReadSimulationInputs converts field by field into a local record through the small
 * readers, which refuse malformed, non-finite and out-of-range texts, then hands that record to
 * CheckSimulationInputs for the conditions on and between values. The first problem ends the work
 * and its message is the result; an empty message means success, and only then is the caller's
 * record replaced. The age-group count has to be read before the year-class texts, because it
 * fixes how many of them are used.
 */
#include "analyses/simulation/SimulationInputs.h"

#include "common/NumericInput.h"

#include <cmath>
#include <limits>

namespace {
QString invalid(const QString& what)
{
    return QStringLiteral("The input for %1 is invalid. Please check input.").arg(what);
}

// A number, or 0 for an empty text.
bool readNumber(const QString& text, double& value)
{
    bool ok = true;
    value = ConvertTextToDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value);
}

// The range test comes before the cast because converting a double beyond the range of float is
// undefined. A text such as 1e39 is therefore refused, and value keeps what it held.
bool readSingle(const QString& text, float& value)
{
    double d = 0;
    if (!readNumber(text, d) || std::fabs(d) > std::numeric_limits<float>::max())
        return false;
    value = static_cast<float>(d);
    return true;
}

// Both limits are inclusive and a fraction fails the floor test: 3.5 is refused because its floor
// is 3. The parameter value may already be overwritten when the result is false, so callers must
// not use it then.
bool readWhole(const QString& text, double minimum, double maximum, double& value)
{
    return readNumber(text, value) && value == std::floor(value) && value >= minimum && value <= maximum;
}
} // namespace

// The empty text is tested separately because readNumber would take it as 0, which is a valid
// count here. On failure ageGroups is left unchanged.
bool ParseAgeGroupCount(const QString& text, int& ageGroups)
{
    double value = 0;
    if (text.trimmed().isEmpty() || !readWhole(text, 0, 99, value))
        return false;
    ageGroups = static_cast<int>(value);
    return true;
}

bool ParseAreaCount(const QString& text, int& areas)
{
    double value = 0;
    if (text.trimmed().isEmpty() || !readWhole(text, 1, 99, value))
        return false;
    areas = static_cast<int>(value);
    return true;
}

// Everything is collected in a local record, so a failure at any field leaves the caller's inputs
// exactly as they were. Each whole number is range-checked as a double before its cast, which
// keeps the casts within the integer types.
QString ReadSimulationInputs(const SimulationTexts& texts, SimulationInputs& inputs)
{
    SimulationInputs in;
    double whole = 0;
    if (!readWhole(texts.samples, 1, 9999, whole))
        return invalid(QStringLiteral("the number of monthly samples (a whole number from 1 to 9999)"));
    in.samples = static_cast<int>(whole);
    if (!readWhole(texts.monthsBetween, 0, 12, whole))
        return invalid(QStringLiteral("the number of months separating samples (a whole number from 0 to 12)"));
    in.monthsBetween = static_cast<int>(whole);
    if (!readWhole(texts.fishPerSample, 1, 10000000, whole))
        return invalid(QStringLiteral("the number of fishes per sample (a whole number from 1 to 10000000)"));
    in.fishPerSample = static_cast<std::int32_t>(whole);
    if (!readSingle(texts.classInterval, in.classInterval))
        return invalid(QStringLiteral("the class interval"));
    if (!readWhole(texts.ageGroups, 0, 99, whole))
        return invalid(QStringLiteral("the number of age groups (a whole number from 0 to 99)"));
    in.ageGroups = static_cast<int>(whole);
    if (!readSingle(texts.seed, in.seed))
        return invalid(QStringLiteral("the seed number"));

    // The names run parallel to texts.population and to the assignments below the loop; all three
    // must keep the same order, or a message names the wrong box or a value lands in the wrong
    // field.
    const QString populationNames[8] = {
        QStringLiteral("the asymptotic length (Loo)"),  QStringLiteral("the variability of Loo"),
        QStringLiteral("the growth constant (K)"),      QStringLiteral("the variability of K"),
        QStringLiteral("the amplitude of oscillation (C)"), QStringLiteral("the variability of C"),
        QStringLiteral("the winter point (WP)"),        QStringLiteral("the variability of WP")};
    float population[8] = {};
    for (int i = 0; i < 8; ++i)
        if (!readSingle(texts.population[static_cast<std::size_t>(i)], population[i]))
            return invalid(populationNames[i]);
    in.loo = population[0];
    in.cvLoo = population[1];
    in.k = population[2];
    in.cvK = population[3];
    in.c = population[4];
    in.cvC = population[5];
    in.wp = population[6];
    in.cvWP = population[7];

    const QString selectionNames[5] = {QStringLiteral("L50"), QStringLiteral("L75"), QStringLiteral("R75"),
                                       QStringLiteral("R50"), QStringLiteral("F(max)")};
    float selection[5] = {};
    for (int i = 0; i < 5; ++i)
        if (!readSingle(texts.selection[static_cast<std::size_t>(i)], selection[i]))
            return invalid(selectionNames[i]);
    in.l50 = selection[0];
    in.l75 = selection[1];
    in.r75 = selection[2];
    in.r50 = selection[3];
    in.fmax = selection[4];

    for (std::size_t m = 0; m < 12; ++m)
        if (!readSingle(texts.recruitment[m], in.recruitment[m]))
            return invalid(QStringLiteral("the relative recruitment of month %1").arg(m + 1));

    // Groups run from 0 to ageGroups, so 3 age groups need 4 entries. Grid rows beyond that are
    // ignored, and missing rows count as empty texts and so become 0: with only 2 rows typed,
    // groups 2 and 3 get strength 0 and mortality 0.
    const std::size_t groups = static_cast<std::size_t>(in.ageGroups) + 1;
    in.strength.assign(groups, 0.0f);
    in.mortality.assign(groups, 0.0f);
    for (std::size_t a = 0; a < groups; ++a) {
        const QString strength = a < texts.strength.size() ? texts.strength[a] : QString();
        const QString mortality = a < texts.mortality.size() ? texts.mortality[a] : QString();
        if (!readSingle(strength, in.strength[a]))
            return invalid(QStringLiteral("the strength of age group %1").arg(a));
        if (!readSingle(mortality, in.mortality[a]))
            return invalid(QStringLiteral("the natural mortality of age group %1").arg(a));
    }
    // Conditions that tie several values together can be tested only now that every field has been
    // converted.
    const QString problem = CheckSimulationInputs(in);
    if (problem.isEmpty())
        inputs = std::move(in);
    return problem;
}

// Tests written as !(x > 0) also refuse NaN, which x <= 0 would let through. This matters for
// records that did not come through ReadSimulationInputs.
QString CheckSimulationInputs(const SimulationInputs& in)
{
    if (in.samples < 1)
        return invalid(QStringLiteral("the number of monthly samples (a whole number from 1 to 9999)"));
    if (in.monthsBetween < 0 || in.monthsBetween > 12)
        return invalid(QStringLiteral("the number of months separating samples (a whole number from 0 to 12)"));
    if (in.fishPerSample < 1)
        return invalid(QStringLiteral("the number of fishes per sample (a whole number from 1 to 10000000)"));
    if (!(in.classInterval > 0))
        return QStringLiteral("The class interval must be greater than 0. Please check input.");
    // Both vectors must hold one entry for each group 0 .. ageGroups, since the model indexes them
    // by age group without a further test.
    if (in.ageGroups < 0 || in.strength.size() != static_cast<std::size_t>(in.ageGroups) + 1 ||
        in.mortality.size() != in.strength.size())
        return invalid(QStringLiteral("the number of age groups (a whole number from 0 to 99)"));
    if (!(in.loo > 0))
        return QStringLiteral("The asymptotic length (Loo) must be greater than 0. Please check input.");
    if (!(in.k > 0))
        return QStringLiteral("The growth constant (K) must be greater than 0. Please check input.");
    if (in.cvLoo < 0 || in.cvK < 0 || in.cvC < 0 || in.cvWP < 0)
        return QStringLiteral("The variabilities (s.d./mean) must not be negative. Please check input.");
    // L50 is a divisor in PrepareSimulation, as are L75 - L50, R50 and R50 - R75; the next three
    // tests keep those from being 0.
    if (!(in.l50 > 0))
        return QStringLiteral("The 50% selection length (L50) must be greater than 0. Please check input.");
    if (in.l75 == in.l50)
        return QStringLiteral("The 75% selection length (L75) must differ from L50. Please check input.");
    if (in.r50 == 0)
        return QStringLiteral("The 50% deselection length (R50) must not be 0. Please check input.");
    if (in.r50 == in.r75)
        return QStringLiteral("The 75% deselection length (R75) must differ from R50. Please check input.");
    if (in.fmax < 0)
        return QStringLiteral("F(max) must not be negative. Please check input.");
    // The youngest age is the age at 10 % selection on the mean growth curve,
    // which needs L10 < Loo.
    const double l10 = std::max(0.0, static_cast<double>(in.l50) - 2.0 * (static_cast<double>(in.l75) - in.l50));
    // With L50 = 10 and L75 = 12, L10 is 10 - 2 x 2 = 6. At L10 = Loo or above, the logarithm that
    // gives the youngest age would have an argument of 0 or less.
    if (!(l10 < in.loo))
        return QStringLiteral("The length at 10% selection (L50 - 2 x (L75 - L50) = %1) must be smaller than Loo. "
                              "Please check input.")
            .arg(FormatNumber(l10, QStringLiteral("0.00")));
    // The monthly values are later divided by their maximum, so one of them has to be positive.
    // The strengths below need the same for the same reason.
    bool anyMonth = false;
    for (float r : in.recruitment)
        anyMonth = anyMonth || r > 0;
    if (!anyMonth)
        return QStringLiteral("At least one month needs a relative recruitment greater than 0. Please check input.");
    bool anyStrength = false;
    for (float g : in.strength)
        anyStrength = anyStrength || g > 0;
    if (!anyStrength)
        return QStringLiteral("At least one year class needs a strength greater than 0. Please check input.");
    return QString();
}
