/*
 * Keeps the command field on row 1 in step with its state in editor.command: text, end and cursor.
 * The editing keys change that state, mostly through field_text, then redraw the field and place
 * the screen cursor, while the arrow keys only move the cursor. Drawing also recomputes the end,
 * so code that changes the text has to draw before anything relies on the end. The field's screen
 * column depends on whether a file is open, so it is worked out afresh for each drawing and cursor
 * placement.
 */
#include "console/command_row.hpp"

#include <algorithm>

#include "console/console.hpp"
#include "console/display.hpp"
#include "console/messages.hpp"
#include "editing/field_text.hpp"
#include "editing/movement.hpp"
#include "editor/editor.hpp"

namespace talvek {
namespace {

bool file_open(const Editor& editor) { return editor.file.file_open; }
int field_column(const Editor& editor) { return command_field_column(file_open(editor)); }

void redraw_and_place(Editor& editor) {
    draw_command_field(editor);
    place_command_cursor(editor);
}

}  // namespace

void clear_change_highlight(Editor& editor) {
    remove_change_highlight(editor);
    editor.flags.clear(Flag::CHANGE_HIGHLIGHT);
}

void draw_command_field(Editor& editor) {
    field_text::set_end_after_text(editor.command);
    // Drawn cell by cell rather than as a template text run: the field may hold any character,
    // including the byte that ends a template's text.
    const int column = field_column(editor);
    for (int i = 0; i < command_field_size && column + i < platform::screen_columns; ++i)
        editor.machine.video.put(1, column + i, editor.command.text[static_cast<std::size_t>(i)],
                                 editor.settings.highlight_colour);
}

void clear_command_field(Editor& editor) {
    // The text must be blank before the draw below, which works the end out from it again.
    editor.command.text.fill(' ');
    editor.command.end = 0;
    editor.command.cursor = 0;
    clear_change_highlight(editor);
    editor.flags.clear(Flag::APPEND_AT_END);
    editor.flags.clear(Flag::IN_DATA_AREA);
    editor.flags.clear(Flag::LINE_CHANGED);
    draw_command_field(editor);
    show_mode(editor, Mode::command);
}

void left_trim_command_field(Editor& editor) {
    field_text::left_trim(editor.command);
    draw_command_field(editor);
}

void place_command_cursor(Editor& editor) {
    // Callers may set the cursor past either end and rely on this: 75 becomes 70, and -1 becomes
    // 0.
    editor.command.cursor = std::clamp(editor.command.cursor, 0, field_text::last_position);
    set_cursor(editor, 1, field_column(editor) + editor.command.cursor);
}

// Tests the end, not the text, so the answer is stale if the text changed without a draw.
bool field_empty_with_lines(Editor& editor) { return editor.command.end == 0 && editor.store.total_lines() > 0; }

void field_type_character(Editor& editor, std::uint8_t character) {
    if (!field_text::type_character(editor.command, character, editor.console.insert_mode)) {
        show_message(editor, Message::line_full);
        return;
    }
    // Drawing leaves the cursor alone; field_right moves and places it. A character typed at
    // position 70 is stored, then the cursor stays there and the right-limit message appears.
    draw_command_field(editor);
    field_right(editor);
}

void field_backspace(Editor& editor) {
    if (field_text::backspace(editor.command)) redraw_and_place(editor);
}

void field_delete_character(Editor& editor) {
    if (field_text::delete_character(editor.command)) redraw_and_place(editor);
}

void field_erase_to_end(Editor& editor) {
    if (field_text::erase_to_end(editor.command)) redraw_and_place(editor);
}

void field_left(Editor& editor) {
    if (editor.command.cursor > 0) --editor.command.cursor;
    place_command_cursor(editor);
}

void field_right(Editor& editor) {
    if (editor.command.cursor >= field_text::last_position)
        show_message(editor, Message::right_limit);
    else
        ++editor.command.cursor;
    place_command_cursor(editor);
}

void field_recall(Editor& editor) {
    CommandField& field = editor.command;
    if (!file_open(editor)) {
        // The full name of the last file that was open.
        field.text.fill(' ');
        const int length = std::clamp(editor.file.header_name_length, 0, header_name_room);
        std::copy_n(editor.file.header_name.begin(), length, field.text.begin());
        field.end = length;
    } else {
        // With a file open but no lines, the key changes nothing, not even the marked range.
        if (editor.store.total_lines() == 0) return;
        drop_marked_range(editor);
        field.text = field.recall;
        // A provisional end: the redraw below pulls it back to just after the last non-blank
        // character.
        field.end = command_field_size;
    }
    field.cursor = 0;
    redraw_and_place(editor);
}

}  // namespace talvek
