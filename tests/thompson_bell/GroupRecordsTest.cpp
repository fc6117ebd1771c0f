// Each length group of a species table takes the [F-array] and [Value]
// records whose length is its lower limit: the projection of tables stored
// in any order, or with one length stored in 64 and in 32 bits, against a
// cohort followed through the groups here; a group without its records, or
// with two, refused naming the group and its length.
#include "TBFixtures.h"

#include "datafiles/SPCFile.h"

#include <cmath>

namespace {

// Group g's own F and value (from 1; 5 is the plus group past NoGroups, 9
// a record whose length is no group's lower limit): each differs, so that
// a record taken for another group shows.
double FOf(int g)
{
    return std::vector<double>{0, 0.2, 0.5, 0.9, 1.3, 2.0, 0, 0, 0, 3.5}[std::size_t(g)];
}
double ValueOf(int g)
{
    return std::vector<double>{0, 1, 2.5, 4, 7, 11, 0, 0, 0, 13}[std::size_t(g)];
}

struct Stored {
    double length;
    int group; // the group the record was written for
};

SpeciesTable Table(double lowerLimit, const std::vector<Stored>& f, const std::vector<Stored>& values)
{
    SpeciesTable t;
    t.hasHeader = true;
    t.header = {QStringLiteral("Upeneus"), QString(), lowerLimit, 2, 4, 0.5, 0.4, 40, 0.5, 1e6, 0.01, 3};
    for (const Stored& s : f)
        t.fArray.push_back({s.length, FOf(s.group)});
    for (const Stored& s : values)
        t.values.push_back({s.length, ValueOf(s.group)});
    return t;
}

// The cohort of one table followed through its groups at one f-factor,
// with Jones' (1984) length-cohort relation read forwards: the numbers N1
// entering a group and N2 leaving it satisfy N1 = (N2 H + C) H, where H =
// exp(M dt / 2), dt the years a fish takes to grow through the group (von
// Bertalanffy: ln((Loo - L1) / (Loo - L2)) / K) and C = (F / Z) (N1 - N2)
// the catch. The numbers-time in a group is (N1 - N2) / Z, in the last
// group N1 / Z; the yield is F times it times the mean of the weights at
// the group's limits.
struct Projected {
    std::vector<double> yield, biomass, value;
};
Projected FollowCohort(const SpeciesTableHeader& h, double factor)
{
    Projected p;
    double entering = h.recruit;
    for (int g = 1; g <= h.noGroups; ++g) {
        const double from = h.lowerLimit + (g - 1) * h.classSize, to = from + h.classSize;
        const double years = std::log((h.loo - from) / (h.loo - to)) / h.k;
        const double H = std::exp(h.m * years / 2);
        const double F = factor * FOf(g), Z = h.m + F, E = F / Z;
        const double leaving = entering * (1 - E * H) / (H * H - E * H); // N1 = (N2 H + E (N1 - N2)) H
        const double numbersTime = g == h.noGroups ? entering / Z : (entering - leaving) / Z;
        const double weight = h.a * (std::pow(from, h.b) + std::pow(to, h.b)) / 2;
        p.yield.push_back(F * numbersTime * weight);
        p.biomass.push_back(numbersTime * weight);
        p.value.push_back(p.yield.back() * ValueOf(g));
        entering = leaving;
    }
    return p;
}

bool Project(const SpeciesTable& t, ThompsonBellResult& r, QString& message)
{
    ThompsonBellInput in;
    in.species = {ProjectionTable(t, QStringLiteral("Upeneus"), QStringLiteral("/d/upeneus.spc"))};
    in.fleets = {FleetEffort{}};
    in.catches = {{{1, 1, 1, 1}}};
    return ThompsonBell(in, r, &message);
}

std::vector<Stored> Groups(std::initializer_list<int> groups, double lowerLimit = 23)
{
    std::vector<Stored> s;
    for (int g : groups)
        s.push_back({lowerLimit + 2 * (g - 1), g});
    return s;
}

TEST(GroupRecords, EachGroupTakesTheRecordsOfItsLowerLimitWhateverTheirOrder)
{
    // The lower limit 22.3 as the editor stores it (32 bits), the [F-array]
    // lengths as 64-bit numbers and the [Value] lengths as 32-bit ones:
    // shown alike, different in their last bits.
    const double single = double(float(22.3));
    std::vector<Stored> f64, v32;
    for (int g = 1; g <= 5; ++g) {
        f64.push_back({22.3 + 2 * (g - 1), g});
        v32.push_back({double(float(22.3 + 2 * (g - 1))), g});
    }
    ASSERT_NE(f64[0].length, v32[0].length);
    const struct {
        const char* name;
        SpeciesTable table;
    } cases[] = {
        {"stored in order, a plus group after NoGroups", Table(23, Groups({1, 2, 3, 4, 5}), Groups({1, 2, 3, 4, 5}))},
        {"stored out of order, each array its own", Table(23, Groups({4, 1, 5, 3, 2}), Groups({2, 5, 1, 4, 3}))},
        {"one length in 64 and in 32 bits", Table(single, f64, v32)},
    };
    std::vector<ThompsonBellResult> results;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThompsonBellResult r;
        QString message;
        ASSERT_TRUE(Project(c.table, r, message)) << message.toStdString();
        ASSERT_EQ(r.groupCount, 4);
        for (int k : {0, 10, 25}) {
            const Projected expected = FollowCohort(c.table.header, k / 10.0);
            for (int g = 0; g < 4; ++g) {
                SCOPED_TRACE(testing::Message() << "f-factor " << k / 10.0 << ", group " << g + 1);
                const std::size_t i = std::size_t(g);
                EXPECT_NEAR(r.pairYield(0, 0, k, g), expected.yield[i], 1e-5 * expected.yield[i]);
                EXPECT_NEAR(r.pairBiomass(0, 0, k, g), expected.biomass[i], 1e-5 * expected.biomass[i]);
                EXPECT_NEAR(r.pairValue(0, 0, k, g), expected.value[i], 1e-5 * expected.value[i]);
            }
        }
        results.push_back(r);
    }
    // Stored out of order: the answer of the table stored in order, value for value.
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[1].yield, results[0].yield);
    EXPECT_EQ(results[1].biomass, results[0].biomass);
    EXPECT_EQ(results[1].value, results[0].value);
    EXPECT_EQ(results[1].totalValue, results[0].totalValue);
}

TEST(GroupRecords, AGroupWithoutItsRecordsOrWithTwoIsRefusedByNameAndLength)
{
    // Four groups of 2 from 23: 23-25, 25-27, 27-29, 29-31; group 5 (31-33)
    // is a plus group.
    const struct {
        const char* name;
        std::vector<Stored> f, values;
        QString problem;
    } cases[] = {
        {"both arrays lack 27", Groups({1, 2, 4, 5}), Groups({1, 2, 4, 5}),
         "length group 3 (27 to 29) has no record of length 27"},
        {"both arrays repeat 25", Groups({1, 2, 2, 3, 4}), Groups({1, 2, 2, 3, 4}),
         "length group 2 (25 to 27) has 2 records of length 25"},
        {"[Value] lacks 27", Groups({1, 2, 3, 4}), Groups({1, 2, 4}),
         "length group 3 (27 to 29) has no record of length 27 in [Value]"},
        {"[F-array] repeats 27, [Value] lacks it", Groups({1, 2, 3, 3, 4}), Groups({1, 2, 4}),
         "length group 3 (27 to 29) has 2 records of length 27 in [F-array] and 0 in [Value]"},
        {"a record between two lower limits",
         {{23, 1}, {25, 2}, {26, 9}, {27, 3}, {29, 4}},
         Groups({1, 2, 3, 4}),
         "record 3 of [F-array] (length 26) is no length group's lower limit"},
        {"a row between two lower limits in both arrays",
         {{23, 1}, {25, 2}, {26, 9}, {27, 3}, {29, 4}},
         {{23, 1}, {25, 2}, {26, 9}, {27, 3}, {29, 4}},
         "record 3 of [F-array] and of [Value] (length 26) is no length group's lower limit"},
        {"a record below the first group",
         Groups({1, 2, 3, 4}),
         {{21, 9}, {23, 1}, {25, 2}, {27, 3}, {29, 4}},
         "record 1 of [Value] (length 21) is no length group's lower limit"},
        {"the plus group repeated", Groups({1, 2, 3, 4, 5, 5}), Groups({1, 2, 3, 4, 5, 5}),
         "length group 5 (31 to 33) has 2 records of length 31"},
        {"the plus group in one array only", Groups({1, 2, 3, 4, 5}), Groups({1, 2, 3, 4}),
         "length group 5 (31 to 33) has no record of length 31 in [Value]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThompsonBellResult r;
        QString message;
        EXPECT_FALSE(Project(Table(23, c.f, c.values), r, message));
        EXPECT_EQ(message, "The species table /d/upeneus.spc cannot be projected: each length group takes the "
                           "[F-array] and [Value] records whose length is its lower limit, but " +
                               c.problem + ".");
    }

    // Every group without records named, in order, after ten "n more like these".
    SpeciesTable none = Table(23, Groups({1}), Groups({1}));
    none.header.noGroups = 14;
    none.header.loo = 99;
    ThompsonBellResult r;
    QString message;
    EXPECT_FALSE(Project(none, r, message));
    EXPECT_TRUE(message.contains("but length group 2 (25 to 27) has no record of length 25; length group 3 (27 to 29)"))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith("; length group 11 (43 to 45) has no record of length 43; 3 more like these."))
        << message.toStdString();
}

} // namespace
