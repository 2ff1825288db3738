#include "text/stored_form.hpp"

#include <bit>

namespace talvek {

ReadOnlyTextBlocks read_only(const TextBlocks& blocks) {
    ReadOnlyTextBlocks seen{};
    for (std::size_t block = 0; block < blocks.size(); ++block) seen[block] = blocks[block];
    return seen;
}

std::span<const std::uint8_t> without_trailing_blanks(std::span<const std::uint8_t> characters) {
    std::size_t count = characters.size();
    while (count > 0 && characters[count - 1] == stored::blank) --count;
    return characters.first(count);
}

namespace {

// A character stored as itself that is not a blank.
constexpr bool plain_non_blank(std::uint8_t c) { return !needs_escape(c) && c != stored::blank; }

// The end of the characters from `at` on that are stored exactly as they are: none needs an
// escape, and a blank among them stands between two that are stored as themselves. Sixteen at a
// time where the processor compares them so (as signed bytes, 80h-FFh are negative: one compare
// below 04h finds every character that needs an escape).
std::size_t as_they_are_end(std::span<const std::uint8_t> characters, std::size_t at) {
    const std::uint8_t* data = characters.data();
    const std::size_t size = characters.size();
#if defined(__SSE2__)
    const __m128i first_plain = _mm_set1_epi8(static_cast<char>(stored::escape + 1));
    const __m128i blank = _mm_set1_epi8(static_cast<char>(stored::blank));
    // `next` holds the character after each of `here`: a 00h after the last (not plain).
    const auto stops = [&](__m128i here, __m128i next) {
        const __m128i next_not_plain = _mm_or_si128(_mm_cmplt_epi8(next, first_plain), _mm_cmpeq_epi8(next, blank));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
            _mm_cmplt_epi8(here, first_plain), _mm_and_si128(_mm_cmpeq_epi8(here, blank), next_not_plain))));
    };
    if (size >= 16) {
        for (; at + 16 < size; at += 16) {
            const unsigned mask = stops(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at)),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + 1)));
            if (mask != 0) return at + static_cast<std::size_t>(std::countr_zero(mask));
        }
        // The last sixteen, without the places already looked at.
        if (at >= size) return size;
        const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + size - 16));
        const unsigned mask = stops(last, _mm_srli_si128(last, 1)) >> (16 - (size - at));
        return mask != 0 ? at + static_cast<std::size_t>(std::countr_zero(mask)) : size;
    }
#endif
    for (; at < size; ++at) {
        const std::uint8_t c = data[at];
        if (needs_escape(c)) return at;
        if (c == stored::blank && (at + 1 == size || !plain_non_blank(data[at + 1]))) return at;
    }
    return size;
}

// The end of the blanks from `at` on.
std::size_t blanks_end(std::span<const std::uint8_t> characters, std::size_t at) {
    const std::uint8_t* data = characters.data();
    const std::size_t size = characters.size();
#if defined(__SSE2__)
    const __m128i blank = _mm_set1_epi8(static_cast<char>(stored::blank));
    const auto others = [&](std::size_t from) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, blank))) ^ 0xFFFFu;
    };
    if (size >= 16) {
        for (; at + 16 <= size; at += 16) {
            if (const unsigned mask = others(at); mask != 0) return at + static_cast<std::size_t>(std::countr_zero(mask));
        }
        if (at >= size) return size;
        const unsigned mask = others(size - 16) >> (16 - (size - at));
        return mask != 0 ? at + static_cast<std::size_t>(std::countr_zero(mask)) : size;
    }
#endif
    while (at < size && data[at] == stored::blank) ++at;
    return at;
}

}  // namespace

// The same units as handing the writer one character at a time, but the characters stored as
// they are go over in stretches.
std::size_t encode_text(std::span<const std::uint8_t> characters, std::span<std::uint8_t> out) {
    StoredTextWriter writer(out.data());
    const std::size_t size = characters.size();
    for (std::size_t at = 0; at < size;) {
        std::size_t end = blanks_end(characters, at);
        if (end != at) {
            writer.blanks(end - at);
            at = end;
            continue;
        }
        end = as_they_are_end(characters, at);
        if (end == at) {
            writer.character(characters[at++]);
            continue;
        }
        writer.as_they_are(characters.data() + at, end - at);
        at = end;
    }
    return writer.length();
}

StoredTextReader::StoredTextReader(const ReadOnlyTextBlocks& blocks, std::uint8_t block, std::uint16_t offset)
    : blocks_(&blocks) {
    if (block == 0) return;
    bytes_ = blocks[block & 0x0F];
    position_ = offset;
    if (bytes_.empty()) clean_ = false;
}

StoredTextReader StoredTextReader::raw(std::span<const std::uint8_t> record) {
    StoredTextReader reader;
    reader.bytes_ = record;
    reader.raw_ = true;
    return reader;
}

}  // namespace talvek
