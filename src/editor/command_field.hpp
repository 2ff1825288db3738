#pragma once
// The one-line input field on row 1: commands while a file is open, the file name at the prompt.
#include <array>
#include <cstdint>

namespace talvek {

inline constexpr int command_field_size = 71;

// The field's first column: after "COMMAND:" while a file is open, column 0 at the file prompt.
constexpr int command_field_column(bool file_open) { return file_open ? 9 : 0; }

struct CommandField {
    std::array<std::uint8_t, command_field_size> text = blank_text();
    int end = 0;      // one past the last non-blank character
    int cursor = 0;   // 0..70
    std::array<std::uint8_t, command_field_size> recall = blank_text();

    static constexpr std::array<std::uint8_t, command_field_size> blank_text() {
        std::array<std::uint8_t, command_field_size> blanks{};
        blanks.fill(' ');
        return blanks;
    }
};

}  // namespace talvek
