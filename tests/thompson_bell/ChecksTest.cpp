// Completeness checks of a scenario, the fixed f-factor entry, the simulated
// selection values and the fleet item texts.
#include "TBFixtures.h"

namespace {

// Checks what a user is told about a scenario before it is projected, and how typed factors and
// selection values are parsed. The fixture test builds a scenario database in a temporary folder,
// then adds records step by step, so each ValidateParams call depends on the rows put in before
// it. The other two tests need no file: they run tables of typed texts through a parser and
// compare both the verdict and the parsed numbers.
class ChecksTest : public TempDirTest {};

TEST_F(ChecksTest, ValidateParamsComposesFindingsInOrder)
{
    const QString path = CopyTemplateTo(QStringLiteral("SCE"), dir_.path(), QStringLiteral("s"));
    PutScenarioHeader(path, {QStringLiteral("T"), QStringLiteral("R")});
    // Trawl catches Sardine without a selection record; Seine catches nothing.
    {
        // The inner scope destroys this Database object before ValidateParams is given the same
        // file.
        Database db(path);
        db.execute(QStringLiteral("INSERT INTO \"Catches\" VALUES ('Trawl', 'Sardine', 10, 5)"));
    }
    // FleetItemName reduces the list texts to bare names: the messages expected below say Seine,
    // without the bracketed f-factor.
    const QStringList fleets = {FleetItemName(QStringLiteral("Trawl (vary f-factor)")),
                                FleetItemName(QStringLiteral("Seine (fixed at f-factor=2)"))};
    QString message;
    EXPECT_FALSE(ValidateParams(path, {QStringLiteral("Sardine")}, fleets, message));
    EXPECT_EQ(message, "Insufficient Data! Fleet, Seine, is not exploiting any of the species. Species, Sardine, is "
                       "caught by fleet, Trawl but no selection data is recorded. ");

    // Species findings first, then fleets, then pairs; one fleet: pairs only.
    EXPECT_FALSE(ValidateParams(path, {QStringLiteral("Anchovy"), QStringLiteral("Sardine")}, fleets, message));
    EXPECT_TRUE(
        message.startsWith("Insufficient Data! Species, Anchovy, is not caught by any of the fleet. Fleet, Seine, "));
    // With Trawl alone, Anchovy goes unreported although no fleet catches it; only the caught pair
    // lacking selection data fails.
    EXPECT_FALSE(ValidateParams(path, {QStringLiteral("Anchovy"), QStringLiteral("Sardine")}, {fleets[0]}, message));
    EXPECT_EQ(message,
              "Insufficient Data! Species, Sardine, is caught by fleet, Trawl but no selection data is recorded. ");

    PutScenarioPair(path, QStringLiteral("Trawl"), QStringLiteral("Sardine"), {10, 20, 40, 50}, {{10, 5}});
    EXPECT_TRUE(ValidateParams(path, {QStringLiteral("Anchovy"), QStringLiteral("Sardine")}, {fleets[0]}, message));
    // The prefix is there even on success, so the returned bool, not an empty message, tells
    // whether the check passed.
    EXPECT_EQ(message, "Insufficient Data! ");
    // A name with an apostrophe is a value like any other.
    EXPECT_TRUE(ValidateParams(path, {QStringLiteral("O'Hara")}, {fleets[0]}, message));
}

TEST(Checks, FixedFactorEntries)
{
    // The cases bracket the range: 0.1 and 4 pass, 0 and 4.01 do not. An empty text is a cancel,
    // not an error.
    const struct {
        const char* text;
        FactorEntry expected;
        double value;
    } cases[] = {{"4", FactorEntry::Accepted, 4},      {"0.1", FactorEntry::Accepted, 0.1},
                 {"1.50", FactorEntry::Accepted, 1.5}, {"0", FactorEntry::Invalid, 0},
                 {"-1", FactorEntry::Invalid, 0},      {"4.01", FactorEntry::Invalid, 0},
                 {"abc", FactorEntry::Invalid, 0},     {"", FactorEntry::Cancel, 0}};
    for (const auto& c : cases) {
        // No accepted case expects -7, so a parser that accepts a text without storing its number
        // fails.
        double v = -7;
        EXPECT_EQ(ParseFixedFactor(QString::fromLatin1(c.text), v), c.expected) << c.text;
        if (c.expected == FactorEntry::Accepted) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    // The stored text is shown, not the number: 1.5 entered as 1.50 keeps its last zero.
    EXPECT_EQ(FleetItemText(QStringLiteral("Trawl"), {false, 1.5, QStringLiteral("1.50")}),
              "Trawl (fixed at f-factor=1.50)");
    EXPECT_EQ(FleetItemText(QStringLiteral("Trawl"), {}), "Trawl (vary f-factor)");
}

TEST(Checks, SimulatedSelectionValues)
{
    const struct {
        const char *l50, *l75, *r75, *r50;
        bool accepted;
        double expectR75, expectR50;
    } cases[] = {
        {"10", "15", "40", "50", true, 40, 50},
        {"10", "15", "", "anything", true, kNegligibleR75, kNegligibleR50},
        {"", "15", "40", "50", false, 0, 0},   // empty L50
        {"15", "15", "40", "50", false, 0, 0}, // equal counts as out of order
        {"10", "15", "50", "50", false, 0, 0},
        {"10", "45", "40", "50", false, 0, 0},
        {"ten", "15", "40", "50", false, 0, 0},
        {"10", "15", "40", "", false, 0, 0},
    };
    for (const auto& c : cases) {
        SelectionValues v;
        // An empty R75 means no deselection: R50 is then ignored, even the unparsable "anything",
        // and both get the negligible constants.
        const QString error = CheckSimulatedSelection(QString::fromLatin1(c.l50), QString::fromLatin1(c.l75),
                                                      QString::fromLatin1(c.r75), QString::fromLatin1(c.r50), v);
        SCOPED_TRACE(std::string(c.l50) + "/" + c.l75 + "/" + c.r75 + "/" + c.r50);
        if (c.accepted) {
            EXPECT_TRUE(error.isEmpty());
            EXPECT_DOUBLE_EQ(v.R75, c.expectR75);
            EXPECT_DOUBLE_EQ(v.R50, c.expectR50);
        } else {
            // Unparsable, empty and out-of-order values share one message.
            EXPECT_EQ(error, "ERROR! Please correct the selection parameters encoded.");
        }
    }
}

} // namespace
