#pragma once
// The command field on row 1: its editing keys, its key loop, and what a finished input means.
#include <cstdint>
#include <optional>

#include "console/command_field.hpp"
#include "console/submission.hpp"
#include "editing/data_area.hpp"
#include "platform/keyboard.hpp"

namespace talvek {

struct Editor;

// Blanks the field (end 0, cursor 0), removes the change highlight, clears APPEND_AT_END,
// IN_DATA_AREA, LINE_CHANGED and CHANGE_HIGHLIGHT, draws the field and blanks the mode name.
void clear_command_field(Editor& editor);
// What a turn of the command field hands the main loop.
struct FieldExit {
    enum class Kind : std::uint8_t {
        prompt_done,      // at the file prompt: `key` ended the input (Enter, or Esc for Esc and F8)
        file_closed,      // a closing key closed the file
        run_command,      // `command` was accepted: the main loop runs it
        extend_range,     // F9 or Shift+F9 submitted d, m or c: the main loop runs the range's find
        enter_data_area,  // the data area takes over as `entry` says
    };
    Kind kind = Kind::prompt_done;
    CommandToRun command{};
    DataAreaEntry entry{};
    platform::KeyWord key = 0;
};

// The command-field loop: reads and carries out keys until one needs the main loop. The cursor
// starts at `start_cursor` when one is given (a click on the field from the data area).
FieldExit command_field_input(Editor& editor, std::optional<int> start_cursor = std::nullopt);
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
