#pragma once
// State of the console services: insert mode, the composed message buffers, the screen snapshot.
#include <array>
#include <cstdint>

#include "platform/video.hpp"

namespace talvek {

struct ConsoleState {
    bool insert_mode = false;
    // Four composed message buffers (numbers 1..4), each ended by an end byte: 0 alarm, 1 or 2 none.
    std::array<std::array<std::uint8_t, 48>, 4> composed{};
    int pending_composed = 0;  // 0: none
    // One screen snapshot at a time: characters, a bit per cell for "not the normal colour", cursor.
    std::array<std::uint8_t, platform::screen_cells> snapshot_chars{};
    std::array<std::uint8_t, platform::screen_cells / 8> snapshot_bits{};
    platform::CursorPosition snapshot_cursor{};
};

}  // namespace talvek
