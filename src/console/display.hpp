#pragma once
// The data area (22 rows of text beside their prefix), the header fields that change and the
// status fields of the message row.
#include <cstdint>

namespace talvek {

struct Editor;

// Mode names of the message row, by mode number. 3 to 5 are also the command codes of d, m, c.
enum class Mode : std::uint8_t { command = 1, edit = 2, del = 3, move = 4, copy = 5, edit_add = 6 };

enum class NameColour : std::uint8_t { unchanged, changed };

// Screen places of the fields drawn here.
inline constexpr int prefix_width_with_numbers = 7;
inline constexpr int prefix_width_without_numbers = 2;
inline constexpr int header_name_column = 11;
inline constexpr int total_field_column = 75;
inline constexpr std::uint8_t arrow_character = 0x1B;

// Bottom line shown := min(top line + 21, total lines); redraws the rows and the total field.
void show_data_area(Editor& editor);
// Computes the cursor row, draws rows 2 to 23 and then the prefix area.
void redraw_data_rows(Editor& editor);
// Redraws only the text of the cursor row, from the working copy; the row's colours stay.
void redraw_cursor_row_text(Editor& editor);
// Line numbers, range marks and the cursor-row arrow of the rows that show lines.
void redraw_prefix(Editor& editor);
// Forgets the marked range without redrawing.
void forget_marked_range(Editor& editor);
// Forgets a marked range (if any), redraws the prefix area and blanks the mode name.
void drop_marked_range(Editor& editor);
// Clamps the offset to the longest line the window can scroll over, keeping the true column.
void set_horizontal_offset(Editor& editor, int new_offset);
// The cursor's true column into its field ("*" in column 79 while scrolled), then the cursor.
void show_position(Editor& editor);
void show_line_number(Editor& editor);
// Draws the mode name unless it is already the one shown.
void show_mode(Editor& editor, Mode mode);
void mark_text_changed(Editor& editor);
void set_name_colour(Editor& editor, NameColour colour);
// Window width and first text column from the line-number setting.
void set_text_layout(Editor& editor);

// The header: "FILE NAME: " with the file name, "TOTAL LINES:", "COMMAND:" and the "L" and
// "C" of the message row.
void render_header(Editor& editor);
// The file-name record alone, in the colour of the name colour state.
void render_file_name(Editor& editor);
void show_total_lines(Editor& editor);

}  // namespace talvek
