#pragma once
// Pasted text: typed at the cursor in the data area, its line breaks splitting the line; only
// its first line in the command field and at the file prompt.
#include <cstdint>
#include <span>

namespace talvek {

struct Editor;

// Inserts the text at the cursor as typing in insert mode would, whatever the Ins state; each
// line break splits the line as F7 does, so that the pasted lines become new lines marked
// "added" and the cursor ends on the last of them, after the pasted text. A paste that would
// take a line past the maximum length, or the text past the line table or memory, is refused
// whole with a message and changes nothing.
void paste_into_data_area(Editor& editor, std::span<const std::uint8_t> bytes);

// Types the first line of the text into the field, in insert mode, as far as it fits.
void paste_into_field(Editor& editor, std::span<const std::uint8_t> bytes);

}  // namespace talvek
