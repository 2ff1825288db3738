#pragma once
// Editing the current line in its working copy, and storing it back into the line store.
#include <cstdint>

namespace talvek {

struct Editor;

// After every change of the working copy: trims the end, sets LINE_CHANGED, shows the name as
// changed and redraws the cursor row's characters.
void mark_line_changed(Editor& editor);

// Whether a line (1-based) was loaded longer than the longest line and is kept whole.
bool line_kept_whole(const Editor& editor, std::uint16_t line);
// For a key that would store new text in the current line: when the line is kept whole, the
// key is refused with the message and true is returned.
bool refuse_change_of_kept_line(Editor& editor);

// The editing keys; on a line kept whole they change nothing and show the message.
void type_character(Editor& editor, std::uint8_t character);
void backspace_in_line(Editor& editor);
void delete_in_line(Editor& editor);
void erase_line_to_end(Editor& editor);
void restore_current_line(Editor& editor);

}  // namespace talvek
