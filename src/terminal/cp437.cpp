/*
 * Converts between code page 437 codes, Unicode characters and UTF-8 bytes; the glyph table itself
 * belongs to the platform layer, and the reverse lookup searches it through cp437_glyph.
 */
#include "terminal/cp437.hpp"

#include "platform/code_page.hpp"

namespace talvek::terminal {

char32_t cp437_glyph(std::uint8_t code) { return platform::cp437_glyph(code); }

std::optional<std::uint8_t> cp437_code(char32_t glyph) {
    if (glyph >= 0x20 && glyph < 0x7F) return static_cast<std::uint8_t>(glyph);
    // Code 0 is left out, so it is never returned. If two codes shared a glyph, the lower would
    // win.
    for (int code = 1; code < 256; ++code) {
        if (code >= 0x20 && code < 0x7F) continue;
        if (cp437_glyph(static_cast<std::uint8_t>(code)) == glyph) return static_cast<std::uint8_t>(code);
    }
    return std::nullopt;
}

void append_utf8(std::string& out, char32_t glyph) {
    // The lead byte tells the length, and each later byte carries six bits: U+00E9 becomes C3h
    // A9h, U+2500 becomes E2h 94h 80h.
    if (glyph < 0x80) {
        out += static_cast<char>(glyph);
    } else if (glyph < 0x800) {
        out += static_cast<char>(0xC0 | (glyph >> 6));
        out += static_cast<char>(0x80 | (glyph & 0x3F));
    } else if (glyph < 0x10000) {
        out += static_cast<char>(0xE0 | (glyph >> 12));
        out += static_cast<char>(0x80 | ((glyph >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (glyph & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (glyph >> 18));
        out += static_cast<char>(0x80 | ((glyph >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((glyph >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (glyph & 0x3F));
    }
}

std::string cp437_utf8(std::uint8_t code) {
    std::string out;
    append_utf8(out, cp437_glyph(code));
    return out;
}

}  // namespace talvek::terminal
