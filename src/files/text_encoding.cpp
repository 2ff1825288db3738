/*
 * Sorts a file's bytes into ASCII, UTF-8 or plain bytes, and converts between UTF-8 and code page
 * 437. The classifier jumps from one high byte to the next, and the decoder converts only text
 * already classified as UTF-8, so it does not check for failed sequences again.
 */
#include "files/text_encoding.hpp"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/code_page.hpp"

namespace talvek {

const std::uint8_t* find_high_byte(const std::uint8_t* at, const std::uint8_t* end) {
#if defined(__SSE2__)
    // The mask holds the top bit of each of 16 bytes, the first byte lowest: a mask of 8 means the
    // byte at offset 3. Fewer than 16 remaining bytes go to the loop below, so no load reads past
    // `end`.
    while (end - at >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        if (const int high = _mm_movemask_epi8(v); high != 0) return at + std::countr_zero(static_cast<unsigned>(high));
        at += 16;
    }
#endif
    while (at != end && *at < 0x80) ++at;
    return at;
}

std::size_t byte_order_mark_length(std::span<const std::uint8_t> bytes) {
    const bool marked = bytes.size() >= utf8_byte_order_mark.size() &&
                        std::equal(utf8_byte_order_mark.begin(), utf8_byte_order_mark.end(), bytes.begin());
    return marked ? utf8_byte_order_mark.size() : 0;
}

TextClass classify_text(std::span<const std::uint8_t> bytes) {
    TextClass text;
    const std::uint8_t* at = bytes.data();
    const std::uint8_t* const end = at + bytes.size();
    text.prefix = byte_order_mark_length(bytes);
    at += text.prefix;
    for (at = find_high_byte(at, end); at != end; at = find_high_byte(at, end)) {
        // One sequence that does not decode turns the whole file into bytes, with prefix 0: a byte
        // order mark then counts as text.
        if (decode_utf8_character(at, end) == 0) return {TextEncoding::bytes, 0};
        text.encoding = TextEncoding::utf8;
    }
    // A mark followed by ASCII alone still makes the file UTF-8.
    if (text.prefix != 0) text.encoding = TextEncoding::utf8;
    return text;
}

DecodedText decode_text(std::span<const std::uint8_t> bytes) {
    const TextClass kind = classify_text(bytes);
    DecodedText text{kind.encoding, kind.prefix, {}};
    if (kind.encoding != TextEncoding::utf8) return text;
    const std::uint8_t* at = bytes.data() + kind.prefix;
    const std::uint8_t* const end = bytes.data() + bytes.size();
    // Each sequence yields one character, so the byte count is an upper bound.
    text.characters.reserve(static_cast<std::size_t>(end - at));
    while (at != end) {
        // Every sequence is one of a code page 437 character: the text was classified so.
        if (*at < 0x80) text.characters.push_back(*at++);
        else text.characters.push_back(decode_utf8_character(at, end));
    }
    return text;
}

std::size_t utf8_of(std::uint8_t code, std::uint8_t* out) {
    std::array<std::uint8_t, 3> bytes{};
    const std::size_t length = platform::utf8_of_code(code, bytes);
    std::copy_n(bytes.begin(), length, out);
    return length;
}

}  // namespace talvek
