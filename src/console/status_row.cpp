/*
 * Draws and blanks fields of the message row directly in video memory, one cell per character.
 */
#include "console/status_row.hpp"

#include <algorithm>

#include "console/console.hpp"
#include "editor/editor.hpp"

namespace talvek {

void draw_status_field(Editor& editor, StatusField field, std::string_view text) {
    // A text of 10 characters in a field 3 cells wide writes 3 cells, so the neighbouring fields
    // stay intact.
    const int cells = std::min(static_cast<int>(text.size()), field.width);
    for (int i = 0; i < cells; ++i)
        editor.machine.video.put(message_row, field.column + i, static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]),
                                 editor.settings.highlight_colour);
}

void clear_status_field(Editor& editor, StatusField field) {
    for (int i = 0; i < field.width; ++i)
        editor.machine.video.put(message_row, field.column + i, ' ', editor.settings.highlight_colour);
}

void show_insert_indicator(Editor& editor) {
    // With insert mode off nothing is blanked, so an INS drawn earlier is not removed here.
    if (!editor.console.insert_mode) return;
    draw_status_field(editor, status_row::insert, "INS");
    insert_cursor_shape(editor);
}

}  // namespace talvek
