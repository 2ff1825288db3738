#pragma once
// Whether a file is open and what the main loop, the loader and the data area have left pending.
#include <array>
#include <cstdint>
#include <optional>

#include "console/messages.hpp"
#include "platform/keyboard.hpp"
#include "text/stored_form.hpp"

namespace talvek {

// What the data area does when it is entered next: nothing, go to the key loop, carry out a
// hand-back code (0x00..0x12) with the key that produced it, or a mouse report.
enum class PendingAction : std::uint8_t { none, enter, hand_back, mouse };

inline constexpr int file_open_column = 9;
inline constexpr int header_name_room = 68;

struct FileStatistics {
    std::uint16_t lines_at_load = 0;
    std::uint16_t lines_added = 0;
    std::uint16_t lines_changed = 0;
    std::uint16_t lines_deleted = 0;
    std::uint16_t total = 0;
};

struct FileState {
    int file_open_marker = 0;  // 0 no file open (the prompt), 9 a file is open
    PendingAction pending_action = PendingAction::none;
    std::uint8_t pending_hand_back = 0;
    std::uint16_t pending_key = 0;
    platform::MouseEvent pending_mouse{};
    int command_code = 0;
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
