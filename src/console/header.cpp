// The header row: its fixed texts, the file name in the colour that tells whether the text has
// unsaved changes, and the total number of lines.
#include <algorithm>
#include <string_view>

#include "console/console.hpp"
#include "console/display.hpp"
#include "console/display_template.hpp"
#include "console/templates.hpp"
#include "startup/editor.hpp"

namespace talvek {
namespace {

namespace dt = display_template;

// The header's fixed texts; the file-name record that ends the header is built at run time.
constexpr auto header_template = [] {
    dt::Builder<64> t;
    t.text(0, 0, dt::highlight, "FILE NAME: ");
    t.text(0, 62, dt::highlight, "TOTAL LINES:");
    t.text(1, 0, dt::highlight, "COMMAND:");
    t.text(24, 65, dt::highlight, "L       C");
    return t.end();
}();

// The total-lines field: a 5-cell text run whose cells receive the number before each use.
constexpr auto total_lines_template = [] {
    dt::Builder<16> t;
    t.text(0, total_field_column, dt::highlight, "     ");
    return t.end();
}();
constexpr std::size_t field_text_start = 3;  // row, column, attribute code

}  // namespace

void render_file_name(Editor& editor) {
    const int length = std::clamp(editor.file.header_name_length, 0, header_name_room);
    if (length == 0) return;  // a text run needs at least one character
    const std::string_view name(reinterpret_cast<const char*>(editor.file.header_name.data()),
                                static_cast<std::size_t>(length));
    // Worst case every character is 99h and takes a horizontal run of four bytes.
    dt::Builder<header_name_room * 4 + 8> record;
    record.text(0, header_name_column, editor.window.name_changed ? dt::normal : dt::highlight, name);
    render_template(editor, record.end().bytes());
}

void render_header(Editor& editor) {
    render_template(editor, header_template.bytes());
    render_file_name(editor);
}

void show_total_lines(Editor& editor) {
    auto field = total_lines_template;
    const auto digits = number_field(editor.store.total_lines());
    for (std::size_t i = 0; i < digits.size(); ++i) field.set(field_text_start + i, static_cast<std::uint8_t>(digits[i]));
    render_template(editor, field.bytes());
}

void set_name_colour(Editor& editor, NameColour colour) {
    const bool changed = colour == NameColour::changed;
    if (editor.window.name_changed == changed) return;
    editor.window.name_changed = changed;
    render_file_name(editor);
}

void mark_text_changed(Editor& editor) {
    editor.flags.set(Flag::TEXT_MODIFIED);
    set_name_colour(editor, NameColour::changed);
}

}  // namespace talvek
