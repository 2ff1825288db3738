#pragma once
// What the data area shows of the text and where the cursor stands in it.
#include <array>
#include <cstdint>

namespace talvek {

inline constexpr int data_first_row = 2;
inline constexpr int data_last_row = 23;
inline constexpr int data_rows = 22;
inline constexpr int message_row = 24;

struct MarkedRange {
    bool active = false;
    std::uint16_t first = 0;
    std::uint16_t last = 0;
    char mark = ' ';  // 'd', 'm' or 'c'
    std::uint16_t anchor = 0;          // the line where marking began (0 while none is marked)
    std::uint16_t top_at_marking = 0;  // the top line when marking began
    std::uint8_t target_offset = 0;    // m and c: 0 after the current line ("a"), 1 before it ("b")
};

// The found text highlighted on the screen, so that the next key can give it its colour back.
struct FoundHighlight {
    bool shown = false;
    int row = 0;
    int column = 0;
    int length = 0;
};

inline constexpr int tab_stop_entries = 32;

struct WindowState {
    std::uint16_t top_line = 1;
    std::uint16_t bottom_line = 0;
    std::uint16_t current_line = 1;
    int cursor_row = data_first_row;
    int cursor_column = 1;       // 1..window width
    int horizontal_offset = 0;   // text columns scrolled off to the left
    int window_width = 73;
    int first_text_column = 7;
    MarkedRange range{};
    int mode_shown = 0;
    bool name_changed = false;   // the file name is drawn in the normal colour
    FoundHighlight found{};
    // Tab stops while lines are added: ascending columns, then zeros.
    std::array<std::uint16_t, tab_stop_entries> tab_stops{};
};

}  // namespace talvek
