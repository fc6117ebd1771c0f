#pragma once
// The values that the records of the probabilities-of-capture (PRB),
// length-at-age (LAA) and growth-increment (GIN) files hold: what the program
// writes into them, from its editors (numbers typed within their cells'
// limits, 32-bit when stored) and from the analyses that write such files.
// Their readers refuse a value outside its field's range, naming the record
// and the field; their editors refuse to save one, and their writers refuse
// to write one, so that the program never makes a file it refuses to read.
// The dates of growth increments are checked as dates (IsCalendarDate).
#include <QString>

#include <cstddef>
#include <vector>

struct RecordRange {
    double low = 0, high = 0;
    // Not a number is held by no range.
    bool holds(double value) const { return value >= low && value <= high; }
};

// A length (a class midlength, a fish at tagging or recapture, at an age):
// no length is below 0, and none above the largest the editors take typed,
// 99999999.99, which they store in single precision as 1e8.
inline constexpr RecordRange kRecordLengthRange{0, 1e8};
// An age of a length-at-age record, in the file's unit: from 0 (the relative
// ages that the linking of means writes start there) up to the largest the
// editor takes typed, stored as 1e8.
inline constexpr RecordRange kRecordAgeRange{0, 1e8};
// A probability of capture as the program writes it: 0 to 1 from an ogive,
// up to 2 where the gillnet selection writes the sum of the curves of its two
// nets, and without a bound above where the catch curve writes its ratios of
// observed to expected catch (1.27 on a noiseless curve, above 2 where a
// class lies far over the line). The bound above is the one the readers put
// on a frequency (kMaxFrequency, LFQRecords.h): it keeps the corrections
// that divide by a probability, and the sums over classes, far from overflow.
inline constexpr RecordRange kProbabilityRange{0, 1e15};
// A weighting factor of a length-at-age record: what its editor takes.
inline constexpr RecordRange kWeightingFactorRange{0, 999};

// A reader's fault of a value outside its field's range: "in record 3 the
// field Probability holds 1e+30, outside the range 0 to 1e+15" (FileFault.h).
QString RecordRangeFault(long long record, const QString& field, double value, const RecordRange& range);

// A writer's reason not to write a record whose value lies outside its
// field's range: "record 3 would hold -0.1 in the field Probability, outside
// the range 0 to 1e+15 that the program reads".
QString UnwritableRecordValue(long long record, const QString& field, double value, const RecordRange& range);

// One value of a record that a writer is given, as the readers will take it.
struct RecordValue {
    const char* field;
    double value;
    RecordRange range;
};

// The writer's reason not to write records (UnwritableRecordValue of the
// first value, record by record, outside its range); empty when every value
// lies within. values(record) lists a record's values.
template <class Record, class Values>
QString FirstUnwritableValue(const std::vector<Record>& records, Values&& values)
{
    for (std::size_t i = 0; i < records.size(); ++i)
        for (const RecordValue& v : values(records[i]))
            if (!v.range.holds(v.value))
                return UnwritableRecordValue(static_cast<long long>(i) + 1, QLatin1String(v.field), v.value, v.range);
    return {};
}

// True, with reason in error, when there is a reason not to write.
bool RefusedToWrite(const QString& reason, QString* error);
