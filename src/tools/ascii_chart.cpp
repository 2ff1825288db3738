/*
 * Shows the character codes 38 at a time in a framed panel over columns 47 to 79 until Esc is
 * pressed. The frame is built at compile time and drawn once; a move then redraws just the
 * entries, which overwrite their own cells. The position lives in the editor's chart state, so the
 * chart reopens where it was left. The screen has to be saved before the first drawing and
 * restored after the last key.
 */
#include "tools/ascii_chart.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "console/console.hpp"
#include "console/templates.hpp"
#include "editor/editor.hpp"
#include "platform/scan_codes.hpp"

namespace talvek {
namespace {

namespace scan = platform::scan;


// Entries fill rows 3 to 21, between the rules in rows 2 and 22, so a change of
// chart_entries_per_column needs a new frame too.
constexpr int first_entry_row = 3;
constexpr int left_entry_column = 49;
constexpr int right_entry_column = 65;
constexpr int right_column_offset = 128;

// Code page 437 frame characters.
constexpr std::uint8_t double_horizontal = 0xCD, double_vertical = 0xBA, single_horizontal = 0xC4,
                       single_vertical = 0xB3, top_left = 0xC9, top_right = 0xBB, bottom_left = 0xC8,
                       bottom_right = 0xBC, top_tee = 0xD1, double_single_left_tee = 0xC7,
                       double_single_right_tee = 0xB6, cross = 0xC5, bottom_tee = 0xC1;

constexpr auto chart_frame = [] {
    TemplateBuilder<256> b;
    // The region covers columns 47 to 78; column 79 gets its cells from the frame characters
    // alone, one in each row from 0 to 24.
    b.region(0, 47, tpl::scroll_up, tpl::normal, 32, 25, 0);
    b.horizontal(0, 47, tpl::normal, 1, top_left).then().run(tpl::horizontal, tpl::normal, 15, double_horizontal);
    b.then().run(tpl::horizontal, tpl::normal, 1, top_tee).then().run(tpl::horizontal, tpl::normal, 15, double_horizontal);
    b.then().run(tpl::horizontal, tpl::normal, 1, top_right);
    b.vertical(1, 47, tpl::normal, 23, double_vertical);
    b.vertical(1, 79, tpl::normal, 23, double_vertical);
    b.vertical(1, 63, tpl::normal, 21, single_vertical);
    b.text(1, 49, tpl::highlight, "Dec  Hex  Chr");
    b.text(1, 65, tpl::highlight, "Dec  Hex  Chr");
    // These rules come after the vertical lines because they replace cells in columns 47, 63 and
    // 79. Row 2 crosses the thin divider, while row 22 ends it with a tee, as the divider's 21
    // cells stop at row 21.
    for (const auto& [row, middle] : {std::pair{2, cross}, std::pair{22, bottom_tee}}) {
        b.horizontal(row, 47, tpl::normal, 1, double_single_left_tee)
            .then().run(tpl::horizontal, tpl::normal, 15, single_horizontal)
            .then().run(tpl::horizontal, tpl::normal, 1, middle)
            .then().run(tpl::horizontal, tpl::normal, 15, single_horizontal)
            .then().run(tpl::horizontal, tpl::normal, 1, double_single_right_tee);
    }
    b.text(23, 48, tpl::highlight, "Press \x18, \x19, PGUP, PGDN, or ESC");
    b.horizontal(24, 47, tpl::normal, 1, bottom_left).then().run(tpl::horizontal, tpl::normal, 31, double_horizontal);
    b.then().run(tpl::horizontal, tpl::normal, 1, bottom_right);
    return b.finish();
}();

constexpr std::string_view hex_digits = "0123456789ABCDEF";

// One entry, 12 cells in the normal colour: the decimal code in five cells, two hexadecimal
// digits and "H", three blanks, then the character itself. The character is a run of one cell,
// since a text run could not hold the byte 99h.
void draw_entry(Editor& editor, int row, int column, std::uint8_t code) {
    const auto decimal = number_field(code);
    std::array<char, 11> text{};
    std::copy(decimal.begin(), decimal.end(), text.begin());
    // The high half of the byte picks the first digit: for code 171, 171 >> 4 = 10 gives A and 171
    // & 0Fh = 11 gives B, shown as ABH.
    text[5] = hex_digits[code >> 4];
    text[6] = hex_digits[code & 0x0F];
    text[7] = 'H';
    text[8] = text[9] = text[10] = ' ';
    TemplateBuilder<24> entry;
    entry.text(row, column, tpl::normal, std::string_view(text.data(), text.size()));
    entry.then().run(tpl::horizontal, tpl::normal, 1, code);
    render_template(editor, entry.finish().bytes());
}

void draw_entries(Editor& editor, std::uint8_t first_code) {
    for (int i = 0; i < chart_entries_per_column; ++i) {
        const int row = first_entry_row + i;
        draw_entry(editor, row, left_entry_column, static_cast<std::uint8_t>(first_code + i));
        // With first_code at its limit of 109 the last entry is 109 + 128 + 18 = 255, so the cast
        // to a byte does not wrap.
        draw_entry(editor, row, right_entry_column, static_cast<std::uint8_t>(first_code + right_column_offset + i));
    }
}

}  // namespace

// Moves stop at the ends instead of wrapping. The sums are done as int, so PgUp from 10 gives -9
// and is raised to 0, and PgDn from 100 gives 119 and is cut to 109.
std::uint8_t chart_first_code_after(std::uint8_t first_code, std::uint8_t scan_code) {
    const int step = chart_entries_per_column;
    switch (scan_code) {
        case scan::down: return static_cast<std::uint8_t>(std::min<int>(first_code + 1, chart_last_first_code));
        case scan::pgdn: return static_cast<std::uint8_t>(std::min<int>(first_code + step, chart_last_first_code));
        case scan::up: return static_cast<std::uint8_t>(std::max(first_code - 1, 0));
        case scan::pgup: return static_cast<std::uint8_t>(std::max(first_code - step, 0));
        default: return first_code;
    }
}

void open_ascii_chart(Editor& editor) {
    const KeptFlags kept(editor.flags);
    save_screen(editor);
    hide_cursor(editor);
    render_template(editor, chart_frame.bytes());
    std::uint8_t& first_code = editor.chart.first_code;
    draw_entries(editor, first_code);
    for (;;) {
        const platform::KeyWord key = read_key(editor);
        if (platform::key_char(key) == platform::key_character::esc) break;
        const std::uint8_t moved = chart_first_code_after(first_code, platform::key_scan(key));
        if (moved == first_code) continue;
        first_code = moved;
        draw_entries(editor, first_code);
    }
    restore_screen(editor);
}

}  // namespace talvek
