#pragma once
// The help: F1 opens the menu of help pages while a file is open, and draws the file prompt's
// instructions again while the prompt waits.
// tools/ holds the help, the calculator, the ASCII chart and the system information, each a
// loop of its own over the editor's screen.
#include <cstdint>
#include <optional>
#include <span>

#include "platform/keyboard.hpp"

namespace talvek {

struct Editor;

// Runs the help. With a file open it takes over the screen until F1 and then puts back the
// screen, the cursor and the editor state flags as they were.
void show_help(Editor& editor);
// Clears the screen and draws a packed page and the page footer under it.
void show_help_page(Editor& editor, std::span<const std::uint8_t> page);
// The page that a key opens from the help menu: F2..F8 pages 0..6, Shift+F1..Shift+F8 7..14.
std::optional<int> help_page_for_key(platform::KeyWord key);

}  // namespace talvek
