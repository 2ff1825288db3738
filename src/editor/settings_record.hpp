#pragma once
// The 40-byte settings record: colours, alarm, keyboard rate, paging, printing and layout.
#include <array>
#include <cstdint>

namespace talvek {

inline constexpr std::size_t settings_record_size = 40;

struct SettingsRecord {
    std::array<char, 10> profile_name{'(', 'n', 'o', 'n', 'e', ')', ' ', ' ', ' ', ' '};
    std::uint8_t normal_colour = 0x1B;
    std::uint8_t highlight_colour = 0x4F;
    std::uint8_t border_colour = 0x07;
    std::uint8_t make_backup = 0;
    std::uint16_t page_amount = 11;
    std::uint16_t alarm_length = 60;
    std::uint16_t alarm_pitch = 340;
    std::uint8_t print_heading = 1;
    std::uint8_t print_line_numbers = 1;
    std::uint16_t lines_per_page = 60;
    std::uint8_t blanks_to_tabs = 0;
    std::uint8_t keyboard_rate_choice = 0;
    std::uint8_t keep_keyboard_rate = 0;
    std::uint8_t hide_line_numbers = 0;  // the line-number setting: 1 hides them
    std::uint8_t show_hidden_files = 0;
    // The form of new files: 0 Linux text (LF, no Ctrl-Z, UTF-8), 1 DOS text (CR LF, one
    // Ctrl-Z, code page 437).
    std::uint8_t dos_new_files = 0;
    std::uint8_t mouse_off = 0;  // 1: the mouse is left to the terminal
    std::array<std::uint8_t, 9> reserved{};  // offsets 31 to 39

    friend bool operator==(const SettingsRecord&, const SettingsRecord&) = default;
};

// The settings file: current profile (0 none, 1..30), profile count, 30 slots of one record each,
// the validity marker 9Ah and the end-of-file character 1Ah.
inline constexpr std::size_t settings_file_size = 1204;
inline constexpr std::size_t profile_slots = 30;
inline constexpr std::size_t settings_marker_offset = 1202;
inline constexpr std::uint8_t settings_marker = 0x9A;
inline constexpr std::uint8_t end_of_file_character = 0x1A;
using SettingsImage = std::array<std::uint8_t, settings_file_size>;

// No profiles, no current profile.
constexpr SettingsImage empty_settings_image() {
    SettingsImage image{};
    image[settings_marker_offset] = settings_marker;
    image[settings_marker_offset + 1] = end_of_file_character;
    return image;
}
// Where slot k (1..30) starts in the image.
constexpr std::size_t profile_slot_offset(std::size_t slot) { return 2 + settings_record_size * (slot - 1); }

}  // namespace talvek
