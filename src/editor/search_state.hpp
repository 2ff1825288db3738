#pragma once
// What the find commands leave behind for F9, Shift+F9 and F10: the search string in both case
// forms, the replacement string, and where each direction stands with wrapping around the text.
// (The stop point, which storing a line also raises, is kept with the file state.)
#include <array>
#include <cstdint>
#include <span>

namespace talvek {

inline constexpr int longest_search_string = 69;
inline constexpr int longest_replacement = 67;

// Per direction: 0 normal; 1 the last search ran off the end of the text without a find; 2 the
// search starts from the far end of the text.
enum class Wrap : std::uint8_t { normal = 0, ran_off = 1, from_far_end = 2 };

struct SearchState {
    std::array<std::uint8_t, longest_search_string> text{};
    // The same string with A-Z and a-z swapped for the ignoring-case finds; else a copy of it.
    std::array<std::uint8_t, longest_search_string> swapped{};
    int length = 0;  // 0 until the first find command
    bool ignores_case = false;
    std::array<std::uint8_t, longest_replacement> replacement{};
    int replacement_length = 0;
    bool replacement_given = false;
    Wrap forward = Wrap::normal;
    Wrap backward = Wrap::normal;

    std::span<const std::uint8_t> search_text() const { return {text.data(), static_cast<std::size_t>(length)}; }
    std::span<const std::uint8_t> replacement_text() const {
        return {replacement.data(), static_cast<std::size_t>(replacement_length)};
    }
};

}  // namespace talvek
