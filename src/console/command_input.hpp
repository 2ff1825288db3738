#pragma once
// The command field's key loop and what a finished input means (its text and drawing are in
// console/command_row.hpp).
#include <cstdint>

#include "editor/command_field.hpp"
#include "platform/keyboard.hpp"

namespace talvek {

struct Editor;

// The command-field loop. At the file prompt it returns with the control character that ended
// the input; while a file is open it returns when a command is pending for the main loop, when
// the data area is to take over, or when the file has been closed.
platform::KeyWord command_field_input(Editor& editor);

}  // namespace talvek
