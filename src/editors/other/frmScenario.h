#pragma once
// The editor of a scenario file: title and remarks, the species tables and
// fleet files of the fishery, and for each species-fleet pair its selection
// lengths and catch array. The file is updated in place, each save all or
// nothing and checked whole before anything is written; a save of values the
// file already holds leaves it untouched. Every save stores the whole
// document the window shows (what it holds of the file, with the edits the
// save takes), so that a file another program changed meanwhile, once the
// user agreed to write over it, holds what the window shows. Save As builds
// the new file whole beside its target (the records of the pairs not shown
// kept as stored) and puts it in place in one step.
#include "datafiles/ScenarioFile.h"
#include "editors/frame/EditorFrame.h"

#include <array>
#include <optional>

class QCheckBox;
class QListWidget;
class QPushButton;
class QTabWidget;

class frmScenario : public EditorFrame {
    Q_OBJECT
public:
    explicit frmScenario(QWidget* parent = nullptr);
    ~frmScenario() override;

    void InsertRow() override {}
    void DeleteRow() override {}
    void Export() override {}
    // The window's whole document, its pending edits included (every part
    // checked first), into a new file built beside path and put in place in
    // one step: path holds its old content or the document, never the
    // stored file without the edits. The old file stays as it was.
    bool SaveFileAs(const QString& path) override;
    // The header, the lists changed and a typed selection of the pair shown
    // (with "Save File" on the page, its catch array too), every part checked
    // before any is written and all stored together: a refused save leaves
    // the file as it was.
    bool SaveFile() override;

    // Writes the title and remarks. A failure is told in one message, or,
    // when error is given, left there for the caller to tell.
    bool SaveHeader(QString* error = nullptr);
    // Validates and stores the pair's selection record; false when refused or failed.
    bool SaveSelection(bool announce = true);
    // "Save Catch Array": the catch array, and with it a typed selection
    // that passes its checks; one that is refused stays pending.
    bool SaveCatchArray();
    // Adds the species table (fleet file) at path; false when refused or failed.
    bool AddSpecies(const QString& path);
    bool AddFleet(const QString& path);

    QTabWidget* tabSCE = nullptr;
    std::array<QLineEdit*, 6> txtSCE{}; // 0 title; 2..5 L50, L75, R75, R50 (1 is the remarks box rtxt)
    std::array<QListWidget*, 2> lstSCE{};
    std::array<QComboBox*, 2> cmbSCE{};
    std::array<QPushButton*, 4> cmdSCE{};
    std::array<QPushButton*, 3> cmdSave{};
    QCheckBox* chkSelection = nullptr;
    // Typed selection values or catches of the pair shown not yet stored.
    bool pairChanged() const { return selectionChanged_ || catchesChanged_; }
    bool HasUnsavedChanges() const override;

protected:
    std::function<void()> readFile(Database& db) override;
    // The parts a save stores, checked: with Save File of the page or a
    // Save As, the catch array too.
    bool prepareSave(const QString& path) override;
    bool writeFile(const QString& path, QString* error) override;
    bool fillReport(SpreadGridModel& out) override;
    bool mayClose() override;
    void cellChanged(int col, int row) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool addEntry(int list, const QString& path);
    // The entries of the list as shown, each as the file stores it.
    const std::vector<ScenarioEntry>& listEntries(int list) const { return entries_[std::size_t(list)]; }
    // Rewrites the list's table from the list; a failure is left in error.
    bool saveList(int list, QString* error);
    // The title and remarks as they are stored ("<No Title>" for an empty title).
    ScenarioHeader shownHeader() const;
    // The document the window shows with changes: the parts changes gives,
    // and the others as the window holds them from the file (held_,
    // heldPair_), not the edits still pending for them.
    ScenarioChanges document(const ScenarioChanges& changes) const;
    // Writes document(changes) into the file (what the file holds already is
    // skipped) and takes what was stored off the pending edits; a failure is
    // told, or left in error.
    bool store(const ScenarioChanges& changes, QString* error = nullptr);
    // After doc, the document of changes, was written: what the window holds
    // of the file, and the edits no longer pending.
    void stored(const ScenarioChanges& doc, const ScenarioChanges& changes);
    // The header, the lists changed and, for the pair chosen, the selection
    // and the catch array when asked for, each checked; none (after the
    // message) when a check refused.
    std::optional<ScenarioChanges> checkedChanges(bool selection, bool catches);
    // The catch array, checked; none (after the message) when refused.
    std::optional<std::vector<CatchRecord>> checkedCatches();
    // Runs work with the combos on the pair last shown, then puts them back.
    void withPairShown(const std::function<void()>& work);
    // Empties a list: a change like any other, stored by the next Add or
    // save, or asked about on closing.
    void clearList(int list);
    void comboChosen(int combo);
    void loadPair();
    // Asks whether to keep typed selection values and catches; false on Cancel.
    bool keepPairChanges();
    // Stores what was typed for the pair shown; false when refused or failed.
    bool savePairChanges();
    // The selection typed for the pair, checked; none (after the message) when refused.
    std::optional<SelectionRecord> checkedSelection() const;
    // Writes the pair's selection (when given) and its catch array (when
    // catches), together; false after a message.
    bool writePair(const std::optional<SelectionRecord>& selection, bool catches);
    bool pairChosen() const;
    QString pairSpecies() const;
    QString pairFleet() const;
    void setNegligible(bool on);

    std::array<int, 2> shownPair_{-1, -1};
    bool selectionChanged_ = false;
    bool catchesChanged_ = false;
    bool headerChanged_ = false;
    std::array<bool, 2> listChanged_{false, false};
    bool loadingPair_ = false;
    // "Save File" of the page: the save includes the catch array.
    bool withCatches_ = false;
    // What the save under way writes, all checks passed.
    std::optional<ScenarioChanges> pending_;
    // The list entries as shown, name and path as the file stores them.
    std::array<std::vector<ScenarioEntry>, 2> entries_;
    // What the window holds of the file, as last read or written: the
    // header and both lists (a window that has read nothing shows an empty
    // title and no remarks), and the selection record and catches of the
    // pair shown, where it read or wrote them (a pair shown with the
    // starting grid holds no catches).
    ScenarioContents held_{{QStringLiteral("<No Title>"), QStringLiteral("")}, {}, {}};
    struct HeldPair {
        QString fleet;
        QString species;
        std::optional<SelectionRecord> selection;
        std::optional<std::vector<CatchRecord>> catches;
    };
    std::optional<HeldPair> heldPair_;
};
