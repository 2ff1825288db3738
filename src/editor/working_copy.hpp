#pragma once
// The expanded copy of the current line in which all typing happens.
#include <array>
#include <cstdint>

namespace talvek {

inline constexpr int max_line_length = 1024;

struct WorkingCopy {
    // Column c (1-based) is chars[c - 1]; positions past the text are blanks. Room for CR LF.
    std::array<std::uint8_t, max_line_length + 2> chars{};
    int text_end = 0;  // columns up to the last non-blank character
};

}  // namespace talvek
