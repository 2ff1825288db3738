/*
 * Turns the settings record into the 40 bytes of a profile slot and back. Both directions go field
 * by field through one table of offsets, so the layout does not depend on how the struct lies in
 * memory, and an offset changed in the table changes for both. Neither direction checks a value:
 * what a file holds reaches the record as it is, and code that uses the record has to cope with
 * numbers out of range.
 */
#include "settings/settings_record.hpp"

#include <algorithm>

namespace talvek {
namespace {

// Offsets of the fields within the 40 bytes.
constexpr std::size_t name_at = 0, normal_at = 10, highlight_at = 11, border_at = 12, backup_at = 13, page_at = 14,
                      alarm_length_at = 16, alarm_pitch_at = 18, heading_at = 20, numbers_at = 21, lines_per_page_at = 22,
                      tabs_at = 24, rate_at = 25, keep_rate_at = 26, hide_numbers_at = 27, hidden_files_at = 28,
                      new_files_at = 29, mouse_off_at = 30, reserved_at = 31;

// Low byte first: 990 (03DEh) is stored as DEh, 03h.
void put_word(std::span<std::uint8_t> bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

std::uint16_t get_word(std::span<const std::uint8_t> bytes, std::size_t at) {
    // The bytes are widened to int before the shift, so the high byte is not lost: DEh, 03h give
    // 300h | DEh = 990.
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

}  // namespace

std::array<std::uint8_t, settings_record_size> encode_settings(const SettingsRecord& record) {
    std::array<std::uint8_t, settings_record_size> bytes{};
    std::transform(record.profile_name.begin(), record.profile_name.end(), bytes.begin() + name_at,
                   [](char c) { return static_cast<std::uint8_t>(c); });
    bytes[normal_at] = record.normal_colour;
    bytes[highlight_at] = record.highlight_colour;
    bytes[border_at] = record.border_colour;
    bytes[backup_at] = record.make_backup;
    put_word(bytes, page_at, record.page_amount);
    put_word(bytes, alarm_length_at, record.alarm_length);
    put_word(bytes, alarm_pitch_at, record.alarm_pitch);
    bytes[heading_at] = record.print_heading;
    bytes[numbers_at] = record.print_line_numbers;
    put_word(bytes, lines_per_page_at, record.lines_per_page);
    bytes[tabs_at] = record.blanks_to_tabs;
    bytes[rate_at] = record.keyboard_rate_choice;
    bytes[keep_rate_at] = record.keep_keyboard_rate;
    bytes[hide_numbers_at] = record.hide_line_numbers;
    bytes[hidden_files_at] = record.show_hidden_files;
    bytes[new_files_at] = record.dos_new_files;
    bytes[mouse_off_at] = record.mouse_off;
    // The bytes from 31 on have no meaning here but are carried both ways, so reading a slot and
    // writing it again keeps them.
    std::copy(record.reserved.begin(), record.reserved.end(), bytes.begin() + reserved_at);
    return bytes;
}

SettingsRecord decode_settings(std::span<const std::uint8_t, settings_record_size> bytes) {
    SettingsRecord record;
    // The name fills bytes 0 to 9, padding included, right up to the first colour at 10.
    std::transform(bytes.begin() + name_at, bytes.begin() + name_at + 10, record.profile_name.begin(),
                   [](std::uint8_t b) { return static_cast<char>(b); });
    record.normal_colour = bytes[normal_at];
    record.highlight_colour = bytes[highlight_at];
    record.border_colour = bytes[border_at];
    record.make_backup = bytes[backup_at];
    record.page_amount = get_word(bytes, page_at);
    record.alarm_length = get_word(bytes, alarm_length_at);
    record.alarm_pitch = get_word(bytes, alarm_pitch_at);
    record.print_heading = bytes[heading_at];
    record.print_line_numbers = bytes[numbers_at];
    record.lines_per_page = get_word(bytes, lines_per_page_at);
    record.blanks_to_tabs = bytes[tabs_at];
    record.keyboard_rate_choice = bytes[rate_at];
    record.keep_keyboard_rate = bytes[keep_rate_at];
    record.hide_line_numbers = bytes[hide_numbers_at];
    record.show_hidden_files = bytes[hidden_files_at];
    record.dos_new_files = bytes[new_files_at];
    record.mouse_off = bytes[mouse_off_at];
    std::copy(bytes.begin() + reserved_at, bytes.end(), record.reserved.begin());
    return record;
}

}  // namespace talvek
