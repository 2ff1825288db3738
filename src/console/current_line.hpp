#pragma once
// The current line: filling its working copy from the line store, and bringing it into view.
namespace talvek {

struct Editor;

// Shows the current line number, blanks the working copy and copies the current line into it;
// with no lines in the text the current line becomes 0 and the working copy stays blank.
void fetch_current_line(Editor& editor);

// Moves the window so that the current line is shown (a line from outside the window lands on
// the eleventh data row unless the window would run past the last line), fetches the line and
// redisplays the data area and the total.
void show_line(Editor& editor);

// The window rule of show_line alone: where the current line and the top line end up for a
// text of `total` lines when line `current` is wanted and `top` is shown now.
struct LinePlacement {
    int current = 0;
    int top = 1;
    friend bool operator==(const LinePlacement&, const LinePlacement&) = default;
};
LinePlacement place_current_line(int current, int top, int total);

}  // namespace talvek
