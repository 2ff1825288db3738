#pragma once
// The keys that change the line structure: adding new lines (F6, Shift+F6), splitting a line at
// the cursor (F7) and joining a line to the one above (Shift+F7).
//
// While ADDING is set the current line is a new line: it is counted in total lines and has a
// place of its own among the line entries (an empty entry with the origin "added"), but its
// text lives only in the working copy until it is stored.
#include <cstdint>

namespace talvek {

struct Editor;

// Opens a new line at the current line (after the line just stored when adding goes on after
// Enter), blank, with the cursor on the first tab stop of the lines above. When the line table
// or memory has no room for it, no line is opened, adding ends and the reason is shown; the
// result is then false.
bool open_new_line(Editor& editor);

enum class NewLineStore : std::uint8_t {
    stored,   // the new line is in the text; adding goes on unless LEAVE_LINE was set
    dropped,  // it was never typed into and the cursor left it: it is gone again
    failed,   // no room to store it: the reason is shown, the line is gone, adding has ended
};

// The write-back of the new line (what storing the current line means while ADDING is set).
NewLineStore store_new_line_back(Editor& editor);

// Stores the current line back into the line store before it is left: a changed working copy
// replaces the line's text, a new line being added is stored (or dropped) as above. Always
// leaves LINE_CHANGED clear. False when the store had no room: the working copy and the screen
// then show the stored text.
bool store_current_line(Editor& editor);

// Ends adding: the current line is fetched and shown again.
void end_adding(Editor& editor);

// Right while adding: at or past the end of the new line's text, the character of the line
// above at the cursor's column is copied (unless it is a blank); then the cursor moves right.
void copy_from_line_above(Editor& editor);

// F7: the text from the cursor on becomes a new line after the current line. A split that
// finds no room changes nothing.
void split_line(Editor& editor);
// Shift+F7: the current line's text is appended to the line above and the current line goes.
// A refused join changes nothing.
void join_lines(Editor& editor);

}  // namespace talvek
