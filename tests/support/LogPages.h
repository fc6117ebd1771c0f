#pragma once
// The number of the page of every frame of a write-ahead log's present run
// up to the frame that ends its last commit (the pages a checkpoint writes
// into the database), in the order of the frames; none when the run holds no
// commit. Read as the program reads a log (ForEachFrameInLog), for tests
// that compare it with what the engine or the program's file layer wrote.
#include "storage/EngineHeaders.h"

#include <cstddef>
#include <cstdint>
#include <vector>

inline std::vector<std::uint32_t> PagesInLog(const JournalBytes& bytesAt, qint64 logSize, const QByteArray& logHeader)
{
    std::vector<std::uint32_t> pages;
    std::size_t committed = 0;
    ForEachFrameInLog(bytesAt, logSize, logHeader, [&](qint64, QByteArrayView header, QByteArrayView) {
        pages.push_back(FramePageNumber(header));
        if (FrameCommitSize(header) != 0)
            committed = pages.size();
    });
    pages.resize(committed);
    return pages;
}
