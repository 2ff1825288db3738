// Edits of the working copy alone: typing, blanking, closing up, erasing, word starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "editing/line_text.hpp"

namespace talvek::editing {
namespace {

// Tests the edits of one line held in a fixed array with a separate text end, and the recorder
// that collects tab stops from the word starts of lines. Columns count from 1 while the array
// counts from 0, so column 2 is chars[1]. Each edit test builds a line from a string, applies an
// edit, and compares the return value and the text up to its end. After blanking or deleting a
// character the tests trim the text end before reading the text; erasing and typing are read
// directly.
WorkingCopy line_of(std::string_view text) {
    WorkingCopy line;
    line.chars.fill(' ');
    std::copy(text.begin(), text.end(), line.chars.begin());
    line.text_end = static_cast<int>(text.size());
    trim_text_end(line);
    return line;
}

std::string text_of(const WorkingCopy& line) {
    return std::string(line.chars.begin(), line.chars.begin() + line.text_end);
}

struct TypeCase {
    const char* name;
    const char* before;
    int column;
    char typed;
    bool insert;
    TypeResult result;
    std::string after;
};

// Typing a letter past the end fills the gap: column 40 on an empty line gives 39 blanks and then
// the letter. A blank typed there is reported as unchanged, in insert mode too, so the text does
// not grow by invisible characters.
TEST(EditingLineText, TypingCases) {
    const TypeCase cases[] = {
        {"overtype in the middle", "abc", 2, 'x', false, TypeResult::changed, "axc"},
        {"overtype with itself", "abc", 2, 'b', false, TypeResult::unchanged, "abc"},
        {"insert in the middle", "abc", 2, 'x', true, TypeResult::changed, "axbc"},
        {"insert at the end", "abc", 4, 'd', true, TypeResult::changed, "abcd"},
        {"letter past the end pads", "", 40, 'x', false, TypeResult::changed, std::string(39, ' ') + "x"},
        {"blank past the end changes nothing", "ab", 10, ' ', false, TypeResult::unchanged, "ab"},
        {"blank past the end in insert mode", "ab", 10, ' ', true, TypeResult::unchanged, "ab"},
        {"insert pads too", "d", 6, 'x', true, TypeResult::changed, "d    x"},
    };
    for (const TypeCase& c : cases) {
        WorkingCopy line = line_of(c.before);
        EXPECT_EQ(put_character(line, c.column, static_cast<std::uint8_t>(c.typed), c.insert, 1024), c.result) << c.name;
        EXPECT_EQ(text_of(line), c.after) << c.name;
    }
}

TEST(EditingLineText, AFullLineRefusesInsertButTakesOvertype) {
    const std::string full(1024, 'a');
    WorkingCopy line = line_of(full);
    // An insert would push the 1024th character off the line, so it is refused even at column 1
    // and nothing moves.
    EXPECT_EQ(put_character(line, 1, 'x', true, 1024), TypeResult::line_full);
    EXPECT_EQ(text_of(line), full);
    EXPECT_EQ(put_character(line, 1, 'x', false, 1024), TypeResult::changed);
    EXPECT_EQ(line.chars[0], 'x');
    EXPECT_EQ(line.text_end, 1024);
    // Column 1024 is the last one allowed and lands in chars[1023].
    EXPECT_EQ(put_character(line, 1024, 'z', false, 1024), TypeResult::changed);
    EXPECT_EQ(line.chars[1023], 'z');
}

TEST(EditingLineText, BackspaceBlankDeleteAndErase) {
    WorkingCopy line = line_of("abc");
    EXPECT_TRUE(blank_character(line, 3));
    // Blanking column 3 leaves a trailing blank; the trim brings the end back to 2, which is why
    // blanking column 3 again reports no change.
    trim_text_end(line);
    EXPECT_EQ(text_of(line), "ab");
    EXPECT_FALSE(blank_character(line, 3));

    line = line_of("abc");
    EXPECT_TRUE(blank_character(line, 1));
    trim_text_end(line);
    EXPECT_EQ(text_of(line), " bc");  // nothing closes up

    line = line_of("abcd");
    EXPECT_TRUE(delete_character(line, 2));
    trim_text_end(line);
    EXPECT_EQ(text_of(line), "acd");
    EXPECT_FALSE(delete_character(line, 4));

    line = line_of("abcd");
    EXPECT_FALSE(erase_from(line, 5));
    EXPECT_TRUE(erase_from(line, 3));
    EXPECT_EQ(text_of(line), "ab");
    EXPECT_TRUE(erase_from(line, 1));
    EXPECT_EQ(line.text_end, 0);
}

// The words start at columns 3, 7 and 13. A search that finds no word gives nullopt, whereas
// first_non_blank falls back to column 1 on an empty line.
TEST(EditingLineText, WordStarts) {
    const WorkingCopy line = line_of("  one two   three");
    EXPECT_EQ(first_non_blank(line), 3);
    EXPECT_EQ(first_non_blank(line_of("")), 1);
    EXPECT_EQ(next_word_start(line, 1), 3);
    EXPECT_EQ(next_word_start(line, 3), 7);
    EXPECT_EQ(next_word_start(line, 8), 13);
    EXPECT_EQ(next_word_start(line, 13), std::nullopt);  // the last word
    EXPECT_EQ(next_word_start(line, 30), std::nullopt);  // past the end
    EXPECT_EQ(word_start_left(line, 15), 13);             // inside a word: its start
    EXPECT_EQ(word_start_left(line, 13), 7);              // on a word's start: the previous word
    EXPECT_EQ(word_start_left(line, 11), 7);              // from blanks
    EXPECT_EQ(word_start_left(line, 3), std::nullopt);   // only blanks to the left
    EXPECT_EQ(word_start_left(line, 1), std::nullopt);
    EXPECT_EQ(word_start_left(line, 40), 13);             // past the end
    EXPECT_EQ(last_word_start(line), 13);
    EXPECT_EQ(last_word_start(line_of("")), std::nullopt);
}

// The span only points into the text, so the string must outlive its use.
std::span<const std::uint8_t> bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(EditingTabStops, NearestLineGivesAllItsWordStartsAndLinesFurtherUpOnlyMore) {
    std::array<std::uint16_t, 32> table{};
    // Filled with a value other than 0, so the zeros checked at the end must have been written by
    // the recorder.
    table.fill(99);
    TabStopRecorder stops(table);
    EXPECT_TRUE(stops.add_line(bytes("    ab c     d e f")));       // 5, 8, 14, 16, 18
    EXPECT_TRUE(stops.add_line(bytes("x   y              z    w")));  // only 20 and 25 are further right
    // The second line's words start at 1, 5, 20 and 25. The first line already reached 18, so only
    // 20 and 25 are added, which keeps the stops in rising order, and a 0 ends the list.
    const std::array<std::uint16_t, 8> expected{5, 8, 14, 16, 18, 20, 25, 0};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), table.begin()));
    EXPECT_EQ(table[31], 0);
}

TEST(EditingTabStops, AtMostThirtyStops) {
    std::array<std::uint16_t, 32> table{};
    TabStopRecorder stops(table);
    std::string many;
    for (int i = 0; i < 40; ++i) many += "a ";
    // The words start at 1, 3, 5 and so on, so the 30th stop is 2 * 29 + 1 = 59. The 31st does not
    // fit, false reports the full table, and the last two entries stay 0.
    EXPECT_FALSE(stops.add_line(bytes(many)));
    EXPECT_EQ(table[29], 59);
    EXPECT_EQ(table[30], 0);
    EXPECT_EQ(table[31], 0);
}

}  // namespace
}  // namespace talvek::editing
