/*
 * Appends writes that continue one another to a buffer, which goes to the file's own xWrite in one
 * call when a write breaks the run, the limit would be passed or flush is called.
 */
#include "storage/GatheredWrites.h"

#include <algorithm>

namespace {
// The buffer's first size.
constexpr std::size_t kFirstBytes = 16 * 1024;
} // namespace

int GatheredWrites::write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
{
    const auto* bytes = static_cast<const char*>(data);
    const bool followsOn = !bytes_.empty() && at_ + sqlite3_int64(bytes_.size()) == offset;
    // With 130,000 bytes held, 4,096 more would make 134,096, above 131,071, so the held bytes go
    // out first.
    if (!followsOn || bytes_.size() + std::size_t(amount) > std::size_t(kMostBytes)) {
        if (const int rc = flush(file); rc != SQLITE_OK)
            return rc;
        if (amount >= kMostBytes)
            return file->pMethods->xWrite(file, data, amount, offset);
        at_ = offset;
    }
    // The limit check above keeps the lower bound within kMostBytes, as std::clamp requires.
    if (bytes_.capacity() < bytes_.size() + std::size_t(amount))
        bytes_.reserve(std::clamp(bytes_.capacity() * 2, std::max(kFirstBytes, bytes_.size() + std::size_t(amount)),
                                  std::size_t(kMostBytes)));
    bytes_.insert(bytes_.end(), bytes, bytes + amount);
    return SQLITE_OK;
}

int GatheredWrites::flush(sqlite3_file* file)
{
    if (bytes_.empty())
        return SQLITE_OK;
    const int rc = file->pMethods->xWrite(file, bytes_.data(), int(bytes_.size()), at_);
    // Clearing keeps the capacity for the next run.
    bytes_.clear();
    return rc;
}
