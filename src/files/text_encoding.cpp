#include "files/text_encoding.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/code_page.hpp"

namespace talvek {

const std::uint8_t* find_high_byte(const std::uint8_t* at, const std::uint8_t* end) {
#if defined(__SSE2__)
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
        if (decode_utf8_character(at, end) == 0) return {TextEncoding::bytes, 0};
        text.encoding = TextEncoding::utf8;
    }
    if (text.prefix != 0) text.encoding = TextEncoding::utf8;
    return text;
}

std::size_t decode_utf8_piece(std::span<const std::uint8_t>& rest, std::span<std::uint8_t> out) {
    const std::uint8_t* at = rest.data();
    const std::uint8_t* const end = at + rest.size();
    std::uint8_t* to = out.data();
    std::uint8_t* const stop = to + out.size();
    while (at != end && to != stop) {
#if defined(__SSE2__)
        // Plain bytes go over sixteen at a time while they are looked at: each vector is stored
        // whole, and the output moves on by the plain bytes at its front.
        while (end - at >= 16 && stop - to >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v);
            const int high = _mm_movemask_epi8(v);
            if (high == 0) {
                at += 16;
                to += 16;
                continue;
            }
            const int plain = std::countr_zero(static_cast<unsigned>(high));
            at += plain;
            to += plain;
            break;
        }
#endif
        if (at == end || to == stop) break;
        if (*at < 0x80) {
            *to++ = *at++;
            continue;
        }
        const std::uint8_t code = decode_utf8_character(at, end);
        if (code == 0) break;  // not UTF-8 of a code page 437 character: the rest is left
        *to++ = code;
    }
    rest = rest.subspan(static_cast<std::size_t>(at - rest.data()));
    return static_cast<std::size_t>(to - out.data());
}

DecodedText decode_text(std::span<const std::uint8_t> bytes) {
    const TextClass kind = classify_text(bytes);
    DecodedText text{kind.encoding, kind.prefix, {}};
    if (kind.encoding != TextEncoding::utf8) return text;
    std::span<const std::uint8_t> rest = bytes.subspan(kind.prefix);
    text.characters.resize(rest.size());
    text.characters.resize(decode_utf8_piece(rest, text.characters));
    return text;
}

std::size_t utf8_of(std::uint8_t code, std::uint8_t* out) {
    std::array<std::uint8_t, 3> bytes{};
    const std::size_t length = platform::utf8_of_code(code, bytes);
    std::copy_n(bytes.begin(), length, out);
    return length;
}

}  // namespace talvek
