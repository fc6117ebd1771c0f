#pragma once
// Reader of a length-at-age file: the [LAA] header's first record and the
// [LAA_Measures] rows (Age, Length, WF) in stored order. Nothing is shown and
// nothing shared is changed: the caller commits the result on success.
#include <QString>

#include <vector>

struct LAAObservation {
    float age = 0, length = 0, weight = 1;
};

struct LAAFile {
    QString path, species, otherId, lengthUnit, ageUnit;
    std::vector<LAAObservation> rows; // ascending by length after ReadLAA
};

// False (reason in error) when the file cannot be read whole. The rows come
// out sorted by length with the exchange sort of the original program, each
// age and weight kept with its length.
bool ReadLAA(const QString& path, LAAFile& out, QString* error = nullptr);
// The exchange sort: for i < j, rows i and j swap when length(i) > length(j).
void SortLAAByLength(std::vector<LAAObservation>& rows);
