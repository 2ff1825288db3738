#pragma once
// The message row (row 24) as named fields: the mode name, the F10 hint, the message area, the
// INS indicator, and the numbers of the current line and the cursor's column. Every field is
// drawn and blanked in the highlight colour through the two functions below, so no other code
// needs to know where a field stands.
#include <string_view>

namespace talvek {

struct Editor;

struct StatusField {
    int column;  // the field's first cell on the message row
    int width;   // its cells
};

namespace status_row {
inline constexpr StatusField mode{0, 8};       // "EDIT", "DELETE", "EDIT-ADD", …
inline constexpr StatusField hint{12, 3};      // "F10" while a found text may be changed
inline constexpr StatusField message{20, 40};  // the messages, centred on the row
inline constexpr StatusField insert{60, 3};    // "INS" while insert mode is on
inline constexpr StatusField line{67, 5};      // the current line's number, after the "L"
inline constexpr StatusField column{75, 5};    // the cursor's true column, after the "C"
}  // namespace status_row

// Writes `text` into the field from its first cell; the text is cut to the field's width and
// the cells after it are left as they are.
void draw_status_field(Editor& editor, StatusField field, std::string_view text);
// Blanks every cell of the field.
void clear_status_field(Editor& editor, StatusField field);

// "INS" and the block cursor while insert mode is on.
void show_insert_indicator(Editor& editor);

}  // namespace talvek
