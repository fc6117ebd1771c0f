#pragma once
// ELEFAN I taking a grouped length-frequency file: the read, the window's
// copy of the samples, their restructuring and the checks of the data. It
// touches no shared data and no widget, so a large file is taken on a
// worker thread while the window answers; the window then commits the read
// (CommitLFQ) and shows what was taken.
#include "analyses/growth_lf/ElefanData.h"
#include "analyses/growth_lf/ElefanRestructure.h"
#include "analyses/growth_lf/ElefanRunControl.h"
#include "datafiles/DataReaders.h"
#include "storage/FileStamp.h"

#include <QString>

#include <memory>

struct ElefanLoad {
    FileStamp stamp;  // the file's once settled, before the read (StampForRead)
    LFQFileRead read; // Stopped when the load was cancelled
    // When the read succeeded: the samples as the window holds them, and
    // whether they may be scored (the check's message when not).
    std::shared_ptr<const ElefanData> data;
    std::shared_ptr<const ElefanRestructured> restructured;
    ElefanCheck check;
};

// control's progress is called with the frequency records read and their
// total; its cancel flag stops the read at its next check.
ElefanLoad LoadElefanFile(const QString& path, const ElefanRunControl& control = {});

// The files ELEFAN I takes on its own thread at once (in bytes on the disk):
// a file of that size is read in a small fraction of a second. Larger ones
// are taken on a worker. Tests lower it.
qint64& ElefanInlineLoadBytes();
