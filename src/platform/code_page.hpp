#pragma once
// Code page 437, the PC's character set: the glyph every one of the 256 codes shows, and the way
// back from a Unicode character to the code that shows it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace talvek::platform {

namespace code_page_detail {
inline constexpr std::array<char32_t, 32> control_glyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

inline constexpr std::array<char32_t, 128> upper_glyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
}  // namespace code_page_detail

constexpr char32_t cp437_glyph(std::uint8_t code) {
    if (code < 0x20) return code_page_detail::control_glyphs[code];
    if (code == 0x7F) return 0x2302;
    if (code < 0x80) return code;
    return code_page_detail::upper_glyphs[code - 0x80u];
}

// The highest Unicode character any code from 80h up shows.
inline constexpr char32_t highest_upper_glyph = 0x25A0;

// For each Unicode character up to the highest glyph: the code from 80h up that shows it, or 0.
inline constexpr std::array<std::uint8_t, highest_upper_glyph + 1> upper_codes = [] {
    std::array<std::uint8_t, highest_upper_glyph + 1> codes{};
    for (int code = 0x80; code <= 0xFF; ++code) codes[cp437_glyph(static_cast<std::uint8_t>(code))] = static_cast<std::uint8_t>(code);
    return codes;
}();

// The code from 80h up whose glyph is `glyph`. Characters below 80h are themselves; the glyphs
// of codes below 20h and of 7Fh stand for control characters in a text and count as none here.
constexpr std::optional<std::uint8_t> upper_code_of(char32_t glyph) {
    if (glyph < 0x80 || glyph > highest_upper_glyph || upper_codes[glyph] == 0) return std::nullopt;
    return upper_codes[glyph];
}

// The UTF-8 of a character of a text: below 80h the byte itself, from 80h up its glyph (2 or 3
// bytes). Returns the bytes written.
constexpr std::size_t utf8_of_code(std::uint8_t code, std::array<std::uint8_t, 3>& out) {
    if (code < 0x80) {
        out[0] = code;
        return 1;
    }
    const char32_t c = cp437_glyph(code);
    if (c < 0x800) {
        out[0] = static_cast<std::uint8_t>(0xC0 | c >> 6);
        out[1] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
        return 2;
    }
    out[0] = static_cast<std::uint8_t>(0xE0 | c >> 12);
    out[1] = static_cast<std::uint8_t>(0x80 | (c >> 6 & 0x3F));
    out[2] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
    return 3;
}

static_assert(upper_code_of(0xE9) == 0x82 && upper_code_of(0x2500) == 0xC4 && !upper_code_of(0x263A));

}  // namespace talvek::platform
