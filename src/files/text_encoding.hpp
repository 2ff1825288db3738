#pragma once
// How a file's characters are written: UTF-8 text whose every character has a code page 437
// form is edited as those characters and written back as UTF-8; any other file is edited as its
// bytes, shown in code page 437.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/code_page.hpp"

namespace talvek {

enum class TextEncoding : std::uint8_t {
    ascii,  // no byte above 7Fh: the same in either form
    utf8,   // valid UTF-8 with characters above 7Fh, each with a code page 437 form
    bytes,  // anything else: every byte is a code page 437 character
};

inline constexpr std::array<std::uint8_t, 3> utf8_byte_order_mark{0xEF, 0xBB, 0xBF};

struct DecodedText {
    TextEncoding encoding = TextEncoding::ascii;
    std::size_t prefix = 0;              // a byte order mark, kept but not shown
    std::vector<std::uint8_t> characters;  // the code page 437 text (utf8 only)
};

// Which form a file's bytes have, and the length of a byte order mark before its text.
struct TextClass {
    TextEncoding encoding = TextEncoding::ascii;
    std::size_t prefix = 0;
};
TextClass classify_text(std::span<const std::uint8_t> bytes);

// The length of the UTF-8 byte order mark at the start of `bytes`: 3, or 0 when there is none.
std::size_t byte_order_mark_length(std::span<const std::uint8_t> bytes);

// The UTF-8 sequence of a character at `at` (a byte from 80h up), which must end before `end`:
// its code page 437 character, with `at` moved past it; 0 when it is not valid UTF-8 (overlong
// forms, surrogates, stray or missing continuation bytes) or the character has no code page 437
// form from 80h up, `at` left alone. Every such form is below U+3000: two-byte sequences, and
// three-byte ones led by E0h-E2h (an overlong one stands for a character below U+0800); a
// surrogate or a longer sequence has none. Inline: the line builder reads every character of a
// UTF-8 text through it.
inline std::uint8_t decode_utf8_character(const std::uint8_t*& at, const std::uint8_t* end) {
    // A continuation byte, its top bits flipped, is its six bits of the character: below 40h.
    const unsigned lead = at[0];
    const std::ptrdiff_t room = end - at;
    char32_t character;
    int length;
    if (lead >= 0xC2 && lead < 0xE0 && room >= 2) {
        const unsigned second = at[1] ^ 0x80u;
        if (second >= 0x40) return 0;
        character = (lead & 0x1F) << 6 | second;
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xE2 && room >= 3) {
        const unsigned second = at[1] ^ 0x80u;
        const unsigned third = at[2] ^ 0x80u;
        if ((second | third) >= 0x40) return 0;
        character = (lead & 0x0F) << 12 | second << 6 | third;
        if (character < 0x800) return 0;  // overlong
        length = 3;
    } else {
        return 0;
    }
    static_assert(platform::highest_upper_glyph < 0x3000);
    if (character > platform::highest_upper_glyph) return 0;
    const std::uint8_t code = platform::upper_codes[character];
    if (code != 0) at += length;
    return code;
}

// A text's form and, for UTF-8, its code page 437 characters.
DecodedText decode_text(std::span<const std::uint8_t> bytes);

// The UTF-8 bytes of a code page 437 character from 80h up (2 or 3 bytes); the room holds 3.
std::size_t utf8_of(std::uint8_t code, std::uint8_t* out);

// The first byte at or after `at` that is above 7Fh, or `end`.
const std::uint8_t* find_high_byte(const std::uint8_t* at, const std::uint8_t* end);

}  // namespace talvek
