#pragma once
// The expanded copy of the current line in which all typing happens.
#include <array>
#include <cstdint>

#include "text/stored_form.hpp"

namespace talvek {

struct WorkingCopy {
    // Column c (1-based) is chars[c - 1]; positions past the text are blanks. Room for CR LF.
    std::array<std::uint8_t, longest_text_line + 2> chars{};
    int text_end = 0;  // columns up to the last non-blank character
};

}  // namespace talvek
