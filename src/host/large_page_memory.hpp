#pragma once
// Memory for the emulated PC's blocks, mapped so that filling it is cheap.
#include <cstddef>
#include <cstdint>
#include <span>

namespace talvek::host {

// At least `size` bytes, rounded up to whole 2 MB pages, zero at first, in a private anonymous
// mapping laid on 2 MB boundaries and advised for transparent huge pages: the line store and the
// file's bytes filling two megabytes with a large text then cost one page fault instead of five
// hundred. Where the kernel gives no huge pages it is ordinary memory, touched page by page.
// Empty when the mapping fails.
class LargePageMemory {
public:
    explicit LargePageMemory(std::size_t size);
    ~LargePageMemory();
    LargePageMemory(const LargePageMemory&) = delete;
    LargePageMemory& operator=(const LargePageMemory&) = delete;

    std::span<std::uint8_t> bytes() const { return {start_, size_}; }

private:
    void* mapping_ = nullptr;
    std::size_t mapped_ = 0;
    std::uint8_t* start_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace talvek::host
