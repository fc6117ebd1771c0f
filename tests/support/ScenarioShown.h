#pragma once
// What the scenario editor shows, part by part, and whether a scenario file
// holds it: the title and remarks, both lists, and the pair shown with its
// selection lengths and catches. Header only: the programs that use it link
// the editors.
#include "common/SpreadGrid.h"
#include "common/SpreadGridModel.h"
#include "datafiles/ScenarioFile.h"
#include "editors/other/frmScenario.h"
#include "storage/Database.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QTextEdit>

#include <array>
#include <utility>
#include <vector>

struct ScenarioShown {
    QString title;
    QString remarks;
    std::array<QStringList, 2> lists; // the species and fleet lists' texts
    QString species;                  // the pair shown
    QString fleet;
    std::array<QString, 4> lengths; // L50, L75, R75, R50 as their boxes show them
    bool negligible = false;
    std::vector<std::pair<QString, QString>> rows; // the catch grid: midlength, catch
};

inline ScenarioShown ShownBy(frmScenario& w)
{
    ScenarioShown s;
    s.title = w.txtSCE[0]->text();
    s.remarks = w.rtxt->toPlainText();
    for (std::size_t i = 0; i < 2; ++i)
        for (int r = 0; r < w.lstSCE[i]->count(); ++r)
            s.lists[i] << w.lstSCE[i]->item(r)->text();
    s.species = ScenarioListName(w.cmbSCE[0]->currentText());
    s.fleet = ScenarioListName(w.cmbSCE[1]->currentText());
    for (std::size_t i = 0; i < 4; ++i)
        s.lengths[i] = w.txtSCE[i + 2]->text();
    s.negligible = w.chkSelection->isChecked();
    const SpreadGridModel& grid = *w.grdData()->model();
    for (int r = 1; r <= grid.MaxRows(); ++r)
        s.rows.emplace_back(grid.Text(1, r), grid.Text(2, r));
    return s;
}

// The first part in which the scenario at file differs from shown, said in
// words; empty when the file holds every part shown. Lengths and catches
// compare as the numbers the boxes and cells show.
inline QString ScenarioDifference(const QString& file, const ScenarioShown& shown)
{
    const auto differ = [](const char* part, const QString& stored, const QString& inWindow) {
        return QStringLiteral("%1: the file holds '%2', the window shows '%3'").arg(QLatin1String(part), stored, inWindow);
    };
    try {
        const ScenarioContents c = ReadScenario(file);
        if (c.header.title != shown.title)
            return differ("title", c.header.title, shown.title);
        if (c.header.remarks != shown.remarks)
            return differ("remarks", c.header.remarks, shown.remarks);
        const std::vector<ScenarioEntry>* lists[2] = {&c.species, &c.fleets};
        for (std::size_t i = 0; i < 2; ++i) {
            QStringList stored;
            for (const ScenarioEntry& e : *lists[i])
                stored << ScenarioListText(e);
            if (stored != shown.lists[i])
                return differ(i == 0 ? "species" : "fleets", stored.join(QStringLiteral("; ")),
                              shown.lists[i].join(QStringLiteral("; ")));
        }
        const std::optional<SelectionRecord> selection = ReadScenarioSelection(file, shown.fleet, shown.species);
        if (!selection)
            return QStringLiteral("the file holds no selection of the pair shown");
        const double stored[4] = {selection->L50, selection->L75, selection->R75, selection->R50};
        const char* const names[4] = {"L50", "L75", "R75", "R50"};
        if (selection->negligibleDeselection() != shown.negligible)
            return differ("negligible deselection", QString::number(selection->negligibleDeselection()),
                          QString::number(shown.negligible));
        for (std::size_t i = 0; i < (shown.negligible ? 2u : 4u); ++i)
            if (static_cast<float>(stored[i]) != shown.lengths[i].toFloat())
                return differ(names[i], QString::number(stored[i]), shown.lengths[i]);
        const std::vector<CatchRecord> catches = ReadScenarioCatches(file, shown.fleet, shown.species);
        if (catches.size() != shown.rows.size())
            return differ("catch rows", QString::number(catches.size()), QString::number(shown.rows.size()));
        for (std::size_t r = 0; r < catches.size(); ++r)
            if (catches[r].lengthGroup != shown.rows[r].first.toDouble() ||
                catches[r].catchValue != shown.rows[r].second.toDouble())
                return differ("catch row", QStringLiteral("%1: %2").arg(catches[r].lengthGroup).arg(catches[r].catchValue),
                              shown.rows[r].first + QStringLiteral(": ") + shown.rows[r].second);
    } catch (const DatabaseError& e) {
        return e.message();
    }
    return {};
}
