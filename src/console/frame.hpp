#pragma once
// The screen's fixed parts: the frame, the title on row 0 and the file prompt's instructions.
#include <array>
#include <cstdint>
#include <span>

#include "console/templates.hpp"

namespace talvek {

// Rows 1, 24 and 0 blank in the highlight colour; rows 2 to 23 cleared in the normal colour.
inline constexpr std::array<std::uint8_t, 22> frame_template = {
    1,  0, tpl::horizontal | tpl::highlight, 80, ' ',
    24, 0, tpl::horizontal | tpl::highlight, 80, ' ',
    0,  0, tpl::horizontal | tpl::highlight, 80, ' ',
    2,  0, tpl::scroll_up | tpl::normal, 80, 22, 0,
    tpl::end,
};

// The frame template from its row-0 record on: row 0 and rows 2 to 23, rows 1 and 24 untouched.
std::span<const std::uint8_t> frame_from_title_row();
// The title record on row 0, and the instructions panel of the file prompt (packed text).
std::span<const std::uint8_t> title_record();
std::span<const std::uint8_t> prompt_panel();

struct Editor;
// The frame, the border colour, the keyboard rate, the mouse and the text layout, with "INS"
// again in insert mode (the frame blanks row 24).
void draw_frame(Editor& editor);

}  // namespace talvek
