#pragma once
// What adding lines keeps between keys: the copy of the line above the new line that Right
// retypes from.
#include <array>
#include <cstdint>

#include "editor/working_copy.hpp"

namespace talvek {

struct AddingState {
    // The text of the line above the new line, blank past its end; filled by the first Right
    // that needs it after a line was opened, and made invalid again by opening a line and by
    // reading the settings file (which uses the same work memory).
    std::array<std::uint8_t, longest_text_line> line_above{};
    bool line_above_valid = false;
};

}  // namespace talvek
