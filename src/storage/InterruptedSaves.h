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
#include "storage/SaveEvidence.h"

#include <QString>
#include <QStringList>

#include <optional>

// Settles what was left beside path (a link followed). The readers call it
// before they open a file (Database.h); a save does. Where path is a target
// of such a save that is left for a later read (a read off the window
// thread, an editor that keeps its changes, a disk that refuses), returns
// what that save's record keeps of it: the read then settles what lies
// beside it with that evidence, as the save's finish would (a log of the
// save's write beside a file another program put there is never applied to
// that file).
std::optional<RecordedContent> SettleInterruptedSaves(const QString& path);
// The same beside several targets (absolute paths, links resolved); each
// folder is listed once: a file that goes meanwhile is found gone as it is
// checked. leftOfFirst, where given, takes the record of the first target
// in a save left for later.
void SettleLeftBeside(const QStringList& targets, std::optional<RecordedContent>* leftOfFirst = nullptr);
