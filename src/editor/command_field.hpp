#pragma once
// The one-line input field on row 1: commands while a file is open, the file name at the prompt.
#include <array>
#include <cstdint>

namespace talvek {

inline constexpr int command_field_size = 71;

struct CommandField {
    std::array<std::uint8_t, command_field_size> text = blank_text();
    int end = 0;      // one past the last non-blank character
    int cursor = 0;   // 0..70
    std::array<std::uint8_t, command_field_size> recall = blank_text();
    std::uint8_t submitting_scan = 0;
    // Where a click on the field from the data area put the cursor, for the field to take up
    // when it has the keyboard again (-1: nowhere).
    int clicked_position = -1;

    static constexpr std::array<std::uint8_t, command_field_size> blank_text() {
        std::array<std::uint8_t, command_field_size> blanks{};
        blanks.fill(' ');
        return blanks;
    }
};

}  // namespace talvek
