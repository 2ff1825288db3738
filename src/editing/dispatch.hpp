#pragma once
// The key dispatcher: every key read while a file is open or the file prompt waits passes here.
// editing/ holds what the keys do in the data area: moving, typing, adding lines, pasting.
#include <cstdint>

#include "editing/key_tables.hpp"
#include "platform/keyboard.hpp"

namespace talvek {

struct Editor;

enum class DispatchKind : std::uint8_t {
    control,      // Enter, Esc or another control character (F8 at the file prompt comes as Esc)
    file_closed,  // a save or quit key closed the file; the prompt's message has been recorded
    hand_back,    // a key whose meaning depends on the loop that called
    mouse,        // a mouse report, for the loop that called to place the cursor with
};

struct DispatchResult {
    DispatchKind kind = DispatchKind::control;
    platform::KeyWord key = 0;  // the last key (extended keys with the character 0)
    editing::HandBack hand_back = editing::HandBack::home;  // with DispatchKind::hand_back
    platform::MouseEvent mouse{};  // with DispatchKind::mouse
};

// Reads and carries out keys until one needs its caller. A paste is typed where the cursor is;
// mouse reports go back to the caller, unless the mouse setting has turned the mouse off.
DispatchResult dispatch_key(Editor& editor);
// The step most keys run first: blanks a message, removes a found-text highlight and its "F10"
// hint, disarms the end confirmation.
void acknowledge_key(Editor& editor);

}  // namespace talvek
