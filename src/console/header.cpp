// The header row: its fixed texts, the file name in the colour that tells whether the text has
// unsaved changes, and the total number of lines.
#include <algorithm>
#include <string_view>

#include "console/console.hpp"
#include "console/display.hpp"
#include "console/templates.hpp"
#include "editor/editor.hpp"

namespace talvek {
namespace {

// The header's fixed texts; the file-name record that ends the header is built at run time.
constexpr auto header_template = [] {
    TemplateBuilder<60> t;
    t.text(0, 0, tpl::highlight, "FILE NAME: ");
    t.text(0, 62, tpl::highlight, "TOTAL LINES:");
    t.text(1, 0, tpl::highlight, "COMMAND:");
    t.text(24, 65, tpl::highlight, "L       C");
    return t.finish();
}();

// The total-lines field: a 5-cell text run whose cells receive the number before each use.
constexpr auto total_lines_template = [] {
    TemplateBuilder<10> t;
    t.text(0, total_field_column, tpl::highlight, "     ");
    return t.finish();
}();
constexpr std::size_t field_text_start = 3;  // row, column, attribute code

// Room for the file-name record when every character is 99h, which a text run cannot hold and
// which therefore takes a continued horizontal run of one cell (4 bytes) each.
constexpr std::size_t name_record_room = 3 + header_name_room * 4 + 1;

// The file-name record: runs of the name's characters, continued across any 99h.
TemplateBuilder<name_record_room> file_name_record(std::string_view name, std::uint8_t colour) {
    TemplateBuilder<name_record_room> record;
    for (std::size_t at = 0; at < name.size();) {
        const bool first = at == 0;
        if (static_cast<std::uint8_t>(name[at]) == tpl::pad) {
            if (first) {
                record.horizontal(0, header_name_column, colour, 1, tpl::pad);
            } else {
                record.then().run(tpl::horizontal, colour, 1, tpl::pad);
            }
            ++at;
            continue;
        }
        const std::size_t stop = std::min(name.find(static_cast<char>(tpl::pad), at), name.size());
        const std::string_view piece = name.substr(at, stop - at);
        if (first) {
            record.text(0, header_name_column, colour, piece);
        } else {
            record.then().continue_text(colour, piece);
        }
        at = stop;
    }
    return record.finish();
}

}  // namespace

void render_file_name(Editor& editor) {
    const int length = std::clamp(editor.file.header_name_length, 0, header_name_room);
    if (length == 0) return;  // a text run needs at least one character
    const std::string_view name(reinterpret_cast<const char*>(editor.file.header_name.data()),
                                static_cast<std::size_t>(length));
    const auto record = file_name_record(name, editor.window.name_changed ? tpl::normal : tpl::highlight);
    render_template(editor, record.bytes());
}

void render_header(Editor& editor) {
    render_template(editor, header_template.bytes());
    render_file_name(editor);
}

void show_total_lines(Editor& editor) {
    auto field = total_lines_template;
    const auto digits = number_field(editor.store.total_lines());
    for (std::size_t i = 0; i < digits.size(); ++i) {
        field.storage()[field_text_start + i] = static_cast<std::uint8_t>(digits[i]);
    }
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
