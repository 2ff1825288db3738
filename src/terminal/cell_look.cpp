/*
 * Turns one cell of video memory into what a terminal can show, with no terminal access and no
 * changing state. The character code and a Charset lead to a glyph, taken from Unicode, ASCII or
 * the line-drawing letters. The attribute byte and a ColourDepth lead to colour numbers and style
 * flags. The nearest 256-colour indices are worked out at compile time, so drawing a cell costs a
 * table lookup.
 */
#include "terminal/cell_look.hpp"

#include <array>
#include <string>
#include <string_view>

#include "terminal/cp437.hpp"

namespace talvek::terminal {
namespace {

struct Rgb {
    int red, green, blue;
};

// The sixteen colours of the VGA text modes.
constexpr std::array<Rgb, 16> vga_palette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

// VGA orders the colour bits blue, green, red; ANSI red, green, blue.
constexpr std::array<int, 8> ansi_order = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::array<int, 6> cube_levels = {0, 95, 135, 175, 215, 255};

// The index must be 16..255. Below 232 it is a three-digit base-6 number, red first: 130 leaves
// 114, digits 3, 1, 0, hence {175, 95, 0}.
constexpr Rgb colour_of_index(int index) {
    if (index >= 232) {
        const int grey = 8 + 10 * (index - 232);
        return {grey, grey, grey};
    }
    const int cube = index - 16;
    return {cube_levels[static_cast<std::size_t>(cube / 36)], cube_levels[static_cast<std::size_t>(cube / 6 % 6)],
            cube_levels[static_cast<std::size_t>(cube % 6)]};
}

constexpr int distance(Rgb a, Rgb b) {
    return (a.red - b.red) * (a.red - b.red) + (a.green - b.green) * (a.green - b.green) +
           (a.blue - b.blue) * (a.blue - b.blue);
}

constexpr int nearest_index(Rgb colour) {
    int best = 16;
    for (int index = 17; index < 256; ++index) {
        // The strict comparison keeps the lowest index on a tie. VGA colour 8, {85, 85, 85}, ends
        // at grey 240 (level 88, distance 27), not at cube entry 59 (level 95, distance 300).
        if (distance(colour_of_index(index), colour) < distance(colour_of_index(best), colour)) best = index;
    }
    return best;
}

constexpr std::array<int, 16> indices_256 = [] {
    std::array<int, 16> indices{};
    for (std::size_t vga = 0; vga < indices.size(); ++vga) indices[vga] = nearest_index(vga_palette[vga]);
    return indices;
}();

// Line-drawing letters for the box-drawing and shading codes B0h..DFh; 0 where the set has no
// fitting glyph. Double lines are drawn single.
constexpr std::array<char, 48> line_drawing_b0 = {
    'a', 'a', 'a', 'x', 'u', 'u', 'u', 'k', 'k', 'u', 'x', 'k', 'j', 'j', 'j', 'k',  // B0..BF
    'm', 'v', 'w', 't', 'q', 'n', 't', 't', 'm', 'l', 'v', 'w', 't', 'q', 'n', 'v',  // C0..CF
    'v', 'w', 'w', 'm', 'm', 'l', 'l', 'n', 'n', 'j', 'l', '0', 0,   0,   0,   0,    // D0..DF
};

// A result of 0 means no letter fits, also for DCh..DFh inside the table; cell_glyph then falls
// through to '?'.
char line_drawing_letter(std::uint8_t code) {
    if (code >= 0xB0 && code <= 0xDF) return line_drawing_b0[code - 0xB0];
    switch (code) {
    case 0x04: return '`';   // diamond
    case 0x07: return '~';   // bullet
    case 0x18: return '-';   // arrow up
    case 0x19: return '.';   // arrow down
    case 0x1A: return '+';   // arrow right
    case 0x1B: return ',';   // arrow left
    case 0x9C: return '}';   // pound sign
    case 0xE3: return '{';   // pi
    case 0xF1: return 'g';   // plus-minus
    case 0xF2: return 'z';   // greater or equal
    case 0xF3: return 'y';   // less or equal
    case 0xF8: return 'f';   // degree
    case 0xFE: return '0';   // small square
    default: return 0;
    }
}

// The colour numbers stay -1, so the flags alone carry the look: 70h gives reverse, 01h underline,
// 0Fh bold. Bit 7 is masked off, so 80h counts as dark on dark.
CellColours monochrome_colours(std::uint8_t attribute) {
    const int foreground = attribute & 0x07;
    const int background = (attribute >> 4) & 0x07;
    CellColours colours;
    colours.bold = (attribute & 0x08) != 0;
    if (foreground == 0) {
        // Dark on dark shows nothing; dark on anything lit is reverse video.
        colours.invisible = background == 0;
        colours.reverse = background != 0;
        // 08h would otherwise be bold as well as invisible and compare unequal to 00h, though both
        // show nothing.
        if (colours.invisible) colours.bold = false;
    } else if (foreground == 1 && background == 0) {
        colours.underline = true;
    }
    return colours;
}

}  // namespace

ColourDepth colour_depth(bool has_colours, int colours) {
    // Counts between two steps fall to the lower one: 88 colours are used as 16.
    if (!has_colours || colours < 8) return ColourDepth::monochrome;
    if (colours >= 256) return ColourDepth::colours256;
    if (colours >= 16) return ColourDepth::colours16;
    return ColourDepth::colours8;
}

// Only the low three bits are reordered; bit 3, the brightness, is added back. VGA 9 becomes 4 + 8
// = 12.
int ansi_colour(int vga) { return ansi_order[static_cast<std::size_t>(vga & 7)] + (vga & 8); }

int colour_256(int vga) { return indices_256[static_cast<std::size_t>(vga & 15)]; }

Glyph cell_glyph(std::uint8_t code, Charset charset) {
    if (charset == Charset::utf8) {
        const char32_t glyph = cp437_glyph(code);
        return {glyph == 0x00A0 ? U' ' : glyph, false};
    }
    if (code >= 0x20 && code < 0x7F) return {code, false};
    // These two codes are blanks, so they must be caught before the fallback turns them into '?'.
    if (code == 0x00 || code == 0xFF) return {U' ', false};
    if (const char letter = line_drawing_letter(code)) return {static_cast<char32_t>(letter), true};
    return {U'?', false};
}

CellColours cell_colours(std::uint8_t attribute, ColourDepth depth) {
    const int foreground = attribute & 0x0F;
    const int background = attribute >> 4;
    switch (depth) {
    case ColourDepth::colours256: return {colour_256(foreground), colour_256(background)};
    case ColourDepth::colours16: return {ansi_colour(foreground), ansi_colour(background)};
    case ColourDepth::colours8: {
        // Eight colours leave no room for brightness: the foreground's becomes bold, the
        // background's is dropped. 1Eh gives foreground 3, background 4 and bold.
        CellColours colours{ansi_colour(foreground & 7), ansi_colour(background & 7)};
        colours.bold = (foreground & 8) != 0;
        return colours;
    }
    case ColourDepth::monochrome: break;
    }
    return monochrome_colours(attribute);
}

Charset charset_of_locale(const char* lc_all, const char* lc_ctype, const char* lang) {
    std::string_view name;
    for (const char* setting : {lc_all, lc_ctype, lang}) {
        if (setting != nullptr && *setting != '\0') {
            name = setting;
            // The first non-empty setting decides even if it names no code set: "C" in lc_all
            // gives ASCII whatever lang says.
            break;
        }
    }
    const auto dot = name.find('.');
    if (dot == std::string_view::npos) return Charset::ascii;
    std::string_view codeset = name.substr(dot + 1);
    codeset = codeset.substr(0, codeset.find('@'));
    std::string letters;
    for (const char c : codeset) {
        // Folding by hand keeps the result independent of any locale. "de_DE.UTF-8@euro" is cut to
        // "UTF-8" and ends as "utf8".
        if (c != '-' && c != '_') letters += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return letters == "utf8" ? Charset::utf8 : Charset::ascii;
}

}  // namespace talvek::terminal
