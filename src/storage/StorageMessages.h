#pragma once
// What the storage layer tells the user: of a data file that cannot be read,
// written or replaced because of what lies beside it or of who holds it, of
// a journal a settle put back into its file, and of a write the system
// refused.
#include "storage/JournalBeside.h"

#include <QString>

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
    bool firstPageFits = false;
    bool firstPageWritten = false; // the journal judged the file's own (JournalBeside)
    QString keptFile;              // the file as it was found, kept under this name (empty: nothing kept)
    QString keptJournal;
    QString keptLog;
};
// What the user is told once a settle is done: what lay beside the file and
// what was done with it; with nothing kept, that the file holds its last
// complete state; with copies kept, why whose the journal was cannot be
// told from the files, how the user can tell it, and what putting the copy
// back gives. Under the title SettledMessageTitle().
QString SettledMessage(const QString& file, const SettleReport& settled);
QString SettledMessageTitle();

// What the user can act on, from the system's error number of a failed
// write: a full disk, a folder the program may not write to, no more files
// to open, or else the fallback (which names the target, never a building
// file).
QString WriteFailureReason(int err, const QString& target, const QString& fallback);
// The program may open no more files (its own limit, or the system's).
QString NoDescriptorLeftReason(const QString& file, int err);

// Hands reason back in error (when the caller asked for it) and says false:
// how a routine that refuses returns.
bool FailWith(QString* error, const QString& reason);
