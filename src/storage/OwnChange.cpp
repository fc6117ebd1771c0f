#include "storage/OwnChange.h"

Whose WhoseChange(const ChangeEvidence& e)
{
    const bool recorded = e.stateRecorded || e.contentRecorded;
    if (e.hotJournal) {
        // The first page that the journal's write made proves that write
        // reached this very file, whatever file its mark names (a disk that
        // numbers its files anew at each mount, the file copied with its
        // journal); the mark of this very file proves the journal its own.
        const bool ownWrite = e.firstPageWritten || e.mark == JournalMark::ThisFile;
        if (recorded) {
            // A target of a save whose record keeps what it held: the
            // journal is the save's write, undone without a word, only where
            // nothing else wrote the file since. Its undo gives the content
            // back (where the record keeps it), and the file is as the save
            // found it, or every page of it is the journal's copy or the
            // save's own.
            if (e.contentRecorded && e.content == HeldContent::NotRead)
                return Whose::MeasureContent;
            const bool contentFits = !e.contentRecorded || e.content == HeldContent::AsBefore;
            const bool onlyTheSave = (e.stateRecorded && e.stateHolds) || e.writeExplains;
            if (contentFits && onlyTheSave && (ownWrite || e.mark == JournalMark::AnotherFile || e.contentRecorded))
                return Whose::OwnWrite;
            if (ownWrite)
                return Whose::OwnWriteOverAnother;
        } else if (ownWrite) {
            // Without a record: a write that had not reached the file leaves
            // its undo nothing to change; one that changes it undoes another
            // program's writes (a copy put over the file in place).
            return e.firstPageUnwritten && e.undoChangesFile ? Whose::OwnWriteOverAnother : Whose::OwnWrite;
        }
        return e.mark == JournalMark::AnotherFile ? Whose::AnotherFilesJournal : Whose::NotProven;
    }
    // Nothing recorded: the file is as it lies.
    if (!recorded)
        return Whose::Untouched;
    if (e.stateRecorded && e.stateHolds)
        return Whose::Untouched;
    switch (e.content) {
    case HeldContent::NotRead: return Whose::MeasureContent;
    case HeldContent::AsBefore: return e.contentRecorded ? Whose::Untouched : Whose::Another;
    case HeldContent::New: return Whose::NewContent;
    case HeldContent::Other: break;
    }
    return Whose::Another;
}
