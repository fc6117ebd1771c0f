/*
 * Judges what a stopped save left on the disk by comparing files with what its record kept.
 * WhoseTargetNow leads: it tries the recorded states through RecordedStateHolds first and calls
 * MeasureHeld, which digests content, only when WhoseChange asks for it. LogHoldsWriteOf and
 * FileIsWriteHalfDone compare raw pages with the save's new file instead, one from a log, the
 * other from a hot journal. A file that cannot be read yields the answer that proves nothing:
 * Other, false or an empty HalfDone.
 */
#include "storage/SaveEvidence.h"

#include "storage/ContentState.h"
#include "storage/EngineConnections.h"
#include "storage/EngineHeaders.h"
#include "storage/FilePages.h"
#include "storage/FileStamp.h"
#include "storage/JournalBeside.h"

#include <fcntl.h>

#include <utility>
#include <vector>

HeldContent MeasureHeld(const QString& path, const RecordedContent& recorded)
{
    // Differing pages settle nothing yet: the rows may still match rowsBefore or the new content,
    // so only a match returns here.
    if (!recorded.pagesBefore.isEmpty()) {
        const FilePages pages = FilePages::Read(path);
        if (pages.isKnown() && pages.digest() == recorded.pagesBefore)
            return HeldContent::AsBefore;
    }
    const QByteArray rows = ContentDigestOf(path);
    if (rows.isEmpty())
        return HeldContent::Other;
    if (!recorded.rowsBefore.isEmpty() && rows == recorded.rowsBefore)
        return HeldContent::AsBefore;
    // The recorded digest comes first: it spares a read of the new file and still serves once that
    // file is gone.
    const QByteArray rowsNew = !recorded.rowsNew.isEmpty() ? recorded.rowsNew
                               : recorded.newFile.isEmpty() ? QByteArray()
                                                            : ContentDigestOf(recorded.newFile);
    return !rowsNew.isEmpty() && rows == rowsNew ? HeldContent::New : HeldContent::Other;
}

Whose WhoseTargetNow(const QString& target, const RecordedContent& recorded)
{
    const QString file = EngineFileOf(target);
    if (IsHotJournal(FirstBytesOf(JournalOf(file), kJournalHeaderBytes, Links::NotFollowed)))
        return Whose::NotProven;
    // WhoseChange is asked twice with the same evidence. The first time e.content is not yet
    // measured, and only the answer MeasureContent leads to the costly measuring and the second
    // call.
    ChangeEvidence e;
    e.stateRecorded = !recorded.state.isEmpty();
    e.stateHolds = e.stateRecorded && RecordedStateHolds(target, recorded);
    e.contentRecorded = recorded.contentKept();
    const Whose whose = WhoseChange(e);
    if (whose != Whose::MeasureContent)
        return whose;
    e.content = MeasureHeld(target, recorded);
    return WhoseChange(e);
}

bool LogHoldsWriteOf(const QString& log, const QString& newFile)
{
    const PlainFile read(log, O_RDONLY);
    const PlainFile source(newFile, O_RDONLY);
    const FileIdentity sourceFound = IdentityOf(newFile);
    if (!read.isOpen() || !source.isOpen() || !sourceFound.plain)
        return false;
    const QByteArray logHeader = read.bytesAt(0, kLogHeaderBytes);
    const std::uint32_t pageSize = IsLogHeader(logHeader) ? LogPageSize(logHeader) : 0;
    // The zero test must come first, as it guards the division. A database is whole pages: 10240
    // bytes at a page size of 4096 leave 2048 over, so the log cannot be of this file.
    if (pageSize == 0 || sourceFound.size % pageSize != 0)
        return false;
    bool alike = true;
    std::uint32_t committedSize = 0;
    qint64 pages = 0;
    const bool read_ = ForEachFrameInLog([&](qint64 offset, qint64 count) { return read.bytesAt(offset, count); },
                                         IdentityOf(log).size, logHeader,
                                         [&](qint64, QByteArrayView header, QByteArrayView page) {
                                             const std::uint32_t number = FramePageNumber(header);
                                             // Taken before page 1 is skipped, since its frame may
                                             // be the one that commits. Frames within a commit
                                             // carry 0 here, so the last commit's size stays.
                                             if (FrameCommitSize(header) != 0)
                                                 committedSize = FrameCommitSize(header);
                                             if (number < 2 || !alike)
                                                 return;
                                             ++pages;
                                             alike = page == source.bytesAt(qint64(number - 1) * pageSize, pageSize);
                                         });
    // A log of page 1 alone compares nothing, hence pages > 0. A last commit of 3 pages at 4096
    // needs a new file of exactly 12288 bytes.
    return read_ && alike && pages > 0 && qint64(committedSize) * pageSize == sourceFound.size;
}

namespace {
// Whether page number of the file as it lies is the page of newFile that a
// copy of pages puts there: page 1 but the bytes such a copy sets anew (the
// change counter 24-27, the schema cookie 40-43, the version stamps 92-99;
// SQLite file format).
bool writtenFrom(const QByteArray& now, const QByteArray& written, std::uint32_t number)
{
    // Two failed reads would both be empty and compare equal, so an empty page never matches.
    if (now.size() != written.size() || now.isEmpty())
        return false;
    if (number != 1)
        return now == written;
    QByteArray a = now, b = written;
    // The ranges are half-open, and both copies are zeroed there so that only the other bytes
    // decide.
    for (const auto& [from, to] : {std::pair{24, 28}, std::pair{40, 44}, std::pair{92, 100}})
        for (int i = from; i < to && i < a.size(); ++i)
            a[i] = b[i] = 0;
    return a == b;
}
} // namespace

bool RecordedStateHolds(const QString& path, const RecordedContent& recorded)
{
    return (!recorded.state.isEmpty() && ContentStateHolds(path, recorded.state)) ||
           (!recorded.undoneState.isEmpty() && ContentStateHolds(path, recorded.undoneState));
}

HalfDone FileIsWriteHalfDone(const QString& file, const QString& journal, const QString& newFile)
{
    const PlainFile lying(file, O_RDONLY, Links::Followed);
    const PlainFile journalRead(journal, O_RDONLY);
    const PlainFile source(newFile, O_RDONLY);
    if (!lying.isOpen() || !journalRead.isOpen() || !source.isOpen())
        return {};
    const QByteArray header = journalRead.bytesAt(0, kJournalHeaderBytes);
    // Both values are read before the header is checked; the test below rejects a bad header or
    // page size before it divides.
    const std::uint32_t pageSize = JournalPageSize(header);
    const std::uint32_t original = JournalOriginalPageCount(header);
    const qint64 fileSize = IdentityOf(file, Links::Followed).size;
    const qint64 journalSize = IdentityOf(journal).size;
    // No write's journal claims more pages before it than the file and the
    // journal's copies hold between them.
    if (!IsJournalHeader(header) || pageSize < 512 || fileSize % pageSize != 0 ||
        qint64(original) > fileSize / pageSize + journalSize / pageSize + 1)
        return {};
    // Pages count from 1: page 3 at 4096 starts at byte 8192. The product is widened first so that
    // large files do not overflow it.
    const auto pageOf = [pageSize](const PlainFile& f, std::uint32_t number) {
        return f.bytesAt(qint64(number - 1) * pageSize, pageSize);
    };
    // Indexed by page number, so slot 0 stays unused. The bound just checked keeps a damaged count
    // from asking for a huge vector.
    std::vector<bool> seen(std::size_t(original) + 1, false);
    std::uint32_t journaled = 0;
    bool explained = true;
    ForEachJournalPage([&](qint64 offset, qint64 count) { return journalRead.bytesAt(offset, count); },
                       journalSize, pageSize, [&](std::uint32_t number, const QByteArray& page) {
                           // The first copy of a page is its original.
                           if (!explained || number == 0 || number > original || seen[number])
                               return;
                           seen[number] = true;
                           // Counted before the size test, as a page cut off from the file still
                           // has its original in the journal.
                           ++journaled;
                           if (qint64(number) * pageSize > fileSize)
                               return; // cut off by the write
                           const QByteArray now = pageOf(lying, number);
                           explained = now == page || writtenFrom(now, pageOf(source, number), number);
                       });
    // Pages the write added past the file's size as it began.
    for (qint64 number = qint64(original) + 1; explained && number * pageSize <= fileSize; ++number)
        explained = writtenFrom(pageOf(lying, std::uint32_t(number)), pageOf(source, std::uint32_t(number)),
                                std::uint32_t(number));
    // Each page number is counted once, so journaled equals original only when pages 1 to original
    // all have a copy.
    return {explained, explained && journaled == original};
}

bool OwnLogBesideAnotherFile(const QString& target, const QByteArray& state, const QString& newFile)
{
    const QString log = LogOf(EngineFileOf(target));
    // The cheap tests run first, and the log is read through only when they all pass. Without a
    // recorded state, nothing shows that the file was exchanged.
    return !state.isEmpty() && IdentityOf(log).size > 0 && !StateIsOfFile(state, target) &&
           LogHoldsWriteOf(log, newFile);
}
