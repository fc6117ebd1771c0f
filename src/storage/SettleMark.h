#pragma once
// The mark a settle leaves in the journal it puts back into its file, just
// before the engine writes the first of the journal's pages back: what the
// settle judged of the journal and what it kept. A settle stopped half-way
// (the program killed, the computer stopped) leaves the file with some of
// the journal's pages back in it and the journal still beside it; the next
// settle finds the mark and goes on as the settle it was, instead of judging
// the half-settled file anew as a stranger's.
//
// The mark lies in the padding of the journal's first header: the engine
// pads that header with zeros to a full sector and reads none of it back. It
// goes with the journal: once the engine has put a journal back, it removes
// it, cuts it to nothing or zeroes its header, and the next write's journal
// gets a new header, padding and all. It holds a digest of the header it was
// written in and of itself, and names the file by its identity, so that a
// journal changed since, or moved beside another file, carries no mark.
// Marks of the earlier version, which name the file by device and inode
// alone, are read as well.
#include "storage/FileIdentity.h"

#include <QString>

#include <cstdint>
#include <optional>

struct SettleMark {
    // The data file the journal was found beside (its device, file system
    // and inode: SameDiskFile; a mark of an earlier version names no file
    // system).
    DiskFileKey file;
    // What the settle found the journal to be (SettleReport).
    bool journalChanged = false;
    bool ownJournal = false;
    bool ownByMark = false; // judged so by the mark of this program's write alone (JournalBeside)
    // What it kept of what it found, under the n-th name for copies
    // (kept, 1: "T.before-recovery", n: "T.before-recovery-n"; 0: none), and
    // whether the file as found passed the engine's integrity check.
    int kept = 0;
    bool keptLog = false;
    bool foundSound = true;
    bool operator==(const SettleMark&) const = default;
};

// Writes the mark into the header of the hot journal at journal, once its
// padding is found free (zeros, or a mark); 0, or the system's error number
// (EINVAL: a header without room for it, whose padding holds something).
int WriteSettleMark(const QString& journal, const SettleMark& mark);

// The mark in the header of the journal at journal, when one is there, whole
// and written in this header.
std::optional<SettleMark> ReadSettleMark(const QString& journal);

// Puts zeros back where the mark was (a settle that went no further).
void ClearSettleMark(const QString& journal);

