#pragma once
// The destination file of a window that writes a new data file, as named in
// its box: typed, or chosen with the box's "..." save dialog.
#include <QString>

// The file a destination box names. A name typed without a folder (or with a
// relative one) lies beside the source file, where the "..." dialogs propose
// it, never in the program's working folder ("-5" beside "/d/catch.lfq" is
// "/d/-5"); without a source, in the folder the dialogs open in. An absolute
// path stays as typed. With typeExtension given, the name takes the
// extension of that type as WithTypeExtension gives it.
QString DestinationPath(const QString& typed, const QString& sourcePath, const QString& typeExtension = QString());

// Before a new file is written over an existing one: true when no file is at
// path, when path is the file the save dialog returned (that dialog asked
// about replacing it), or when the user answers Yes to "The file ... already
// exists. Do you want to replace it?".
bool MayReplaceFile(const QString& path, const QString& chosenInDialog = QString());
