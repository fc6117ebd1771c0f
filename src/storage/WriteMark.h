#pragma once
// The mark the program's own connections leave in the first header of every
// rollback journal they write, as the engine writes that header (OwnWrites.h):
// the data file it is the journal of, by its key (FileIdentity.h: device,
// file system and inode, so that the disk mounted again under another device
// number still holds that file), and a digest of the header's fields (but
// its magic and the count of its records, which the engine writes as it
// syncs the journal) and of the mark. Marks of earlier versions, without the
// file system's number, are read as well. A hot journal
// that carries it, beside the file it names, is the journal of a write of
// this program into that very file, stopped before its end: the file's own,
// wherever that write had got to (its cache spilled into the file or not).
// The engine writes every header whole, its padding zeros, and reads none of
// the padding back, so that no other program's journal, and no later
// transaction's, carries it, and the engine undoes a marked journal as any
// other. It lies apart from a settle's mark (SettleMark.h).
#include "storage/FileIdentity.h"

#include <QByteArray>

#include <cstdint>

// The mark lies in bytes 128 to 175 of the header (an earlier version's in
// bytes 128 to 167).
constexpr int kWriteMarkAt = 128;
constexpr int kWriteMarkEnd = 176;

// Puts the mark into header, amount bytes the engine writes at the start of
// a journal, when they are a journal's first header whose padding has room
// for it (zeros where it goes); false, header unchanged, when not.
bool PutWriteMark(char* header, int amount, const DiskFileKey& file);

// Whether a journal whose first bytes are firstBytes (kWriteMarkEnd of them)
// is hot and carries the mark of a write into the file of that key
// (SameDiskFile), written in this header.
bool HoldsWriteMark(const QByteArray& firstBytes, const DiskFileKey& file);

// Whether a journal whose first bytes are firstBytes is hot and carries the
// mark of a write of this program into another file than the one given: the
// journal of a file that was under the name when the write was stopped,
// beside which another file has been put since (or the file and its journal
// copied: nothing tells the two apart).
bool HoldsWriteMarkOfAnotherFile(const QByteArray& firstBytes, const DiskFileKey& file);
