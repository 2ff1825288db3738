#pragma once
// The full DOS path the loader builds, and the file list's search pattern.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace talvek {

// Room for the drive, ":\", the directories, the name or search pattern and the ending zero byte.
inline constexpr int path_buffer_size = 70;

// The full path being built or chosen. Also holds the search pattern of the file selection list.
struct PathBuffer {
    std::array<char, path_buffer_size> bytes{};
    int length = 0;         // characters before the zero byte
    int name_position = 0;  // just after the last "\"

    std::string_view text() const { return {bytes.data(), static_cast<std::size_t>(length)}; }
    bool ends_with(char c) const { return length > 0 && bytes[static_cast<std::size_t>(length - 1)] == c; }
    // Appends and keeps the zero byte; false (nothing changed) when it would not fit.
    bool append(std::string_view more) {
        if (length + static_cast<int>(more.size()) + 1 > path_buffer_size) return false;
        std::copy(more.begin(), more.end(), bytes.begin() + length);
        length += static_cast<int>(more.size());
        bytes[static_cast<std::size_t>(length)] = 0;
        return true;
    }
    // Removes everything after the last "\" (the pattern or name).
    void cut_at_name_position() {
        length = name_position;
        bytes[static_cast<std::size_t>(length)] = 0;
    }
};

}  // namespace talvek
