#pragma once
// The destination file of a window that writes a new data file, as named in
// its box: typed, or chosen with the box's "..." save dialog.
#include <QString>
#include <QStringList>

// The file a destination box names. A name typed without a folder (or with a
// relative one) lies beside the source file, where the "..." dialogs propose
// it, never in the program's working folder ("-5" beside "/d/catch.lfq" is
// "/d/-5"); without a source, in the folder the dialogs open in. An absolute
// path stays as typed. With typeExtension given, the name takes the
// extension of that type as WithTypeExtension gives it.
QString DestinationPath(const QString& typed, const QString& sourcePath, const QString& typeExtension = QString());

// When a name given for a write names no file a write could go into (a
// folder, or anything but a plain file, at the name; a link round a circle
// of links or to where no file is: TargetOfWrite), tells the user so in the
// write's own words ("The file F cannot be written: there is a folder of
// that name.") and returns true: the caller asks nothing more and writes
// nothing. A window that asks a question or does work before it writes (a
// processing time, "The file ... will be created. Proceed?", a report
// built) asks this first, so that nobody answers a question about a write
// that is then refused. Of several names, the first refused is told.
bool RefuseWriteTargets(const QStringList& paths, const QString& title);

// Asks before a window does the work whose result replaces existing files
// (the write routine would ask too, but only once the work is done): true
// when no file is at path, when the user has agreed already (the save dialog
// that returned path, ReplaceConsent.h), or when the user answers Yes to "The
// file ... already exists. Do you want to replace it?". The answer is kept for
// the write, which then does not ask again.
bool MayReplaceFile(const QString& path);
// The same for a new file that lacks something the file it replaces holds,
// said in loss ("The samples' a and b are not carried into the new file."):
// the question "The file ... already exists. Do you want to replace it? "
// followed by loss is asked whenever a file is at path, even when the user
// agreed before (a save dialog cannot have said what the new file lacks). A
// file open in an editor is left to the write, whose question names the
// editor and ends with the loss (ScopedReplaceLoss, which the caller holds
// around the write). An empty loss asks as MayReplaceFile does.
bool MayReplaceFileLosing(const QString& path, const QString& loss);
// The same for several files written together, in one question naming those
// that exist and that nobody asked about: "The files ... and ... already
// exist. Do you want to replace them?". True when none needs asking. A file
// open in an editor is not asked about here: the write asks about it,
// naming the editor (TemplateFileSave.h).
bool MayReplaceFiles(const QStringList& paths);

// A new grouped length-frequency file at path would hold records frequency
// records (samples times classes): when that is more than a length-frequency
// file may hold (kMaxLFQRecords, what the readers take), the user is told,
// naming the file ("File Too Large"), and the result is true: the caller
// writes nothing (and asks nothing). A caller whose result may outgrow its
// sources asks before building it, which might not fit in memory.
bool RefuseTooManyLFQRecords(const QString& path, double records);
