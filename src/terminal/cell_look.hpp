#pragma once
// How one cell of video memory looks on a terminal: its glyph and its colours. Pure decisions,
// kept apart from the drawing so that every one of them can be checked without a terminal.
#include <cstdint>

namespace talvek::terminal {

// What the terminal can show in colour.
enum class ColourDepth : std::uint8_t { colours256, colours16, colours8, monochrome };
ColourDepth colour_depth(bool has_colours, int colours);

// What the terminal can show in glyphs: the whole of Unicode (a UTF-8 locale), or ASCII plus
// the line-drawing set.
enum class Charset : std::uint8_t { utf8, ascii };

// The character set the locale settings name: the first set of $LC_ALL, $LC_CTYPE and $LANG
// (nullptr or "" when unset), UTF-8 when its code set (after the ".", before any "@") is
// UTF-8 however written ("UTF-8", "utf8"), else ASCII. Read from the names themselves, so that
// the program need not load a locale only to learn this.
Charset charset_of_locale(const char* lc_all, const char* lc_ctype, const char* lang);

struct Glyph {
    char32_t character = U' ';
    // `character` is a letter of the line-drawing set ('q' a horizontal line, 'x' a vertical one...).
    bool line_drawing = false;
    friend bool operator==(const Glyph&, const Glyph&) = default;
};

// The glyph of a code page 437 code; never a control character.
Glyph cell_glyph(std::uint8_t code, Charset charset);

// Terminal colour numbers, or -1 for the terminal's own colours (monochrome).
struct CellColours {
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool underline = false;
    bool reverse = false;
    bool invisible = false;  // a monochrome adapter shows nothing of the character
    friend bool operator==(const CellColours&, const CellColours&) = default;
};

// Low nibble the foreground, high nibble the background (its top bit a bright background, never
// blinking). On a monochrome terminal the attribute is read as a monochrome adapter reads it.
CellColours cell_colours(std::uint8_t attribute, ColourDepth depth);

// The terminal colour of a VGA colour 0..15: the ANSI colour in VGA order, or the fixed
// 256-colour index nearest to the VGA colour (indices 16..255, which no theme changes).
int ansi_colour(int vga);
int colour_256(int vga);

}  // namespace talvek::terminal
