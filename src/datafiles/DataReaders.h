#pragma once
// Readers of the data files into the shared data model. Each record reader
// clears ReadError on entry; on failure it shows "The file is corrupted or
// has the wrong data format. Please check and try again." (title "Invalid
// Data"), sets ReadError and returns, leaving the shared model as it was: the
// file is read into temporaries and committed only when the whole read
// succeeded. The caller stops its work when ReadError is set.
#include <QString>

#include <cstdint>

// Grouped length-frequency file: ActiveDataHeader, SampleDay/Month/Year, LFFrequencies.
void ReadLFQ(const QString& path);

// Probabilities of capture (PRBTable), means and s.d. (MSDTable), growth
// increments (GINTable; a successful read makes the file the active file) and
// catch at age (CAATable, oldest age first).
// ReadPRB refuses lengths that are not evenly spaced classes in ascending
// order (FindUnevenLength): its readers take the classes from the first
// length and the step of the first two.
// Each refuses a table of more than kMaxRecordRows records, as the import of
// old text files refuses more than a million cells, with a message that says
// the file is too large (title "File Too Large") and gives both counts.
inline constexpr int kMaxRecordRows = 1'000'000;
void ReadPRB(const QString& path);
void ReadMSD(const QString& path);
void ReadGIN(const QString& path);
void ReadCAA(const QString& path);

// Header rows of a species table and of a fleet file. They report nothing
// themselves: false (with the reason in error) when the file cannot be read;
// an empty header table leaves the out-parameters unchanged and succeeds.
bool ReadSPCHeader(const QString& path, QString& speciesName, float& lowerLimit, float& classSize,
                   std::int16_t& groupCount, QString* error = nullptr);
bool ReadFLTHeader(const QString& path, QString& fleetName, QString* error = nullptr);

// The message every record reader shows on failure.
inline constexpr const char* kCorruptedFileMessage =
    "The file is corrupted or has the wrong data format. Please check and try again.";

// What a reader or window says of a file that is not there (MissingFileError's
// message), titled "File Not Found": a file deleted, moved or renamed since it
// was named is never called corrupted.
void TellFileNotFound(const QString& message);
