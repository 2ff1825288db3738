#pragma once
// The system information screen (Shift+F1): the date and time, memory, the search strings and
// the line statistics on one page; any key puts the editor screen back.
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/clock.hpp"

namespace talvek {

struct Editor;

// Takes over the screen until a key is pressed, then puts back the screen, the cursor and the
// editor state flags as they were.
void show_system_information(Editor& editor);

// A byte count right-aligned in 9 characters with commas between groups of three digits.
using ByteCountField = std::array<char, 9>;
ByteCountField format_byte_count(std::uint32_t value);

// "Tuesday, Dec 22, 2026" and "9:30 A.M." as the screen shows them.
struct DateText {
    std::array<char, 24> characters{};
    std::size_t length = 0;
    std::string_view view() const { return {characters.data(), length}; }
};
DateText date_text(const platform::DateTime& now);
DateText time_text(const platform::DateTime& now);

}  // namespace talvek
