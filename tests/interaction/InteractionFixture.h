#pragma once
// A main window of the real program, shown and active, driven with the keys
// and mouse buttons a user presses. Dialogs and messages are answered by the
// scripted services; warnings Qt prints are collected.
#include "TestEnvironment.h"

#include "common/EditorWindow.h"
#include "common/SpreadGrid.h"
#include "core/FileDialogService.h"
#include "core/MessageService.h"
#include "editors/lf/ModalDialogs.h"
#include "shell/frmMain.h"

#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class QMdiSubWindow;
class frmGillNet;
class frmImport;
class frmPool;

class InteractionTest : public TempDirTest {
protected:
    void SetUp() override;
    void TearDown() override;

    frmMain& main() { return *main_; }
    // The file dialog answered with path, then File New or Open by its shortcut.
    EditorWindow* newFile(const QString& fileName);
    EditorWindow* openFile(const QString& path);
    // A new XY file by File New, its header typed along the Enter chain (the
    // title, "Age", "Length") and the point (2, 14.5) typed into the grid's
    // first row, Enter after it. Null, with the fault reported, when the
    // editor, its focus or its grid is missing.
    EditorWindow* newXYFileWithAPoint(const QString& fileName, const QString& title);
    // Keys to whichever widget has the keyboard focus, as typing does.
    static void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static void type(const QString& text);
    // Each text typed, Enter after each but the last: boxes filled along a header's Enter chain.
    static void typeLines(const QStringList& lines);
    // In a new probabilities-of-capture editor with the focus on its first
    // box: species "Upeneus" and identifier "Trawl 1998" along the Enter
    // chain, then each class (midlength, probability) from row 1 on, Tab
    // between them and Enter after the probability. From row 3 on the series
    // gives the midlength and Enter lands on the probability, so those
    // classes give an empty midlength. Returns the grid.
    static SpreadGrid* typeProbabilities(QWidget* editor, const std::vector<std::pair<QString, QString>>& classes);
    // The import window opened from its menu item, the source's and the
    // destination's paths typed into their boxes; null when it did not open.
    frmImport* importTyping(const QString& source, const QString& destination);
    // The pooling tool opened from its menu item on the active file, its
    // first two samples clicked and pooled; null, with the last message
    // reported, when it did not open.
    frmPool* poolFirstTwoSamples();
    // folder/nets.LFQ opened, then the gillnet selection window on it: samples
    // 1 and 2 caught by nets of mesh 4 and 5 (normal curves, modal lengths 20
    // and 25 cm, spread 4 cm) from 1000 fish per 1-cm class from 5 cm. Null,
    // with the fault reported, when the file or the window did not open.
    frmGillNet* openGillnetOnTwoNets();
    // Ctrl+S to the focused window with the messages cleared first; true when
    // the save showed no message.
    bool saveShowsNothing();
    // A left click in the middle of a cell of a shown grid.
    static void clickCell(SpreadGrid* grid, int col, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static SpreadGrid* gridOf(QWidget* window);
    // True when the focus is on the window or a control inside it.
    static bool hasFocusInside(QWidget* window);
    // Lets queued work (deferred deletes, timers at 0) run.
    static void settle();
    QStringList warningsContaining(const QString& fragment) const;

    std::unique_ptr<ScopedScriptedResponder> messages_;
    std::unique_ptr<ScopedScriptedFileDialog> files_;
    std::unique_ptr<ScopedModalDialogHandler> dialogs_;

private:
    std::unique_ptr<frmMain> main_;
    QString previousSettings_;
};
