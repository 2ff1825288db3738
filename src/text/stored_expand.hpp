#pragma once
// Walking a line's stored text in bulk, for code that walks every line of the text at once (the
// save). It reads exactly what StoredTextReader reads, with the definitions of stored_form.hpp,
// but hands over each stretch of characters stored as they are in one piece instead of one unit
// at a time: most stored text is such stretches, and one call per character is what made walking
// the whole text slow.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/line_store.hpp"
#include "text/stored_form.hpp"

namespace talvek {

// The text blocks by number (1-15), read-only; number 0 holds no block.
using ReadOnlyTextBlocks = std::array<std::span<const std::uint8_t>, 16>;

// The store's text blocks as they are now (valid until the store takes or releases a block).
ReadOnlyTextBlocks text_blocks_of(const LineStore& store);

namespace stored_bulk {

// More links than a line of the longest encoding could ever need: a chain this long loops.
// (The same bound as StoredTextReader's, so both give up on a looping chain at the same unit.)
inline constexpr int most_links = 2 * longest_encoding;

// Whether a stored byte is a character that stands for itself (04h-7Fh).
constexpr bool stands_for_itself(std::uint8_t byte) { return byte > stored::escape && byte < stored::run_base; }

// The end of the stretch of bytes that stand for themselves starting at `at`. Sixteen bytes at a
// time where the processor compares them so (as signed bytes, 80h-FFh are negative: one compare
// below 04h finds every byte that ends a stretch); then eight at a time, flagging a byte with its
// high bit set or one below 04h (the subtraction borrows only out of such a byte, so the lowest
// flag is the first byte that ends the stretch).
inline std::size_t plain_stretch_end(std::span<const std::uint8_t> bytes, std::size_t at) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    const std::size_t size = bytes.size();
    const std::uint8_t* data = bytes.data();
#if defined(__SSE2__)
    const __m128i first_character = _mm_set1_epi8(static_cast<char>(stored::escape + 1));
    while (at + 16 <= size) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        const auto ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(sixteen, first_character)));
        if (ends != 0) return at + static_cast<std::size_t>(std::countr_zero(ends));
        at += 16;
    }
#endif
    while (at + 8 <= size) {
        std::uint64_t word;
        std::memcpy(&word, data + at, 8);
        const std::uint64_t flags = (word | ((word - 4 * ones) & ~word)) & highs;
        if (flags != 0) {
            if constexpr (std::endian::native == std::endian::little) {
                return at + static_cast<std::size_t>(std::countr_zero(flags) / 8);
            } else {
                return at + static_cast<std::size_t>(std::countl_zero(flags) / 8);
            }
        }
        at += 8;
    }
    while (at < size && stands_for_itself(data[at])) ++at;
    return at;
}

}  // namespace stored_bulk

// Walks one line's stored text starting in `block` at `offset`, following continuation links,
// and hands it to the sink:
//   sink.characters(const std::uint8_t* from, std::size_t count)  characters stored as they are
//   sink.character(std::uint8_t c)                                one escaped character
//   sink.blanks(int n)                                            a run of n blanks (1 to 127)
//   sink.full() -> bool                                           stops the walk early when true
// The units, in order, are exactly those StoredTextReader yields for the same text; like it, the
// walk never reads outside a taken block and ends at a link to a block that is not taken, at text
// running off a block's end and at a chain that loops.
template <class Sink>
void expand_stored_text(const ReadOnlyTextBlocks& blocks, std::uint8_t block, std::uint16_t offset, Sink& sink) {
    if (block == 0) return;
    std::span<const std::uint8_t> bytes = blocks[block & 0x0F];
    std::size_t at = offset;
    int links = 0;
    while (!sink.full()) {
        const std::size_t stretch_end = stored_bulk::plain_stretch_end(bytes, at);
        if (stretch_end != at) {
            sink.characters(bytes.data() + at, stretch_end - at);
            at = stretch_end;
            continue;
        }
        if (at >= bytes.size()) return;
        const std::uint8_t byte = bytes[at];
        if (byte <= stored::end_mark) return;
        if (byte == stored::link) {
            if (at + 3 >= bytes.size()) return;
            const std::uint8_t next_block = bytes[at + 1] & 0x0F;
            if (next_block == 0 || blocks[next_block].empty() || links >= stored_bulk::most_links) return;
            at = static_cast<std::uint16_t>(bytes[at + 2] | bytes[at + 3] << 8);
            bytes = blocks[next_block];
            ++links;
            continue;
        }
        if (byte == stored::escape) {
            if (at + 1 >= bytes.size()) return;
            sink.character(unescaped_character(bytes[at + 1]));
            at += 2;
            continue;
        }
        ++at;
        if (byte != stored::nothing) sink.blanks(byte - stored::run_base);
    }
}

// The same for line `line` of the store in its normal (not raw) view; an empty line hands over
// nothing.
template <class Sink>
void expand_stored_line(const LineStore& store, const ReadOnlyTextBlocks& blocks, std::uint16_t line, Sink& sink) {
    if (line == 0) return;
    const LineEntry found = store.entry(static_cast<std::uint16_t>(line - 1));
    expand_stored_text(blocks, found.block, found.offset, sink);
}

}  // namespace talvek
