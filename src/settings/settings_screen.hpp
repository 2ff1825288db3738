#pragma once
// The settings menu (Shift+F3): defining and choosing named profiles, and the settings screen
// that changes the values of the current profile.
// settings/ holds this menu, the settings file of profiles and the record's bytes.
#include <cstdint>

#include "editor/settings_screen_state.hpp"

namespace talvek {

struct Editor;

// Runs the menu until Esc, then puts back the screen (in the colours now in force), the cursor
// and the editor state flags.
// The mouse setting is applied when the menu is left.
void open_settings(Editor& editor);
// After the menu: when the line-number setting differs from `hidden_before`, lays the data
// area out again, keeping the cursor on the same text column, and redisplays it.
void apply_layout_change(Editor& editor, bool hidden_before);

}  // namespace talvek
