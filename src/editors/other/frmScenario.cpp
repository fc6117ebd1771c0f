#include "editors/other/frmScenario.h"

#include "common/EditorClosing.h"
#include "common/NumericInput.h"
#include "common/SpreadGrid.h"
#include "common/SpreadGridModel.h"
#include "common/StoredNumberBox.h"
#include "common/frmTip2.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "core/ProgramFolder.h"
#include "core/ReportStamp.h"
#include "datafiles/FileFault.h"
#include "datafiles/FleetFile.h"
#include "datafiles/LengthClasses.h"
#include "datafiles/SPCFile.h"
#include "datafiles/ScenarioFile.h"
#include "storage/Database.h"
#include "storage/FilePaths.h"
#include "storage/TemplateFileSave.h"
#include "storage/WriteHooks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

const QString kYellow = QStringLiteral("background-color: rgb(255, 255, 192);");
const QString kGrey = QStringLiteral("background-color: rgb(224, 224, 224);");
const QString kNoRemarks = QStringLiteral("<No Remarks>");

FrameLayout scenarioLayout()
{
    FrameLayout f;
    f.typeCode = QStringLiteral("SCE");
    f.windowName = QStringLiteral("frmScenario");
    HeaderFieldSpec title;
    title.label = QStringLiteral("Title:");
    title.objectName = QStringLiteral("txtSCE0");
    f.fields = {title};
    f.remarksInHeader = true;
    f.dataCaption = QStringLiteral("Catch Array");
    f.cornerTitle = QStringLiteral("Obs");
    f.columns = {{QStringLiteral("Midlength"), 8, 2, 0.001, 99999999.999, true, QColor(224, 224, 224), QStringLiteral("1000.00")},
                 {QStringLiteral("Catch Index"), 12, 2, 0.001, 99999999.999, true, QColor(), QStringLiteral("1000.00")}};
    f.startRows = 0;
    // The window's whole document, built beside the new file's name.
    f.saveAs = SaveAsKind::Save;
    f.printJobName = QString::fromLatin1(kProgramName) + QStringLiteral(": Scenario Parameters");
    return f;
}

QString Fixed2(double v)
{
    return QString::number(v, 'f', 2);
}

} // namespace

frmScenario::frmScenario(QWidget* parent) : EditorFrame(scenarioLayout(), parent)
{
    txtSCE[0] = field<QLineEdit>(0);
    rtxt->setObjectName(QStringLiteral("txtSCE1"));
    rtxt->setPlaceholderText(kNoRemarks);
    fra[0]->setTitle(QStringLiteral("Header"));

    // Two pages: the header and lists, then the pair.
    auto* outer = static_cast<QVBoxLayout*>(layout());
    outer->removeWidget(fra[0]);
    outer->removeWidget(fra[1]);
    tabSCE = new QTabWidget(this);
    outer->addWidget(tabSCE, 1);

    auto* general = new QWidget;
    auto* g = new QGridLayout(general);
    g->addWidget(fra[0], 0, 0, 1, 2);
    const char* frames[2] = {"Species List", "Fleet List"};
    for (int i = 0; i < 2; ++i) {
        auto* box = new QGroupBox(QLatin1String(frames[i]), general);
        auto* v = new QVBoxLayout(box);
        lstSCE[i] = new QListWidget(box);
        v->addWidget(lstSCE[i]);
        auto* buttons = new QHBoxLayout;
        cmdSCE[2 * i] = new QPushButton(QStringLiteral("&Add"), box);
        cmdSCE[2 * i + 1] = new QPushButton(QStringLiteral("&Clear"), box);
        buttons->addWidget(cmdSCE[2 * i]);
        buttons->addWidget(cmdSCE[2 * i + 1]);
        buttons->addStretch(1);
        v->addLayout(buttons);
        g->addWidget(box, 1, i);
    }
    tabSCE->addTab(general, QStringLiteral("&General"));

    auto* pairPage = new QWidget;
    auto* p = new QGridLayout(pairPage);
    auto* combination = new QGroupBox(QStringLiteral("Combination"), pairPage);
    auto* cl = new QGridLayout(combination);
    for (int i = 0; i < 2; ++i) {
        cmbSCE[i] = new QComboBox(combination);
        cl->addWidget(new QLabel(i == 0 ? QStringLiteral("Species:") : QStringLiteral("Fleet:")), i, 0);
        cl->addWidget(cmbSCE[i], i, 1);
    }
    // A wide window gives its room to the empty column after the lists, not
    // to the lists, the boxes or the buttons: they stay together.
    cl->setColumnStretch(2, 1);
    p->addWidget(combination, 0, 0, 1, 2);
    auto* selection = new QGroupBox(QStringLiteral("Selection"), pairPage);
    auto* sl = new QGridLayout(selection);
    auto* deselection = new QGroupBox(QStringLiteral("Deselection"), pairPage);
    auto* dl = new QGridLayout(deselection);
    // The check box sits in the frame with its own caption.
    chkSelection = new QCheckBox(QStringLiteral("check if negligible"), deselection);
    dl->addWidget(chkSelection, 0, 0, 1, 3);
    const char* labels[4] = {"L50:", "L75:", "R75:", "R50:"};
    for (int i = 2; i < 6; ++i) {
        txtSCE[i] = new QLineEdit(i < 4 ? selection : deselection);
        txtSCE[i]->setObjectName(QStringLiteral("txtSCE%1").arg(i));
        txtSCE[i]->setStyleSheet(kYellow);
        QGridLayout* into = i < 4 ? sl : dl;
        into->addWidget(new QLabel(QLatin1String(labels[i - 2])), i < 4 ? i - 2 : i - 3, 1);
        into->addWidget(txtSCE[i], i < 4 ? i - 2 : i - 3, 2);
        txtSCE[i]->setMaximumWidth(EditorFrame::HeaderBoxWidth(*txtSCE[i], QString(kHeaderBoxDigits, QLatin1Char('0'))));
        connect(txtSCE[i], &QLineEdit::textEdited, this, [this] {
            if (cmbSCE[0]->currentText().trimmed().isEmpty() || cmbSCE[1]->currentText().trimmed().isEmpty()) {
                ShowMessage(QStringLiteral("Please select the Species and Fleet combination before encoding the "
                                           "selection parameters."),
                            MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Action"));
                cmbSCE[0]->setFocus();
                return;
            }
            selectionChanged_ = true;
        });
    }
    sl->setColumnStretch(3, 1);
    dl->setColumnStretch(3, 1);
    p->addWidget(selection, 1, 0);
    p->addWidget(deselection, 1, 1);
    auto* note = new QLabel(
        QStringLiteral("NOTE:\nWhen the mean annual catches for a species by a fleet are not available, the catch "
                       "indices, i.e. relative values indicating relative strength of the fleet in exploiting a species "
                       "as compared to other competing fleets, may be used. Catch indices are defaulted to '1.0' for "
                       "all catches.\nIn a single fleet scenario, the catch array is not required."),
        fra[1]);
    note->setWordWrap(true);
    gridColumn->insertWidget(0, note);
    p->addWidget(fra[1], 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    const char* captions[3] = {"Save Catch Array", "Save File", "Open File Creation Help"};
    for (int i = 0; i < 3; ++i) {
        cmdSave[i] = new QPushButton(QLatin1String(captions[i]), pairPage);
        buttons->addWidget(cmdSave[i]);
    }
    buttons->addStretch(1);
    p->addLayout(buttons, 3, 0, 1, 2);
    tabSCE->addTab(pairPage, QStringLiteral("&Selection Data and Catch Indices"));

    connect(cmdSCE[0], &QPushButton::clicked, this, [this] {
        const QString path = GetOpenFileName(QStringLiteral("Load..."),
                                             QStringLiteral("Species Table (*.spc);;All Files (*.*)"), ProgramFolder());
        if (!path.isEmpty())
            AddSpecies(path);
    });
    connect(cmdSCE[2], &QPushButton::clicked, this, [this] {
        const QString path = GetOpenFileName(QStringLiteral("Load..."),
                                             QStringLiteral("Fleet Table (*.flt);;All Files (*.*)"), ProgramFolder());
        if (!path.isEmpty())
            AddFleet(path);
    });
    for (int i = 0; i < 2; ++i) {
        connect(cmdSCE[2 * i + 1], &QPushButton::clicked, this, [this, i] { clearList(i); });
        connect(cmbSCE[i], &QComboBox::activated, this, [this, i] { comboChosen(i); });
    }
    connect(chkSelection, &QCheckBox::toggled, this, [this](bool on) {
        setNegligible(on);
        if (!loadingPair_)
            selectionChanged_ = true;
    });
    connect(txtSCE[0], &QLineEdit::textEdited, this, [this] { headerChanged_ = true; });
    connect(rtxt, &QTextEdit::textChanged, this, [this] {
        if (!isLoading())
            headerChanged_ = true;
    });
    // Leaving the title or remarks box stores the header, leaving R50 the
    // selection (eventFilter); Enter in the title or R50 box does the same.
    for (QWidget* box : {static_cast<QWidget*>(txtSCE[0]), static_cast<QWidget*>(rtxt), static_cast<QWidget*>(txtSCE[5])})
        box->installEventFilter(this);
    connect(txtSCE[0], &QLineEdit::returnPressed, this, [this] {
        if (!closeUnderway())
            SaveHeader();
    });
    connect(txtSCE[5], &QLineEdit::returnPressed, this, [this] {
        if (pairChosen() && !closeUnderway())
            SaveSelection();
    });
    connect(cmdSave[0], &QPushButton::clicked, this, [this] {
        if (SaveCatchArray())
            ShowMessage(QStringLiteral("Catches were saved successfully."), MsgButtons::OK, MsgIcon::Information,
                        QStringLiteral("Record Saved..."));
    });
    connect(cmdSave[1], &QPushButton::clicked, this, [this] {
        // The page's Save File stores the catch array with the rest.
        withCatches_ = true;
        SaveFile();
        withCatches_ = false;
    });
    connect(cmdSave[2], &QPushButton::clicked, this, [this] { ShowScenarioGuide(this); });
    connect(tabSCE, &QTabWidget::currentChanged, this, [this](int page) {
        cmdSave[0]->setEnabled(page == 1);
        if (page != 1)
            return;
        for (int i = 0; i < 2; ++i)
            if (cmbSCE[i]->count() == 1)
                cmbSCE[i]->setCurrentIndex(0);
        if (pairChosen() && (shownPair_[0] != cmbSCE[0]->currentIndex() || shownPair_[1] != cmbSCE[1]->currentIndex()))
            loadPair();
    });
}

frmScenario::~frmScenario()
{
    // Tearing down a shown window moves the focus out of its boxes; their
    // "editing finished" must not save through a window already half destroyed.
    for (QLineEdit* box : txtSCE)
        if (box) {
            box->disconnect(this);
            box->removeEventFilter(this);
        }
    if (rtxt)
        rtxt->removeEventFilter(this);
}

// ------------------------------------------------------------------ file

std::function<void()> frmScenario::readFile(Database& db)
{
    const ScenarioContents c = ReadScenario(db);
    return [this, c] {
        txtSCE[0]->setText(c.header.title);
        // Files saved before remarks became optional hold the placeholder as text.
        rtxt->setPlainText(c.header.remarks == kNoRemarks ? QString() : c.header.remarks);
        const std::vector<ScenarioEntry>* lists[2] = {&c.species, &c.fleets};
        held_ = c;
        heldPair_.reset();
        for (int i = 0; i < 2; ++i) {
            entries_[std::size_t(i)] = *lists[i];
            lstSCE[i]->clear();
            cmbSCE[i]->clear();
            for (const ScenarioEntry& e : *lists[i]) {
                lstSCE[i]->addItem(ScenarioListText(e));
                cmbSCE[i]->addItem(ScenarioListText(e));
            }
            cmbSCE[i]->setCurrentIndex(-1);
        }
        shownPair_ = {-1, -1};
        headerChanged_ = selectionChanged_ = catchesChanged_ = false;
        listChanged_ = {false, false};
    };
}

ScenarioHeader frmScenario::shownHeader() const
{
    // Remarks are optional: an empty box shows "<No Remarks>" as its
    // placeholder and stores nothing but what was typed.
    return {txtSCE[0]->text().isEmpty() ? QStringLiteral("<No Title>") : txtSCE[0]->text(), rtxt->toPlainText()};
}

ScenarioChanges frmScenario::document(const ScenarioChanges& changes) const
{
    ScenarioChanges doc = changes;
    if (!doc.header)
        doc.header = held_.header;
    if (!doc.species)
        doc.species = held_.species;
    if (!doc.fleets)
        doc.fleets = held_.fleets;
    const bool pairGiven = !changes.fleet.isEmpty() || !changes.pairSpecies.isEmpty();
    if (heldPair_ && (!pairGiven || (changes.fleet == heldPair_->fleet && changes.pairSpecies == heldPair_->species))) {
        doc.fleet = heldPair_->fleet;
        doc.pairSpecies = heldPair_->species;
        // The pair as shown: without a selection record it is written without one.
        if (!doc.selection) {
            doc.selection = heldPair_->selection;
            doc.noSelection = !doc.selection;
        }
        if (!doc.catches)
            doc.catches = heldPair_->catches;
    }
    return doc;
}

bool frmScenario::store(const ScenarioChanges& changes, QString* error)
{
    // The whole document, not only the parts changed: when another
    // program's change is written over (the user agreed), every part the
    // window shows goes back into the file, worked out against what the file
    // holds under the lock.
    const ScenarioChanges doc = document(changes);
    try {
        const WritesBy own(this);
        // Rests on the scenario as the window read it: another program's
        // change since is asked about first.
        writeRestingOnRead([&] {
            SaveScenarioChanges(Caption(), doc);
            return true;
        });
    } catch (const DatabaseError& e) {
        if (error)
            *error = e.message();
        else
            showSaveFailure(Caption(), e.message());
        return false;
    }
    stored(doc, changes);
    return true;
}

void frmScenario::stored(const ScenarioChanges& doc, const ScenarioChanges& changes)
{
    held_.header = *doc.header;
    held_.species = *doc.species;
    held_.fleets = *doc.fleets;
    if (!doc.fleet.isEmpty() || !doc.pairSpecies.isEmpty())
        heldPair_ = HeldPair{doc.fleet, doc.pairSpecies, doc.selection, doc.catches};
    // What was stored is no longer pending; a box emptied shows what its field holds.
    if (changes.header) {
        if (txtSCE[0]->text().isEmpty())
            txtSCE[0]->setText(changes.header->title);
        headerChanged_ = false;
    }
    if (changes.species)
        listChanged_[0] = false;
    if (changes.fleets)
        listChanged_[1] = false;
    if (changes.selection)
        selectionChanged_ = false;
    if (changes.catches)
        catchesChanged_ = false;
}

bool frmScenario::SaveHeader(QString* error)
{
    ScenarioChanges c;
    c.header = shownHeader();
    return store(c, error);
}

std::optional<ScenarioChanges> frmScenario::checkedChanges(bool selection, bool catches)
{
    // Every check before anything is written: a refused save leaves the file as it was.
    ScenarioChanges c;
    c.header = shownHeader();
    if (listChanged_[0])
        c.species = listEntries(0);
    if (listChanged_[1])
        c.fleets = listEntries(1);
    if (!pairChosen())
        return c;
    c.fleet = pairFleet();
    c.pairSpecies = pairSpecies();
    if (selection) {
        c.selection = checkedSelection();
        if (!c.selection)
            return std::nullopt;
    }
    if (catches) {
        c.catches = checkedCatches();
        if (!c.catches)
            return std::nullopt;
    }
    return c;
}

bool frmScenario::prepareSave(const QString& path)
{
    // The selection typed for the pair goes with the file; one not touched
    // is not stored again (its boxes show it with two decimals only). A new
    // file takes the window's whole document, typed catches included.
    const bool saveAs = !IsSameFile(path, Caption());
    pending_ = checkedChanges(selectionChanged_, withCatches_ || (saveAs && catchesChanged_));
    return pending_.has_value();
}

bool frmScenario::writeFile(const QString& path, QString* error)
{
    if (!pending_)
        return false;
    // A table that cannot be written is told once, by the frame.
    if (IsSameFile(path, Caption()))
        return store(*pending_, error);
    // Save As: the stored scenario with the document over it, built whole
    // beside the new file; the file of the window is only read.
    const ScenarioChanges doc = document(*pending_);
    if (!WriteFileFromTemplate(
            path, Layout().typeCode, [&](Database& db) { WriteScenarioCopy(db, Caption(), doc); }, error))
        return false;
    stored(doc, *pending_);
    return true;
}

bool frmScenario::SaveFile()
{
    const bool saved = EditorFrame::SaveFile();
    pending_.reset();
    if (saved && pairChosen())
        ShowMessage(QStringLiteral("File saved successfully."), MsgButtons::OK, MsgIcon::Information,
                    QStringLiteral("NOTE!"));
    return saved;
}

bool frmScenario::SaveFileAs(const QString& path)
{
    // A pair is chosen (the first of each list when none is) and shown as
    // the file holds it, unless what was typed for the pair shown is
    // pending: the new file takes it with the rest of the document.
    for (int i = 0; i < 2; ++i)
        if (cmbSCE[i]->currentIndex() < 0 && cmbSCE[i]->count() > 0)
            cmbSCE[i]->setCurrentIndex(0);
    const bool shown = shownPair_[0] == cmbSCE[0]->currentIndex() && shownPair_[1] == cmbSCE[1]->currentIndex();
    if (pairChosen() && !shown && !pairChanged())
        loadPair();
    const bool saved = EditorFrame::SaveFileAs(path);
    pending_.reset();
    if (saved && pairChosen())
        ShowMessage(QStringLiteral("File saved successfully."), MsgButtons::OK, MsgIcon::Information,
                    QStringLiteral("NOTE!"));
    return saved;
}

bool frmScenario::HasUnsavedChanges() const
{
    return headerChanged_ || listChanged_[0] || listChanged_[1] || pairChanged();
}

bool frmScenario::mayClose()
{
    if (!HasUnsavedChanges())
        return true;
    const MsgResult answer = AskToSaveChanges(Caption());
    if (answer == MsgResult::Cancel)
        return false;
    if (answer == MsgResult::No)
        return true;
    // Yes: what is pending, every part checked before any is written. The
    // values typed belong to the pair last shown.
    bool saved = false;
    withPairShown([&] {
        const std::optional<ScenarioChanges> c = checkedChanges(selectionChanged_, catchesChanged_);
        saved = c && store(*c);
    });
    return saved;
}

bool frmScenario::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the title or remarks stores the header, leaving R50 the
    // selection. The focus leaving with the window (another window or a
    // message box taking it, the window closing) is no leaving of the box.
    if (watched == txtSCE[0] || watched == rtxt)
        checkWhenLeft(*static_cast<QWidget*>(watched), *event, [this] { return SaveHeader(); });
    else if (watched == txtSCE[5])
        checkWhenLeft(*txtSCE[5], *event, [this] { return !pairChosen() || SaveSelection(); });
    return EditorFrame::eventFilter(watched, event);
}

// ------------------------------------------------------------------ lists

bool frmScenario::AddSpecies(const QString& path)
{
    return addEntry(0, path);
}

bool frmScenario::AddFleet(const QString& path)
{
    return addEntry(1, path);
}

bool frmScenario::addEntry(int list, const QString& path)
{
    QString name, error;
    if (list == 0) {
        SpeciesTable table;
        if (!ReadSpeciesTable(path, table, &error) || !table.hasHeader) {
            // The file and why it cannot be read; a table never saved has no header.
            ShowMessage(error.isEmpty() ? FileRefusalMessage(path, NoHeaderRecordFault()) : error, MsgButtons::OK,
                        MsgIcon::Exclamation, QStringLiteral("Invalid Action"));
            return false;
        }
        name = table.header.speciesName;
    } else {
        FleetHeader header;
        if (!ReadFleetFile(path, header, &error)) {
            ShowMessage(error, MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Action"));
            return false;
        }
        name = header.fleetName;
    }
    name = name.trimmed();
    // The list text is name + " (" + path + ")": the name ends at its first "(".
    if (name.isEmpty() || name.contains(QLatin1Char('('))) {
        ShowMessage(QStringLiteral("The name \"") + name +
                        QStringLiteral("\" cannot be used in a scenario: it is empty or contains \"(\"."),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Action"));
        return false;
    }
    const QString text = ScenarioListText({name, path});
    for (int i = 0; i < lstSCE[list]->count(); ++i)
        if (lstSCE[list]->item(i)->text() == text) {
            ShowMessage(QStringLiteral("The file has already been selected. Please select another file."),
                        MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Action"));
            return false;
        }
    lstSCE[list]->addItem(text);
    entries_[std::size_t(list)].push_back({name, path.trimmed()});
    QString failure;
    const bool saved = saveList(list, &failure);
    if (!saved && !IsDeclinedWrite(failure)) {
        showSaveFailure(Caption(), failure);
        delete lstSCE[list]->takeItem(lstSCE[list]->count() - 1);
        entries_[std::size_t(list)].pop_back();
        return false;
    }
    // Kept rather than written over another program's change: the entry
    // stays on the list, a change not yet saved.
    if (!saved)
        listChanged_[std::size_t(list)] = true;
    const int chosen = cmbSCE[list]->currentIndex();
    cmbSCE[list]->addItem(text);
    cmbSCE[list]->setCurrentIndex(chosen); // nothing is chosen by adding
    return saved;
}

bool frmScenario::saveList(int list, QString* error)
{
    // A scenario reopens only with its header: the document brings it with
    // the first list saved.
    ScenarioChanges c;
    (list == 0 ? c.species : c.fleets) = listEntries(list);
    return store(c, error);
}

void frmScenario::clearList(int list)
{
    if (lstSCE[std::size_t(list)]->count() == 0)
        return;
    // The pair shown leaves with the list: what was typed for it is saved or
    // dropped first, as when another pair is chosen.
    if (!keepPairChanges())
        return;
    lstSCE[std::size_t(list)]->clear();
    cmbSCE[std::size_t(list)]->clear();
    entries_[std::size_t(list)].clear();
    shownPair_ = {-1, -1};
    heldPair_.reset();
    listChanged_[std::size_t(list)] = true;
}

// ------------------------------------------------------------------ pair

bool frmScenario::pairChosen() const
{
    return cmbSCE[0]->currentIndex() >= 0 && cmbSCE[1]->currentIndex() >= 0 &&
           !cmbSCE[0]->currentText().trimmed().isEmpty() && !cmbSCE[1]->currentText().trimmed().isEmpty();
}

QString frmScenario::pairSpecies() const
{
    return ScenarioListName(cmbSCE[0]->currentText()).trimmed();
}

QString frmScenario::pairFleet() const
{
    return ScenarioListName(cmbSCE[1]->currentText()).trimmed();
}

void frmScenario::setNegligible(bool on)
{
    for (int i : {4, 5}) {
        if (on)
            txtSCE[i]->clear();
        txtSCE[i]->setStyleSheet(on ? kGrey : kYellow);
    }
}

bool frmScenario::keepPairChanges()
{
    if (!pairChanged() || shownPair_[0] < 0 || shownPair_[1] < 0)
        return true;
    const MsgResult answer = ShowMessage(
        QStringLiteral("The selection values or catches of this species and fleet were changed. Do you want to save "
                       "them?"),
        MsgButtons::YesNoCancel, MsgIcon::Exclamation, QStringLiteral("Unsaved Changes"));
    if (answer == MsgResult::Cancel)
        return false;
    if (answer == MsgResult::Yes && !savePairChanges())
        return false;
    selectionChanged_ = catchesChanged_ = false;
    return true;
}

void frmScenario::withPairShown(const std::function<void()>& work)
{
    // The values still belong to the pair that was shown.
    if (shownPair_[0] < 0 || shownPair_[1] < 0) {
        work();
        return;
    }
    const int now[2] = {cmbSCE[0]->currentIndex(), cmbSCE[1]->currentIndex()};
    cmbSCE[0]->setCurrentIndex(shownPair_[0]);
    cmbSCE[1]->setCurrentIndex(shownPair_[1]);
    work();
    cmbSCE[0]->setCurrentIndex(now[0]);
    cmbSCE[1]->setCurrentIndex(now[1]);
}

bool frmScenario::savePairChanges()
{
    if (shownPair_[0] < 0 || shownPair_[1] < 0)
        return true;
    bool saved = true;
    withPairShown([&] {
        std::optional<SelectionRecord> selection;
        if (selectionChanged_) {
            selection = checkedSelection();
            saved = selection.has_value();
        }
        if (saved && (selection || catchesChanged_))
            saved = writePair(selection, catchesChanged_);
    });
    return saved;
}

void frmScenario::comboChosen(int)
{
    if (!keepPairChanges()) {
        cmbSCE[0]->setCurrentIndex(shownPair_[0]);
        cmbSCE[1]->setCurrentIndex(shownPair_[1]);
        return;
    }
    loadPair();
}

void frmScenario::loadPair()
{
    if (!pairChosen())
        return;
    SpeciesTable table;
    const QString speciesPath = ScenarioListPath(cmbSCE[0]->currentText());
    QString unread;
    if (!ReadSpeciesTable(speciesPath, table, &unread) || !table.hasHeader) {
        ShowMessage(unread.isEmpty() ? FileRefusalMessage(speciesPath, NoHeaderRecordFault()) : unread,
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        return;
    }
    std::optional<SelectionRecord> record;
    std::vector<CatchRecord> catches;
    try {
        // The pair's catches are shown whether or not it has a selection
        // record: "Save Catch Array" stores them before any is typed.
        record = ReadScenarioSelection(Caption(), pairFleet(), pairSpecies());
        catches = ReadScenarioCatches(Caption(), pairFleet(), pairSpecies());
    } catch (const DatabaseError& e) {
        ShowMessage(RefusalOfRead(Caption(), e), MsgButtons::OK, MsgIcon::Exclamation,
                    QStringLiteral("Invalid Data"));
        return;
    }
    loadingPair_ = true;
    // A pair without a selection record shows empty boxes: no length 0 is
    // shown that is not stored, and an empty box is never stored as 0.
    for (int i = 2; i < 6; ++i)
        txtSCE[i]->clear();
    chkSelection->setChecked(false);
    setNegligible(false);
    if (record) {
        ShowStoredNumber(txtSCE[2], record->L50, Fixed2(record->L50));
        ShowStoredNumber(txtSCE[3], record->L75, Fixed2(record->L75));
        if (record->negligibleDeselection()) {
            chkSelection->setChecked(true);
        } else {
            ShowStoredNumber(txtSCE[4], record->R75, Fixed2(record->R75));
            ShowStoredNumber(txtSCE[5], record->R50, Fixed2(record->R50));
        }
    }
    // Row g is length group g, shown by its midlength (and saved so); its
    // catch is that of the row whose "Length Group" names the group, as the
    // projection takes it, whatever order the rows are stored in.
    const SpeciesTableHeader& h = table.header;
    const auto midlength = [&h](int row) {
        return SingleText(float(h.lowerLimit + (row - 1) * h.classSize + h.classSize / 2));
    };
    SpreadGridModel& m = *grdData()->model();
    PairCatchGroups sorted;
    if (!catches.empty()) {
        sorted = SortCatchesIntoGroups(h, catches);
        // Rows that name no group at all: the table's groups, to be filled in.
        const int n = sorted.catches.empty() ? h.noGroups : int(sorted.catches.size());
        setDataRows(n);
        for (int r = 1; r <= n; ++r) {
            m.SetText(1, r, midlength(r));
            // A group without one row of its own shows an empty catch, which
            // is not saved until the user fills it in.
            if (r <= int(sorted.rows.size()) && sorted.rows[std::size_t(r - 1)] > 0) {
                const double stored = sorted.catches[std::size_t(r - 1)];
                m.SetStoredNumber(2, r, stored, SingleText(stored));
            } else {
                m.SetText(2, r, QString());
            }
        }
    } else {
        setDataRows(h.noGroups);
        for (int r = 1; r <= h.noGroups; ++r) {
            m.SetText(1, r, midlength(r));
            // A new pair's catch indices start at 1.0, as the note says: equal
            // shares until the user enters catches.
            m.SetText(2, r, QStringLiteral("1"));
        }
    }
    // Groups narrower than a hundredth show the decimals that tell them apart.
    const int decimals =
        MidlengthDecimals(h.classSize, h.lowerLimit + h.classSize / 2, kUnnamedUnit, Layout().columns.front().decimals);
    m.ChangeFormat(1, 1, 1, m.MaxRows(), [decimals](CellFormat& f) {
        f.locked = true;
        f.decimals = static_cast<std::int8_t>(decimals);
    });
    shownPair_ = {cmbSCE[0]->currentIndex(), cmbSCE[1]->currentIndex()};
    // The pair as the window shows it: its selection record, if any, and its
    // catches; the starting grid of a pair without catches is not stored.
    heldPair_ = HeldPair{pairFleet(), pairSpecies(), record, catches};
    selectionChanged_ = catchesChanged_ = false;
    loadingPair_ = false;
    QString note;
    if (!sorted.problems.isEmpty())
        note = QStringLiteral("The catches of the species '%1' by the fleet '%2' do not give one row per length "
                              "group: ")
                   .arg(pairSpecies(), pairFleet()) +
               CatchGroupRule() + QStringLiteral(", as the Thompson and Bell projection takes them, but:\n- ") +
               SpeciesProblemList(sorted.problems, QStringLiteral(";\n- ")) +
               QStringLiteral(".\nEach row shows the catch of one length group, the catch of a group without "
                              "one row of its own empty; the rows of no length group are not shown. The catches "
                              "can be saved once each catch is filled in: saving stores one row per length "
                              "group in place of the rows of the file.");
    else if (!sorted.inOrder)
        note = QStringLiteral("The catches of the species '%1' by the fleet '%2' are not stored in the order of their "
                              "length groups: the rows show them in group order, and saving the catches stores them "
                              "so.")
                   .arg(pairSpecies(), pairFleet());
    if (!note.isEmpty())
        ShowMessage(note, MsgButtons::OK, MsgIcon::Information, QStringLiteral("Catch Array"));
}

void frmScenario::cellChanged(int, int)
{
    if (!loadingPair_)
        catchesChanged_ = true;
}

std::optional<SelectionRecord> frmScenario::checkedSelection() const
{
    auto refuse = [](const char* text) -> std::optional<SelectionRecord> {
        ShowMessage(QLatin1String(text), MsgButtons::OK, MsgIcon::Information, QStringLiteral("Invalid Input"));
        return std::nullopt;
    };
    // An empty box is no length 0: it is named, and nothing is recorded.
    QStringList empty;
    const char* const names[4] = {"L50", "L75", "R75", "R50"};
    for (int i = 2; i < 6; ++i)
        if ((i < 4 || !chkSelection->isChecked()) && txtSCE[std::size_t(i)]->text().trimmed().isEmpty())
            empty << QLatin1String(names[i - 2]);
    if (!empty.isEmpty()) {
        const QString which = empty.size() == 1 ? QStringLiteral("The %1 input cannot").arg(empty.first())
                                                : QStringLiteral("The %1 and %2 inputs cannot")
                                                      .arg(empty.mid(0, empty.size() - 1).join(QStringLiteral(", ")),
                                                           empty.last());
        ShowMessage(which + QStringLiteral(" be empty. Please correct entries. Data will not be recorded."),
                    MsgButtons::OK, MsgIcon::Information, QStringLiteral("Invalid Input"));
        return std::nullopt;
    }
    bool ok[4] = {true, true, true, true};
    SelectionRecord r;
    // A box shows its stored length with two decimals; one not typed into
    // gives the stored length back.
    const auto length = [this](int i, bool* valid) {
        const QLineEdit* box = txtSCE[std::size_t(i)];
        const std::optional<double> kept = KeptNumber(box);
        return kept ? *kept : static_cast<double>(ConvertTextToSingle(box->text(), valid));
    };
    r.L50 = length(2, &ok[0]);
    r.L75 = length(3, &ok[1]);
    if (!chkSelection->isChecked()) {
        r.R75 = length(4, &ok[2]);
        r.R50 = length(5, &ok[3]);
    }
    if (!(ok[0] && ok[1] && ok[2] && ok[3])) {
        ShowMessage(QStringLiteral("The file was not saved due to invalid or incomplete inputs. Complete or correct "
                                   "the inputs before saving the file."),
                    MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
        return std::nullopt;
    }
    if (r.L50 >= r.L75)
        return refuse("The L50 input cannot be greater than or equal to L75. Please correct entries. Data will not "
                      "be recorded.");
    if (!chkSelection->isChecked()) {
        if (r.L75 >= r.R75)
            return refuse("The L75 input cannot be greater than or equal to R75. Please correct entries. Data will "
                          "not be recorded.");
        if (r.R75 >= r.R50)
            return refuse("The R75 input cannot be greater than or equal to R50. Please correct entries. Data will "
                          "not be recorded.");
    } else {
        r.R75 = kNegligibleR75;
        r.R50 = kNegligibleR50;
    }
    return r;
}

bool frmScenario::SaveSelection(bool announce)
{
    if (!pairChosen())
        return false;
    const std::optional<SelectionRecord> r = checkedSelection();
    if (!r || !writePair(r, false))
        return false;
    if (announce)
        ShowMessage(QStringLiteral("File saved successfully."), MsgButtons::OK, MsgIcon::Information,
                    QStringLiteral("NOTE!"));
    return true;
}

bool frmScenario::SaveCatchArray()
{
    if (!pairChosen())
        return false;
    // The selection typed for the pair goes with its catches, so that
    // choosing another pair next loses neither; a refused one has been told
    // and stays pending (choosing another pair or closing asks about it).
    std::optional<SelectionRecord> selection;
    if (selectionChanged_)
        selection = checkedSelection();
    return writePair(selection, true);
}

std::optional<std::vector<CatchRecord>> frmScenario::checkedCatches()
{
    commitOpenCell();
    // Row g is length group g: an empty catch is neither 0 nor left out.
    if (refuseEmptyCells(grdData()->MaxRows(), 2, WhollyEmptyRows::Refused, 1))
        return std::nullopt;
    std::vector<CatchRecord> rows;
    const SpreadGridModel& m = *grdData()->model();
    for (int r = 1; r <= m.MaxRows(); ++r) {
        bool ok1 = false, ok2 = false;
        const double length = ConvertTextToDouble(m.Text(1, r), &ok1);
        // A catch left untouched is saved as stored.
        const double value = cellNumber(2, r, TypedPrecision::Double, &ok2);
        if (!ok1 || !ok2) {
            ShowMessage(QStringLiteral("The file was not saved due to invalid or incomplete inputs. Complete or "
                                       "correct the inputs before saving the file."),
                        MsgButtons::OK, MsgIcon::Exclamation, QStringLiteral("Invalid Data"));
            return std::nullopt;
        }
        rows.push_back({length, value});
    }
    return rows;
}

bool frmScenario::writePair(const std::optional<SelectionRecord>& selection, bool catches)
{
    ScenarioChanges c;
    c.fleet = pairFleet();
    c.pairSpecies = pairSpecies();
    c.selection = selection;
    if (catches) {
        c.catches = checkedCatches();
        if (!c.catches)
            return false;
    }
    return store(c); // the inputs were sound: a failure is the file's
}

// ------------------------------------------------------------------ report

bool frmScenario::fillReport(SpreadGridModel& out)
{
    out.BeginUpdate();
    out.SetMaxCols(6);
    out.SetMaxRows(10);
    out.EndUpdate();
    const double widths[6] = {20, 5, 9, 9, 9, 9};
    for (int c = 1; c <= 6; ++c)
        grdOutput()->SetColWidth(c, widths[c - 1]);
    out.SetText(1, 1, ReportTitleLine());
    out.SetText(1, 2, QStringLiteral("Scenario Parameters"));
    out.SetText(1, 3, QStringLiteral("Date generated: ") +
                          ReportDateTime(QDateTime::currentDateTime()));
    out.SetText(1, 4, QStringLiteral("Filename: ") + Caption());
    out.SetText(1, 5, QStringLiteral("Title:") + txtSCE[0]->text());
    out.SetText(1, 6, QStringLiteral("Remarks:") + rtxt->toPlainText());
    out.SetText(1, 7, QStringLiteral("Species List"));
    out.SetText(1, 8, QStringLiteral("Fleet List"));
    out.SetText(1, 9, QStringLiteral("Selection"));
    out.SetText(1, 10, QStringLiteral("Catches"));
    return true;
}
