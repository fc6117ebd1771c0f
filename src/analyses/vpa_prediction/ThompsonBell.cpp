/*
 * Projects yield, biomass and value of the species and fleets of a scenario over a row of
 * f-factors, and checks the data beforehand. ProjectionTable and ProjectionCatches sort file
 * records into arrays by length group and carry along the problems they meet; ThompsonBell refuses
 * a run with such problems before it calculates anything. Selection values, when given, come from
 * ScenarioSelectionValues or CheckSimulatedSelection and replace the tables' F-arrays. The checks
 * that return text give an empty string when nothing is wrong. FishingMortalityUsed and
 * ProjectionBasis put the same input into words for a report, so a change to the calculation must
 * be followed there.
 */
#include "analyses/vpa_prediction/ThompsonBell.h"

#include "common/NumericInput.h"
#include "datafiles/DataFileCheck.h"
#include "datafiles/FileFault.h"
#include "datafiles/SPCFile.h"
#include "datafiles/ScenarioFile.h"
#include "storage/Database.h"

#include <cmath>

namespace {

const QString kClassSizeMessage = QStringLiteral(
    "ERROR! The class intervals are not the same for all the species files. Please correct the files before "
    "proceeding.");

// Returns nothing, so callers write "return Fail(...), false" to set both texts and refuse in one
// statement. Either pointer may be null when the caller does not want that text.
void Fail(QString* message, QString* title, const QString& text, const QString& caption)
{
    if (message)
        *message = text;
    if (title)
        *title = caption;
}

// Scans one species' cells as a single run starting at its index (s, 0, 0, 0). This holds only
// while the index keeps the species outermost, with the cells of its fleets, steps and groups
// contiguous.
bool SpeciesResultsFinite(const ThompsonBellResult& r, int s)
{
    const std::size_t first = r.index(s, 0, 0, 0);
    const std::size_t count = std::size_t(r.fleetCount) * kFactorSteps * r.groupCount;
    for (const std::vector<float>* cells : {&r.yield, &r.biomass, &r.value})
        for (std::size_t i = first; i < first + count; ++i)
            if (!std::isfinite((*cells)[i]))
                return false;
    return true;
}

// The totals are running sums over the species projected so far, so they can overflow even when
// each species' own cells are finite.
bool TotalsFinite(const ThompsonBellResult& r)
{
    for (int k = 0; k < kFactorSteps; ++k)
        if (!std::isfinite(r.totalYield[k]) || !std::isfinite(r.totalBiomass[k]) || !std::isfinite(r.totalValue[k]))
            return false;
    return true;
}

} // namespace

// Logistic curve through 0.5 at L50 and 0.75 at L75. With L50 = 10 and L75 = 12, s1 is 5.493 and
// s2 is 0.5493; at length 12 the exponent is -1.0986, its exponential 1/3, and the result 0.75.
double SelectionOgive(double length, double L50, double L75)
{
    // ThompsonBell accepts only 0 < L50 < L75 before it calls this, which keeps both divisors
    // below from being 0.
    if (L75 == 0)
        return 0;
    const double s1 = L50 * std::log(3.0) / (L75 - L50);
    const double s2 = s1 / L50;
    return 1.0 / (1.0 + std::exp(s1 - s2 * length));
}

// The same logistic form, falling with length because R75 lies below R50 and makes both
// coefficients negative. With R75 = 30 and R50 = 33, t1 is -12.085 and t2 is -0.3662, which gives
// 0.75 at length 30 and 0.5 at length 33.
double DeselectionOgive(double length, double R75, double R50)
{
    if (R50 == 0)
        return 0;
    const double t1 = R50 * std::log(3.0) / (R75 - R50);
    const double t2 = t1 / R50;
    return 1.0 / (1.0 + std::exp(t1 - t2 * length));
}

// Words for the base mortality and fleet shares that step 2 of ThompsonBell applies; the two must
// agree.
QString FishingMortalityUsed(const ThompsonBellInput& input, const QString& origin)
{
    // With one species and one fleet every catch counts as 1, so the fleet's share is always 1 and
    // is not mentioned.
    const bool onePair = input.species.size() == 1 && input.fleets.size() == 1;
    const QString share = onePair ? QString() : QStringLiteral(" each fleet's share of the catch at length times");
    if (!input.selection)
        return QStringLiteral("F at length =") + share +
               (onePair ? QStringLiteral(" the F-array of the species table.")
                        : QStringLiteral(" the F-array of the species' table."));
    const SelectionValues& v = *input.selection;
    QString values = QStringLiteral("L50 = %1, L75 = %2").arg(v.L50).arg(v.L75);
    // Exact comparison works because ScenarioSelectionValues and CheckSimulatedSelection store the
    // constant itself for negligible deselection.
    values += v.R75 == kNegligibleR75 ? QStringLiteral(", negligible deselection")
                                      : QStringLiteral(", R75 = %1, R50 = %2").arg(v.R75).arg(v.R50);
    return QStringLiteral("F at length =") + share +
           QStringLiteral(" Ft of the species table times the selection ogive ") + origin + QStringLiteral(" (") +
           values + QStringLiteral("); ") +
           (onePair ? QStringLiteral("the species table's F-array is not used.")
                    : QStringLiteral("the species tables' F-arrays are not used."));
}

SpeciesTableData ProjectionTable(const SpeciesTable& table, const QString& name, const QString& path)
{
    SpeciesTableData d;
    d.name = name;
    d.path = path;
    d.lowerLimit = table.header.lowerLimit;
    d.classSize = table.header.classSize;
    d.noGroups = table.header.noGroups;
    d.Ft = table.header.ft;
    d.Loo = table.header.loo;
    d.K = table.header.k;
    d.M = table.header.m;
    d.a = table.header.a;
    d.b = table.header.b;
    d.recruit = table.header.recruit;
    // A record number counted from 1, with 0 for a table in order. A value of 3 means that
    // fArray[2] is shorter than fArray[1], the two lengths kept below for SpeciesOrderNote.
    d.firstOutOfOrder = SpeciesFirstOutOfOrder(table);
    if (d.firstOutOfOrder > 0) {
        d.outOfOrderLength = table.fArray[d.firstOutOfOrder - 1].lengthClass;
        d.precedingLength = table.fArray[d.firstOutOfOrder - 2].lengthClass;
    }
    // F and Value are taken by the length of their records and not by their position, so a table
    // stored out of order still gives each group its own record. Groups without exactly one record
    // are listed in problems, which CheckSpeciesTable refuses.
    SpeciesGroupArrays byGroup = SpeciesArraysByGroup(table);
    d.F = std::move(byGroup.f);
    d.value = std::move(byGroup.value);
    d.groupProblems = std::move(byGroup.problems);
    return d;
}

// Gives the catches of one species and fleet with group 1 at index 0. A pair is added to problems
// only when its rows do not fit the groups, so an empty list means that all pairs fit;
// ThompsonBell relies on this.
std::vector<double> ProjectionCatches(const SpeciesTableData& t, const QString& fleet,
                                      const std::vector<CatchRecord>& rows, std::vector<PairCatchProblem>& problems)
{
    SpeciesTableHeader h;
    h.lowerLimit = t.lowerLimit;
    h.classSize = t.classSize;
    h.noGroups = t.noGroups;
    PairCatchGroups sorted = SortCatchesIntoGroups(h, rows);
    if (!sorted.problems.isEmpty())
        problems.push_back({t.name, fleet.trimmed(), std::move(sorted.problems)});
    // The explicit move is needed: a member of a local object would otherwise be copied on return.
    return std::move(sorted.catches);
}

// A note and not a refusal: the projection goes on, since the records were already matched to the
// groups by length. Empty when the table is in order.
QString SpeciesOrderNote(const SpeciesTableData& t)
{
    if (t.firstOutOfOrder == 0)
        return {};
    const auto length = [](double v) { return QString::number(v, 'g', 7); };
    return QStringLiteral("The records of the species table %1 are not stored in ascending order of length (record "
                          "%2 of [F-array], length %3, follows length %4). The projection takes for each length group "
                          "the F-array and Value records whose length is its lower limit, as the species table editor "
                          "shows them and saves them in ascending order.")
        .arg(t.path.isEmpty() ? t.name : t.path)
        .arg(t.firstOutOfOrder)
        .arg(length(t.outOfOrderLength), length(t.precedingLength));
}

// Returns the first problem found, or an empty string. The order matters: NoGroups is known to be
// above 0 by the time it is compared with the record counts.
QString CheckSpeciesTable(const SpeciesTableData& t)
{
    const QString file = t.path.isEmpty() ? t.name : t.path;
    // The ranges the species table editor saves within (a hand-made file
    // may hold anything): a negative recruitment or weight, or a growth
    // constant near 0, would be projected without a word.
    SpeciesTableHeader h;
    // NoGroups is not copied into this header, as it has its own two tests further down.
    h.lowerLimit = t.lowerLimit;
    h.classSize = t.classSize;
    h.ft = t.Ft;
    h.m = t.M;
    h.loo = t.Loo;
    h.k = t.K;
    h.recruit = t.recruit;
    h.a = t.a;
    h.b = t.b;
    if (const SpeciesHeaderField* field = SpeciesHeaderOutOfRange(h))
        return QStringLiteral("The species table %1 cannot be projected. ").arg(file) + SpeciesRangeMessage(*field);
    // Groups whose upper limit reaches Loo are not projected: with the first
    // one there, every yield would be 0, shown as if it were a result.
    if (const QString loo = SpeciesLooProblem(h); !loo.isEmpty())
        return QStringLiteral("The species table %1 cannot be projected. ").arg(file) + loo;
    // A negative NoGroups has to stop here, because the cast to an unsigned size below would turn
    // it into a huge count and blame the record tables instead.
    if (t.noGroups < 0)
        return QStringLiteral("The species table %1 cannot be projected: its field NoGroups is below 0.").arg(file);
    // The run's groups are the largest NoGroups of the scenario: a table of
    // none would be projected over the other tables' groups, or not at all.
    if (t.noGroups == 0)
        return QStringLiteral("The species table %1 cannot be projected: its field NoGroups is 0, so it has no "
                              "length group.")
            .arg(file);
    // Group g takes the records of its lower limit: a group without one, or
    // with two, would be projected with F or value 0, or with another
    // group's record.
    if (!t.groupProblems.isEmpty())
        return QStringLiteral("The species table %1 cannot be projected: each length group takes the [F-array] and "
                              "[Value] records whose length is its lower limit, but ")
                   .arg(file) +
               SpeciesProblemList(t.groupProblems, QStringLiteral("; ")) + QLatin1Char('.');
    // Data given group by group: more records than groups are the plus
    // groups a length-structured VPA stores after its terminal class; fewer
    // would leave groups of the table with F or value 0.
    const struct {
        // F-array and Value are tested alike; only too few records are refused, and the message
        // names the first table that falls short.
        const char* table;
        std::size_t records;
    } arrays[] = {{"F-array", t.F.size()}, {"Value", t.value.size()}};
    for (const auto& a : arrays)
        if (a.records < static_cast<std::size_t>(t.noGroups))
            return QStringLiteral("The species table %1 cannot be projected: its field NoGroups is %2, but its "
                                  "table %3 holds %4 records, one per length group.")
                .arg(file)
                .arg(t.noGroups)
                .arg(QLatin1String(a.table))
                .arg(a.records);
    return {};
}

// Returns false with message and title set for refused input, and then leaves result as it was.
// The catches are indexed [species][fleet][group] and must have an entry for each species and
// fleet, which may be empty when the pair has no rows.
bool ThompsonBell(const ThompsonBellInput& in, ThompsonBellResult& result, QString* message, QString* title)
{
    const int S = int(in.species.size());
    const int Fl = int(in.fleets.size());
    if (S == 0)
        return Fail(message, title, QStringLiteral("The scenario holds no species."), QStringLiteral("Invalid Data")),
               false;
    // All species are projected over one set of group numbers, so the class size must be exactly
    // that of the first species.
    const double CS = in.species[0].classSize;
    int G = 0;
    for (const SpeciesTableData& t : in.species) {
        if (t.classSize != CS)
            return Fail(message, title, kClassSizeMessage, QStringLiteral("Invalid File...")), false;
        const QString problem = CheckSpeciesTable(t);
        if (!problem.isEmpty())
            return Fail(message, title, problem, QStringLiteral("Invalid File...")), false;
        // The longest table sets the number of groups for the run: tables with 12 and 15 groups
        // give G = 15. Where the shorter table has no F-array or Value record, 0 is used.
        G = std::max(G, t.noGroups);
    }
    // Group g takes the catch of the row that names it: rows that do not pair
    // with the groups would give a group another group's catch, or none.
    if (!in.catchProblems.empty()) {
        // Only the first pair with problems is reported; the others appear once this one has been
        // corrected.
        const PairCatchProblem& p = in.catchProblems.front();
        const QString where =
            in.scenarioPath.isEmpty() ? QString() : QStringLiteral(" in the scenario ") + in.scenarioPath;
        return Fail(message, title,
                    QStringLiteral("The catches of the species '%1' by the fleet '%2'%3 cannot be projected: ")
                            .arg(p.species, p.fleet, where) +
                        CatchGroupRule() + QStringLiteral(", but ") +
                        SpeciesProblemList(p.problems, QStringLiteral("; ")) + QLatin1Char('.'),
                    QStringLiteral("Invalid File...")),
               false;
    }
    // Catch indices only share a group's fishing mortality among the fleets:
    // a species whose every catch is 0 would get F = 0 and yield nothing at
    // any f-factor. One species with one fleet counts every row as 1.
    if (!(S == 1 && Fl == 1))
        for (int s = 0; s < S; ++s) {
            // Rows and catches are tracked apart so that a species without rows is not refused
            // here. Step 2 deals with it: a single fleet takes the whole F, while several fleets
            // take none.
            bool anyRow = false, anyCatch = false;
            for (const std::vector<double>& rows : in.catches.at(std::size_t(s)))
                for (double c : rows) {
                    anyRow = true;
                    anyCatch = anyCatch || c != 0;
                }
            if (anyRow && !anyCatch)
                return Fail(message, title,
                            QStringLiteral("The catch indices of the species '") + in.species[std::size_t(s)].name +
                                QStringLiteral("' are 0 for every fleet and length group, so no fleet would catch it. "
                                               "Please enter its catches or catch indices (1.0 where the fleets fish "
                                               "alike) in the scenario before proceeding."),
                            QStringLiteral("Invalid Input...")),
                       false;
        }
    if (in.selection) {
        // The deselection ogive divides by R75 - R50, hence the test that they differ. The tests
        // on L50 and L75 are written as a negated condition so that a value that is not a number
        // is refused too.
        const SelectionValues& v = *in.selection;
        // The ascending ogive divides by L50 and by L75 - L50.
        if (!(v.L50 > 0 && v.L75 > v.L50 && v.R50 != v.R75))
            return Fail(message, title, QStringLiteral("ERROR! Please correct the selection parameters encoded."),
                        QStringLiteral("Invalid Input...")),
                   false;
    }

    // Everything is built in this local result and handed over at the end, so a refusal half way
    // leaves the caller's result alone.
    ThompsonBellResult r;
    r.speciesCount = S;
    r.fleetCount = Fl;
    r.groupCount = G;
    r.caught.assign(std::size_t(S) * Fl, 0);
    // The cast on the first factor makes the whole product a size_t. The cells start at 0 and stay
    // so for pairs without catches and for groups that are not projected.
    const std::size_t cells = std::size_t(S) * Fl * kFactorSteps * G;
    r.yield.assign(cells, 0.f);
    r.biomass.assign(cells, 0.f);
    r.value.assign(cells, 0.f);

    const bool onePair = S == 1 && Fl == 1;
    // These work arrays are reused for each species, so each must be cleared or fully rewritten
    // per species, or values of the previous one would leak in.
    std::vector<double> CT(G), H(G), W(G), V(G);
    std::vector<std::vector<double>> CF(Fl, std::vector<double>(G)), Fm(Fl, std::vector<double>(G));
    std::vector<double> multiplier(Fl), Fstep(Fl);

    for (int s = 0; s < S; ++s) {
        const SpeciesTableData& t = in.species[s];
        // Step 1: catches over all fleets and per fleet.
        std::fill(CT.begin(), CT.end(), 0.0);
        for (int f = 0; f < Fl; ++f) {
            std::fill(CF[f].begin(), CF[f].end(), 0.0);
            const std::vector<double>& rows = in.catches.at(s).at(f);
            // Rows beyond the run's groups are ignored, and groups without a row keep a catch of
            // 0.
            const int n = std::min<int>(int(rows.size()), G);
            for (int g = 0; g < n; ++g) {
                const double c = onePair ? 1.0 : rows[g];
                CT[g] += c;
                CF[f][g] += c;
            }
            // A single fleet counts as catching every species, even one without rows.
            r.caught[std::size_t(s) * Fl + f] = !rows.empty() || Fl == 1;
        }
        // Step 2: fishing mortality at length of each pair before the f-factor.
        for (int f = 0; f < Fl; ++f) {
            const bool hasRows = !in.catches[s][f].empty();
            for (int g = 0; g < G; ++g) {
                double base = 0;
                if (in.selection) {
                    // The ogives are taken at the middle of the class: a lower limit of 10 and a
                    // class size of 2 give 11 for the first group.
                    const double Lm = t.lowerLimit + g * CS + CS / 2;
                    base = t.Ft * SelectionOgive(Lm, in.selection->L50, in.selection->L75) *
                           DeselectionOgive(Lm, in.selection->R75, in.selection->R50);
                } else {
                    base = g < int(t.F.size()) ? t.F[g] : 0.0;
                }
                // The base mortality is split by share of the group's catch: catches of 30 and 10
                // with a base of 0.8 give 0.6 and 0.2. A group with no catch gets 0, which avoids
                // dividing 0 by 0.
                if (hasRows)
                    Fm[f][g] = CT[g] == 0 ? 0.0 : CF[f][g] / CT[g] * base;
                else
                    Fm[f][g] = Fl == 1 ? base : 0.0;
            }
        }
        // Steps 3 and 4: value, growth-time factor and mean weight.
        for (int g = 0; g < G; ++g) {
            V[g] = g < int(t.value.size()) ? t.value[g] : 0.0;
            // 0 marks a group as not projected. The projection skips it, and the survivors pass
            // through unchanged.
            H[g] = 0;
            W[g] = 0;
        }
        for (int g = 0; g < G; ++g) {
            const double L1 = t.lowerLimit + g * CS;
            const double L2 = t.lowerLimit + (g + 1) * CS;
            // A fish never grows past Loo, and the divisor below would be 0 or negative. The
            // limits rise with g, so the later groups are out as well.
            if (L2 >= t.Loo)
                break;
            // Equals exp(M * dt / 2), where dt is the von Bertalanffy time to grow from L1 to L2.
            // With Loo = 50, limits 10 and 12, M = 0.4 and K = 0.2, the exponent is 1 and H = 40 /
            // 38 = 1.0526.
            H[g] = std::pow((t.Loo - L1) / (t.Loo - L2), t.M / (2 * t.K));
            // Mean of the weights at the two limits: a = 0.01, b = 3 and limits 10 and 12 give
            // 0.005 * (1000 + 1728) = 13.64.
            W[g] = t.a / 2 * (std::pow(L1, t.b) + std::pow(L2, t.b));
        }

        // Projection: one survivors chain per species; the fleets that catch
        // it share its deaths in proportion to their fishing mortalities.
        for (int k = 0; k < kFactorSteps; ++k) {
            // Step k stands for f-factor k / 10, so step 10 is the present effort. It applies only
            // to the varying fleets; the others keep their fixed factor at every step.
            const double factor = k / 10.0;
            for (int f = 0; f < Fl; ++f)
                multiplier[f] = in.fleets[f].varying ? factor : in.fleets[f].fixedFactor;
            // Each step starts again from the full recruitment, so the steps are independent of
            // each other.
            double N = t.recruit;
            for (int g = 0; g < G; ++g) {
                if (!(H[g] > 0))
                    continue;
                double Fsum = 0;
                for (int f = 0; f < Fl; ++f) {
                    Fstep[f] = r.caught[std::size_t(s) * Fl + f] ? multiplier[f] * Fm[f][g] : 0.0;
                    Fsum += Fstep[f];
                }
                // Z is the total mortality and E the part of it due to fishing. For N = 1000 and H
                // = 1.0526, M = 0.4 with Fsum = 0.4 gives E = 0.5 and 1000 * 0.45 / 0.5526, about
                // 814 survivors. Without fishing it is N / H^2, about 902.
                const double Z = t.M + Fsum;
                const double E = Fsum / Z;
                double N2 = N * (1 / H[g] - E) / (H[g] - E);
                if (N2 < 0)
                    N2 = 0; // more deaths than fish: the group takes them all
                // Deaths divided by Z, the number present times the time spent in the group: (1000
                // - 814.3) / 0.8 is about 232. The last group of the run has no successor, so all
                // its fish are taken to die there.
                const double D = g == G - 1 ? N / Z : (N - N2) / Z;
                // Worked out once, because each fleet that catches the species gets the species'
                // whole biomass in its cell, not a share.
                const float biomassEntry = float(D * W[g]);
                // Lets the total biomass take the group once per species; adding it inside the
                // fleet loop would count the same fish once for each fleet.
                bool anyPair = false;
                for (int f = 0; f < Fl; ++f) {
                    if (!r.caught[std::size_t(s) * Fl + f])
                        continue;
                    anyPair = true;
                    // Catch of this fleet in numbers; less than one fish counts as none. The
                    // survivors were worked out before and are not changed by this cut.
                    double C = Fstep[f] * D;
                    if (C < 1)
                        C = 0;
                    const std::size_t i = r.index(s, f, k, g);
                    r.yield[i] = float(C * W[g]);
                    r.biomass[i] = biomassEntry;
                    // Value is derived from the yield as stored in single precision, and the
                    // totals add the stored cells, so both agree with the tables.
                    r.value[i] = float(double(r.yield[i]) * V[g]);
                    r.totalYield[k] += r.yield[i];
                    r.totalValue[k] += r.value[i];
                }
                if (anyPair)
                    r.totalBiomass[k] += biomassEntry;
                // The survivors enter the next group, so the groups must be taken in ascending
                // order of length.
                N = N2;
            }
        }
        // Recruits or weights beyond what the tables can hold (a species
        // table with Recruit 1e37 or b = 1e308) give infinite or undefined
        // yields; no table or plot can show them, so the run stops here.
        if (!SpeciesResultsFinite(r, s) || !TotalsFinite(r))
            return Fail(message, title,
                        QStringLiteral("The projection of the species '%1' gives yields, biomasses or values too "
                                       "large to be represented. Please check the recruitment and the length-weight "
                                       "coefficients a and b of its species table %2.")
                            .arg(t.name, t.path.isEmpty() ? t.name : t.path),
                        QStringLiteral("Invalid File...")),
                   false;
    }
    result = std::move(r);
    return true;
}

namespace {
// A number as the file stores it: the shortest decimal of its single-precision
// value where it is one (0.8 written as a float reads 0.800000011920929), else of
// the double.
QString StoredText(double v)
{
    // The round trip must be exact: 0.5 passes and takes the short form, while 0.8 typed as a
    // double differs from its single value and is written as a double.
    const float single = static_cast<float>(v);
    return std::isfinite(v) && static_cast<double>(single) == v ? SingleToText(single) : NumberToText(v);
}
} // namespace

// Lists per species the table's header values, then one row per length group. Only the table's own
// NoGroups are shown, even where the run covers more groups.
ReportBasis ProjectionBasis(const ThompsonBellInput& in, const std::vector<QString>& fleetNames)
{
    ReportBasis lines;
    for (std::size_t s = 0; s < in.species.size(); ++s) {
        const SpeciesTableData& t = in.species[s];
        lines.push_back({QStringLiteral("Species table of %1:").arg(t.name), t.path, true});
        const std::pair<const char*, double> header[] = {
            {"Lower limit of length group 1:", t.lowerLimit}, {"Class size:", t.classSize},
            {"Length groups (NoGroups):", static_cast<double>(t.noGroups)},         {"Ft (/yr.):", t.Ft},
            {"M (/yr.):", t.M},                                {"Loo:", t.Loo},
            {"K (/yr.):", t.K},                                {"Recruits:", t.recruit},
            {"a (W = aL^b):", t.a},                            {"b (W = aL^b):", t.b}};
        for (const auto& [label, value] : header)
            lines.push_back({QLatin1String(label), StoredText(value)});
        // The cells of the rows below must keep this column order: F-array, Value, then one catch
        // per fleet in the order of fleetNames.
        ReportBasisLine head{QStringLiteral("Group (limits)"), QString(), false,
                             {QStringLiteral("F-array"), QStringLiteral("Value")}};
        for (const QString& fleet : fleetNames)
            head.cells << QStringLiteral("Catch ") + fleet.trimmed();
        lines.push_back(head);
        const std::vector<std::vector<double>>* catches = s < in.catches.size() ? &in.catches[s] : nullptr;
        for (int g = 0; g < t.noGroups; ++g) {
            const auto at = static_cast<std::size_t>(g);
            ReportBasisLine row{QStringLiteral("%1 (%2-%3)")
                                    .arg(g + 1)
                                    .arg(StoredText(t.lowerLimit + g * t.classSize),
                                         StoredText(t.lowerLimit + (g + 1) * t.classSize)),
                                QString(),
                                false,
                                {at < t.F.size() ? StoredText(t.F[at]) : QStringLiteral("0"),
                                 at < t.value.size() ? StoredText(t.value[at]) : QStringLiteral("0")}};
            for (std::size_t f = 0; f < fleetNames.size(); ++f) {
                // A pair without rows shows "-", whereas rows that end before this group show 0,
                // so the reader can tell no data from no catch.
                const std::vector<double>* rows = catches && f < catches->size() ? &(*catches)[f] : nullptr;
                row.cells << (!rows || rows->empty() ? QStringLiteral("-")
                                                     : StoredText(at < rows->size() ? (*rows)[at] : 0.0));
            }
            lines.push_back(row);
        }
    }
    return lines;
}

// FleetItemName undoes this by cutting at the parenthesis, so both kinds of text must keep an
// opening parenthesis right after the name.
QString FleetItemText(const QString& fleetName, const FleetEffort& effort)
{
    if (effort.varying)
        return fleetName + QStringLiteral(" (vary f-factor)");
    return fleetName + QStringLiteral(" (fixed at f-factor=") + effort.fixedText + QStringLiteral(")");
}

// The blank before the parenthesis stays: "Trawl (vary f-factor)" gives "Trawl ". Users of the
// name therefore trim it where it is shown.
QString FleetItemName(const QString& itemText)
{
    const qsizetype at = itemText.indexOf(QLatin1Char('('));
    return at < 0 ? itemText : itemText.left(at);
}

// Empty text means cancelled, but blanks alone are an invalid entry. Accepts values above 0 and up
// to 4, and writes factor only then.
FactorEntry ParseFixedFactor(const QString& text, double& factor)
{
    if (text.isEmpty())
        return FactorEntry::Cancel;
    bool ok = false;
    const double v = ConvertTextToDouble(text.trimmed(), &ok);
    if (!ok || text.trimmed().isEmpty() || !(v > 0 && v <= 4))
        return FactorEntry::Invalid;
    factor = v;
    return FactorEntry::Accepted;
}

// Gathers all the gaps in one message instead of stopping at the first. The message has its
// opening words even when nothing is missing, so it has a meaning only when false is returned.
bool ValidateParams(const QString& scenarioPath, const QStringList& species, const QStringList& fleetNames,
                    QString& message)
{
    ScenarioPairFacts facts;
    try {
        facts = ReadScenarioPairFacts(scenarioPath, species, fleetNames);
    } catch (const DatabaseError&) {
        // A scenario that cannot be read is not judged here, and the message stays untouched;
        // CheckScenarioTables is what turns a read error into text.
        return true;
    }
    bool ok = true;
    message = QStringLiteral("Insufficient Data! ");
    // A fleet as its list names it, without the blank before its parenthesis.
    const auto fleetName = [&fleetNames](qsizetype f) { return fleetNames[f].trimmed(); };
    // Not asked of a single fleet, which ThompsonBell treats as catching every species even
    // without rows.
    if (fleetNames.size() > 1) {
        for (qsizetype s = 0; s < species.size(); ++s) {
            if (!facts.speciesCaught[s]) {
                ok = false;
                message += QStringLiteral("Species, ") + species[s] + QStringLiteral(", is not caught by any of the fleet. ");
            }
        }
        for (qsizetype f = 0; f < fleetNames.size(); ++f) {
            if (!facts.fleetCatches[f]) {
                ok = false;
                message += QStringLiteral("Fleet, ") + fleetName(f) +
                           QStringLiteral(", is not exploiting any of the species. ");
            }
        }
    }
    // Runs for a single fleet too: a pair with catches needs its selection whatever the number of
    // fleets.
    for (qsizetype s = 0; s < species.size(); ++s) {
        for (qsizetype f = 0; f < fleetNames.size(); ++f) {
            if (facts.pairCaught[s][f] && !facts.pairSelection[s][f]) {
                ok = false;
                message += QStringLiteral("Species, ") + species[s] + QStringLiteral(", is caught by fleet, ") +
                           fleetName(f) + QStringLiteral(" but no selection data is recorded. ");
            }
        }
    }
    return ok;
}

QString ScenarioProblem(const QString& scenarioPath, const QString& reason)
{
    return QStringLiteral("The scenario file ") + scenarioPath + QStringLiteral(" cannot be used: ") + reason;
}

// Returns an empty string when the scenario can be used. Both a wrong structure and a failed read
// come back as text, so callers need not catch DatabaseError.
QString CheckScenarioTables(const QString& scenarioPath)
{
    try {
        Database db(scenarioPath, Database::Mode::ReadOnly);
        ReadTransaction rt(db);
        // The tables and fields every reader of a scenario needs, as its editor checks them.
        const QString problem = DataFileStructureProblem(db, QStringLiteral("SCE"));
        if (!problem.isEmpty())
            return ScenarioProblem(scenarioPath, problem);
    } catch (const DatabaseError& e) {
        return RefusalOfRead(scenarioPath, e);
    }
    return {};
}

QString NegligibleDeselectionRecording()
{
    return QStringLiteral("Negligible deselection is recorded as R75 = %1 and R50 = %2.")
        .arg(FaultNumber(kNegligibleR75), FaultNumber(kNegligibleR50));
}

// Tests the values in ascending order and names the first that is not above the one before it. The
// conditions are negated so that a value that is not a number is also refused.
QString ScenarioSelectionProblem(const QString& scenarioPath, const QString& species, const QString& fleet,
                                 const SelectionRecord& r)
{
    const auto above = [](const char* field, double value, const QString& what) {
        return QStringLiteral("its field %1 holds %2, not above %3")
            .arg(QLatin1String(field), FaultNumber(value), what);
    };
    QString fault;
    if (!(r.L50 > 0))
        fault = above("L50", r.L50, QStringLiteral("0"));
    else if (!(r.L75 > r.L50))
        fault = above("L75", r.L75, QStringLiteral("L50 (%1)").arg(FaultNumber(r.L50)));
    else if (r.negligibleDeselection())
        return {};
    else if (!(r.R75 > r.L75))
        fault = above("R75", r.R75, QStringLiteral("L75 (%1)").arg(FaultNumber(r.L75)));
    else if (!(r.R50 > r.R75))
        fault = above("R50", r.R50, QStringLiteral("R75 (%1)").arg(FaultNumber(r.R75)));
    else
        return {};
    return QStringLiteral("The selection of the species '%1' by the fleet '%2' in the scenario %3 cannot be "
                          "projected: %4. ")
               .arg(species.trimmed(), fleet.trimmed(), scenarioPath, fault) +
           NegligibleDeselectionRecording();
}

// Any record that counts as negligible is given the two constants, which the exact comparison in
// FishingMortalityUsed needs. The order of the values is not tested here but in
// ScenarioSelectionProblem.
SelectionValues ScenarioSelectionValues(const SelectionRecord& r)
{
    if (r.negligibleDeselection())
        return SelectionValues{r.L50, r.L75, kNegligibleR75, kNegligibleR50};
    return SelectionValues{r.L50, r.L75, r.R75, r.R50};
}

// Reads the four entries typed for a simulated selection. out is written only when all of them are
// accepted; otherwise the same error text is returned whatever the cause.
QString CheckSimulatedSelection(const QString& L50, const QString& L75, const QString& R75, const QString& R50,
                                SelectionValues& out)
{
    const QString error = QStringLiteral("ERROR! Please correct the selection parameters encoded.");
    // The last two start as true because R75 and R50 are not converted when R75 is left blank.
    bool ok1 = false, ok2 = false, ok3 = true, ok4 = true;
    SelectionValues v;
    v.L50 = ConvertTextToDouble(L50.trimmed(), &ok1);
    v.L75 = ConvertTextToDouble(L75.trimmed(), &ok2);
    if (L50.trimmed().isEmpty() || L75.trimmed().isEmpty())
        return error;
    // A blank R75 alone selects negligible deselection, and any R50 typed is then ignored. With an
    // R75 given, R50 is required.
    if (R75.trimmed().isEmpty()) {
        v.R75 = kNegligibleR75;
        v.R50 = kNegligibleR50;
    } else {
        v.R75 = ConvertTextToDouble(R75.trimmed(), &ok3);
        v.R50 = ConvertTextToDouble(R50.trimmed(), &ok4);
        if (R50.trimmed().isEmpty())
            return error;
    }
    if (!(ok1 && ok2 && ok3 && ok4))
        return error;
    // The constants for negligible deselection go through this test too, so L75 must lie below
    // kNegligibleR75 even when no R75 was typed.
    if (!(v.L50 > 0 && v.L50 < v.L75 && v.L75 < v.R75 && v.R75 < v.R50))
        return error;
    out = v;
    return {};
}
