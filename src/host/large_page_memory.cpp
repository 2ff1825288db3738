#include "host/large_page_memory.hpp"

#include <sys/mman.h>

namespace talvek::host {
namespace {
constexpr std::size_t huge_page = std::size_t{2} << 20;

std::size_t round_up(std::size_t size, std::size_t unit) { return (size + unit - 1) / unit * unit; }
}  // namespace

LargePageMemory::LargePageMemory(std::size_t size) {
    if (size == 0) return;
    const std::size_t wanted = round_up(size, huge_page);
    // Mapped one huge page larger, so that a boundary falls within; the start is moved up to it.
    const std::size_t mapped = wanted + huge_page;
    void* mapping = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) return;
    mapping_ = mapping;
    mapped_ = mapped;
    auto* const base = static_cast<std::uint8_t*>(mapping);
    const auto address = reinterpret_cast<std::uintptr_t>(base);
    start_ = base + (round_up(address, huge_page) - address);
    size_ = wanted;
#if defined(MADV_HUGEPAGE)
    ::madvise(start_, wanted, MADV_HUGEPAGE);
#endif
}

LargePageMemory::~LargePageMemory() {
    if (mapping_ != nullptr) ::munmap(mapping_, mapped_);
}

}  // namespace talvek::host
