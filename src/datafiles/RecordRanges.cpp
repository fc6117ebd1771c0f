/*
 * Puts a value that lies outside its record range into words, for the reader's or the writer's
 * refusal, and passes a writer's reason on to its caller.
 */
#include "datafiles/RecordRanges.h"

#include "datafiles/FileFault.h"
#include "datafiles/LFQRecords.h"

static_assert(kProbabilityRange.high == kMaxFrequency, "a probability is bounded as a frequency is");

QString RecordRangeFault(long long record, const QString& field, double value, const RecordRange& range)
{
    return OutOfRangeFault(RecordPlace(record), field, value, range.low, range.high);
}

QString UnwritableRecordValue(long long record, const QString& field, double value, const RecordRange& range)
{
    // The value is set beside the bound it crossed: -0.1 beside 0, 2e15 beside 1e15. One that is
    // not a number goes with the upper bound.
    return QStringLiteral("%1 would hold %2 in the field %3, outside the range %4 to %5 that the program reads")
        .arg(RecordPlace(record), FaultNumberBeside(value, value < range.low ? range.low : range.high), field,
              FaultNumber(range.low), FaultNumber(range.high));
}

bool RefusedToWrite(const QString& reason, QString* error)
{
    if (reason.isEmpty())
        return false;
    if (error)
        *error = reason;
    return true;
}
