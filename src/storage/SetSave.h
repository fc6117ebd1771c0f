#pragma once
// Putting the new files of a save of several files that belong together in
// place as one (the three probability files of the gillnet selection, the
// simulated catches and population): after a kill every target holds its
// old content or every one its new content, and a refused save leaves
// nothing beside them that a later read would finish.
//
// Each target is written as a save of one file is written: an existing
// database in one write transaction of the engine in the file itself, on a
// connection of its own (its pages copied as they are, PagesInPlace, else its
// content replaced from the new file: ContentReplace.h), a new name by the
// new file taking it without replacing what came there meanwhile, a file
// that holds no database (or a damaged one, as a save of that file alone
// finds it) by the new file renamed over it. The engine's write locks of
// the databases are taken all or none, each at once (in the rollback mode
// the exclusive lock, so that no reader can keep a commit out later): where
// another program holds one, every one is let go and that one waited for
// alone as the engine waits (holding nothing another program needs, the
// wait naming that file), within the engine's patience and kStartAgainLimit
// turns, a refusal naming the target and the party holding it. The check of
// what the save rests on (ReadBasis.h) is then made for every target under
// those locks, and a target that no longer holds it refuses the set (a set
// is not asked about half-way). Once every check is passed nothing may
// refuse it: a record of the set is written beside every target first
// (HiddenFiles.h: how each file is put in place, and of a database what it
// held, by its state (ContentState.h) at a cost that does not grow with the
// file), then each target is written in turn, and the record goes. The next
// read of any of them finishes a set that a kill interrupted
// (InterruptedSaves.h): a target still holding what it held gets its new
// content, and one that holds the new content already, or that another
// program changed since, is left as it is (the user told which files are
// which). A failure of a target's write (a full or failing disk, a refused
// sync) leaves every file old, the records gone, only where no target was
// written and the failed one provably holds what it held (a commit may be on
// the disk before its failure is told); else the records stay, and the next
// read puts the others in place. Each target's record notes that the
// set's write into it begins (HiddenFiles.h), so that the engine's own undo
// of a write the disk refused, which writes the file again, is known as the
// set's own by this save and by the next read alike.
#include <QString>

#include <vector>

class BuiltBeside;

struct SetTarget {
    QString target;     // an absolute path, links resolved
    BuiltBeside* built; // its complete new file
    // A file was at the target as the save began, and was asked about (or
    // agreed to); a file found there that was not refuses the set.
    bool askedAbout = false;
    bool written = false;
    QString error; // why not, when it was not written
};

// Puts every target's new file in place. False when the set was refused
// (nothing written, nothing left beside the targets; a failure after the
// records says so: "...; nothing was saved, and every file was left as it
// was.") or could be put in place only in part (each target says which; the
// words name the files saved and those put in place the next time any of
// them is read), with the reason in error. A target put by its name where
// another program's file stands by then (made at a new name, or the file
// found emptied or changed since the record kept it) is left as that
// program left it, the others put in place all the same, and the words say
// so once ("The file F was emptied by another program while the files were
// being saved, and was left as it was. The files were saved in part: G was
// saved."): the next read leaves it too, and says nothing more of it.
bool PutSetInPlace(std::vector<SetTarget>& targets, QString* error);
