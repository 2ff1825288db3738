#pragma once
// How a file's characters are written: UTF-8 text whose every character has a code page 437
// form is edited as those characters and written back as UTF-8; any other file is edited as its
// bytes, shown in code page 437.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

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
// The same without reading past the first byte above 7Fh: ASCII, or perhaps UTF-8 (a byte order
// mark or a byte above 7Fh), which decoding then confirms or refutes.
TextClass probe_text(std::span<const std::uint8_t> bytes);

// Turns UTF-8 text into its code page 437 characters, a piece at a time: as much of `rest` as
// fills `out` (never cutting a character); `rest` is left on what remains. It stops at the first
// sequence that is not UTF-8 of a code page 437 character: 0 written with `rest` not empty.
// Returns the characters written.
std::size_t decode_utf8_piece(std::span<const std::uint8_t>& rest, std::span<std::uint8_t> out);

// The whole of it at once: the form and, for UTF-8, the characters.
DecodedText decode_text(std::span<const std::uint8_t> bytes);

// The UTF-8 bytes of a code page 437 character from 80h up (2 or 3 bytes); the room holds 3.
std::size_t utf8_of(std::uint8_t code, std::uint8_t* out);

// The first byte at or after `at` that is above 7Fh, or `end`.
const std::uint8_t* find_high_byte(const std::uint8_t* at, const std::uint8_t* end);

}  // namespace talvek
