#pragma once
// Every control sequence the front end sends itself, beside what ncurses sends from terminfo.
#include <string_view>

namespace talvek::terminal::codes {

// Application cursor and keypad mode (so the keypad sends its own sequences) and xterm's
// modified-keys mode 1 (so Ctrl+Enter, Ctrl+Tab and the like arrive as keys of their own).
inline constexpr std::string_view enter_key_modes = "\x1b[?1h\x1b=\x1b[>4;1m";
// Undoes `enter_key_modes`: modified keys back to the terminal's setting, normal cursor keys
// and keypad.
inline constexpr std::string_view leave_key_modes = "\x1b[>4m\x1b[?1l\x1b>";

// Cursor styles (DECSCUSR): an underline as on a PC, and a block in insert mode. Steady, so that
// they do not fight with the blinking that terminfo's cursor-visibility strings set.
enum class CursorStyle { terminal_default, underline, block };
constexpr std::string_view cursor_style(CursorStyle style) {
    switch (style) {
    case CursorStyle::underline: return "\x1b[4 q";
    case CursorStyle::block: return "\x1b[2 q";
    case CursorStyle::terminal_default: break;
    }
    return "\x1b[0 q";
}

// Whether the terminal is known to take cursor styles: terminfo says so (the "Ss" capability),
// or it is one of the xterm-like terminals that take them without saying.
bool understands_cursor_style(std::string_view term, bool has_style_capability);

}  // namespace talvek::terminal::codes
