// Writes of the engine gathered into fewer calls of the file: the file ends
// holding what the writes one by one would have left (a later write over an
// earlier one wins), runs that follow on go in one call, and no call passes
// the engine's layer more than it writes at once.
#include "storage/GatheredWrites.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {
// A file that keeps its bytes in memory and the size of every write made
// into it.
struct MemoryFile {
    sqlite3_file base;
    std::string bytes;
    std::vector<int> calls;
};

int memoryWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
{
    auto* f = reinterpret_cast<MemoryFile*>(file);
    f->calls.push_back(amount);
    if (f->bytes.size() < std::size_t(offset + amount))
        f->bytes.resize(std::size_t(offset + amount), '\0');
    f->bytes.replace(std::size_t(offset), std::size_t(amount), static_cast<const char*>(data), std::size_t(amount));
    return SQLITE_OK;
}

const sqlite3_io_methods kMemoryMethods = [] {
    sqlite3_io_methods m{};
    m.iVersion = 1;
    m.xWrite = memoryWrite;
    return m;
}();

struct Write {
    sqlite3_int64 offset;
    int amount;
};

// What the writes leave, made one by one, each of its own byte.
std::string madeOneByOne(const std::vector<Write>& writes)
{
    MemoryFile file{{&kMemoryMethods}, {}, {}};
    char fill = 'a';
    for (const Write& w : writes) {
        const std::string data(std::size_t(w.amount), fill++);
        memoryWrite(&file.base, data.data(), w.amount, w.offset);
    }
    return file.bytes;
}

// The same writes gathered, then what is gathered written.
MemoryFile madeGathered(const std::vector<Write>& writes)
{
    MemoryFile file{{&kMemoryMethods}, {}, {}};
    GatheredWrites gathered;
    char fill = 'a';
    for (const Write& w : writes) {
        const std::string data(std::size_t(w.amount), fill++);
        EXPECT_EQ(gathered.write(&file.base, data.data(), w.amount, w.offset), SQLITE_OK);
    }
    EXPECT_EQ(gathered.flush(&file.base), SQLITE_OK);
    return file;
}

// A journal's records of n pages of 4096 bytes: number, page, checksum.
std::vector<Write> journalRecords(int n)
{
    std::vector<Write> writes{{0, 28}};
    sqlite3_int64 at = 512;
    for (int page = 0; page < n; ++page)
        for (const int amount : {4, 4096, 4}) {
            writes.push_back({at, amount});
            at += amount;
        }
    return writes;
}
} // namespace

TEST(GatheredWritesTest, TheFileHoldsWhatTheWritesOneByOneLeaveInAsFewCallsAsTheLayerAllows)
{
    constexpr int most = GatheredWrites::kMostBytes;
    const struct Case {
        const char* name;
        std::vector<Write> writes;
        std::size_t calls; // 0: not checked
    } cases[] = {
        {"pages that follow on", {{0, 4096}, {4096, 4096}, {8192, 4096}}, 1},
        {"a journal's records, past what one call takes", journalRecords(100), 0},
        {"a page written twice, the second after others", {{0, 4096}, {4096, 4096}, {0, 4096}, {8192, 100}}, 3},
        {"a write back over the middle of what is gathered", {{0, 10000}, {5000, 10}}, 2},
        {"a write beyond the end, then one that fills the gap", {{0, 100}, {300, 100}, {100, 200}}, 3},
        {"a write larger than what is gathered at most", {{0, 100}, {100, most + 5}, {most + 105, 7}}, 3},
        {"a run that reaches what is gathered at most", {{0, most - 1}, {most - 1, 1}, {most, 1}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MemoryFile file = madeGathered(c.writes);
        EXPECT_EQ(file.bytes, madeOneByOne(c.writes));
        // None larger than what is gathered at most but a write given so.
        for (const int amount : file.calls) {
            if (amount > most) {
                EXPECT_TRUE(std::any_of(c.writes.begin(), c.writes.end(), [&](const Write& w) { return w.amount == amount; }));
            }
        }
        if (c.calls != 0) {
            EXPECT_EQ(file.calls.size(), c.calls);
        }
    }

    // A long mix of runs, rewrites and jumps, from a fixed seed.
    std::mt19937 random(20261216);
    std::vector<Write> writes;
    sqlite3_int64 at = 0;
    for (int i = 0; i < 3000; ++i) {
        const int amount = std::uniform_int_distribution<int>(1, 9000)(random);
        if (std::uniform_int_distribution<int>(0, 9)(random) == 0)
            at = std::uniform_int_distribution<sqlite3_int64>(0, 2000000)(random);
        writes.push_back({at, amount});
        at += amount;
    }
    const MemoryFile file = madeGathered(writes);
    EXPECT_EQ(file.bytes, madeOneByOne(writes));
    EXPECT_LT(file.calls.size(), writes.size() / 4);
    for (const int amount : file.calls)
        EXPECT_LE(amount, GatheredWrites::kMostBytes);
}
