/*
 * Packs the title and the file prompt's instructions into bytes at compile time, and draws the
 * empty screen that other code paints on. The span functions only hand out views of static data,
 * which the caller has to render. draw_frame renders its template itself and then applies the
 * editor's border, keyboard, mouse and layout settings.
 */
#include "console/frame.hpp"

#include "console/console.hpp"
#include "console/display.hpp"
#include "console/status_row.hpp"

namespace talvek {
namespace {

// The title and the instructions of the file prompt, stored as packed text.
constexpr PackedLine title_lines[] = {
    {0, 0, true, " TALVEK  line-numbered text editor"},
};
constexpr auto title = pack_lines<packed_size(title_lines)>(title_lines);

constexpr PackedLine prompt_lines[] = {
    {4, 4, false, "Type the name of the file to edit in the field above, then press Enter."},
    {6, 4, false, "The name may hold a drive and a directory path, as in C:\\LETTERS\\NOTE.TXT."},
    {7, 4, false, "A name that does not exist yet starts a new file."},
    {9, 4, false, "Enter on an empty field, or a name with * or ?, shows a list of files"},
    {10, 4, false, "to choose from."},
    {12, 4, false, "F3 brings back the name of the last file edited."},
    {14, 4, false, "F1 shows help; Shift+F3 opens the settings menu."},
    {16, 4, false, "Press ESC to leave TALVEK."},
};
constexpr auto prompt = pack_lines<packed_size(prompt_lines)>(prompt_lines);

}  // namespace

std::span<const std::uint8_t> title_record() { return title.span(); }
std::span<const std::uint8_t> prompt_panel() { return prompt.span(); }

std::span<const std::uint8_t> frame_from_title_row() {
    // The two records before row 0 take 5 bytes each, so the view starts at byte 10 and keeps the
    // last 12 of the 22 bytes, end marker included. The assertion stops the build if byte 10 is no
    // longer row 0 or byte 15 no longer row 2.
    constexpr std::size_t row_0_record = 2 * 5;  // after the records of rows 1 and 24
    static_assert(frame_template[row_0_record] == 0 && frame_template[row_0_record + 5] == 2);
    return std::span<const std::uint8_t>(frame_template).subspan(row_0_record);
}

void draw_frame(Editor& editor) {
    render_template(editor, frame_template);
    set_border_colour(editor);
    set_keyboard_rate(editor);
    set_mouse_reporting(editor);
    set_text_layout(editor);
    show_insert_indicator(editor);
}

}  // namespace talvek
