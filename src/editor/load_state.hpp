#pragma once
// What the loader keeps between and during loads: the name to load, the path built from it and
// the count the line builder reports.
#include <array>
#include <cstdint>

#include "editor/path_buffer.hpp"

namespace talvek {

// Opening: a file is opened for editing and every problem short of a bad name still opens a
// text. Inserting: lines are added to an open text (insert file, copy, add, split) and every
// problem fails so that the caller can roll the store back.
enum class LoadForm : std::uint8_t { opening, inserting };

inline constexpr int file_name_area_size = 71;  // the command field's characters

struct LoadState {
    // The name as typed; it ends at its last non-blank character. The last byte is always a blank.
    std::array<std::uint8_t, file_name_area_size + 1> name = blank_name();
    PathBuffer path{};
    // Where in the command field the file selection list shows its path: 0 at the file prompt,
    // just after the command word for the insert-file commands.
    int file_name_position = 0;
    // Lines stored by the last run of the line builder.
    std::uint16_t lines_added = 0;

    static constexpr std::array<std::uint8_t, file_name_area_size + 1> blank_name() {
        std::array<std::uint8_t, file_name_area_size + 1> blanks{};
        blanks.fill(' ');
        return blanks;
    }
};

}  // namespace talvek
