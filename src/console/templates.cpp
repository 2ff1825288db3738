/*
 * Turns two byte formats of fixed screen text into character and attribute cells in video memory.
 * Both renderers pull their bytes through a Reader and track the position as one running cell
 * index, which Screen splits into row and column, so a run passing the right edge goes on in the
 * next row. A template record leaves its body to template_body, and the cell that returns is where
 * a continuation starts. Packed text is decoded in the renderer's own loop, with write_fragment
 * expanding numbered words.
 */
#include "console/templates.hpp"

#include <algorithm>

#include "editor/editor.hpp"

namespace talvek {
namespace {

using platform::screen_cells;
using platform::screen_columns;
using platform::screen_rows;

// Reads a byte sequence; past its end it gives the end code of the format, so that a truncated
// template or block stops instead of running on through memory.
class Reader {
public:
    Reader(std::span<const std::uint8_t> bytes, std::uint8_t end_code) : bytes_(bytes), end_code_(end_code) {}
    std::uint8_t next() {
        if (at_ < bytes_.size()) return bytes_[at_++];
        // One past the size, so that exhausted() tells a read beyond the end from having just
        // taken the last byte.
        at_ = bytes_.size() + 1;
        return end_code_;
    }
    std::uint8_t peek() const { return at_ < bytes_.size() ? bytes_[at_] : end_code_; }
    bool exhausted() const { return at_ > bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    std::uint8_t end_code_;
};

// Writes cells by their index in screen order; cells beyond the last one are not written.
class Screen {
public:
    explicit Screen(platform::Video& video) : video_(video) {}
    void put(int cell, std::uint8_t character, std::uint8_t attribute) {
        // With 80 columns, cell 165 is row 2, column 5.
        if (cell < 0 || cell >= screen_cells) return;
        video_.put(cell / screen_columns, cell % screen_columns, character, attribute);
    }
    // Rows and columns are not checked here or in blank_row; callers pass a region that clip() has
    // cut.
    void copy_row(int from_row, int to_row, int column, int width) {
        for (int c = column; c < column + width; ++c) {
            video_.put(to_row, c, video_.character(from_row, c), video_.attribute(from_row, c));
        }
    }
    void blank_row(int row, int column, int width, std::uint8_t attribute) {
        for (int c = column; c < column + width; ++c) video_.put(row, c, ' ', attribute);
    }

private:
    platform::Video& video_;
};

std::uint8_t swap_nibbles(std::uint8_t attribute) {
    // 1Eh becomes E1h; the cast drops the bits shifted above the low byte.
    return static_cast<std::uint8_t>((attribute << 4) | (attribute >> 4));
}

// The colour that the low four bits of an attribute code choose.
std::uint8_t template_colour(const SettingsRecord& settings, std::uint8_t code) {
    const auto choice = code & 0x0F;
    if (choice == 0) return settings.normal_colour;
    // Bit 1 is tested before bit 0, so a choice of 3 gives the highlight colour.
    if (choice & 0x02) return settings.highlight_colour;
    if (choice & 0x01) return swap_nibbles(settings.normal_colour);
    return 0x0F;
}

struct Region {
    int row, column, width, height;
};

// Clipped to the screen, so a region reaching past its edge works on the part that is visible.
Region clip(int row, int column, int width, int height) {
    width = std::min(width, screen_columns - column);
    height = std::min(height, screen_rows - row);
    // A region starting below the last row gets a negative height, which becomes 0 here, and the
    // scroll loops then do nothing.
    return {row, column, std::max(width, 0), std::max(height, 0)};
}

void scroll_region_up(Screen& screen, Region region, int amount, std::uint8_t colour) {
    // Runs from the top down so that each row is read before it is overwritten. With height 5 and
    // amount 2, rows 0 to 2 take rows 2 to 4, and rows 3 and 4 are blanked.
    for (int i = 0; i < region.height; ++i) {
        if (amount > 0 && i + amount < region.height) {
            screen.copy_row(region.row + i + amount, region.row + i, region.column, region.width);
        } else {
            screen.blank_row(region.row + i, region.column, region.width, colour);
        }
    }
}

// An amount of 0 blanks the region, as the BIOS scroll does.
void scroll_region_down(Screen& screen, Region region, int amount, std::uint8_t colour) {
    // Runs from the bottom up for the same reason: with height 5 and amount 2, rows 4 to 2 take
    // rows 2 to 0, then rows 1 and 0 are blanked.
    for (int i = region.height - 1; i >= 0; --i) {
        if (amount > 0 && i - amount >= 0) {
            screen.copy_row(region.row + i - amount, region.row + i, region.column, region.width);
        } else {
            screen.blank_row(region.row + i, region.column, region.width, colour);
        }
    }
}

// Carries out one attribute code and its body from `cell`; returns the cell where it stopped.
int template_body(Editor& editor, Screen& screen, Reader& in, int cell) {
    const std::uint8_t code = in.next();
    const std::uint8_t colour = template_colour(editor.settings, code);
    switch (code & 0xF0) {
    case tpl::horizontal: {
        const int count = in.next();
        const std::uint8_t character = in.next();
        for (int i = 0; i < count; ++i) screen.put(cell++, character, colour);
        return cell;
    }
    case tpl::vertical: {
        const int count = in.next();
        const std::uint8_t character = in.next();
        // Ends one row below the last character in the same column, where a continuation would
        // start.
        for (int i = 0; i < count; ++i, cell += screen_columns) screen.put(cell, character, colour);
        return cell;
    }
    case tpl::scroll_up:
    case tpl::scroll_down: {
        const int width = in.next();
        const int height = in.next();
        const int amount = in.next();
        const Region region = clip(cell / screen_columns, cell % screen_columns, width, height);
        if ((code & 0xF0) == tpl::scroll_up) {
            scroll_region_up(screen, region, amount, colour);
        } else {
            scroll_region_down(screen, region, amount, colour);
        }
        // The cell has not moved, so a continuation draws from the region's top left corner.
        return cell;
    }
    default: {
        // A text run: the first byte is always a character, even 99h.
        screen.put(cell++, in.next(), colour);
        // The exhausted() test is needed because a Reader past its end gives 9Ah here, not the 99h
        // that closes a run; without it a truncated run would loop forever.
        for (std::uint8_t character = in.next(); character != tpl::pad && !in.exhausted(); character = in.next()) {
            screen.put(cell++, character, colour);
        }
        return cell;
    }
    }
}

// The content bytes of a packed record written from `cell` in `colour`.
int write_fragment(Screen& screen, int cell, int number, std::uint8_t colour) {
    // The codes leave room for numbers 0 to 31 but the table holds 30, so 30 and 31 draw nothing.
    if (number >= static_cast<int>(packed_fragments.size())) return cell;  // no such fragment
    for (const char c : packed_fragments[static_cast<std::size_t>(number)]) {
        screen.put(cell++, static_cast<std::uint8_t>(c), colour);
    }
    return cell;
}

}  // namespace

void render_template(Editor& editor, std::span<const std::uint8_t> bytes) {
    Screen screen(editor.machine.video);
    Reader in(bytes, tpl::end);
    for (;;) {
        const int row = in.next();
        if (row == tpl::end) return;
        const int column = in.next();
        int cell = row * screen_columns + column;
        cell = template_body(editor, screen, in, cell);
        for (;;) {
            // Only peeked at, because any byte other than the three control codes is the row of
            // the next record, which the outer loop must read itself.
            const std::uint8_t next = in.peek();
            if (next == tpl::continuation) {
                in.next();
                cell = template_body(editor, screen, in, cell);
            } else if (next == tpl::pad) {
                in.next();
            } else if (next == tpl::end) {
                return;
            } else {
                break;
            }
        }
    }
}

void render_packed(Editor& editor, std::span<const std::uint8_t> bytes) {
    Screen screen(editor.machine.video);
    Reader in(bytes, 0);
    // Read without a test for the end, so the first record may stand on row 0; after content has
    // begun, a 0 ends the block.
    std::uint8_t row = in.next();
    for (;;) {
        const std::uint8_t column_byte = in.next();
        const std::uint8_t colour = (column_byte & 0x80) ? editor.settings.highlight_colour : editor.settings.normal_colour;
        // A column byte of 94h means column 20 in the highlight colour.
        int cell = row * screen_columns + (column_byte & 0x7F);
        for (;;) {
            const std::uint8_t b = in.next();
            if (b == 0) return;
            // Codes 1 to 18h are the row of the next record; the outer loop then reads its column
            // byte.
            if (b < 0x19) {
                row = b;
                break;
            }
            if (b < 0x80) {
                screen.put(cell++, b, colour);
                continue;
            }
            // Codes from 80h up save a byte: 80h to 9Fh are fragments, C1h to E0h fragments with a
            // blank after them, and the rest a character with a blank. So C1h gives "the" and a
            // blank, and E1h gives "a" and a blank.
            const int v = b - 0x80;
            if (v < 0x20) {
                cell = write_fragment(screen, cell, v, colour);
            } else if (v <= 0x40 || v >= 0x61) {
                screen.put(cell++, static_cast<std::uint8_t>(v), colour);
                screen.put(cell++, ' ', colour);
            } else {
                cell = write_fragment(screen, cell, v - 0x41, colour);
                screen.put(cell++, ' ', colour);
            }
        }
    }
}

}  // namespace talvek
