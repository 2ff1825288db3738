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

// Where a line's text starts.
struct TextStart {
    std::uint8_t block;
    std::uint16_t offset;
};

// How far the lines known to lie wholly before a stop go.
struct LinesPassed {
    std::uint32_t line;    // the first line not known to (from the line asked about on)
    std::uint16_t offset;  // where its text starts, in the same block
    bool to_the_end;       // every line up to the last one asked about is known to
};

// Entries read as they are stored, for the lines known to lie before a stop: `passed` moves on
// to each later line whose text starts after the one it holds, in the same block, no further
// than the stop; empty lines are passed over. False at the first entry that is neither.
bool pass_entries(std::span<const std::uint8_t> entries, std::uint32_t first_index, TextStart& passed,
                  std::uint32_t& passed_line, std::size_t stop) {
    const std::uint8_t* const first = entries.data();
    const std::uint8_t* const end = first + entries.size();
    const std::uint8_t* last_passed = nullptr;
    const unsigned block_wanted = passed.block;
    unsigned text_start = passed.offset;
    const std::uint8_t* entry = first;
    for (; entry != end; entry += store_limits::entry_bytes) {
        const unsigned block = entry[0] & 0x0Fu;
        const unsigned offset = entry[1] | static_cast<unsigned>(entry[2]) << 8;
        if (block == block_wanted && offset > text_start && offset <= stop) {
            text_start = offset;
            last_passed = entry;
            continue;
        }
        if (block != 0) break;
    }
    passed.offset = static_cast<std::uint16_t>(text_start);
    if (last_passed != nullptr)
        passed_line = first_index + static_cast<std::uint32_t>((last_passed - first) / store_limits::entry_bytes) + 1;
    return entry == end;
}

// A line lies wholly before the stop when a later line's text starts after its own in the same
// block, no further than the stop (texts never overlap): it holds nothing the scan seeks. Each
// such line hands the question on to that later line; empty lines between them pass with them.
LinesPassed pass_lines(const LineStore& store, std::uint32_t line, TextStart text, std::size_t stop, std::uint32_t end) {
    LinesPassed passed{line, text.offset, false};
    if (stop < text.offset) return passed;  // a text outside its block: nothing is known
    TextStart at = text;
    for (std::uint32_t index = line; index < end;) {
        const auto entries = store.entries_from(static_cast<std::uint16_t>(index));
        const auto asked = entries.first(std::min<std::size_t>(entries.size(), (end - index) * store_limits::entry_bytes));
        const bool all = !asked.empty() && pass_entries(asked, index, at, passed.line, stop);
        passed.offset = at.offset;
        if (!all) return passed;
        index += static_cast<std::uint32_t>(asked.size() / store_limits::entry_bytes);
    }
    // Past the last line asked about, the next line with a text tells about the last one.
    for (std::uint32_t index = end; index < store.entry_count(); ++index) {
        const LineEntry later = store.entry(static_cast<std::uint16_t>(index));
        if (later.block == 0) continue;
        passed.to_the_end = later.block == at.block && later.offset > at.offset && later.offset <= stop;
        break;
    }
    return passed;
}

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

// The sweep across lines for a piece stored as it is stops only where the whole piece stands, or
// at a filler or link, which could stand inside an occurrence: the piece's start is found by two
// of its characters sixteen places at a time (the sought one and the one furthest from it), and
// checked whole. Near the end of the bytes, where the piece may not fit, it stops at the sought
// character.
std::size_t StoredSearchScan::sweep_stop(std::span<const std::uint8_t> bytes, std::size_t at) const {
    if (!as_stored_ || text_.empty()) return next_stop(bytes, at, true);
    const std::uint8_t* data = bytes.data();
    const std::size_t size = bytes.size();
    const std::size_t length = text_.size();
    const std::size_t far = sought_ < length - 1 - sought_ ? length - 1 : 0;  // the other character's place
    const auto stands_whole = [&](std::size_t start) {
        for (std::size_t k = 0; k < length; ++k) {
            if (data[start + k] != text_[k] && data[start + k] != other_[k]) return false;
        }
        return true;
    };
    // Bytes before the sought character's place in the piece cannot be its sought byte.
    for (; at < sought_ && at < size; ++at) {
        if (data[at] == stored::link || data[at] == stored::nothing) return at;
    }
    if (at < sought_) return size;
    // From here on the places are piece starts; a stop is the sought byte of a piece found.
    std::size_t start = at - sought_;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(static_cast<char>(first_));
    const __m128i second = _mm_set1_epi8(static_cast<char>(second_));
    const __m128i far_one = _mm_set1_epi8(static_cast<char>(text_[far]));
    const __m128i far_other = _mm_set1_epi8(static_cast<char>(other_[far]));
    const __m128i link = _mm_set1_epi8(static_cast<char>(stored::link));
    const __m128i filler = _mm_set1_epi8(static_cast<char>(stored::nothing));
    const bool one_form = first_ == second_ && text_[far] == other_[far];  // no case ignored
    while (start + length + 16 <= size) {
        const __m128i sought = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + start + sought_));
        const __m128i other = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + start + far));
        const __m128i candidates =
            one_form ? _mm_and_si128(_mm_cmpeq_epi8(sought, first), _mm_cmpeq_epi8(other, far_one))
                     : _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(sought, first), _mm_cmpeq_epi8(sought, second)),
                                     _mm_or_si128(_mm_cmpeq_epi8(other, far_one), _mm_cmpeq_epi8(other, far_other)));
        const __m128i structure = _mm_or_si128(_mm_cmpeq_epi8(sought, link), _mm_cmpeq_epi8(sought, filler));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(candidates, structure)));
        for (; mask != 0; mask &= mask - 1) {
            const std::size_t here = start + static_cast<std::size_t>(std::countr_zero(mask));
            const std::uint8_t byte = data[here + sought_];
            if (byte == stored::link || byte == stored::nothing || stands_whole(here)) return here + sought_;
        }
        start += 16;
    }
#endif
    for (std::size_t here = start + sought_; here < size; ++here) {
        const std::uint8_t byte = data[here];
        if (byte == stored::link || byte == stored::nothing) return here;
        if (byte != first_ && byte != second_) continue;
        if (here - sought_ + length > size || stands_whole(here - sought_)) return here;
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
    const std::uint32_t entries = store.entry_count();
    const std::uint32_t end = std::min<std::uint32_t>(last, entries);
    // Where the sweep last started and stopped, and how far one sweep goes at most.
    constexpr std::size_t longest_sweep = 4096;
    std::uint8_t swept_block = 0;
    std::size_t swept_from = 0;
    std::size_t stop = 0;
    for (std::uint32_t line = std::max<std::uint16_t>(first, 1); line <= end; ++line) {
        const LineEntry here = store.entry(static_cast<std::uint16_t>(line - 1));
        if (here.block == 0) continue;  // an empty line holds nothing
        const std::span<const std::uint8_t> bytes = blocks[here.block & 0x0F];
        if (here.block != swept_block || here.offset < swept_from || here.offset > stop) {
            const auto window = bytes.first(std::min(bytes.size(), here.offset + longest_sweep));
            swept_block = here.block;
            swept_from = here.offset;
            stop = sweep_stop(window, here.offset);
        }
        const LinesPassed passed = pass_lines(store, line, {here.block, here.offset}, stop, end);
        if (passed.to_the_end) return 0;
        if (may_hold(blocks, here.block, passed.offset)) return static_cast<std::uint16_t>(passed.line);
        line = passed.line;
    }
    return 0;
}

bool StoredSearchScan::line_may_hold(const LineStore& store, const ReadOnlyTextBlocks& blocks, std::uint16_t line) const {
    if (line == 0 || line > store.entry_count()) return false;
    const LineEntry found = store.entry(static_cast<std::uint16_t>(line - 1));
    return may_hold(blocks, found.block, found.offset);
}

}  // namespace talvek
