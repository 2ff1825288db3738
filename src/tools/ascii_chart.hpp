#pragma once
// The ASCII chart: the 256 character codes with their decimal and hexadecimal values, in two
// columns over the right part of the screen, paged with the cursor keys until Esc.
#include <cstdint>

#include "editor/ascii_chart_state.hpp"

namespace talvek {

struct Editor;

inline constexpr std::uint8_t chart_last_first_code = 109;
inline constexpr int chart_entries_per_column = 19;

// Runs the chart until Esc; the screen, the cursor and the editor state flags come back as they were.
void open_ascii_chart(Editor& editor);
// The first code after a key of the chart: Up, Down, PgUp and PgDn move it; other keys keep it.
std::uint8_t chart_first_code_after(std::uint8_t first_code, std::uint8_t scan_code);

}  // namespace talvek
