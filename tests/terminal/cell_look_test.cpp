/*
 * Checks how a cell of the PC text screen, a character code and an attribute byte, becomes
 * something a terminal can show. The locale settings choose a Charset and the terminal's colour
 * count a ColourDepth; cell_glyph and cell_colours then take these together with the code or the
 * attribute. Tables give the expected results for chosen values, and loops over all 256 codes
 * guard what must hold for each of them. The tests share no state and can run in any order.
 */
#include "terminal/cell_look.hpp"

#include <gtest/gtest.h>

#include <string>

#include "terminal/cp437.hpp"

namespace talvek::terminal {
namespace {

// The first setting that is neither null nor empty decides alone, in the order LC_ALL, LC_CTYPE,
// LANG; a later one is not consulted even if it names UTF-8. In the deciding name the codeset
// counts in either spelling, "UTF-8" or "utf8", and a modifier such as "@cjknarrow" does not
// disturb it.
TEST(CellLook, CharsetOfTheLocaleNames) {
    const struct {
        const char* lc_all;
        const char* lc_ctype;
        const char* lang;
        Charset charset;
    } cases[] = {
        {nullptr, nullptr, "en_US.UTF-8", Charset::utf8},
        {nullptr, nullptr, "de_DE.utf8", Charset::utf8},
        {nullptr, nullptr, "C.UTF-8", Charset::utf8},
        {nullptr, nullptr, "ja_JP.UTF-8@cjknarrow", Charset::utf8},
        {nullptr, nullptr, "en_US.ISO-8859-1", Charset::ascii},
        {nullptr, nullptr, "de_DE@euro", Charset::ascii},
        {nullptr, nullptr, "C", Charset::ascii},
        {nullptr, nullptr, "POSIX", Charset::ascii},
        {nullptr, nullptr, nullptr, Charset::ascii},
        {"C", nullptr, "en_US.UTF-8", Charset::ascii},          // LC_ALL rules over LANG
        {"", "fr_FR.UTF-8", "C", Charset::utf8},                // an empty setting counts as unset
        {nullptr, "C", "en_US.UTF-8", Charset::ascii},          // LC_CTYPE over LANG
        {"en_GB.UTF-8", "C", "C", Charset::utf8},
        {nullptr, nullptr, "en_US.UTF-16", Charset::ascii},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(charset_of_locale(c.lc_all, c.lc_ctype, c.lang), c.charset)
            << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " " << (c.lang ? c.lang : "-");
    }
}

// A count between two depths falls to the lower one: 88 colours are used as 16, since the fixed
// indices of the 256-colour palette would mean other colours there. A false first argument gives
// monochrome whatever the count.
TEST(CellLook, ColourDepthFollowsTheTerminal) {
    EXPECT_EQ(colour_depth(true, 256), ColourDepth::colours256);
    EXPECT_EQ(colour_depth(true, 16777216), ColourDepth::colours256);
    EXPECT_EQ(colour_depth(true, 88), ColourDepth::colours16);
    EXPECT_EQ(colour_depth(true, 16), ColourDepth::colours16);
    EXPECT_EQ(colour_depth(true, 8), ColourDepth::colours8);
    EXPECT_EQ(colour_depth(true, 2), ColourDepth::monochrome);
    EXPECT_EQ(colour_depth(false, 256), ColourDepth::monochrome);
}

// VGA numbers have blue in bit 0 and red in bit 2, ANSI numbers the other way round. The two bits
// change places while green and brightness stay: blue 1 becomes 4, cyan 3 becomes 6, and 5, with
// both bits set, remains 5.
TEST(CellLook, AnsiColoursInVgaOrder) {
    const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int vga = 0; vga < 16; ++vga) EXPECT_EQ(ansi_colour(vga), expected[vga]) << vga;
}

// A cube index is 16 + 36 * red + 6 * green + blue with levels 0 to 5: brown is 16 + 36 * 3 + 6 *
// 1 = 130. The grey ramp starts at 232, which is where 248 and 240 come from.
TEST(CellLook, FixedNearest256ColourIndices) {
    // Black, blue, green, cyan, red, magenta, brown, light grey, dark grey, then the bright ones:
    // all from the colour cube and the grey ramp, none from the themable first sixteen.
    const int expected[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
    for (int vga = 0; vga < 16; ++vga) EXPECT_EQ(colour_256(vga), expected[vga]) << vga;
}

// The high four bits are the background and the low four the foreground, while CellColours lists
// the foreground first. 0x1B is VGA colour 11 on 1, which gives 87 on 19 with 256 colours and 14
// on 4 with sixteen.
TEST(CellLook, AttributeNibblesAreForegroundAndBackground) {
    EXPECT_EQ(cell_colours(0x1B, ColourDepth::colours256), (CellColours{87, 19}));
    EXPECT_EQ(cell_colours(0x4F, ColourDepth::colours256), (CellColours{231, 124}));
    EXPECT_EQ(cell_colours(0x1B, ColourDepth::colours16), (CellColours{14, 4}));
    // The top bit is a bright background, never blinking.
    EXPECT_EQ(cell_colours(0xF0, ColourDepth::colours16), (CellColours{0, 15}));
    EXPECT_EQ(cell_colours(0xF0, ColourDepth::colours256), (CellColours{16, 231}));
    // Eight colours: a bright foreground is bold, a bright background the plain one.
    CellColours bright{6, 1};
    bright.bold = true;
    // Foreground 11 keeps its low three bits, 3, which is ANSI 6, and its brightness turns into
    // bold. In 0xC3 below, background 12 loses its brightness and becomes ANSI 1, with no flag to
    // show for it.
    EXPECT_EQ(cell_colours(0x4B, ColourDepth::colours8), bright);
    EXPECT_EQ(cell_colours(0xC3, ColourDepth::colours8), (CellColours{6, 1}));
}

// Both colours stay at -1 and the four flags carry the whole look. Underline needs foreground 1 on
// background 0, so 0x71 is plain. Reverse needs foreground 0 on a background other than 0, so 0x10
// is reversed but 0x17 is not. Brightness adds bold except where the cell is invisible, and the
// top bit changes nothing: 0x80 looks like 0x00 and 0xF0 like 0x70.
TEST(CellLook, MonochromeReadsAttributesAsTheMonochromeAdapter) {
    struct Case {
        std::uint8_t attribute;
        bool bold, underline, reverse, invisible;
    };
    const Case cases[] = {
        {0x07, false, false, false, false}, {0x0F, true, false, false, false}, {0x01, false, true, false, false},
        {0x09, true, true, false, false},   {0x70, false, false, true, false}, {0x78, true, false, true, false},
        {0x10, false, false, true, false},  {0x00, false, false, false, true},  {0x08, false, false, false, true},
        {0x80, false, false, false, true},  {0x17, false, false, false, false}, {0x71, false, false, false, false},
        {0xF0, false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.attribute));
        const auto colours = cell_colours(c.attribute, ColourDepth::monochrome);
        EXPECT_EQ(colours.foreground, -1);
        EXPECT_EQ(colours.background, -1);
        EXPECT_EQ(colours.bold, c.bold);
        EXPECT_EQ(colours.underline, c.underline);
        EXPECT_EQ(colours.reverse, c.reverse);
        EXPECT_EQ(colours.invisible, c.invisible);
    }
}

TEST(CellLook, Utf8ShowsEveryCodeAsItsGlyphAndNeverAControlCharacter) {
    for (int code = 0; code < 256; ++code) {
        const auto glyph = cell_glyph(static_cast<std::uint8_t>(code), Charset::utf8);
        EXPECT_FALSE(glyph.line_drawing);
        EXPECT_GE(glyph.character, U' ') << code;
        EXPECT_NE(glyph.character, U'\x7f') << code;
        // 0x80 to 0x9F are control characters as well; 0x9B, for one, is a single-character form
        // of ESC [ and could start a sequence instead of filling a cell.
        EXPECT_FALSE(glyph.character >= 0x80 && glyph.character < 0xA0) << code;
    }
    EXPECT_EQ(cell_glyph(0x01, Charset::utf8), (Glyph{U'\u263A', false}));
    EXPECT_EQ(cell_glyph(0x7F, Charset::utf8), (Glyph{U'\u2302', false}));
    EXPECT_EQ(cell_glyph(0x82, Charset::utf8), (Glyph{U'\u00E9', false}));
    EXPECT_EQ(cell_glyph(0xC9, Charset::utf8), (Glyph{U'\u2554', false}));
    EXPECT_EQ(cell_glyph(0x00, Charset::utf8), (Glyph{U' ', false}));
    EXPECT_EQ(cell_glyph('A', Charset::utf8), (Glyph{U'A', false}));
}

// A true flag means that the character names a line-drawing symbol and is not to be shown as
// itself: 'q' is a horizontal line and 'x' a vertical one. Single and double lines share a symbol,
// so 0xB3 and 0xBA both give 'x'. Code 0x1B is the left arrow here, not Esc.
TEST(CellLook, WithoutUtf8BoxDrawingUsesTheLineDrawingSetAndTheRestIsAQuestionMark) {
    struct Case {
        std::uint8_t code;
        Glyph glyph;
    };
    const Case cases[] = {
        {'A', {U'A', false}},  {'~', {U'~', false}},  {0x00, {U' ', false}}, {0xFF, {U' ', false}},
        {0xB3, {U'x', true}},  {0xBA, {U'x', true}},  {0xC4, {U'q', true}},  {0xCD, {U'q', true}},
        {0xDA, {U'l', true}},  {0xC9, {U'l', true}},  {0xBF, {U'k', true}},  {0xBB, {U'k', true}},
        {0xC0, {U'm', true}},  {0xC8, {U'm', true}},  {0xD9, {U'j', true}},  {0xBC, {U'j', true}},
        {0xC3, {U't', true}},  {0xB4, {U'u', true}},  {0xC2, {U'w', true}},  {0xC1, {U'v', true}},
        {0xC5, {U'n', true}},  {0xCE, {U'n', true}},  {0xB0, {U'a', true}},  {0xB2, {U'a', true}},
        {0xDB, {U'0', true}},  {0x18, {U'-', true}},  {0xF8, {U'f', true}},  {0x82, {U'?', false}},
        {0xDF, {U'?', false}}, {0x7F, {U'?', false}}, {0x01, {U'?', false}}, {0x0D, {U'?', false}},
        {0x1B, {U',', true}},  {0xE1, {U'?', false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        EXPECT_EQ(cell_glyph(c.code, Charset::ascii), c.glyph);
    }
    // The table covers chosen codes; this covers the rest, since one character outside printable
    // ASCII would be wrong on a terminal without UTF-8.
    for (int code = 0; code < 256; ++code) {
        const auto glyph = cell_glyph(static_cast<std::uint8_t>(code), Charset::ascii);
        EXPECT_TRUE(glyph.character >= 0x20 && glyph.character < 0x7F) << code;
    }
}

}  // namespace
}  // namespace talvek::terminal
