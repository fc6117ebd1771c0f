#pragma once
// The main window: the one multiple-document frame of the program, with the
// menus, the toolbar, the status bar and the "Tables" pop-up. It creates the
// editors (one per file), opens the single instance of each analysis window,
// routes the File, Edit and Tables commands to the editor in front, and keeps
// the menu state of the window type in front.
#include <QMainWindow>
#include <QPointer>

#include <map>
#include <memory>

class EditorWindow;
#include "shell/HelpWindow.h"
class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPrinter;
class QTimer;
class QToolBar;

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // Shows the window in the state the settings store gave at load.
    void ShowAsStored();
    // Switches the File and Edit commands for a window-type code.
    void SetMenuState(const QString& windowTypeCode);

    QMdiArea* mdiArea() const { return mdiArea_; }
    QToolBar* tbMain() const { return tbMain_; }
    QMenu* TableMenu() const { return tableMenu_; }
    QAction* action(const QString& objectName) const;
    QAction* toolbarButton(const QString& key) const;
    QLabel* statusText() const { return statusText_; }

    // The child window in front, its editor if it is one.
    QMdiSubWindow* activeChild() const;
    EditorWindow* activeEditor() const;
    // The open instance of an analysis window, or nullptr.
    QWidget* analysisWindow(const QString& windowName) const;
    HelpWindow* helpWindow() const { return helpWindow_; }
    int storedWindowState() const { return windowStateAtLoad_; }

public slots:
    void mnuFileNew_Click();
    void mnuFileOpen_Click();
    void mnuFileClose_Click();
    void mnuFileSave_Click();
    void mnuFileSaveAs_Click();
    void mnuFilePrintSetup_Click();
    void mnuFilePrint_Click();
    void mnuExport_Click();
    void mnuFileExit_Click();
    void mnuEditCut_Click();
    void mnuEditCopy_Click();
    void mnuEditPaste_Click();
    void mnuViewToolbar_Click();
    void mnuViewStatusBar_Click();
    void mnuSampleHeader_Click();
    void mnuTable_Click(int index);
    void mnuWindowCascade_Click();
    void mnuWindowTileHorizontal_Click();
    void mnuWindowTileVertical_Click();
    void mnuWindowArrangeIcons_Click();
    void mnuHelpContents_Click();
    void mnuHelpWeb_Click();
    void mnuHelpAbout_Click();
    // An Assess, Support, Sample Manipulation or Import item.
    void RouteMenuItem(const QString& menuName, int index);
    void tbMain_ButtonClick(const QString& key);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The name of a handler in the defect report: "frmMain.<handler>".
    static QString source(const char* handler);
    void Load();
    void Unload();
    // Asks every editor, in the order of the Window menu, whether it may
    // close; the first that may not ends the asking, and the answers the
    // others gave are forgotten.
    bool editorsAgreeToClose();
    void forgetCloseAnswers();
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void rebuildWindowList();
    // The help page of a window (its own page, or the contents when it has
    // none), centred on that window and whole on its screen: the one place
    // every help window is shown from.
    void showHelpFor(QWidget& window);
    QAction* addItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut = {});
    void addRouteItems(QMenu* menu, const QString& menuName, std::initializer_list<int> indexes);

    void onSubWindowActivated(QMdiSubWindow* sub);
    void reactivateCurrentChild();
    void applyEditorItems(const EditorWindow& editor);
    QMdiSubWindow* addChild(QWidget* widget);
    void activate(QMdiSubWindow* sub);
    // Moves and, where needed, shrinks a child window into the visible work area.
    void keepInsideWorkArea(QMdiSubWindow* sub);
    // Gives the keyboard focus to the first control of a child window.
    void focusFirstControl(QMdiSubWindow* sub);
    QMdiSubWindow* placeEditor(EditorWindow* editor, const QString& path);
    // Says in one line that a chosen file name is of no type the program edits.
    void refuseFileName(const QString& name);
    void discardEditor(QMdiSubWindow* sub, const QString& previousActiveFile);
    void showAnalysisWindow(const QString& windowName, const QString& title);
    enum class EditCommand { Cut, Copy, Paste };
    void editFocus(EditCommand command);
    void tile(Qt::Orientation orientation);
    QPrinter& printer();

    QMdiArea* mdiArea_;
    QToolBar* tbMain_ = nullptr;
    QMenu* tableMenu_ = nullptr;
    QMenu* windowMenu_ = nullptr;
    QAction* tbSave_ = nullptr;
    QAction* mnuTable_[7] = {};
    QLabel* statusText_ = nullptr;
    QLabel* statusDate_ = nullptr;
    QLabel* statusTime_ = nullptr;
    QTimer* clock_ = nullptr;
    QPointer<HelpWindow> helpWindow_;
    QPointer<QMdiSubWindow> lastActivated_;
    std::map<QString, QPointer<QMdiSubWindow>> analysisWindows_;
    std::unique_ptr<QPrinter> printer_;
    QString lastOpenName_;
    int windowStateAtLoad_ = 0;
};
