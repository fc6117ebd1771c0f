#pragma once
// Paths and file names: the folder of a path, whether a file or folder is
// there or out of reach, whether two paths name one file, and a name's
// extension.
#include <QString>

// The text before the last path separator ("/" or "\"), without it; empty
// when the path has none.
QString GetFolderOfPath(const QString& path);
// True when a normal file exists at the path.
bool FileExists(const QString& path);
// True when a folder (or a file) exists at the path.
bool FolderExists(const QString& path);
// The outermost folder on the path that the program may not enter (no
// search permission), when the system refuses to look the path up for that
// reason; empty otherwise (the name found, or missing).
QString ClosedFolderOnPath(const QString& path);
// True when a normal file exists at the path, or when a folder on it may not
// be entered: the read of such a file says so, it is not missing.
bool FileExistsOrOutOfReach(const QString& path);
// True when both paths name one file on disk (another spelling of the path,
// a relative path, a link, another name of it: a hard link); paths where no
// file is name one file when they would make one (their folders compared as
// the system finds them).
bool IsSameFile(const QString& a, const QString& b);
// The absolute path of the file that path leads to through symbolic links
// (a save through a link replaces the file it points to and keeps the link);
// path itself, made absolute, when it is no link. A ".." in it is taken as
// the system takes it: the folder above the one the name before it leads to.
QString FileBehindLinks(const QString& path);

// The file a name given for a write leads to (FileBehindLinks), or why it
// leads to none: a name that leads round a circle of symbolic links, or a
// link to where no file is, names no file a write could go into, and a
// folder (or anything but a plain file) at the name is none to write into
// ("there is a folder of that name", NotAFileReason); each is refused before
// anything is asked or written. Every write into a named file
// (a save, Save As, a copy, a tool's or an analysis's destination, a set,
// an export, a change in place) takes its target from here.
struct WriteTarget {
    QString file;    // absolute, links resolved; empty when refused
    QString refusal; // "The file F cannot be <verb>: ... Nothing was written."
};
// verb: what the refusal says cannot be done ("written", "copied"), as
// SaidVerb says it.
WriteTarget TargetOfWrite(const QString& path, const QString& verb = QStringLiteral("written"));
// "C:/x/Sample.LFQ" + "MSD" -> "C:/x/Sample.MSD"; "Sample" + "bmp" -> "Sample.bmp".
QString ChangeExtension(const QString& fileName, const QString& extension);
// A file name given the extension of a file type: one that already names
// the type, in any case, stays as typed ("x.lfq" + "LFQ" -> "x.lfq", so that
// no second file "x.LFQ" appears beside it); otherwise as ChangeExtension.
QString WithTypeExtension(const QString& fileName, const QString& extension);
