#pragma once
// Putting the new files of a save of several files that belong together in
// place as one (the three probability files of the gillnet selection, the
// simulated catches and population): after a kill every target holds its
// old content or every one its new content, and a refused save leaves
// nothing beside them that a later read would finish.
//
// Each target is written as a save of one file is written: an existing
// database in one write transaction of the engine in the file itself (its
// content replaced from the new file: ContentReplace.h), a new name by the
// new file taking it without replacing what came there meanwhile, a file
// that holds no database (or a damaged one, as a save of that file alone
// finds it) by the new file renamed over it. The engine's write locks of
// the databases are taken all or none: each is tried without a wait, and
// where another program holds one, every one is let go and that one waited
// for alone as the engine waits (holding nothing another program needs,
// the wait naming that file), within the engine's patience and
// kStartAgainLimit turns; the check of what the save rests on (ReadBasis.h)
// is then made for every target under those locks, and a target that no
// longer holds it refuses the set (a set is not asked about half-way). The
// commit waits for no lock: where the readers of a target in the rollback
// mode keep it out, every lock is let go (nothing written), those readers
// are waited for alone, and the set starts again; a refusal names that
// target and the party holding it. Once every check is passed nothing may
// refuse it:
//   - where every target is a database in the rollback mode, the content of
//     all of them is replaced in one transaction of the engine over the files
//     attached to one connection, which the engine's own journals make all or
//     nothing across the files;
//   - else a record of the set is written beside every target first
//     (HiddenFiles.h: how each file is put in place, and of a database the
//     digests of its content before and after), and the next read of any of
//     them finishes a set that a kill interrupted (InterruptedSaves.h): a
//     target still holding its old content gets its new one, one already
//     holding the new one is left, and one that another program changed
//     since is left as that program left it.
// Once the set is in place and every lock of it let go, each target whose
// content was replaced and that the save left mostly free is made compact
// (Compaction.h) on a connection of its own, as a save of that file alone
// leaves it.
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
// (nothing written, nothing left beside the targets) or could be put in
// place only in part (each target says which; what is left is finished by
// the next read), with the reason in error.
bool PutSetInPlace(std::vector<SetTarget>& targets, QString* error);
