#pragma once
// The command field's key loop and what a finished input means (its text and drawing are in
// console/command_row.hpp).
#include <cstdint>
#include <optional>

#include "console/submission.hpp"
#include "editing/data_area.hpp"
#include "platform/keyboard.hpp"

namespace talvek {

struct Editor;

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

}  // namespace talvek
