#pragma once
// Writes into a data file that an editor has open.
//
// An editor holds the whole of its file and writes all of it back when it
// saves, so a write into a file open in an editor would be undone by the
// editor's next save. Every write into a data file goes through the save
// routines of the storage layer (TemplateFileSave), which call the hooks
// installed here. A write that replaces a file an editor shows names the
// editor in its question, whoever asked before (a save dialog cannot tell
// that an editor shows the file): the editor will show the new file, or,
// when the new file is of another type, keep what it shows. Before any
// write the user is asked whether an editor's unsaved changes may be given
// up (No writes nothing). After it, every editor open on the file reads it
// again (after a deletion, or a file of another type put in its place, it is
// told so and keeps what it shows, to be saved again), so that what it shows
// and saves is the file as it now is, and the windows whose results came
// from the file learn that they no longer belong to it (ResultSources.h). An
// editor's own save (declared with WritesBy) does not ask that editor nor
// reload it, but does ask and reload any other editor open on the same file;
// nor is it asked about replacing an existing file, the file being its own.
#include <QString>

#include <vector>

class QObject;

// What a write needs of a window that holds the whole of a data file: every
// editor window is one (EditorWindow.h, which says what each member does).
class FileHoldingWindow {
public:
    // The full path of the file it holds; empty for none.
    virtual QString heldFile() const = 0;
    // The three-letter type of the files it reads ("LFQ", "XYF", ...).
    virtual QString heldFileType() const = 0;
    virtual bool HasUnsavedChanges() const = 0;
    virtual bool ReloadFile() = 0;
    virtual void FileLost(const QString& happened) = 0;

protected:
    ~FileHoldingWindow() = default;
};

// The editor windows that hold the file at path (whatever the spelling of
// the path: the same file on disk).
std::vector<FileHoldingWindow*> EditorsOpenOn(const QString& path);

// Before something no editor reads (replacement: "The bitmap", "A file of
// another type") replaces the file at path that an editor shows: "The file
// ... is open in an editor. <replacement> replaces it, and the editor keeps
// what it shows, saved in no file until it is saved again. Do you want to
// replace the file?"; true on Yes.
bool MayReplaceFileKeptInEditor(const QString& path, const QString& replacement);

// After the file at path was deleted or replaced with what no editor reads:
// the windows whose results came from it know at once, and every editor open
// on it but writer says what happened ("was deleted") and keeps what it shows.
void TellEditorsFileLost(const QString& path, const QObject* writer, const QString& happened);

// While an object of this class lives, the writes made on the window thread
// put in place a file that lacks what the file it replaces holds, said in
// loss ("The samples' a and b are not carried into the new file."): every
// question about an editor that shows the file ends with it, so that the one
// question asked before the replace says so.
class ScopedReplaceLoss {
public:
    explicit ScopedReplaceLoss(QString loss);
    ~ScopedReplaceLoss();
    ScopedReplaceLoss(const ScopedReplaceLoss&) = delete;
    ScopedReplaceLoss& operator=(const ScopedReplaceLoss&) = delete;

private:
    QString previous_;
};

// Installs the hooks into the storage layer; every editor window calls it
// when it is created, and installing again changes nothing. checkResults,
// when given, is kept: after every change of a file it is called first,
// with the file's path, before any editor is told (the windows whose results
// came from the file learn at once that they no longer belong to it;
// ResultSources.h gives it as each window of results is made).
void InstallOpenEditorWriteHooks(void (*checkResults)(const QString& path) = nullptr);
