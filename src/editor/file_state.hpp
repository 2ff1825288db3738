#pragma once
// Whether a file is open, and what the editor keeps of it while it is.
#include <array>
#include <cstdint>
#include <optional>

#include "editor/message.hpp"
#include "text/stored_form.hpp"

namespace talvek {

inline constexpr int header_name_room = 68;

struct FileStatistics {
    std::uint16_t lines_at_load = 0;
    std::uint16_t lines_added = 0;
    std::uint16_t lines_changed = 0;
    std::uint16_t lines_deleted = 0;
    std::uint16_t total = 0;
};

struct FileState {
    bool file_open = false;  // false: the file prompt
    // The record that the next file prompt or the end of loading shows.
    std::optional<Message> pending_message;
    int max_line_length = longest_text_line;  // a raw view has shorter lines
    FileStatistics statistics{};
    int end_confirm_owner = 0;  // 0 F8, 1 Shift+F8
    bool backup_made = false;
    // The full name of the file being edited, as shown in the header from column 11.
    std::array<std::uint8_t, header_name_room> header_name{};
    int header_name_length = 0;
    std::uint16_t truncated_lines = 0;
    // Line and column of the last successful find; storing an edited line raises the line.
    std::uint16_t stop_line = 0;
    std::uint16_t stop_column = 0;
    // Deletions since the last save that have not been restored.
    std::uint32_t deletion_count = 0;
};

}  // namespace talvek
