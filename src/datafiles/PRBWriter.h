#pragma once
// Writing a probabilities-of-capture file (.prb): the header row of table PRB
// and one row of PRB_Measures per length class, in ascending order of length.
// The file is built from the PRB template beside the target and replaces it
// only when complete: a failure leaves any earlier file as it was. The
// probabilities are results: the files they were computed from are checked
// under the engine's write lock on the target (ReadBasis.h), and one changed
// since it was read refuses the write.
#include "storage/ReadBasis.h"

#include <QString>

#include <vector>

struct PRBRecord {
    double Length = 0;      // class midlength, in the file's unit
    float Probability = 0;  // probability of capture
};

struct PRBFileContents {
    QString Speciesname;
    QString Other_ID;
    QString Unit_Of_Measurement;
    QString Remarks;
    std::vector<PRBRecord> records;
};

// False, with the reason in error, when the file could not be written; a
// record whose length or probability the readers would refuse
// (RecordRanges.h) is not written, and nothing is asked or changed.
bool WritePRBFile(const QString& path, const PRBFileContents& contents, const ComputedFrom& sources,
                  QString* error = nullptr);

// Several probability files that belong together (the gillnet selection's
// sum and its two nets), written as one save (SaveFilesFromTemplate): all
// of them or none. False, with the reason in error, when none was written;
// a No of the user to any of them writes none (IsDeclinedWrite(error)).
struct PRBFileToWrite {
    QString path;
    PRBFileContents contents;
};
bool WritePRBFiles(const std::vector<PRBFileToWrite>& files, const ComputedFrom& sources, QString* error = nullptr);
