/*
 * Takes a length-frequency file from disk to data that is ready to score or refused with a reason:
 * stamp, read, samples, restructuring, check. A read that fails or is stopped returns early with
 * both data pointers null, so read.outcome has to be looked at before them.
 */
#include "analyses/growth_lf/ElefanLoad.h"

#include "storage/ReadStamp.h"

#include <limits>

ElefanLoad LoadElefanFile(const QString& path, const ElefanRunControl& control)
{
    ElefanLoad load;
    load.stamp = StampForRead(path);
    ReadTick tick;
    if (control.progress || control.cancel)
        tick = [&control](long long records, long long total) {
            // The counts are clamped to the int range before the cast, and a total of 0 is not
            // reported.
            if (control.progress && total > 0)
                control.progress(static_cast<int>(std::min<long long>(records, std::numeric_limits<int>::max())),
                                 static_cast<int>(std::min<long long>(total, std::numeric_limits<int>::max())));
            return !control.cancelled();
        };
    load.read = ReadLFQFile(path, tick);
    if (load.read.outcome != LFQFileRead::Outcome::Read)
        return load;
    const LFQFileRead& r = load.read;
    auto data = std::make_shared<ElefanData>(MakeElefanData(r.header, r.day, r.month, r.frequencies));
    auto restructured = std::make_shared<ElefanRestructured>();
    // Data failing this test keeps a sum of peaks of 0, which CheckElefanData refuses.
    if (data->numSamples >= 1 && data->numClasses >= 1 && data->classInterval > 0.0f)
        *restructured = RestructureData(*data);
    load.check = CheckElefanData(*data, *restructured);
    load.data = std::move(data);
    load.restructured = std::move(restructured);
    return load;
}

qint64& ElefanInlineLoadBytes()
{
    // About 100,000 frequency records: a few hundredths of a second.
    static qint64 bytes = 2 * 1024 * 1024;
    return bytes;
}
