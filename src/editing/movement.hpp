#pragma once
// Moving the cursor through the text: along the line, by words, by lines and pages, to the ends.
#include <cstdint>

#include "editing/placement.hpp"
#include "editing/vertical_plan.hpp"

namespace talvek {

struct Editor;

// The true column of the cursor: cursor column plus horizontal offset.
int true_column(const Editor& editor);
// Puts the cursor where a placement rule says, scrolling the window sideways if needed.
void apply_placement(Editor& editor, editing::Placement placement);

// One line down for scan code 0 (Enter, Tab), else Up, Down, PgUp, PgDn, Ctrl+PgUp, Ctrl+PgDn.
// Loads the new current line and redisplays; a refused move shows its message and moves nothing.
editing::VerticalOutcome move_vertically(Editor& editor, std::uint8_t scan_code);
// Makes `line` current as a vertical key would: within the window the cursor moves to its row,
// a line outside it is brought into view by the window rules. The line left is not stored here.
void make_line_current(Editor& editor, std::uint16_t line);
// While a range is being marked it runs from its anchor to the current line.
void follow_marked_range(Editor& editor);
// Gives the cursor row the normal colour again after the changed-line command highlighted it.
void remove_change_highlight(Editor& editor);

void cursor_left(Editor& editor);
void cursor_right(Editor& editor);
void cursor_home(Editor& editor);
void cursor_end(Editor& editor);
void cursor_first_column(Editor& editor);
void cursor_last_column(Editor& editor);
// Fills the tab-stop table for a new line opened at `new_line`, from up to four non-empty lines
// above it.
void compute_tab_stops(Editor& editor, std::uint16_t new_line);

}  // namespace talvek
