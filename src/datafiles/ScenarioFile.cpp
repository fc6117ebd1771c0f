#include "datafiles/ScenarioFile.h"

#include "datafiles/DataFileCheck.h"
#include "datafiles/FileFault.h"
#include "datafiles/RequiredFields.h"
#include "storage/Database.h"
#include "storage/StorageMessages.h"
#include "storage/TemplateFileSave.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Every change of a scenario is one write transaction of the engine in the
// file, so that a save killed on the way leaves the file as it was and no
// other program's commit is undone. The reason of a failure is the save
// layer's ("The file F cannot be saved: the disk that holds the folder D is
// full."); verb names the change in it.
void Update(const QString& path, const std::function<void(Database&)>& change,
            const QString& verb = QStringLiteral("changed"))
{
    QString error;
    if (!ChangeFileInPlace(path, change, &error, verb))
        throw DatabaseError(error);
}

QString Blank(const QString& text, const QString& replacement)
{
    return text.trimmed().isEmpty() ? replacement : text;
}

std::vector<ScenarioEntry> ReadList(Database& db, const QString& table, const QString& nameField)
{
    std::vector<ScenarioEntry> list;
    Statement st = db.prepare(QStringLiteral("SELECT %1, \"Filename\" FROM %2 ORDER BY rowid")
                                  .arg(QuoteIdentifier(nameField), QuoteIdentifier(table)));
    while (st.step()) {
        const QString place = RecordPlace(static_cast<long long>(list.size()) + 1, table);
        list.push_back({RequireText(st, nameField, place), RequireText(st, QStringLiteral("Filename"), place)});
    }
    return list;
}

// pairField: the field of the pair tables that names an entry of this list.
void WriteList(Database& db, const QString& table, const QString& nameField, const QString& pairField,
               const std::vector<ScenarioEntry>& list)
{
    // The names the list holds now, as the pair tables match them.
    std::vector<QString> before;
    {
        Statement names = db.prepare(QStringLiteral("SELECT DISTINCT rtrim(%1) FROM %2")
                                         .arg(QuoteIdentifier(nameField), QuoteIdentifier(table)));
        while (names.step())
            before.push_back(names.text(0));
    }
    db.execute(QStringLiteral("DELETE FROM %1").arg(QuoteIdentifier(table)));
    Statement insert = db.prepare(QStringLiteral("INSERT INTO %1 (\"Filename\", %2) VALUES (?, ?)")
                                      .arg(QuoteIdentifier(table), QuoteIdentifier(nameField)));
    for (const ScenarioEntry& e : list) {
        insert.bind(1, e.path);
        insert.bind(2, e.name);
        insert.run();
        insert.reset();
    }
    // A species (fleet) that left the list takes its selection and catch
    // records with it: nothing could show, edit or remove them any more,
    // and a later species of the same name would inherit them. Records of a
    // name the list did not hold are none of its entries' and stay: the
    // editor shows them once an entry of that name is added.
    Statement listed = db.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE rtrim(%2) = ? LIMIT 1")
                                      .arg(QuoteIdentifier(table), QuoteIdentifier(nameField)));
    for (const QString& name : before) {
        listed.bind(1, name);
        const bool stays = listed.step();
        listed.reset();
        if (stays)
            continue;
        for (const char* pairs : {"Selection", "Catches"})
            db.execute(QStringLiteral("DELETE FROM %1 WHERE rtrim(%2) = ?")
                           .arg(QuoteIdentifier(QLatin1String(pairs)), QuoteIdentifier(pairField)),
                       {name});
    }
}

const QString kPairCondition = QStringLiteral("rtrim(\"Fleet\") = ? AND rtrim(\"Species\") = ?");

// A number field of a record of the pair table `table`; the statement's last
// column holds the record's rowid, which names the record of a fault.
double Number(Database& db, const Statement& st, int column, const QString& table)
{
    double v = 0;
    if (!st.number(column, v)) {
        std::int64_t rowid = 0;
        const long long record = st.integer(st.columnCount() - 1, rowid) ? StoredRecordRank(db, table, rowid) : 0;
        throw FileFault(NoNumberFault(RecordPlace(record, table), st.columnName(column)));
    }
    return v;
}

} // namespace

QString ScenarioListText(const ScenarioEntry& entry)
{
    return entry.name + QStringLiteral(" (") + entry.path + QStringLiteral(")");
}

QString ScenarioListName(const QString& listText)
{
    const qsizetype at = listText.indexOf(QStringLiteral(" ("));
    return at < 0 ? listText : listText.left(at);
}

QString ScenarioListPath(const QString& listText)
{
    const qsizetype at = listText.indexOf(QLatin1Char('('));
    if (at < 0)
        return {};
    QString rest = listText.mid(at + 1);
    if (rest.endsWith(QLatin1Char(')')))
        rest.chop(1);
    return rest;
}

ScenarioContents ReadScenario(const QString& path)
{
    return ReadDataFile(path, QStringLiteral("SCE"), [](Database& db) { return ReadScenario(db); });
}

ScenarioContents ReadScenario(Database& db)
{
    ReadTransaction rt(db);
    ScenarioContents c;
    Statement header = db.prepare(QStringLiteral("SELECT \"Title\", \"Remarks\" FROM \"Header\" ORDER BY rowid LIMIT 1"));
    if (!header.step())
        throw FileFault(NoHeaderRecordFault());
    c.header.title = RequireText(header, QStringLiteral("Title"), HeaderPlace());
    c.header.remarks = RequireText(header, QStringLiteral("Remarks"), HeaderPlace());
    c.species = ReadList(db, QStringLiteral("Species"), QStringLiteral("Species Name"));
    c.fleets = ReadList(db, QStringLiteral("Fleet"), QStringLiteral("Fleet Name"));
    return c;
}

namespace {
void RemoveSelection(Database& db, const QString& f, const QString& s)
{
    db.execute(QStringLiteral("DELETE FROM \"Selection\" WHERE ") + kPairCondition, {f, s});
}

void WriteSelection(Database& db, const QString& f, const QString& s, const SelectionRecord& selection)
{
    RemoveSelection(db, f, s);
    QVariantList row{f, s, selection.L50, selection.L75};
    if (selection.negligibleDeselection())
        row << qint64(99998) << qint64(99999);
    else
        row << selection.R75 << selection.R50;
    db.execute(QStringLiteral("INSERT INTO \"Selection\" (\"Fleet\", \"Species\", \"L50\", \"L75\", \"R75\", \"R50\") "
                              "VALUES (?, ?, ?, ?, ?, ?)"),
               row);
}

void WriteCatches(Database& db, const QString& f, const QString& s, const std::vector<CatchRecord>& catches)
{
    db.execute(QStringLiteral("DELETE FROM \"Catches\" WHERE ") + kPairCondition, {f, s});
    Statement insert = db.prepare(
        QStringLiteral("INSERT INTO \"Catches\" (\"Fleet\", \"Species\", \"Length Group\", \"Catch\") VALUES (?, ?, ?, ?)"));
    for (const CatchRecord& c : catches) {
        insert.bind(1, f);
        insert.bind(2, s);
        insert.bind(3, c.lengthGroup);
        insert.bind(4, c.catchValue);
        insert.run();
        insert.reset();
    }
}

// The stored values compared as the write would store them: numbers as
// numbers (a Null or a text is a difference), texts exactly.
bool SameNumber(const Statement& st, int column, double value)
{
    double stored = 0;
    return !st.isNull(column) && st.number(column, stored) && stored == value;
}

bool SameText(const Statement& st, int column, const QString& value)
{
    return !st.isNull(column) && st.text(column) == value;
}

bool SameHeader(Database& db, const ScenarioHeader& header)
{
    if (db.scalar(QStringLiteral("SELECT count(*) FROM \"Header\"")).toInt() != 1)
        return false;
    Statement st = db.prepare(QStringLiteral("SELECT \"Title\", \"Remarks\" FROM \"Header\""));
    return st.step() && SameText(st, 0, header.title) && SameText(st, 1, header.remarks);
}

bool SameList(Database& db, const QString& table, const QString& nameField, const std::vector<ScenarioEntry>& list)
{
    Statement st = db.prepare(QStringLiteral("SELECT %1, \"Filename\" FROM %2 ORDER BY rowid")
                                  .arg(QuoteIdentifier(nameField), QuoteIdentifier(table)));
    for (const ScenarioEntry& e : list)
        if (!st.step() || !SameText(st, 0, e.name) || !SameText(st, 1, e.path))
            return false;
    return !st.step();
}

bool SameSelection(Database& db, const QString& f, const QString& s, const SelectionRecord& selection)
{
    Statement st = db.prepare(QStringLiteral("SELECT \"L50\", \"L75\", \"R75\", \"R50\", rowid FROM \"Selection\" WHERE ") +
                              kPairCondition + QStringLiteral(" ORDER BY rowid LIMIT 1"));
    st.bind(1, f);
    st.bind(2, s);
    const bool negligible = selection.negligibleDeselection();
    // The pair's first record is the one every reader takes: a second one,
    // which no window shows, is no difference and stays.
    return st.step() && SameNumber(st, 0, selection.L50) && SameNumber(st, 1, selection.L75) &&
           SameNumber(st, 2, negligible ? 99998.0 : selection.R75) &&
           SameNumber(st, 3, negligible ? 99999.0 : selection.R50);
}

bool NoSelection(Database& db, const QString& f, const QString& s)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM \"Selection\" WHERE ") + kPairCondition, {f, s}).toInt() == 0;
}

bool SameCatches(Database& db, const QString& f, const QString& s, const std::vector<CatchRecord>& catches)
{
    Statement st = db.prepare(QStringLiteral("SELECT \"Length Group\", \"Catch\", rowid FROM \"Catches\" WHERE ") +
                              kPairCondition + QStringLiteral(" ORDER BY rowid"));
    st.bind(1, f);
    st.bind(2, s);
    // A row without a length (NaN) is stored so, as Null.
    const auto sameLength = [&st](double length) {
        return std::isnan(length) ? st.isNull(0) : SameNumber(st, 0, length);
    };
    for (const CatchRecord& c : catches)
        if (!st.step() || !sameLength(c.lengthGroup) || !SameNumber(st, 1, c.catchValue))
            return false;
    return !st.step();
}

// changes as the file stores them.
ScenarioChanges AsStored(ScenarioChanges c)
{
    if (c.header) {
        c.header->title = Blank(c.header->title, QStringLiteral("<No Title>"));
        if (c.header->remarks.isNull())
            c.header->remarks = QStringLiteral("");
    }
    c.fleet = c.fleet.trimmed();
    c.pairSpecies = c.pairSpecies.trimmed();
    return c;
}

// c (as stored) less the parts db holds already.
ScenarioChanges WhatDiffers(Database& db, ScenarioChanges c)
{
    if (c.header && SameHeader(db, *c.header))
        c.header.reset();
    if (c.species && SameList(db, QStringLiteral("Species"), QStringLiteral("Species Name"), *c.species))
        c.species.reset();
    if (c.fleets && SameList(db, QStringLiteral("Fleet"), QStringLiteral("Fleet Name"), *c.fleets))
        c.fleets.reset();
    if (c.selection && SameSelection(db, c.fleet, c.pairSpecies, *c.selection))
        c.selection.reset();
    if (c.selection || (c.noSelection && NoSelection(db, c.fleet, c.pairSpecies)))
        c.noSelection = false;
    if (c.catches && SameCatches(db, c.fleet, c.pairSpecies, *c.catches))
        c.catches.reset();
    return c;
}

bool NoPart(const ScenarioChanges& c)
{
    return !c.header && !c.species && !c.fleets && !c.selection && !c.noSelection && !c.catches;
}

// Writes the parts of c (as stored) that differ from what db holds, inside
// the caller's transaction; true when one did.
bool WriteWhatDiffers(Database& db, const ScenarioChanges& stored)
{
    const ScenarioChanges c = WhatDiffers(db, stored);
    if (c.header) {
        db.execute(QStringLiteral("DELETE FROM \"Header\""));
        db.execute(QStringLiteral("INSERT INTO \"Header\" (\"Title\", \"Remarks\") VALUES (?, ?)"),
                   {c.header->title, c.header->remarks});
    }
    if (c.species)
        WriteList(db, QStringLiteral("Species"), QStringLiteral("Species Name"), QStringLiteral("Species"), *c.species);
    if (c.fleets)
        WriteList(db, QStringLiteral("Fleet"), QStringLiteral("Fleet Name"), QStringLiteral("Fleet"), *c.fleets);
    if (c.selection)
        WriteSelection(db, c.fleet, c.pairSpecies, *c.selection);
    else if (c.noSelection)
        RemoveSelection(db, c.fleet, c.pairSpecies);
    if (c.catches)
        WriteCatches(db, c.fleet, c.pairSpecies, *c.catches);
    return !NoPart(c);
}

// The fields of each table of a scenario, as its template makes them.
const struct {
    const char* table;
    std::vector<const char*> fields;
} kScenarioTables[] = {
    {"Header", {"Title", "Remarks"}},
    {"Species", {"Species Name", "Filename"}},
    {"Fleet", {"Fleet Name", "Filename"}},
    {"Selection", {"Fleet", "Species", "L50", "L75", "R75", "R50"}},
    {"Catches", {"Fleet", "Species", "Length Group", "Catch"}},
};
} // namespace

bool SaveScenarioChanges(const QString& path, const ScenarioChanges& changes)
{
    // The read that compares is a step of the save: refused, it is said so.
    const WriteCalled saving(QStringLiteral("saved"));
    const ScenarioChanges stored = AsStored(changes);
    // Comparing first keeps a save of the values the file holds from
    // touching it: a results window computed from it stays current.
    {
        Database db(path, Database::Mode::ReadOnly);
        ReadTransaction rt(db);
        if (NoPart(WhatDiffers(db, stored)))
            return false;
    }
    bool written = false;
    Update(path, [&](Database& db) {
        // Worked out again under the write lock: a part that another program
        // changed while this save waited for the lock (and the user agreed
        // to write over) differs now and is written as well, so that the
        // file holds every part given, not only those that differed before.
        written = WriteWhatDiffers(db, stored);
    }, QStringLiteral("saved"));
    return written;
}

void WriteScenarioCopy(Database& db, const QString& source, const ScenarioChanges& changes)
{
    {
        // The source as one read transaction of the engine gives it.
        Database from(source, Database::Mode::ReadOnly);
        ReadTransaction rt(from);
        for (const auto& t : kScenarioTables) {
            QStringList fields;
            for (const char* f : t.fields)
                fields << QuoteIdentifier(QLatin1String(f));
            const QString table = QuoteIdentifier(QLatin1String(t.table));
            Statement read = from.prepare(
                QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(fields.join(QStringLiteral(", ")), table));
            Statement insert = db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                              .arg(table, fields.join(QStringLiteral(", ")),
                                                   QStringList(fields.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
            while (read.step()) {
                for (int i = 0; i < fields.size(); ++i)
                    insert.bind(i + 1, read.value(i));
                insert.run();
                insert.reset();
            }
        }
    }
    WriteWhatDiffers(db, AsStored(changes));
}

std::optional<SelectionRecord> ReadScenarioSelection(const QString& path, const QString& fleet, const QString& species)
{
    Database db(path, Database::Mode::ReadOnly);
    Statement st = db.prepare(QStringLiteral("SELECT \"L50\", \"L75\", \"R75\", \"R50\", rowid FROM \"Selection\" WHERE ") +
                              kPairCondition + QStringLiteral(" ORDER BY rowid LIMIT 1"));
    st.bind(1, fleet.trimmed());
    st.bind(2, species.trimmed());
    if (!st.step())
        return std::nullopt;
    SelectionRecord r;
    const QString table = QStringLiteral("Selection");
    r.L50 = Number(db, st, 0, table);
    r.L75 = Number(db, st, 1, table);
    r.R75 = Number(db, st, 2, table);
    r.R50 = Number(db, st, 3, table);
    return r;
}

std::vector<CatchRecord> ReadScenarioCatches(const QString& path, const QString& fleet, const QString& species)
{
    Database db(path, Database::Mode::ReadOnly);
    Statement st = db.prepare(QStringLiteral("SELECT \"Length Group\", \"Catch\", rowid FROM \"Catches\" WHERE ") +
                              kPairCondition + QStringLiteral(" ORDER BY rowid"));
    st.bind(1, fleet.trimmed());
    st.bind(2, species.trimmed());
    const QString table = QStringLiteral("Catches");
    std::vector<CatchRecord> rows;
    while (st.step()) {
        CatchRecord c;
        // An empty length is no length: not 0, which may be a group's lower limit.
        c.lengthGroup = st.isNull(0) ? std::numeric_limits<double>::quiet_NaN() : Number(db, st, 0, table);
        c.catchValue = Number(db, st, 1, table);
        rows.push_back(c);
    }
    return rows;
}

namespace {

// "a, b and c"
QString AndList(const QStringList& items)
{
    return items.size() <= 1
               ? items.join(QString())
               : items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + items.back();
}

} // namespace

QString CatchGroupRule()
{
    return QStringLiteral("each length group takes the catch of the row whose \"Length Group\" is its lower limit or "
                          "its midlength");
}

PairCatchGroups SortCatchesIntoGroups(const SpeciesTableHeader& h, const std::vector<CatchRecord>& rows)
{
    PairCatchGroups out;
    if (!(h.classSize > 0) || !std::isfinite(h.classSize) || !std::isfinite(h.lowerLimit)) {
        for (std::size_t r = 0; r < rows.size(); ++r) {
            out.catches.push_back(rows[r].catchValue);
            out.rows.push_back(r + 1);
        }
        return out;
    }
    std::vector<std::vector<double>> lengths(1);
    for (const CatchRecord& c : rows)
        lengths[0].push_back(c.lengthGroup);
    LengthGroupSort sorted = SortIntoLengthGroups(h, lengths, GroupLength::LowerLimitOrMidlength);
    // No species table holds more groups: a row past them names none.
    constexpr long long kMostGroups = std::numeric_limits<std::int16_t>::max();
    std::vector<std::size_t>& stray = sorted.stray[0];
    while (!sorted.held.empty() && sorted.held.back().group > kMostGroups) {
        stray.push_back(sorted.held.back().record);
        sorted.held.pop_back();
    }
    std::sort(stray.begin(), stray.end());
    const long long last = sorted.held.empty() ? 0 : sorted.held.back().group;
    out.catches.assign(static_cast<std::size_t>(last), 0.0);
    out.rows.assign(static_cast<std::size_t>(last), 0);
    const auto number = [](double v) { return SpeciesNumberText(v); };
    // Every group up to the last one with a row has one row; the groups
    // after it have none (the pair has fewer rows than the table has groups).
    ForEachLengthGroup(sorted, last, [&](long long group, std::span<const LengthGroupRecord> held) {
        const std::size_t at = static_cast<std::size_t>(group - 1);
        if (held.size() == 1) {
            out.catches[at] = rows[held.front().record].catchValue;
            out.rows[at] = held.front().record + 1;
            return;
        }
        const double lower = h.lowerLimit + static_cast<double>(group - 1) * h.classSize;
        if (held.empty()) {
            out.problems << SpeciesGroupName(h, group) + QStringLiteral(" has no row of length %1 or %2")
                                                             .arg(number(lower), number(lower + h.classSize / 2));
            return;
        }
        QStringList each;
        for (const LengthGroupRecord& r : held)
            each << QStringLiteral("length %1 with catch %2")
                        .arg(number(rows[r.record].lengthGroup), number(rows[r.record].catchValue));
        out.problems << SpeciesGroupName(h, group) +
                            QStringLiteral(" has %1 rows (%2)").arg(held.size()).arg(AndList(each));
    });
    for (const std::size_t r : stray)
        out.problems << (std::isnan(rows[r].lengthGroup)
                             ? QStringLiteral("a row with catch %1 has no length").arg(number(rows[r].catchValue))
                             : QStringLiteral("the row of length %1 (catch %2) is no length group's lower limit or "
                                              "midlength")
                                   .arg(number(rows[r].lengthGroup), number(rows[r].catchValue)));
    std::vector<long long> groupOf(rows.size(), 0);
    for (const LengthGroupRecord& r : sorted.held)
        groupOf[r.record] = r.group;
    long long previous = 0;
    for (const long long g : groupOf) {
        if (g == 0)
            continue;
        out.inOrder = out.inOrder && g >= previous;
        previous = g;
    }
    return out;
}

ScenarioPairFacts ReadScenarioPairFacts(const QString& path, const QStringList& species, const QStringList& fleets)
{
    Database db(path, Database::Mode::ReadOnly);
    ReadTransaction rt(db);
    ScenarioPairFacts facts;
    facts.speciesCaught.assign(species.size(), false);
    facts.fleetCatches.assign(fleets.size(), false);
    facts.pairCaught.assign(species.size(), std::vector<bool>(fleets.size(), false));
    facts.pairSelection = facts.pairCaught;
    Statement anySpecies = db.prepare(QStringLiteral("SELECT 1 FROM \"Catches\" WHERE rtrim(\"Species\") = ? LIMIT 1"));
    Statement anyFleet = db.prepare(QStringLiteral("SELECT 1 FROM \"Catches\" WHERE rtrim(\"Fleet\") = ? LIMIT 1"));
    Statement pairCatch = db.prepare(QStringLiteral("SELECT 1 FROM \"Catches\" WHERE ") + kPairCondition +
                                     QStringLiteral(" LIMIT 1"));
    Statement pairSel = db.prepare(QStringLiteral("SELECT 1 FROM \"Selection\" WHERE ") + kPairCondition +
                                   QStringLiteral(" LIMIT 1"));
    for (qsizetype s = 0; s < species.size(); ++s) {
        anySpecies.bind(1, species[s].trimmed());
        facts.speciesCaught[s] = anySpecies.step();
        anySpecies.reset();
    }
    for (qsizetype f = 0; f < fleets.size(); ++f) {
        anyFleet.bind(1, fleets[f].trimmed());
        facts.fleetCatches[f] = anyFleet.step();
        anyFleet.reset();
    }
    for (qsizetype s = 0; s < species.size(); ++s) {
        for (qsizetype f = 0; f < fleets.size(); ++f) {
            for (Statement* st : {&pairCatch, &pairSel}) {
                st->bind(1, fleets[f].trimmed());
                st->bind(2, species[s].trimmed());
            }
            facts.pairCaught[s][f] = pairCatch.step();
            facts.pairSelection[s][f] = pairSel.step();
            pairCatch.reset();
            pairSel.reset();
        }
    }
    return facts;
}
