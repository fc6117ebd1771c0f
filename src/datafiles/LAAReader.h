#pragma once
// Reader of a length-at-age file: the [LAA] header's first record and the
// [LAA_Measures] rows (Age, Length, WF) in stored order. A file without its
// header record, or with a value outside the range the program writes
// (RecordRanges.h), is refused as its editor refuses it. Nothing is shown and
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

// The most observations the reader takes: as many rows as the length-at-age
// fit takes after its weighting factors have expanded them.
inline constexpr long long kMaxLAAObservations = 1'000'000;

// Why a read failed, for the caller's message.
struct LAAReadFailure {
    enum class Kind {
        Damaged,  // refused: a fault in it (a value it may not hold), not a length-at-age file, or not readable
                  // (message names the file and why)
        NotFound, // gone since it was named (message says so)
        Journal,  // a journal beside it that is not applied (message names it)
        TooLarge, // a sound file of more than kMaxLAAObservations observations
    };
    Kind kind = Kind::Damaged;
    QString message;
    long long observations = 0; // TooLarge: the observations the file holds
};

// False (the reason in failure) when the file cannot be read whole. The rows
// come out sorted by length, each age and weight kept with its length, rows
// of equal length in stored order.
bool ReadLAA(const QString& path, LAAFile& out, LAAReadFailure* failure = nullptr);
void SortLAAByLength(std::vector<LAAObservation>& rows);
