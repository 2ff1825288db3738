#pragma once
// Code page 437: the glyph every one of the 256 codes shows on a PC screen.
#include <cstdint>
#include <optional>
#include <string>

namespace talvek::terminal {

char32_t cp437_glyph(std::uint8_t code);
// The code whose glyph is `glyph`; a character below 20h, other than a glyph of the table, has none.
std::optional<std::uint8_t> cp437_code(char32_t glyph);
// The glyph of `code` as UTF-8.
std::string cp437_utf8(std::uint8_t code);
void append_utf8(std::string& out, char32_t glyph);

}  // namespace talvek::terminal
