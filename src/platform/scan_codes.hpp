#pragma once
// BIOS scan codes of the keys the editor and its tools tell apart, and the characters of the
// keys they tell apart by character.
#include <cstdint>

namespace talvek::platform::scan {

inline constexpr std::uint8_t enter = 0x1C, shift_tab = 0x0F;
inline constexpr std::uint8_t f1 = 0x3B, f2 = 0x3C, f3 = 0x3D, f4 = 0x3E, f5 = 0x3F, f6 = 0x40, f7 = 0x41,
                              f8 = 0x42, f9 = 0x43, f10 = 0x44;
inline constexpr std::uint8_t home = 0x47, up = 0x48, pgup = 0x49, left = 0x4B, right = 0x4D, end = 0x4F,
                              down = 0x50, pgdn = 0x51, ins = 0x52, del = 0x53;
inline constexpr std::uint8_t shift_f1 = 0x54, shift_f2 = 0x55, shift_f3 = 0x56, shift_f4 = 0x57,
                              shift_f5 = 0x58, shift_f6 = 0x59, shift_f7 = 0x5A, shift_f8 = 0x5B,
                              shift_f9 = 0x5C, shift_f10 = 0x5D, ctrl_f1 = 0x5E;
inline constexpr std::uint8_t ctrl_left = 0x73, ctrl_right = 0x74, ctrl_end = 0x75, ctrl_pgdn = 0x76,
                              ctrl_home = 0x77, ctrl_pgup = 0x84;
// The keypad's Enter, which the enhanced keyboard gives apart from the main Enter.
inline constexpr std::uint8_t keypad_enter = 0xE0;

}  // namespace talvek::platform::scan

namespace talvek::platform::key_character {

inline constexpr std::uint8_t backspace = 0x08, tab = 0x09, enter = 0x0D, esc = 0x1B;

}  // namespace talvek::platform::key_character
