#include "text/stored_scan.hpp"

#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace talvek {
namespace {

std::uint8_t byte_left_by(std::uint8_t character) { return needs_escape(character) ? stored::escape : character; }

// A byte at which the scan stops: the end of the text or a link (00h-02h), or one of the bytes
// a sought character leaves.
bool stops_at(std::uint8_t byte, std::uint8_t first, std::uint8_t second, bool blanks) {
    return byte <= stored::link || byte == first || byte == second || (blanks && byte > stored::run_base);
}

}  // namespace

StoredCharacterScan::StoredCharacterScan(std::uint8_t character, std::uint8_t other)
    : first_(byte_left_by(character)), second_(byte_left_by(other)),
      blanks_(character == stored::blank || other == stored::blank) {}

bool StoredCharacterScan::may_hold(const ReadOnlyTextBlocks& blocks, std::uint8_t block, std::uint16_t offset) const {
    if (block == 0) return false;
    const std::span<const std::uint8_t> bytes = blocks[block & 0x0F];
    const std::uint8_t* data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t at = offset;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(static_cast<char>(first_));
    const __m128i second = _mm_set1_epi8(static_cast<char>(second_));
    const __m128i last_structure = _mm_set1_epi8(static_cast<char>(stored::link));
    const __m128i shortest_run = _mm_set1_epi8(static_cast<char>(stored::run_base + 1));
    while (at + 16 <= size) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        __m128i stops = _mm_or_si128(_mm_cmpeq_epi8(sixteen, first), _mm_cmpeq_epi8(sixteen, second));
        stops = _mm_or_si128(stops, _mm_cmpeq_epi8(_mm_min_epu8(sixteen, last_structure), sixteen));
        if (blanks_) stops = _mm_or_si128(stops, _mm_cmpeq_epi8(_mm_max_epu8(sixteen, shortest_run), sixteen));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
        if (mask != 0) {
            at += static_cast<std::size_t>(std::countr_zero(mask));
            return data[at] > stored::end_mark;
        }
        at += 16;
    }
#endif
    for (; at < size; ++at) {
        if (stops_at(data[at], first_, second_, blanks_)) return data[at] > stored::end_mark;
    }
    // Text running off the block's end ends there, as the reader has it.
    return false;
}

bool StoredCharacterScan::line_may_hold(const LineStore& store, const ReadOnlyTextBlocks& blocks, std::uint16_t line) const {
    if (line == 0 || line > store.entry_count()) return false;
    const LineEntry found = store.entry(static_cast<std::uint16_t>(line - 1));
    return may_hold(blocks, found.block, found.offset);
}

}  // namespace talvek
