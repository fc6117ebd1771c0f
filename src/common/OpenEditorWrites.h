#pragma once
// Writes into a data file by a window other than the file's editor.
//
// An editor holds the whole of its file and writes all of it back when it
// saves, so a tool's write into a file open in an editor would be undone by
// the editor's next save. Before such a write the user is asked whether an
// editor's unsaved changes may be given up; after it, every editor open on
// the file reads it again, so that what it shows and saves is the file as
// the tool left it.
#include <QString>

#include <vector>

class EditorWindow;

// The editor windows whose caption names the file at path (whatever the
// spelling of the path: the same file on disk).
std::vector<EditorWindow*> EditorsOpenOn(const QString& path);

// True when the write may go ahead: no editor holds unsaved changes of the
// file, or the user agreed to give them up. On No nothing is to be written.
bool MayWriteIntoOpenFile(const QString& path);

// After a write: every editor open on the file shows it as it is now.
void ReloadEditorsOf(const QString& path);
