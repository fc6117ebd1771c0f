#pragma once
// What the storage layer tells the user: of a data file that cannot be read,
// written or replaced because of what lies beside it or of who holds it, of
// a journal a settle put back into its file, and of a write the system
// refused.
#include "storage/HiddenFiles.h"
#include "storage/JournalBeside.h"

#include <QString>
#include <QStringList>

#include <vector>

// What the user is told when the file at path cannot be <verb> ("read",
// "replaced", ...) because of what lies beside it; names the journal and
// says what to do. For a foreign journal: "The file F cannot be <verb> while
// J, which does not belong to it, lies beside it. ..."; of a journal that may
// be the file's own, that it must stay beside the file; of a file another
// program is writing (Busy, the journal empty when none lies beside it):
// "The file F cannot be <verb> while another program is writing it ...";
// of one another program reads (Reading): "The file F cannot be <verb> now:
// another program is reading it (J lies beside it). ...".
QString JournalBesideMessage(const QString& path, const JournalBeside& beside, const QString& verb);

// What a settle found the journal and the log to have changed in the file,
// and what it kept beside it.
struct SettleReport {
    QString journal; // the journal applied (empty: none)
    QString log;     // the log applied (empty: none)
    bool journalChanged = false;
    bool logChanged = false;
    bool committed = false;        // the journal names a super-journal that is gone: its write had committed
    bool ownJournal = false;       // the journal judged the file's own (JournalBeside)
    bool ownByMark = false;        // by the mark of this program's write alone, not by the file's first page
    bool otherFilesJournal = false; // the journal carried the mark of this program's write into another file
    bool changedSinceOwnWrite = false; // this program's journal, but another program wrote the file since (OwnChange.h)
    QString keptFile;              // the file as it was found, kept under this name (empty: nothing kept)
    QString keptLog;               // the log as it was found, kept beside keptFile
    bool foundSound = true;        // the engine's integrity check passes on the file as found
};
// What the user is told once a settle is done, in a few sentences that name
// each file once: what lay beside the file and what was done with it, as
// the database engine does it; of a write that had committed, that the file
// holds it; of the file's own journal, what proves it so (the file's first
// page, or the mark of this program's write) and no more: that the file
// holds its last complete state unless something else wrote it since the
// write was stopped; of a journal not proven the file's own, that this cannot be
// told, what the file holds in either case, and of the copy of the file as
// found, that it holds the interrupted write's half-done changes if the
// journal was the file's own, and when to put it back. Under the title
// SettledMessageTitle().
QString SettledMessage(const QString& file, const SettleReport& settled);
QString SettledMessageTitle();

// What the refusals of the writes made on this thread call them while an
// object of this class lives: an editor's Save is "saved", whichever step of
// it was refused (a read of the file to compare, its new file written, the
// old one replaced, a journal beside it settled), as a change in place for
// an editor says it. Without one, each step names itself ("read",
// "written", "replaced", "changed"); one of an empty verb suspends an outer
// one (for the windows that read a file again once it is written).
class WriteCalled {
public:
    explicit WriteCalled(QString verb);
    ~WriteCalled();
    WriteCalled(const WriteCalled&) = delete;
    WriteCalled& operator=(const WriteCalled&) = delete;

private:
    QString previous_;
};
// What a refusal says cannot be done with a file, of a step named verb: for
// a step of a write ("read", "written", "replaced", "changed"), what the
// write under way on this thread is called (WriteCalled), else verb.
QString SaidVerb(const QString& verb);

// What the user can act on, from the system's error number of a failed
// write of the file target (never a building file): "The file F cannot be
// <verb>: <cause>." (verb as SaidVerb says it), the cause naming where it
// lies: "the disk that holds the folder D is full", "the disk that holds
// the folder D is read-only", "the folder D is write-protected", "the disk
// that holds the folder D could not be written (Input/output error)", the
// system's own words for any other number; the
// program may open no more files (NoDescriptorLeftReason). fallback, when
// given, stands for a number that tells no cause of its own.
QString WriteFailureReason(int err, const QString& target, const QString& verb, const QString& fallback = {});
// What the user is told of a file to write or delete at path under whose
// name lies no plain file: "The file F cannot be <verb>: there is a folder
// of that name." (verb as SaidVerb says it), or that what has that name is
// not a plain file (a device, a pipe).
QString NotAFileReason(const QString& path, const QString& verb);
// The program may open no more files (its own limit, or the system's).
QString NoDescriptorLeftReason(const QString& file, int err);

// Names as a list in a sentence: "A", "A and B", "A, B and C".
QString ListedNames(const QStringList& names);

// How one file of a save of several files that was interrupted ended at
// the read that finished it.
struct SetFileEnd {
    QString file;          // native path
    bool holdsNew = false; // else left as another program left it (it wrote the file, or made one at its name)
    // holdsNew: the save's own journal lay beside the file, and another
    // program had put a file in its place (PutInPlace) or written it in
    // place (WrittenInPlace) since the save was interrupted; that journal was
    // undone into it (the file as found kept first: keptAs; empty, not kept,
    // the engine finding it damaged) before the new content was written.
    enum class Aside { None, PutInPlace, WrittenInPlace };
    Aside aside = Aside::None;
    QString keptAs;
    // holdsNew: the file that was at its name, which the save's exchange of
    // names left under a hidden name as it was interrupted, and which was
    // not provably unchanged since, kept as foundKeptAs (empty: none).
    QString foundKeptAs = {};
    FoundChange foundChange = FoundChange::Changed;
    // Left by the save itself as another program left it, which that save
    // told then: named as neither here.
    bool toldBySave = false;
};
// What the user is told at that read, of every file of the set in the
// set's order: where another program wrote some of its files meanwhile,
// which files hold the new content and which were left as that program
// left them; of each file that another program had put in the place of
// one, where it went; and of each file found that was kept aside
// (FoundKeptSentence), and of a record's name that holds something else
// (notRecords: a pipe, a link, a folder, left as they were). Empty where
// there is nothing to tell (every file new and none put or kept aside, or
// none new). Under SettledMessageTitle().
QString SetFinishedMessage(const std::vector<SetFileEnd>& files, const QStringList& notRecords = {});
// Of the file that was at target (a native path) which a save's exchange of
// names left under a hidden name as the save was interrupted, kept as keptAs
// (FinishStoppedExchange, HiddenFiles.h): "The file that was at T, which
// another program emptied meanwhile, is kept as K." (changed), or, where
// that cannot be told, that it is kept as K because whether another
// program changed it cannot be told.
QString FoundKeptSentence(const QString& target, const QString& keptAs, FoundChange change);
// What the user is told at the read that finds such a file of a save of
// one file: that the save was interrupted as its new file took the place of
// the file there, whether the target holds its new content (newInPlace),
// and FoundKeptSentence. Under SettledMessageTitle().
QString StoppedExchangeMessage(const QString& target, const QString& keptAs, FoundChange change, bool newInPlace);
// What the user is told at a read that could not finish such a save (a
// target could not be written now: reason), of the files of the set in its
// order (native paths): which still hold what they held before it (notYet),
// and that it is finished at the next read. Under SetNotFinishedTitle().
QString SetNotFinishedMessage(const QStringList& files, const QStringList& notYet, const QString& reason);
QString SetNotFinishedTitle();
// Why such a save cannot be finished while log, the log of its own write
// into the file that was at target when it was interrupted, lies beside the
// file that another program has put under that name since.
QString SetsLogBesideAnotherFileReason(const QString& target, const QString& log);

// Hands reason back in error (when the caller asked for it) and says false:
// how a routine that refuses returns.
bool FailWith(QString* error, const QString& reason);

// How often a write starts again, at most, when what it found under its
// locks was no longer so (the name led to another file, something came
// beside the file); then it is refused with StartedAgainMessage.
constexpr int kStartAgainLimit = 5;
enum class StartedAgain {
    Renamed, // another file was put under the name each time, by a rename or copy of another program
    Beside,  // a journal or log came beside the file each time it was settled
    SourceHeld, // a file the results were computed from was held by another program each time it was checked
    Changed,    // another program changed the file each time the user had agreed to write over its change
    Writing,    // another program was writing the file each time the others of a set were had
    Reading,    // another program was reading the file each time a set was about to commit
};
// "The file F cannot be <verb> now: another program put another file under
// its name each time this program was about to write it (5 times). ..."
QString StartedAgainMessage(const QString& path, const QString& verb, StartedAgain why);

// The words of a refused write of file, with what became of the file
// (left: a clause, "the file was left as it was"). A reason that names the
// file, as this layer's refusals do ("The file F cannot be saved: the disk
// that holds the folder D is full."), keeps its one sentence, left joined to
// it ("...; the file was left as it was."); any other reason comes after
// opening ("The file F could not be written." or an editor's plain words;
// none when empty), parted from it by afterOpening, and left after it as a
// sentence of its own. An empty reason is opening and left alone.
QString RefusalWithWhatWasLeft(const QString& file, const QString& opening, const QString& reason,
                               const QString& left, const QString& afterOpening = QStringLiteral(" "));
// What a refused write of file left at its name, as that clause: "the file
// was left as it was" where a file is there (every write is all or nothing);
// empty where no file stands there (none, or a folder, which the refusal
// names itself).
QString LeftAtNameOf(const QString& file);
