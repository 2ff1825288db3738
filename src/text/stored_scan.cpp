#include "text/stored_scan.hpp"

#include <algorithm>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace talvek {
namespace {

std::uint8_t byte_left_by(std::uint8_t character) { return needs_escape(character) ? stored::escape : character; }

bool stored_as_itself(std::uint8_t character) { return !needs_escape(character) && character != stored::blank; }

}  // namespace

StoredSearchScan::StoredSearchScan(std::span<const std::uint8_t> text, std::span<const std::uint8_t> other,
                                   std::size_t sought)
    : text_(text), other_(other), sought_(sought),
      as_stored_(std::all_of(text.begin(), text.end(), stored_as_itself) &&
                 std::all_of(other.begin(), other.end(), stored_as_itself)),
      first_(sought < text.size() ? byte_left_by(text[sought]) : stored::short_end),
      second_(sought < other.size() ? byte_left_by(other[sought]) : stored::short_end),
      runs_(sought < text.size() && (text[sought] == stored::blank || other[sought] == stored::blank)) {}

// A line's scan stops at the end of its text or a link (00h-02h), at a byte the sought character
// leaves, or (when whole occurrences are checked) at a filler byte, which could stand inside one.
// The sweep across lines passes over the ends of lines.
std::size_t StoredSearchScan::next_stop(std::span<const std::uint8_t> bytes, std::size_t at, bool across_lines) const {
    const std::uint8_t* data = bytes.data();
    const std::size_t size = bytes.size();
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(static_cast<char>(first_));
    const __m128i second = _mm_set1_epi8(static_cast<char>(second_));
    const __m128i last_structure = _mm_set1_epi8(static_cast<char>(stored::link));
    const __m128i link = _mm_set1_epi8(static_cast<char>(stored::link));
    const __m128i filler = _mm_set1_epi8(static_cast<char>(stored::nothing));
    const __m128i shortest_run = _mm_set1_epi8(static_cast<char>(stored::run_base + 1));
    while (at + 16 <= size) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        __m128i stops = _mm_or_si128(_mm_cmpeq_epi8(sixteen, first), _mm_cmpeq_epi8(sixteen, second));
        stops = _mm_or_si128(stops, across_lines ? _mm_cmpeq_epi8(sixteen, link)
                                                 : _mm_cmpeq_epi8(_mm_min_epu8(sixteen, last_structure), sixteen));
        if (as_stored_) stops = _mm_or_si128(stops, _mm_cmpeq_epi8(sixteen, filler));
        if (runs_) stops = _mm_or_si128(stops, _mm_cmpeq_epi8(_mm_max_epu8(sixteen, shortest_run), sixteen));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
        if (mask != 0) return at + static_cast<std::size_t>(std::countr_zero(mask));
        at += 16;
    }
#endif
    for (; at < size; ++at) {
        const std::uint8_t byte = data[at];
        if ((across_lines ? byte == stored::link : byte <= stored::link) || byte == first_ || byte == second_ || (as_stored_ && byte == stored::nothing) ||
            (runs_ && byte > stored::run_base))
            return at;
    }
    return size;
}

StoredSearchScan::Here StoredSearchScan::stands_at(std::span<const std::uint8_t> bytes, std::size_t line_start,
                                                   std::size_t at) const {
    // The bytes before the sought one were scanned already: none ends the text or fills.
    if (at < line_start + sought_) return Here::no;
    const std::size_t start = at - sought_;
    for (std::size_t k = 0; k < text_.size(); ++k) {
        if (start + k >= bytes.size()) return Here::no;  // the text runs off the block: it ends there
        const std::uint8_t byte = bytes[start + k];
        if (byte == text_[k] || byte == other_[k]) continue;
        // A filler or a link could stand between two characters of an occurrence.
        return byte == stored::nothing || byte == stored::link ? Here::cannot_tell : Here::no;
    }
    return Here::yes;
}

bool StoredSearchScan::may_hold(const ReadOnlyTextBlocks& blocks, std::uint8_t block, std::uint16_t offset) const {
    if (block == 0 || text_.empty()) return false;
    const std::span<const std::uint8_t> bytes = blocks[block & 0x0F];
    for (std::size_t at = offset;; ++at) {
        at = next_stop(bytes, at, false);
        // Text running off the block's end ends there, as the reader has it.
        if (at >= bytes.size()) return false;
        const std::uint8_t byte = bytes[at];
        if (stored::ends_text(byte)) return false;
        if (!as_stored_ || byte == stored::link || byte == stored::nothing) return true;
        const Here here = stands_at(bytes, offset, at);
        if (here != Here::no) return true;
    }
}

std::uint16_t StoredSearchScan::first_line_that_may_hold(const LineStore& store, const ReadOnlyTextBlocks& blocks,
                                                        std::uint16_t first, std::uint16_t last) const {
    last = std::min(last, store.entry_count());
    // Where the sweep last stopped, so that lines that are not in order in their block do not
    // sweep the same bytes again and again; and how far one sweep goes at most.
    constexpr std::size_t longest_sweep = 4096;
    std::uint8_t swept_block = 0;
    std::size_t swept_from = 0;
    std::size_t stop = 0;
    // Each entry is read once: the one read to look past a line is the next line's.
    std::uint32_t line = std::max<std::uint16_t>(first, 1);
    LineEntry here = line <= last ? store.entry(static_cast<std::uint16_t>(line - 1)) : LineEntry{};
    for (; line <= last; ++line) {
        const LineEntry next = line < last ? store.entry(static_cast<std::uint16_t>(line)) : LineEntry{};
        if (here.block != 0) {
            const std::span<const std::uint8_t> bytes = blocks[here.block & 0x0F];
            if (here.block != swept_block || here.offset < swept_from || here.offset > stop) {
                const auto window = bytes.first(std::min(bytes.size(), here.offset + longest_sweep));
                swept_block = here.block;
                swept_from = here.offset;
                stop = next_stop(window, here.offset, true);
            }
            // A line whose next line starts after it in the same block, no further than the stop,
            // lies wholly before the stop (texts never overlap) and holds nothing the scan seeks.
            const bool passed = line < last && next.block == here.block && next.offset > here.offset && next.offset <= stop;
            if (!passed && may_hold(blocks, here.block, here.offset)) return static_cast<std::uint16_t>(line);
        }
        here = next;
    }
    return 0;
}

bool StoredSearchScan::line_may_hold(const LineStore& store, const ReadOnlyTextBlocks& blocks, std::uint16_t line) const {
    if (line == 0 || line > store.entry_count()) return false;
    const LineEntry found = store.entry(static_cast<std::uint16_t>(line - 1));
    return may_hold(blocks, found.block, found.offset);
}

}  // namespace talvek
