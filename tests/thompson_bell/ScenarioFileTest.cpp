// Scenario and fleet files: round trips, safe names, and saves that either
// change the file completely or leave it as it was.
#include "TBFixtures.h"

#include "core/MessageService.h"
#include "datafiles/DataReaders.h"
#include "datafiles/FleetFile.h"
#include "editors/other/frmScenario.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>

#include <functional>

namespace {

class ScenarioFileTest : public TempDirTest {
protected:
    QString scenario() { return CopyTemplateTo(QStringLiteral("SCE"), dir_.path(), QStringLiteral("s")); }
};

TEST_F(ScenarioFileTest, HeaderListsAndPairsRoundTrip)
{
    const QString path = scenario();
    PutScenarioHeader(path, {QStringLiteral("  "), QString()});
    PutScenarioSpecies(path, {{QStringLiteral("Sardine"), QStringLiteral("/d/s.spc")},
                               {QStringLiteral("O'Hara's fish"), QStringLiteral("/d/o.spc")}});
    PutScenarioFleets(path, {{QStringLiteral("Trawl"), QStringLiteral("/d/t.flt")}});
    ScenarioContents c = ReadScenario(path);
    EXPECT_EQ(c.header.title, "<No Title>");
    // Remarks are optional: none are stored as empty text, not as a
    // placeholder (which an editor would show as typed text) and not Null.
    EXPECT_EQ(c.header.remarks, "");
    EXPECT_EQ(Database(path).scalar(QStringLiteral("SELECT typeof(\"Remarks\") FROM \"Header\"")).toString(), "text");
    ASSERT_EQ(c.species.size(), 2u);
    EXPECT_EQ(c.species[1].name, "O'Hara's fish");
    EXPECT_EQ(c.species[1].path, "/d/o.spc");
    ASSERT_EQ(c.fleets.size(), 1u);
    EXPECT_EQ(ScenarioListText(c.fleets[0]), "Trawl (/d/t.flt)");
    EXPECT_EQ(ScenarioListName(QStringLiteral("Trawl (/d/t.flt)")), "Trawl");
    EXPECT_EQ(ScenarioListPath(QStringLiteral("Trawl (/d/t.flt)")), "/d/t.flt");

    // Saving a pair twice keeps one set, in row order; the fleet name as an
    // item gives it (with its trailing blank) matches the stored name.
    PutScenarioPair(path, QStringLiteral("Trawl"), QStringLiteral("O'Hara's fish"), {10, 20, 40, 50},
                     {{10, 5}, {15, 7}});
    PutScenarioPair(path, QStringLiteral("Trawl "), QStringLiteral("O'Hara's fish"), {11, 21, kNegligibleR75, 0},
                     {{10, 3}, {15, 2}, {20, 1}});
    const auto catches = ReadScenarioCatches(path, QStringLiteral("Trawl "), QStringLiteral("O'Hara's fish"));
    ASSERT_EQ(catches.size(), 3u);
    EXPECT_DOUBLE_EQ(catches[0].catchValue, 3);
    EXPECT_DOUBLE_EQ(catches[2].lengthGroup, 20);
    const auto sel = ReadScenarioSelection(path, QStringLiteral("Trawl "), QStringLiteral("O'Hara's fish"));
    ASSERT_TRUE(sel.has_value());
    EXPECT_DOUBLE_EQ(sel->L50, 11);
    EXPECT_TRUE(sel->negligibleDeselection());
    EXPECT_DOUBLE_EQ(sel->R50, kNegligibleR50); // stored as the code whatever R50 held
    EXPECT_FALSE(ReadScenarioSelection(path, QStringLiteral("Seine"), QStringLiteral("Sardine")).has_value());

    // Clearing the species and adding one leaves that one; the pairs of the
    // species that left go with it, those of the species kept stay.
    PutScenarioPair(path, QStringLiteral("Trawl"), QStringLiteral("Sardine "), {10, 20, 40, 50}, {{10, 4}});
    PutScenarioSpecies(path, {{QStringLiteral("Sardine"), QStringLiteral("/d/s.spc")}});
    EXPECT_EQ(ReadScenario(path).species.size(), 1u);
    EXPECT_TRUE(ReadScenarioCatches(path, QStringLiteral("Trawl"), QStringLiteral("O'Hara's fish")).empty());
    EXPECT_FALSE(ReadScenarioSelection(path, QStringLiteral("Trawl"), QStringLiteral("O'Hara's fish")).has_value());
    EXPECT_EQ(ReadScenarioCatches(path, QStringLiteral("Trawl"), QStringLiteral("Sardine")).size(), 1u);
    EXPECT_TRUE(ReadScenarioSelection(path, QStringLiteral("Trawl"), QStringLiteral("Sardine")).has_value());
    // Likewise for the fleets: an empty fleet list leaves no pair behind.
    PutScenarioFleets(path, {});
    EXPECT_EQ(Database(path).scalar(QStringLiteral("SELECT count(*) FROM \"Catches\"")).toInt(), 0);
    EXPECT_EQ(Database(path).scalar(QStringLiteral("SELECT count(*) FROM \"Selection\"")).toInt(), 0);
}

TEST_F(ScenarioFileTest, ReadRefusesScenarioWithoutHeaderAndFailedPairSaveKeepsOldRecords)
{
    const QString path = scenario();
    EXPECT_THROW(ReadScenario(path), DatabaseError);
    EXPECT_THROW(ReadScenario(path + QStringLiteral(".missing")), DatabaseError);

    PutScenarioPair(path, QStringLiteral("Trawl"), QStringLiteral("Sardine"), {10, 20, 40, 50}, {{10, 5}});
    {
        // A Catch that the file refuses (STRICT REAL column) fails the save
        // after the selection record was replaced: all of it is undone.
        Database db(path);
        db.execute(QStringLiteral("DROP TABLE \"Catches\""));
        db.execute(QStringLiteral("CREATE TABLE \"Catches\" (\"Fleet\" TEXT, \"Species\" TEXT, \"Length Group\" REAL, "
                                  "\"Catch\" REAL CHECK (\"Catch\" < 100)) STRICT"));
        db.execute(QStringLiteral("INSERT INTO \"Catches\" VALUES ('Trawl', 'Sardine', 10, 5)"));
    }
    EXPECT_THROW(PutScenarioPair(path, QStringLiteral("Trawl"), QStringLiteral("Sardine"), {12, 22, 40, 50},
                                  {{10, 1}, {15, 500}}),
                 DatabaseError);
    EXPECT_DOUBLE_EQ(ReadScenarioSelection(path, QStringLiteral("Trawl"), QStringLiteral("Sardine"))->L50, 10);
    const auto catches = ReadScenarioCatches(path, QStringLiteral("Trawl"), QStringLiteral("Sardine"));
    ASSERT_EQ(catches.size(), 1u);
    EXPECT_DOUBLE_EQ(catches[0].catchValue, 5);
}

TEST_F(ScenarioFileTest, FleetFileReadsItsHeaderAsStored)
{
    const QString path = CopyTemplateTo(QStringLiteral("FLT"), dir_.path(), QStringLiteral("f"));
    FleetHeader h;
    QString error;
    EXPECT_FALSE(ReadFleetFile(path, h, &error)) << "a fresh fleet file has no header";
    EXPECT_FALSE(error.isEmpty());

    ASSERT_TRUE(PutFleetFile(path, {QStringLiteral(" Trawl "), QStringLiteral("line 1\nline 2")}, &error))
        << error.toStdString();
    ASSERT_TRUE(ReadFleetFile(path, h, &error)) << error.toStdString();
    EXPECT_EQ(h.fleetName, " Trawl ");
    EXPECT_EQ(h.remarks, "line 1\nline 2");
}

TEST_F(ScenarioFileTest, AFieldMissingFromTheFileIsNamedNotReadAsATextOfTheFieldsName)
{
    // A scenario lacking a field its reader names: read, the name would be the
    // value (a scenario titled "Title", a fleet named "Fleet Name").
    const struct {
        const char* table;
        const char* field;
    } missing[] = {{"Header", "Title"}, {"Fleet", "Fleet Name"}};
    for (const auto& m : missing) {
        SCOPED_TRACE(m.field);
        const QString path = CopyTemplateTo(QStringLiteral("SCE"), dir_.path(), QString::fromLatin1(m.table));
        PutScenarioHeader(path, {QStringLiteral("Coastal"), QString()});
        PutScenarioFleets(path, {{QStringLiteral("Trawl"), QStringLiteral("/d/t.flt")}});
        Database(path).execute(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2")
                                   .arg(QuoteIdentifier(QString::fromLatin1(m.table)),
                                        QuoteIdentifier(QString::fromLatin1(m.field))));
        EXPECT_THROW(ReadScenario(path), DatabaseError);

        // The scenario editor says so and takes nothing from the file.
        ScopedScriptedResponder responder;
        frmScenario w;
        w.SetCaption(path);
        w.show();
        EXPECT_FALSE(w.OpenFile());
        ASSERT_EQ(responder->messages().size(), 1u);
        EXPECT_EQ(responder->messages()[0].text,
                  FileRefusalMessage(path, QStringLiteral("the table \"%1\" has no field \"%2\"")
                                               .arg(QLatin1String(m.table), QLatin1String(m.field))));
        EXPECT_EQ(responder->messages()[0].title, "Invalid Data");
        EXPECT_TRUE(w.txtSCE[0]->text().isEmpty());
        EXPECT_EQ(w.lstSCE[1]->count(), 0);
    }

    // A fleet file without the fleet's name cannot be read.
    const QString fleet = CopyTemplateTo(QStringLiteral("FLT"), dir_.path(), QStringLiteral("nameless"));
    ASSERT_TRUE(PutFleetFile(fleet, {QStringLiteral("Trawl"), QStringLiteral("r")}));
    Database(fleet).execute(QStringLiteral("ALTER TABLE \"Header\" DROP COLUMN \"Fleet Name\""));
    FleetHeader h;
    QString error;
    EXPECT_FALSE(ReadFleetFile(fleet, h, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_NE(h.fleetName, "Fleet Name");
}

} // namespace

namespace {

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(ScenarioFileTest, ASaveOfTheStoredValuesLeavesTheFileUntouchedAndAChangedPartIsWritten)
{
    const QString path = scenario();
    const std::vector<CatchRecord> catches = {{12.5, 1}, {17.5, 2.25}, {22.5, 3}};
    ScenarioChanges all;
    all.header = ScenarioHeader{QStringLiteral("Coast"), QStringLiteral("")};
    all.species = std::vector<ScenarioEntry>{{QStringLiteral("Sardine"), QStringLiteral("/d/s.spc")}};
    all.fleets = std::vector<ScenarioEntry>{{QStringLiteral("Trawl"), QStringLiteral("/d/t.flt")}};
    all.fleet = QStringLiteral("Trawl");
    all.pairSpecies = QStringLiteral("Sardine");
    all.selection = SelectionRecord{15, 20.5, kNegligibleR75, kNegligibleR50};
    all.catches = catches;
    ASSERT_TRUE(SaveScenarioChanges(path, all));

    // Every part again as stored (pair names are matched without trailing blanks).
    const QByteArray stored = Bytes(path);
    ScenarioChanges same = all;
    same.fleet = QStringLiteral("Trawl ");
    EXPECT_FALSE(SaveScenarioChanges(path, same));
    EXPECT_EQ(Bytes(path), stored);

    // One value differing in each part: written, the other parts as they were.
    struct Case {
        const char* name;
        std::function<void(ScenarioChanges&)> change;
    };
    const Case cases[] = {
        {"remarks", [](ScenarioChanges& c) { c.header->remarks = QStringLiteral("one fleet"); }},
        {"a fleet's path", [](ScenarioChanges& c) { (*c.fleets)[0].path = QStringLiteral("/e/t.flt"); }},
        {"R50 of a deselection no longer negligible", [](ScenarioChanges& c) { *c.selection = {15, 20.5, 30, 40}; }},
        {"the last catch", [](ScenarioChanges& c) { c.catches->back().catchValue = 3.5; }},
        {"one catch more", [](ScenarioChanges& c) { c.catches->push_back({27.5, 1}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScenarioChanges changed = all;
        c.change(changed);
        const QByteArray before = Bytes(path);
        EXPECT_TRUE(SaveScenarioChanges(path, changed));
        EXPECT_NE(Bytes(path), before);
        const ScenarioContents read = ReadScenario(path);
        EXPECT_EQ(read.header.remarks, changed.header->remarks);
        EXPECT_EQ(read.fleets[0].path, (*changed.fleets)[0].path);
        EXPECT_EQ(read.species[0].path, QStringLiteral("/d/s.spc"));
        const std::optional<SelectionRecord> selection = ReadScenarioSelection(path, all.fleet, all.pairSpecies);
        ASSERT_TRUE(selection.has_value());
        EXPECT_EQ(selection->R50, changed.selection->negligibleDeselection() ? kNegligibleR50 : changed.selection->R50);
        const std::vector<CatchRecord> readCatches = ReadScenarioCatches(path, all.fleet, all.pairSpecies);
        ASSERT_EQ(readCatches.size(), changed.catches->size());
        EXPECT_EQ(readCatches.back().catchValue, changed.catches->back().catchValue);
        // Back to what the file held, for the next case.
        ASSERT_TRUE(SaveScenarioChanges(path, all));
    }
}

// A save removes no record that the editor could not show: a second
// selection record of a pair (the readers take the first) stays through a
// save of the first as stored, and the records of a fleet the list never
// held stay through a rewrite of the list, while a fleet that leaves the
// list takes its own records with it.
TEST_F(ScenarioFileTest, ASaveRemovesNoRecordTheEditorCouldNotShow)
{
    const QString path = scenario();
    PutScenarioSpecies(path, {{QStringLiteral("Sardine"), QStringLiteral("/d/s.spc")}});
    PutScenarioFleets(path, {{QStringLiteral("Trawl"), QStringLiteral("/d/t.flt")},
                             {QStringLiteral("Seine"), QStringLiteral("/d/n.flt")}});
    const SelectionRecord first{15, 20, 30, 40};
    for (const char* fleet : {"Trawl", "Seine"})
        PutScenarioPair(path, QLatin1String(fleet), QStringLiteral("Sardine"), first, {{12.5, 1}, {17.5, 2}});
    {
        Database db(path);
        db.execute(QStringLiteral("INSERT INTO \"Selection\" VALUES ('Trawl', 'Sardine', 11, 12, 13, 14)"));
        db.execute(QStringLiteral("INSERT INTO \"Selection\" VALUES ('Gillnet', 'Sardine', 16, 21, 31, 41)"));
        db.execute(QStringLiteral("INSERT INTO \"Catches\" VALUES ('Gillnet', 'Sardine', 12.5, 5)"));
    }
    const auto records = [&path](const char* table, const char* fleet) {
        return Database(path, Database::Mode::ReadOnly)
            .scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"Fleet\" = ?").arg(QLatin1String(table)),
                    {QLatin1String(fleet)})
            .toInt();
    };

    // The pair as the editor shows it, its first selection record.
    const QByteArray before = Bytes(path);
    ScenarioChanges shown;
    shown.fleet = QStringLiteral("Trawl");
    shown.pairSpecies = QStringLiteral("Sardine");
    shown.selection = first;
    shown.catches = std::vector<CatchRecord>{{12.5, 1}, {17.5, 2}};
    EXPECT_FALSE(SaveScenarioChanges(path, shown));
    EXPECT_TRUE(Bytes(path) == before) << "the file was written";
    EXPECT_EQ(records("Selection", "Trawl"), 2);

    // Seine leaves the fleet list; Gillnet was never on it.
    PutScenarioFleets(path, {{QStringLiteral("Trawl"), QStringLiteral("/e/t.flt")}});
    EXPECT_EQ(records("Selection", "Seine"), 0);
    EXPECT_EQ(records("Catches", "Seine"), 0);
    EXPECT_EQ(records("Selection", "Gillnet"), 1);
    EXPECT_EQ(records("Catches", "Gillnet"), 1);
    EXPECT_EQ(records("Selection", "Trawl"), 2);
    EXPECT_EQ(records("Catches", "Trawl"), 2);
}
