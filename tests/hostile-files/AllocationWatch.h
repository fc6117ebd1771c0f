#pragma once
// Bounded memory, checked by the sizes the code asks for: while a watch is
// alive, every request through operator new is recorded, and one above the
// limit is refused with std::bad_alloc (so a regression shows as a recorded
// oversize request, never as a machine out of memory). The engine's own
// memory is watched through its high-water mark.
#include <cstddef>

class AllocationWatch {
public:
    explicit AllocationWatch(std::size_t limit = kDefaultLimit);
    ~AllocationWatch();
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;

    // The largest single request through operator new so far.
    std::size_t largestRequest() const;
    // The most memory the database engine held at once so far.
    std::size_t engineHighWater() const;

    // 64 MB: far more than any file of these tests fills.
    static constexpr std::size_t kDefaultLimit = std::size_t{64} << 20;
};
