/*
 * Works on a WorkingCopy through 1-based columns, with text_end as the column of the last
 * character in use and 0 for an empty line. The edits report whether they changed anything and
 * leave redrawing to the caller. Some of them leave blanks just before text_end, which
 * trim_text_end removes afterwards. TabStopRecorder keeps its count and its rightmost stop between
 * calls, so lines must be given to it nearest first.
 */
#include "editing/line_text.hpp"

#include <algorithm>

namespace talvek::editing {
namespace {

constexpr std::uint8_t blank = ' ';

std::uint8_t& at(WorkingCopy& line, int column) { return line.chars[static_cast<std::size_t>(column - 1)]; }
std::uint8_t at(const WorkingCopy& line, int column) { return line.chars[static_cast<std::size_t>(column - 1)]; }

bool inside_text(const WorkingCopy& line, int column) { return column >= 1 && column <= line.text_end; }

}  // namespace

void trim_text_end(WorkingCopy& line) {
    while (line.text_end > 0 && at(line, line.text_end) == blank) --line.text_end;
}

TypeResult put_character(WorkingCopy& line, int column, std::uint8_t character, bool insert, int max_length) {
    if (column < 1 || column > max_length) return TypeResult::unchanged;
    if (column > line.text_end) {
        // Tested before the padding, so that typing blanks past the end does not lengthen the
        // text.
        if (character == blank) return TypeResult::unchanged;
        // Pad: the text now ends just before the cursor.
        for (int c = line.text_end + 1; c < column; ++c) at(line, c) = blank;
        line.text_end = column - 1;
    }
    if (!insert) {
        if (at(line, column) == character) return TypeResult::unchanged;
        at(line, column) = character;
        line.text_end = std::max(line.text_end, column);
        return TypeResult::changed;
    }
    // Padding leaves text_end at column - 1, below max_length, so a full line is reported only
    // while the line is still untouched.
    if (line.text_end >= max_length) return TypeResult::line_full;
    auto first = line.chars.begin() + (column - 1);
    auto last = line.chars.begin() + line.text_end;
    // Copied from the back because the ranges overlap: inserting X at column 2 of "abc" shifts c,
    // then b, and gives "aXbc" with text_end 4.
    std::copy_backward(first, last, last + 1);
    at(line, column) = character;
    ++line.text_end;
    return TypeResult::changed;
}

bool blank_character(WorkingCopy& line, int column) {
    if (!inside_text(line, column)) return false;
    at(line, column) = blank;
    return true;
}

bool delete_character(WorkingCopy& line, int column) {
    if (!inside_text(line, column)) return false;
    auto first = line.chars.begin() + (column - 1);
    auto last = line.chars.begin() + line.text_end;
    std::copy(first + 1, last, first);
    // The last character would otherwise stand twice. text_end keeps its value, so "abc" without
    // its a is "bc" and a blank until the line is trimmed.
    at(line, line.text_end) = blank;
    return true;
}

bool erase_from(WorkingCopy& line, int column) {
    if (!inside_text(line, column)) return false;
    for (int c = column; c <= line.text_end; ++c) at(line, c) = blank;
    line.text_end = column - 1;
    return true;
}

int first_non_blank(const WorkingCopy& line) {
    for (int c = 1; c <= line.text_end; ++c)
        if (at(line, c) != blank) return c;
    return 1;
}

// Leaves the word under `column`, then the blanks after it: in "ab  cd" both column 1 and column 3
// lead to 5.
std::optional<int> next_word_start(const WorkingCopy& line, int column) {
    if (column < 1 || column > line.text_end) return std::nullopt;
    int c = column;
    while (c <= line.text_end && at(line, c) != blank) ++c;
    while (c <= line.text_end && at(line, c) == blank) ++c;
    if (c > line.text_end) return std::nullopt;
    return c;
}

std::optional<int> word_start_left(const WorkingCopy& line, int column) {
    // Starting one column to the left makes the first character of a word lead to the word before:
    // in "ab  cd", column 6 gives 5 and column 5 gives 1. The limit keeps the index inside the
    // array. text_end is not consulted, so characters beyond it must be blanks.
    int c = std::min(column, static_cast<int>(line.chars.size()) + 1) - 1;
    while (c >= 1 && at(line, c) == blank) --c;
    if (c < 1) return std::nullopt;
    while (c >= 1 && at(line, c) != blank) --c;
    return c + 1;
}

std::optional<int> last_word_start(const WorkingCopy& line) { return word_start_left(line, line.text_end + 1); }

TabStopRecorder::TabStopRecorder(std::span<std::uint16_t> table) : table_(table) {
    // The table belongs to the caller; places that receive no stop stay 0.
    std::fill(table_.begin(), table_.end(), 0);
}

bool TabStopRecorder::add_line(std::span<const std::uint8_t> characters) {
    const int limit = std::min(most_stops, static_cast<int>(table_.size()));
    for (std::size_t i = 0; i < characters.size(); ++i) {
        if (count_ >= limit) return false;
        const bool word_start = characters[i] != blank && (i == 0 || characters[i - 1] == blank);
        const int column = static_cast<int>(i) + 1;
        // Keeps the table ascending across lines: after stops 5 and 10, a line with word starts 1,
        // 5 and 12 adds only 12.
        if (word_start && column > last_) {
            table_[static_cast<std::size_t>(count_++)] = static_cast<std::uint16_t>(column);
            last_ = column;
        }
    }
    return count_ < limit;
}

}  // namespace talvek::editing
