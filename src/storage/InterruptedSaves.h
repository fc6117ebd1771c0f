#pragma once
// What the program's killed saves left beside a data file: a save of several
// files killed half-way is finished as that save would have (TemplateFileSave.h:
// asking the editors that hold unsaved changes of a target, settling or
// refusing on a target's journal, and having the windows that hold a target
// read it again; a target that is no longer, provably, the very file with
// the content the save found is left as it is, and the user told which files
// then hold the new content), or undone when its new files were not all
// complete; the building files of killed saves, File New or imports are
// removed, and so is a super-journal of the engine's that such a save left
// and no journal names (JournalBeside.h: RemoveColdSuperJournals). Records
// and files that are not the program's own (HiddenFiles.h) stay as they are.
#include <QString>
#include <QStringList>

// Settles what was left beside path (a link followed). The readers call it
// before they open a file (Database.h); a save does.
void SettleInterruptedSaves(const QString& path);
// The same beside several targets (absolute paths, links resolved); each
// folder is listed once: a file that goes meanwhile is found gone as it is
// checked.
void SettleLeftBeside(const QStringList& targets);
