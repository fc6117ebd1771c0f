/*
 * Builds the main window and keeps its menus in step with the child window in front. The build
 * methods create the actions, which are found later by object name, so they must run before Load.
 * An analysis chosen in a menu passes through RouteMenuItem and its file check to
 * showAnalysisWindow, which raises the open window or creates one and has addChild frame it.
 * Activating a child ends in onSubWindowActivated, which sets the menu state and, for an editor,
 * the active file. On closing, the editors are asked first, then the children close, then the
 * placement is saved.
 */
#include "shell/frmMain.h"

#include "common/ActingWindow.h"
#include "common/AnalysisWindowRegistry.h"
#include "common/EditorRegistry.h"
#include "common/EditorWindow.h"
#include "common/HelpKey.h"
#include "common/WindowPlacement.h"
#include "core/SettingsStore.h"
#include "graphics/GraphRecords.h"
#include "shell/Artwork.h"
#include "shell/ChildFrame.h"
#include "shell/DefectReport.h"
#include "shell/MainGeometry.h"
#include "shell/MenuState.h"
#include "shell/PlaceholderWindows.h"
#include "shell/Routing.h"
#include "shell/Version.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QDate>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPrinter>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QToolBar>

#include <stdexcept>

// Forms the name under which a handler runs in RunGuarded: "Form_Unload" becomes
// "frmMain.Form_Unload".
QString frmMain::source(const char* handler)
{
    return QStringLiteral("frmMain.") + QLatin1String(handler);
}

frmMain::frmMain(QWidget* parent) : QMainWindow(parent), mdiArea_(new QMdiArea(this))
{
    setObjectName(QStringLiteral("frmMain"));
    // A consent to replace a file serves the window it was given in.
    TrackActingWindow();
    mdiArea_->setObjectName(QStringLiteral("mdiArea"));
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Closing a child brings back the one that was active before it, which is
    // the one drawn in front: the file an analysis reads is the file the user sees.
    mdiArea_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    setCentralWidget(mdiArea_);
    // QMainWindow would otherwise offer its own pop-up menu on a right click, in which toolbars
    // can be hidden behind the back of the mnuViewToolbar item and its check mark.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // The program's own icon on every window, the dialogs included.
    QApplication::setWindowIcon(ProgramIcon());
    setWindowIcon(ProgramIcon());
    // The order matters: the Tables menu handler below needs the tableMenu_ made in buildMenus,
    // and Load calls SetMenuState, which uses both the menu actions and the tbSave_ made in
    // buildToolbar.
    buildMenus();
    buildToolbar();
    buildStatusBar();
    connect(mdiArea_, &QMdiArea::subWindowActivated, this, &frmMain::onSubWindowActivated);
    // F1 in a window of its own (a modal dialog, a tool window) shows its page too.
    SetHelpHandler([this](QWidget& from) {
        RunGuarded(source("mnuHelpContents_Click"), [this, &from] { showHelpFor(from); });
    });
    SetTablesMenuHandler([menu = QPointer<QMenu>(tableMenu_)](const QPoint& at) {
        if (menu)
            menu->popup(at);
    });
    Load();
}

frmMain::~frmMain()
{
    // The help handler holds a pointer to this window, so both handlers are replaced by empty ones
    // before the window goes; a later F1 must not reach a destroyed object.
    SetTablesMenuHandler({});
    SetHelpHandler({});
    // The children are destroyed after this part of the window: none may call back into it.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

// ---------------------------------------------------------------------------
// Composition

QAction* frmMain::addItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut)
{
    // The object name is the key by which action() finds the item later. Renaming an item in a
    // builder therefore also means changing the places that ask for it, such as SetMenuState and
    // applyEditorItems.
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    return a;
}

void frmMain::addRouteItems(QMenu* menu, const QString& menuName, std::initializer_list<int> indexes)
{
    for (int index : indexes) {
        // An index that the route table does not know adds no item. The connection below keeps the
        // menu name and index, not the item, and RouteMenuItem looks the item up again when it is
        // chosen.
        const RouteItem* item = FindRouteItem(menuName, index);
        if (!item)
            continue;
        QAction* a = addItem(menu, RouteActionName(*item), item->caption);
        connect(a, &QAction::triggered, this, [this, menuName, index] { RouteMenuItem(menuName, index); });
    }
}

void frmMain::buildMenus()
{
    QMenuBar* bar = menuBar();

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    connect(addItem(file, "mnuFileNew", "&New", QKeySequence(Qt::CTRL | Qt::Key_N)), &QAction::triggered, this,
            &frmMain::mnuFileNew_Click);
    connect(addItem(file, "mnuFileOpen", "&Open", QKeySequence(Qt::CTRL | Qt::Key_O)), &QAction::triggered, this,
            &frmMain::mnuFileOpen_Click);
    connect(addItem(file, "mnuFileClose", "&Close"), &QAction::triggered, this, &frmMain::mnuFileClose_Click);
    file->addSeparator();
    connect(addItem(file, "mnuFileSave", "&Save", QKeySequence(Qt::CTRL | Qt::Key_S)), &QAction::triggered, this,
            &frmMain::mnuFileSave_Click);
    connect(addItem(file, "mnuFileSaveAs", "Save &As..."), &QAction::triggered, this, &frmMain::mnuFileSaveAs_Click);
    file->addSeparator();
    connect(addItem(file, "mnuFilePrintSetup", "Print Set&up"), &QAction::triggered, this,
            &frmMain::mnuFilePrintSetup_Click);
    connect(addItem(file, "mnuFilePrint", "&Print...", QKeySequence(Qt::CTRL | Qt::Key_P)), &QAction::triggered, this,
            &frmMain::mnuFilePrint_Click);
    file->addSeparator();
    QMenu* manipulate = file->addMenu(QStringLiteral("Sample &Manipulation"));
    manipulate->setObjectName(QStringLiteral("FileManipulateMenu"));
    addRouteItems(manipulate, "SMMenu", {0, 1, 2, 3, 4, 5, 6});
    file->addSeparator();
    addRouteItems(file, "ImportMenu", {-1});
    connect(addItem(file, "mnuExport", "&Export Data..."), &QAction::triggered, this, &frmMain::mnuExport_Click);
    file->addSeparator();
    connect(addItem(file, "mnuFileExit", "E&xit"), &QAction::triggered, this, &frmMain::mnuFileExit_Click);

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("mnuEdit"));
    connect(addItem(edit, "mnuEditCut", "Cu&t", QKeySequence(Qt::CTRL | Qt::Key_X)), &QAction::triggered, this,
            &frmMain::mnuEditCut_Click);
    connect(addItem(edit, "mnuEditCopy", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C)), &QAction::triggered, this,
            &frmMain::mnuEditCopy_Click);
    connect(addItem(edit, "mnuEditPaste", "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V)), &QAction::triggered, this,
            &frmMain::mnuEditPaste_Click);
    edit->addSeparator();
    QAction* viewToolbar = addItem(edit, "mnuViewToolbar", "&Toolbar");
    viewToolbar->setCheckable(true);
    viewToolbar->setChecked(true);
    // The signal is triggered, not toggled, so the handler runs when the user chooses the item but
    // not when code calls setChecked.
    connect(viewToolbar, &QAction::triggered, this, &frmMain::mnuViewToolbar_Click);
    QAction* viewStatus = addItem(edit, "mnuViewStatusBar", "Status &Bar");
    viewStatus->setCheckable(true);
    viewStatus->setChecked(true);
    connect(viewStatus, &QAction::triggered, this, &frmMain::mnuViewStatusBar_Click);
    edit->addSeparator();
    // The numbers given to mnuTable_Click in this menu are the positions in the Tables pop-up
    // built below. That is why they jump from 1 to 3: position 2 is a separator there.
    connect(addItem(edit, "mnuInsertRow", "Insert Row"), &QAction::triggered, this, [this] { mnuTable_Click(0); });
    connect(addItem(edit, "mnuInsertColumn", "Insert Column"), &QAction::triggered, this,
            [this] { mnuTable_Click(1); });
    edit->addSeparator();
    connect(addItem(edit, "mnuDeleteRow", "Delete Row"), &QAction::triggered, this, [this] { mnuTable_Click(3); });
    connect(addItem(edit, "mnuDeleteColumn", "Delete Column"), &QAction::triggered, this,
            [this] { mnuTable_Click(4); });
    edit->addSeparator();
    connect(addItem(edit, "mnuSampleHeader", "&Sample header", QKeySequence(Qt::Key_F2)), &QAction::triggered, this,
            &frmMain::mnuSampleHeader_Click);
    // Rows and columns can be changed only in an editor, so these items start disabled and are
    // switched when a child window is activated.
    for (const char* name : {"mnuInsertRow", "mnuInsertColumn", "mnuDeleteRow", "mnuDeleteColumn"})
        action(QLatin1String(name))->setEnabled(false);

    QMenu* assess = bar->addMenu(QStringLiteral("&Assess"));
    assess->setObjectName(QStringLiteral("AssessMenu"));
    QMenu* direct = assess->addMenu(QStringLiteral("&Direct fit of L/F Data"));
    addRouteItems(direct, "LFMenu", {0, 1, 2});
    addRouteItems(assess, "LAAMnu", {-1});
    QMenu* mpa = assess->addMenu(QStringLiteral("&Modal Progression Analysis"));
    addRouteItems(mpa, "MPAMenu", {0, 1, 2});
    QMenu* gin = assess->addMenu(QStringLiteral("Analysis of &Growth Increment Data"));
    addRouteItems(gin, "GINMenu", {0, 1, 2, 3});
    QMenu* mortality = assess->addMenu(QStringLiteral("M&ortality Estimation"));
    QMenu* steady = mortality->addMenu(QStringLiteral("&Z from Steady-state Sample"));
    addRouteItems(steady, "ZMenu", {0, 1});
    QMenu* meanLength = steady->addMenu(QStringLiteral("&Z from Mean Length"));
    // This submenu stands between the items 1 and 3 of ZMenu, so its action takes the name that
    // item 2 would have.
    meanLength->menuAction()->setObjectName(QStringLiteral("ZMenu(2)"));
    addRouteItems(meanLength, "ZMLMenu", {0, 1});
    addRouteItems(steady, "ZMenu", {3});
    QMenu* natural = mortality->addMenu(QStringLiteral("&Natural Mortality"));
    addRouteItems(natural, "MMenu", {0, 1, 2});
    // M from selection data is not ready: its item is there but hidden.
    action(QStringLiteral("MMenu(2)"))->setVisible(false);
    addRouteItems(assess, "RecruitMnu", {-1});
    QMenu* prob = assess->addMenu(QStringLiteral("&Probabilities of Capture"));
    addRouteItems(prob, "ProbMnu", {0, 1});
    QMenu* vpa = assess->addMenu(QStringLiteral("&Virtual Population Analysis"));
    addRouteItems(vpa, "VPAMenu", {0, 1});
    assess->addSeparator();
    QMenu* yr = assess->addMenu(QStringLiteral("&Beverton && Holt Y/R Analysis"));
    addRouteItems(yr, "mnuYR", {0, 1});
    addRouteItems(assess, "TBMenu", {0});

    QMenu* support = bar->addMenu(QStringLiteral("&Support"));
    support->setObjectName(QStringLiteral("mnuTools"));
    addRouteItems(support, "SimulMenu", {-1});
    support->addSeparator();
    addRouteItems(support, "SampWtMenu", {-1});
    addRouteItems(support, "BarGraphMenu", {-1});
    addRouteItems(support, "MaxLengthMenu", {-1});
    addRouteItems(support, "IndicesMenu", {-1});
    support->addSeparator();
    addRouteItems(support, "RegressMenu", {-1});

    windowMenu_ = bar->addMenu(QStringLiteral("&Window"));
    windowMenu_->setObjectName(QStringLiteral("mnuWindow"));
    connect(addItem(windowMenu_, "mnuWindowCascade", "&Cascade"), &QAction::triggered, this,
            &frmMain::mnuWindowCascade_Click);
    connect(addItem(windowMenu_, "mnuWindowTileHorizontal", "Tile &Horizontal"), &QAction::triggered, this,
            &frmMain::mnuWindowTileHorizontal_Click);
    connect(addItem(windowMenu_, "mnuWindowTileVertical", "Tile &Vertical"), &QAction::triggered, this,
            &frmMain::mnuWindowTileVertical_Click);
    connect(addItem(windowMenu_, "mnuWindowArrangeIcons", "&Arrange Icons"), &QAction::triggered, this,
            &frmMain::mnuWindowArrangeIcons_Click);
    // The list of windows is made anew each time the menu is about to open, so it need not be
    // updated whenever a child opens, closes or changes its title.
    connect(windowMenu_, &QMenu::aboutToShow, this, &frmMain::rebuildWindowList);

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    connect(addItem(help, "mnuHelpContents", "&Contents...", QKeySequence(Qt::Key_F1)), &QAction::triggered, this,
            &frmMain::mnuHelpContents_Click);
    connect(addItem(help, "mnuHelpWeb", "&Tanvo II on the Web"), &QAction::triggered, this, &frmMain::mnuHelpWeb_Click);
    help->addSeparator();
    connect(addItem(help, "mnuHelpAbout", "&About Tanvo II"), &QAction::triggered, this, &frmMain::mnuHelpAbout_Click);

    // The "Tables" pop-up: never on the menu bar, shown by the editors.
    tableMenu_ = new QMenu(QStringLiteral("Tables"), this);
    tableMenu_->setObjectName(QStringLiteral("TableMenu"));
    // A null caption stands for a separator. The position in this array is at once the index in
    // mnuTable_, the number in the object name and the argument of mnuTable_Click, so moving an
    // entry means changing every place that uses these numbers.
    const char* const tableCaptions[7] = {"Insert Row",    "Insert Column", nullptr,          "Delete Row",
                                          "Delete Column", nullptr,         "&Edit Subheader"};
    for (int i = 0; i < 7; ++i) {
        QAction* a =
            tableCaptions[i] ? tableMenu_->addAction(QLatin1String(tableCaptions[i])) : tableMenu_->addSeparator();
        a->setObjectName(QStringLiteral("mnuTable(%1)").arg(i));
        if (tableCaptions[i])
            connect(a, &QAction::triggered, this, [this, i] { mnuTable_Click(i); });
        // Separators are stored too, so that applyEditorItems can show or hide the one at 5
        // together with the subheader item at 6.
        mnuTable_[i] = a;
    }
    mnuTable_[0]->setEnabled(false);
    mnuTable_[3]->setEnabled(false);
    mnuTable_[5]->setVisible(false);
    mnuTable_[6]->setVisible(false);
}

void frmMain::buildToolbar()
{
    tbMain_ = addToolBar(QStringLiteral("Toolbar"));
    tbMain_->setObjectName(QStringLiteral("tbMain"));
    tbMain_->setMovable(false);
    tbMain_->toggleViewAction()->setVisible(false);
    // An empty key makes a separator. The other keys name the icon and the action and are compared
    // in tbMain_ButtonClick, so they must match the texts there.
    for (const char* key : {"New", "Open", "Save", "", "Print", "", "Cut", "Copy", "Paste", "", "Help"}) {
        const QString k = QLatin1String(key);
        if (k.isEmpty()) {
            tbMain_->addSeparator();
            continue;
        }
        QAction* a = tbMain_->addAction(ToolbarIcon(k), k);
        a->setObjectName(QStringLiteral("tbMain.") + k);
        a->setToolTip(k);
        a->setData(k);
        connect(a, &QAction::triggered, this, [this, k] { tbMain_ButtonClick(k); });
        // This button is kept in a member because SetMenuState switches it with a flag of its own,
        // separate from the one for the Save item in the File menu.
        if (k == QLatin1String("Save"))
            tbSave_ = a;
    }
}

void frmMain::buildStatusBar()
{
    QStatusBar* sb = statusBar();
    sb->setObjectName(QStringLiteral("sbMain"));
    statusText_ = new QLabel(QStringLiteral("Select command or press F1 for help..."), sb);
    statusDate_ = new QLabel(sb);
    statusTime_ = new QLabel(sb);
    statusDate_->setObjectName(QStringLiteral("sbMain.Date"));
    statusTime_->setObjectName(QStringLiteral("sbMain.Time"));
    for (QLabel* panel : {statusDate_, statusTime_})
        panel->setFrameShape(QFrame::StyledPanel);
    sb->addWidget(statusText_, 1);
    sb->addPermanentWidget(statusDate_);
    sb->addPermanentWidget(statusTime_);
    clock_ = new QTimer(this);
    auto tick = [this] {
        statusDate_->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        statusTime_->setText(QTime::currentTime().toString(QStringLiteral("HH:mm")));
    };
    // Called once by hand, since the timer first fires after a second and the date and time panels
    // would stay empty until then. With a tick each second, the minute shown changes about a
    // second late at most.
    tick();
    connect(clock_, &QTimer::timeout, this, tick);
    clock_->start(1000);
}

QAction* frmMain::action(const QString& objectName) const
{
    // Gives null for a name that no action bears. Callers in this class use the result directly,
    // so the names they pass must be ones set in the builders.
    return findChild<QAction*>(objectName);
}

QAction* frmMain::toolbarButton(const QString& key) const
{
    // The prefix keeps the buttons apart from menu actions: the key "Save" finds "tbMain.Save",
    // not "mnuFileSave".
    return findChild<QAction*>(QStringLiteral("tbMain.") + key);
}

// ---------------------------------------------------------------------------
// Load, show and unload

void frmMain::Load()
{
    const StoredWindowPlacement placement = LoadMainPlacement();
    // The state is only remembered here. ShowAsStored applies it later, once the normal position
    // and size have been set on the still hidden window.
    windowStateAtLoad_ = placement.state;
    // A minimised or maximised window restores to the default geometry.
    move(placement.pixels.topLeft());
    resize(placement.pixels.size());
    setWindowTitle(MainCaption(CurrentVersion()));
    SetActiveFilePath(kNoActiveFile);
    SetMenuState(kNoActiveForm);
    // SetMenuState has no flag for this item, so the call above leaves it as it was and it has to
    // be disabled separately.
    action(QStringLiteral("mnuFileSaveAs"))->setEnabled(false);
    InitGraphDefaults();
}

void frmMain::ShowAsStored()
{
    // The codes are those that Unload writes: 1 for minimised, 2 for maximised. Any other stored
    // number shows the window in its normal state.
    switch (windowStateAtLoad_) {
    case 1:
        showMinimized();
        break;
    case 2:
        showMaximized();
        break;
    default:
        show();
        break;
    }
}

void frmMain::Unload()
{
    StoredWindowPlacement placement;
    // Full screen is stored as 2, so such a window comes back maximised. The minimised state is
    // tested first and wins if both apply.
    placement.state = isMinimized() ? 1 : (isMaximized() || isFullScreen()) ? 2 : 0;
    // pos() counts the window frame and size() does not, which is just what move() and resize() in
    // Load expect. Using geometry() here instead would shift the window by its frame at each
    // start.
    placement.pixels = QRect(pos(), size());
    SaveMainPlacement(placement);
}

bool frmMain::editorsAgreeToClose()
{
    for (QMdiSubWindow* sub : mdiArea_->subWindowList()) {
        auto* editor = dynamic_cast<EditorWindow*>(sub->widget());
        // The first refusal ends the questions. Editors asked before it may have agreed to a close
        // that is now called off, so they are told to drop their answers and will be asked afresh
        // next time.
        if (editor && !editor->QueryClose()) {
            forgetCloseAnswers();
            return false;
        }
    }
    return true;
}

void frmMain::forgetCloseAnswers()
{
    for (QMdiSubWindow* sub : mdiArea_->subWindowList())
        if (auto* editor = dynamic_cast<EditorWindow*>(sub->widget()))
            editor->ForgetCloseAnswer();
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // Every editor with unsaved changes asks before any window closes, so
    // that Cancel in one of them leaves every window open as it was; then
    // every child window closes, each by its own handling.
    if (!editorsAgreeToClose()) {
        event->ignore();
        return;
    }
    mdiArea_->closeAllSubWindows();
    // A frame still in the list has not closed, so the main window stays open with it. Children
    // that did close before it are not brought back.
    if (!mdiArea_->subWindowList().isEmpty()) {
        forgetCloseAnswers();
        event->ignore();
        return;
    }
    // The placement is saved after the last point at which the close can be called off.
    RunGuarded(source("Form_Unload"), [this] { Unload(); });
    if (helpWindow_)
        helpWindow_->close();
    event->accept();
}

// ---------------------------------------------------------------------------
// Menu state and activation

void frmMain::SetMenuState(const QString& windowTypeCode)
{
    // For a code that has no entry the menus stay exactly as they were; they are not reset to a
    // default.
    const std::optional<MenuState> state = MenuStateFor(windowTypeCode);
    if (!state)
        return;
    action(QStringLiteral("mnuFileClose"))->setEnabled(state->close);
    action(QStringLiteral("mnuFileSave"))->setEnabled(state->save);
    action(QStringLiteral("mnuEditCut"))->setEnabled(state->cut);
    action(QStringLiteral("mnuEditPaste"))->setEnabled(state->paste);
    action(QStringLiteral("mnuEditCopy"))->setEnabled(state->copy);
    action(QStringLiteral("mnuInsertRow"))->setEnabled(state->insertRow);
    action(QStringLiteral("mnuInsertColumn"))->setEnabled(state->insertColumn);
    action(QStringLiteral("mnuDeleteRow"))->setEnabled(state->deleteRow);
    action(QStringLiteral("mnuDeleteColumn"))->setEnabled(state->deleteColumn);
    tbSave_->setEnabled(state->toolbarSave);
}

void frmMain::applyEditorItems(const EditorWindow& editor)
{
    // Rows can be inserted and deleted in any editor, columns and subheaders only in one with
    // sample columns. The same choice is made for the Tables pop-up and the Edit menu, which have
    // separate actions for the same commands.
    const bool samples = editor.HasSampleColumns();
    mnuTable_[0]->setEnabled(true);
    mnuTable_[1]->setEnabled(samples);
    mnuTable_[3]->setEnabled(true);
    mnuTable_[4]->setEnabled(samples);
    mnuTable_[5]->setVisible(samples);
    mnuTable_[6]->setVisible(samples);
    action(QStringLiteral("mnuInsertRow"))->setEnabled(true);
    action(QStringLiteral("mnuInsertColumn"))->setEnabled(samples);
    action(QStringLiteral("mnuDeleteRow"))->setEnabled(true);
    action(QStringLiteral("mnuDeleteColumn"))->setEnabled(samples);
    action(QStringLiteral("mnuSampleHeader"))->setEnabled(samples);
}

void frmMain::onSubWindowActivated(QMdiSubWindow* sub)
{
    // Only a change of the child in front counts as its activation: leaving
    // the program and coming back does not activate the same child again.
    if (!sub || sub == lastActivated_)
        return;
    lastActivated_ = sub;
    RunGuarded(source("Form_Activate"), [this, sub] {
        if (auto* editor = dynamic_cast<EditorWindow*>(sub->widget())) {
            // The order counts: SetMenuState runs last and sets the row and column items of the
            // Edit menu again from its table. The Tables pop-up and the sample header item are not
            // touched by it and keep what applyEditorItems chose.
            applyEditorItems(*editor);
            SetActiveFilePath(editor->Caption());
            SetMenuState(editor->WindowTypeCode());
        } else {
            // The active file path is left alone here, so with an analysis window in front it is
            // still that of the editor activated last.
            SetMenuState(kNoActiveForm);
        }
    });
}

void frmMain::reactivateCurrentChild()
{
    // Forgetting the last child lets the activation run again for the child already in front, so
    // that its present caption and type code are taken over. Without a current child the call
    // below does nothing.
    lastActivated_ = nullptr;
    onSubWindowActivated(mdiArea_->currentSubWindow());
}

QMdiSubWindow* frmMain::activeChild() const
{
    // currentSubWindow() still gives the child while another window, such as a dialog, has the
    // focus; activeSubWindow() would give null then.
    return mdiArea_->currentSubWindow();
}

EditorWindow* frmMain::activeEditor() const
{
    QMdiSubWindow* sub = activeChild();
    return sub ? dynamic_cast<EditorWindow*>(sub->widget()) : nullptr;
}

QWidget* frmMain::analysisWindow(const QString& windowName) const
{
    const auto it = analysisWindows_.find(windowName);
    // An entry can outlast its frame, so a null pointer in the map counts as not open, just like a
    // missing entry.
    return it != analysisWindows_.end() && it->second ? it->second->widget() : nullptr;
}

namespace {
// Removes a child frame whose window closed itself (a Close or Cancel button
// calling close() on the window, not on its frame): the frame, its entry in
// the Window menu and its part of the caption go with the window.
class ClosedWindowWatcher : public QObject {
public:
    // The frame is made the parent of the watcher, so the watcher is destroyed with it and sub_
    // needs no guard of its own.
    explicit ClosedWindowWatcher(QMdiSubWindow* sub) : QObject(sub), sub_(sub) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close && watched == sub_->widget()) {
            // Whether the window accepted its closing is known once it has been handled.
            QTimer::singleShot(0, sub_, [sub = sub_, window = QPointer<QObject>(watched)] {
                auto* w = qobject_cast<QWidget*>(window.data());
                // A window that is destroyed or hidden by now has accepted its closing; one still
                // on show has refused and keeps its frame. If the frame is no longer visible, it
                // is already on its way out.
                if (sub->isVisible() && (!w || w->isHidden()))
                    removeFrame(sub);
            });
        }
        return false;
    }

    static void removeFrame(QMdiSubWindow* sub)
    {
        // Not close(): the window has had its closing already and is asked nothing again.
        sub->hide();
        // Deletion waits for the event loop, as this can run inside a signal sent by the very
        // window that the frame holds.
        sub->deleteLater();
    }

private:
    QMdiSubWindow* sub_;
};
} // namespace

QMdiSubWindow* frmMain::addChild(QWidget* widget)
{
    // A window keeps the size it gave itself; the frame would shrink it to its size hint.
    const QSize wanted = widget->testAttribute(Qt::WA_Resized) ? widget->size() : widget->sizeHint();
    // A frame whose title-bar buttons act on their first press.
    auto* sub = new ChildFrame;
    sub->setWidget(widget);
    mdiArea_->addSubWindow(sub);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    if (!widget->testAttribute(Qt::WA_SetWindowIcon))
        sub->setWindowIcon(ProgramIcon());
    // The difference of the two size hints is what borders and title bar add. With a wanted size
    // of 400 by 300, a frame hint of 220 by 180 and a window hint of 200 by 150, the frame becomes
    // 420 by 330.
    sub->resize(wanted.expandedTo(widget->minimumSizeHint()) + (sub->sizeHint() - widget->sizeHint()));
    widget->installEventFilter(new ClosedWindowWatcher(sub));
    // Covers a window that is deleted without a close event, which the watcher above would not
    // see.
    connect(widget, &QObject::destroyed, sub, [sub] {
        // Also called while the frame itself is being destroyed: then it is no frame any more.
        auto* frame = qobject_cast<QMdiSubWindow*>(static_cast<QObject*>(sub));
        if (frame && frame->isVisible())
            ClosedWindowWatcher::removeFrame(frame);
    });
    connect(sub, &QObject::destroyed, this, [this] {
        // Once the last child window has gone, nothing is in front any more.
        QTimer::singleShot(0, this, [this] {
            // Checked only after the frame's destruction is over, when the list is up to date.
            // onSubWindowActivated ignores a null child, so the menus return to their empty state
            // here. Clearing lastActivated_ also keeps a new frame at the same address from being
            // taken for the old one.
            if (mdiArea_->subWindowList().isEmpty()) {
                lastActivated_ = nullptr;
                SetMenuState(kNoActiveForm);
            }
        });
    });
    return sub;
}

void frmMain::keepInsideWorkArea(QMdiSubWindow* sub)
{
    if (sub->isMaximized() || sub->isMinimized())
        return;
    // Inside the visible work area, as large as it allows down to the size
    // that still shows the window's controls.
    const QRect area = mdiArea_->viewport()->rect();
    QRect g = sub->geometry();
    const QSize least = sub->minimumSizeHint().expandedTo(sub->minimumSize());
    // The least size wins over the area. In an area of 800 by 600, a frame of 900 by 500 is cut to
    // 800 by 500, but if it needs at least 850 in width it stays 850 wide and reaches beyond the
    // area.
    g.setSize(g.size().boundedTo(area.size()).expandedTo(least));
    g = MovedInside(g, area);
    if (g != sub->geometry())
        sub->setGeometry(g);
}

void frmMain::focusFirstControl(QMdiSubWindow* sub)
{
    // The first control of the window's tab order that takes the keyboard:
    // an editor's first header box, or the grid of a window without boxes.
    QWidget* window = sub->widget();
    if (!window)
        return;
    // The focus chain is a ring through the whole top-level window, so the loop ends when it comes
    // back to its start, and widgets outside this child are skipped. isVisibleTo() asks about
    // visibility relative to the child and so also works before the child is on the screen.
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (window->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
            w->isVisibleTo(window)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // No control takes the keyboard by Tab, so the window itself gets the focus.
    window->setFocus(Qt::OtherFocusReason);
}

void frmMain::activate(QMdiSubWindow* sub)
{
    mdiArea_->setActiveSubWindow(sub);
    sub->raise();
    // Called directly in case the area sends no signal, for instance because the child is already
    // its active one. If the signal did come, lastActivated_ equals sub and this call does
    // nothing.
    onSubWindowActivated(sub);
}

// ---------------------------------------------------------------------------
// Toolbar and routing

void frmMain::tbMain_ButtonClick(const QString& key)
{
    if (key == QLatin1String("New"))
        mnuFileNew_Click();
    else if (key == QLatin1String("Open"))
        mnuFileOpen_Click();
    else if (key == QLatin1String("Save"))
        mnuFileSave_Click();
    else if (key == QLatin1String("Print"))
        mnuFilePrint_Click();
    else if (key == QLatin1String("Cut"))
        mnuEditCut_Click();
    else if (key == QLatin1String("Copy"))
        mnuEditCopy_Click();
    else if (key == QLatin1String("Paste"))
        mnuEditPaste_Click();
    else if (key == QLatin1String("Help"))
        mnuHelpContents_Click();
}

void frmMain::RouteMenuItem(const QString& menuName, int index)
{
    RunGuarded(QStringLiteral("frmMain.%1_Click").arg(menuName), [&] {
        const RouteItem* item = FindRouteItem(menuName, index);
        if (!item)
            return; // an index with no item opens nothing
        if (item->windowName == QLatin1String("frmThompson"))
            tbSave_->setEnabled(false);
        // The check also comes before a window that is already open is raised; if it fails,
        // nothing is opened or brought to the front.
        if (!PassesFileCheck(item->check))
            return;
        showAnalysisWindow(item->windowName, PlainCaption(item->caption));
    });
}

void frmMain::showAnalysisWindow(const QString& windowName, const QString& title)
{
    // Each window name has at most one open frame. Choosing the same analysis again raises that
    // frame with its contents kept.
    const auto it = analysisWindows_.find(windowName);
    if (it != analysisWindows_.end() && it->second) {
        // Already open: to the front as it is, not loaded anew unless the
        // window itself asks to be.
        QMdiSubWindow* sub = it->second;
        // showNormal() is kept for minimised frames, since it would also take a maximised one out
        // of that state.
        if (sub->isMinimized())
            sub->showNormal();
        else
            sub->show();
        activate(sub);
        if (auto* reopenable = dynamic_cast<ReopenableWindow*>(sub->widget()))
            reopenable->OpenedAgain();
        return;
    }
    const AnalysisWindowFactory factory = FindAnalysisWindowFactory(windowName);
    // The factory runs the window's load; if it throws, nothing is left behind.
    std::unique_ptr<QWidget> window(factory ? factory() : new PlaceholderAnalysisWindow(windowName, title));
    // Reached when a registered factory returns null. The exception leaves before anything is
    // entered in analysisWindows_ and ends up in the RunGuarded call of RouteMenuItem.
    if (!window)
        throw std::runtime_error("the window " + windowName.toStdString() + " could not be created");
    if (window->windowTitle().isEmpty())
        window->setWindowTitle(title);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Asked while the window still stands alone: putting it into a frame gives it a new parent,
    // which resets its window flags. The flag is then set on the frame instead.
    const bool topMost = IsTopMost(window.get());
    // From here the frame owns the window through Qt's parent relation, so the unique_ptr has to
    // let go of it.
    QMdiSubWindow* sub = addChild(window.release());
    if (topMost)
        sub->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Entered before the frame is shown and activated, so that analysisWindow() already finds it
    // during those steps.
    analysisWindows_[windowName] = sub;
    sub->show();
    keepInsideWorkArea(sub);
    activate(sub);
}
