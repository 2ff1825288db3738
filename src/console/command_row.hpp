#pragma once
// The command field on row 1 as text: drawing and clearing it, and its editing keys.
#include <cstdint>

namespace talvek {

struct Editor;

// Blanks the field (end 0, cursor 0), removes the change highlight, clears APPEND_AT_END,
// IN_DATA_AREA, LINE_CHANGED and CHANGE_HIGHLIGHT, draws the field and blanks the mode name.
void clear_command_field(Editor& editor);
// Removes the change highlight from the data area and clears CHANGE_HIGHLIGHT.
void clear_change_highlight(Editor& editor);
// Sets the end after the last non-blank character and draws the field.
void draw_command_field(Editor& editor);
// Moves the text left over its leading blanks, then redraws.
void left_trim_command_field(Editor& editor);
// Limits the cursor to position 70 and puts the screen cursor on it.
void place_command_cursor(Editor& editor);
// Whether the field is empty and the text has at least one line.
bool field_empty_with_lines(Editor& editor);

// The editing keys as they act on the field; the key dispatcher calls them while the command
// field has the keyboard.
void field_type_character(Editor& editor, std::uint8_t character);
void field_backspace(Editor& editor);
void field_delete_character(Editor& editor);
void field_erase_to_end(Editor& editor);
void field_left(Editor& editor);
void field_right(Editor& editor);
void field_recall(Editor& editor);

}  // namespace talvek
