#pragma once
// Console services: keys, cursor, screen, border, snapshot, alarm, numbers.
// console/ draws the screen: the frame, the header, the data area, the command row, messages,
// and runs the command field's key loop (command_input).
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/keyboard.hpp"

namespace talvek {

struct Editor;

// The next key word; reports of a paste or the mouse that come before it are dropped.
platform::KeyWord read_key(Editor& editor);
// The next key word, paste or mouse report.
platform::InputEvent read_input(Editor& editor);
// Asks for mouse reports, or stops them, as the mouse setting says.
void set_mouse_reporting(Editor& editor);
std::optional<platform::KeyWord> key_waiting(Editor& editor);
void set_keyboard_rate(Editor& editor);
void set_cursor(Editor& editor, int row, int column);
void hide_cursor(Editor& editor);
void normal_cursor_shape(Editor& editor);
void insert_cursor_shape(Editor& editor);
void clear_screen(Editor& editor);
void set_border_colour(Editor& editor);
void save_screen(Editor& editor);
void restore_screen(Editor& editor);
void sound_alarm(Editor& editor);

// Decimal digits of a 16-bit value, most significant first, no leading zeros.
struct NumberText {
    std::array<char, 5> digits{};
    int count = 0;
    std::string_view view() const { return {digits.data(), static_cast<std::size_t>(count)}; }
};
NumberText number_text(std::uint16_t value);
// Exactly 5 characters: the digits followed by blanks.
std::array<char, 5> number_field(std::uint16_t value);

}  // namespace talvek
