#pragma once
// The bytes that shape a text file: its line ends, the Ctrl-Z that may close it, the tab.
#include <cstdint>

namespace talvek {

inline constexpr std::uint8_t carriage_return = 0x0D;
inline constexpr std::uint8_t line_feed = 0x0A;
inline constexpr std::uint8_t ctrl_z = 0x1A;
inline constexpr std::uint8_t tab = 0x09;

}  // namespace talvek
