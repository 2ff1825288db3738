#pragma once
// The words of the command language: the command table, the target words of m and c, and the
// change-all words. All three are searched by one rule (look_up_word).
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "files/print.hpp"

namespace talvek {

// Command codes: what the parser accepted and the main loop runs.
namespace command_code {
inline constexpr int none = 0;
inline constexpr int insert_after = 1;   // ia
inline constexpr int insert_before = 2;  // i
inline constexpr int delete_range = 3;   // d
inline constexpr int move_range = 4;     // m
inline constexpr int copy_range = 5;     // c
inline constexpr int next_changed = 6;   // t
inline constexpr int find_next = 7;      // f, fi
inline constexpr int find_first = 8;     // ff, ffi
inline constexpr int find_last = 9;      // fl, fli
// The print commands' codes are the print codes (files/print.hpp): what to do and which port.
}  // namespace command_code

// What may follow a command word.
enum class Operands : std::uint8_t { none, target_word, file_name, find_strings };

struct CommandEntry {
    std::string_view word;  // 1 to 3 lower-case letters
    std::uint8_t code = command_code::none;
    bool needs_text = false;  // refused when the text has no lines
    Operands operands = Operands::none;
    bool range = false;         // works on the marked range (d, m, c)
    bool ignores_case = false;  // the find variants fi, ffi, fli

    constexpr bool takes_operand() const { return operands != Operands::none; }
};

namespace detail {
constexpr std::uint8_t print_to(int what, int port) { return static_cast<std::uint8_t>(what | port); }
}  // namespace detail

// Searched in this order; the first entry whose word equals the typed word (folded to lower case) wins.
inline constexpr std::array<CommandEntry, 18> command_table{{
    {.word = "d", .code = command_code::delete_range, .needs_text = true, .range = true},
    {.word = "m", .code = command_code::move_range, .needs_text = true, .operands = Operands::target_word, .range = true},
    {.word = "i", .code = command_code::insert_before, .operands = Operands::file_name},
    {.word = "c", .code = command_code::copy_range, .needs_text = true, .operands = Operands::target_word, .range = true},
    {.word = "ia", .code = command_code::insert_after, .operands = Operands::file_name},
    {.word = "f", .code = command_code::find_next, .needs_text = true, .operands = Operands::find_strings},
    {.word = "t", .code = command_code::next_changed, .needs_text = true},
    {.word = "ff", .code = command_code::find_first, .needs_text = true, .operands = Operands::find_strings},
    {.word = "fl", .code = command_code::find_last, .needs_text = true, .operands = Operands::find_strings},
    {.word = "fi", .code = command_code::find_next, .needs_text = true, .operands = Operands::find_strings, .ignores_case = true},
    {.word = "ffi", .code = command_code::find_first, .needs_text = true, .operands = Operands::find_strings, .ignores_case = true},
    {.word = "fli", .code = command_code::find_last, .needs_text = true, .operands = Operands::find_strings, .ignores_case = true},
    {.word = "p1", .code = detail::print_to(print_code::print_lines, print_code::lpt1), .needs_text = true},
    {.word = "p2", .code = detail::print_to(print_code::print_lines, print_code::lpt2), .needs_text = true},
    {.word = "p3", .code = detail::print_to(print_code::print_lines, print_code::lpt3), .needs_text = true},
    {.word = "pf1", .code = detail::print_to(print_code::eject_page, print_code::lpt1)},
    {.word = "pf2", .code = detail::print_to(print_code::eject_page, print_code::lpt2)},
    {.word = "pf3", .code = detail::print_to(print_code::eject_page, print_code::lpt3)},
}};

struct TargetWord {
    std::string_view word;
    std::uint8_t offset;  // 0: after the current line, 1: before it
};
inline constexpr std::array<TargetWord, 2> target_words{{{"a", 0}, {"b", 1}}};

struct ChangeAllWord {
    std::string_view word;
};
inline constexpr std::array<ChangeAllWord, 2> change_all_words{{{"a"}, {"all"}}};

// A word read from the command text: where it starts and ends (end is one past its last character).
struct WordSpan {
    int start = 0;
    int end = 0;
};

// Skips blanks from `position`; the position is left on the first non-blank character (or at
// `end`). Reports whether a non-blank character follows.
bool skip_blanks(std::span<const std::uint8_t> text, int end, int& position);

// Reads the word at `position` (after skipping blanks): up to the next blank or `end`.
// The position is left after the word.
WordSpan read_word(std::span<const std::uint8_t> text, int end, int& position);

// True when the word, with A..Z folded to lower case, equals `candidate`; longer than three
// characters never matches.
bool word_matches(std::span<const std::uint8_t> text, WordSpan word, std::string_view candidate);

// Looks the word at `position` up in `table` (entries with a `word` member). Leaves the position
// after the word whether or not it is found; `word` receives where the word stood.
template <class Entry, std::size_t N>
std::optional<std::size_t> look_up_word(std::span<const std::uint8_t> text, int end, int& position,
                                        const std::array<Entry, N>& table, WordSpan& word) {
    word = read_word(text, end, position);
    for (std::size_t i = 0; i < N; ++i) {
        if (word_matches(text, word, table[i].word)) return i;
    }
    return std::nullopt;
}

// The line a bare line number goes to. `digits` holds only the digits typed. Five digits
// starting with 6..9, or six and more digits (leading zeros included), mean the last line; so
// does any value at or past it. 0 means line 1; with an empty text every number means line 0.
std::uint16_t line_number_target(std::span<const std::uint8_t> digits, std::uint16_t total_lines);

// The operands of the find commands: a search string, optionally a replacement string, then
// optionally a change-all word. Each string is either quoted (by " or ', running to the same
// character, which is consumed) or runs to the next blank (consumed) or the end of the text.
enum class OperandError : std::uint8_t {
    none,
    open_string,          // the field ends inside a quoted string (cursor on the opening quote)
    empty_search_string,  // two quotes with nothing between (cursor after the closing quote)
    raw_view_refusal,     // a replacement string in raw view (cursor after the search string)
    invalid_word,         // the word after the replacement is not a change-all word
    trailing_text,        // text after the change-all word
};

struct StringOperand {
    int start = 0;   // first character of the string itself (after an opening quote)
    int length = 0;
};

struct FindOperands {
    StringOperand search{};
    StringOperand replacement{};
    bool replacement_given = false;
    bool change_all = false;
};

struct FindOperandsParse {
    OperandError error = OperandError::none;
    int cursor = 0;  // where the parse stopped; on an error, where the cursor goes
    FindOperands operands{};
};

FindOperandsParse parse_find_operands(std::span<const std::uint8_t> text, int end, int position, bool raw_view);

}  // namespace talvek
