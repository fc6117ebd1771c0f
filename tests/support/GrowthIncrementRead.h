#pragma once
// A growth-increment file read as the growth windows read it: ReadGINFile,
// then CommitGIN on this thread, which fills GINTable or shows the file's
// fault and sets ReadError. Header only: the programs that use it link the
// data-file library.
#include "datafiles/DataReaders.h"

#include <QString>

inline void ReadAndCommitGIN(const QString& path)
{
    CommitGIN(path, ReadGINFile(path));
}
