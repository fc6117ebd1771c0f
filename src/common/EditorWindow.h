#pragma once
// The contract every data-file editor window keeps with the main window.
//
// The main window knows nothing of a file's contents: it creates an editor per
// file, sets its caption to the file's full path and sends it the File, Edit
// and Tables commands through these members. A member that an editor's table
// shape does not allow keeps its default, which does nothing.
//
// Error conventions: a member that fails for a reason the user can act on (a
// bad file, a required field left empty, a disk that refuses the write) tells
// the user itself and returns false; the main window then says nothing more.
// An exception leaving a member is reported by the main window.
#include "common/OpenEditorWrites.h"

#include <QString>
#include <QWidget>

#include <cstdint>

class QPrinter;
class SpreadGrid;

class EditorWindow : public QWidget, public FileHoldingWindow {
public:
    // Every write into a data file asks the editors open on it first and
    // reloads them after (OpenEditorWrites): the first editor installs that.
    explicit EditorWindow(QWidget* parent = nullptr);
    ~EditorWindow() override = default;

    // The window-type code handed to the menu state when the editor becomes
    // active: the three-letter type of the files it edits ("LFQ", "XYF", ...).
    virtual QString WindowTypeCode() const = 0;

    // True for the grouped length-frequency editor, whose samples are grid
    // columns: its activation enables the column commands and the sample header.
    virtual bool HasSampleColumns() const { return false; }

    // The caption is the full path of the file the editor works on.
    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& path) { setWindowTitle(path); }
    // What a write into its file sees of it (OpenEditorWrites.h): the file
    // named by the caption, and the files it reads.
    QString heldFile() const override { return Caption(); }
    QString heldFileType() const override { return WindowTypeCode(); }

    // Loads the file named by the caption; false when it could not be loaded
    // (the editor has told the user why).
    virtual bool OpenFile() { return true; }
    // Reads the file named by the caption again after another window wrote
    // into it; what the window held is replaced.
    bool ReloadFile() override { return OpenFile(); }
    // Another window deleted the file named by the caption, or replaced it
    // with what no editor reads (an export): the editor says what happened
    // ("was deleted") and keeps what it shows, now saved in no file, so that
    // the user may save it again (which writes the file anew) or close it.
    void FileLost(const QString& happened) override;
    // True while the window holds edits not yet saved to its file.
    bool HasUnsavedChanges() const override { return false; }
    // Asked by the main window before it closes any window, so that Cancel
    // anywhere leaves every window as it was: true when this window may close
    // (nothing unsaved, the user answered No, or Yes and the save succeeded).
    // Its closing then follows without the question a second time.
    virtual bool QueryClose() { return true; }
    // The closing QueryClose agreed to did not happen (another window said
    // Cancel): a later closing asks again.
    virtual void ForgetCloseAnswer() {}
    // Writes the window's data to the file named by the caption.
    virtual bool SaveFile() { return true; }
    // Saves under a new path, which becomes the caption.
    virtual bool SaveFileAs(const QString& path)
    {
        (void)path;
        return true;
    }
    // Prints the window's report on a printer the user has already set up.
    virtual bool PrintFile(QPrinter& printer)
    {
        (void)printer;
        return true;
    }
    // Writes the window's report as tab-delimited text to a file the user chooses.
    virtual void Export() {}

    virtual void InsertRow() {}
    virtual void InsertCol() {}
    virtual void DeleteRow() {}
    virtual void DeleteCol(std::int16_t column) { (void)column; }
    // Opens the sample-header dialog for the current sample number.
    virtual void AccessSubheader() {}

    // The editor's data grid, if it has one.
    virtual SpreadGrid* grdData() { return nullptr; }
    // The active column of grdData (0 is the row-header column).
    virtual int activeColumn() const { return 0; }
};
