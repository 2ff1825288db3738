// The command field's editing keys on its text alone.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "editing/field_text.hpp"

namespace talvek {
namespace {

// Applies the command field's editing keys one at a time to a field built from a string and a
// cursor, then reads the result back as a string. Cursor positions count from 0, so 1 stands on
// the 'b' of "abc". The typing and deleting calls return false when the key can do nothing, and
// the tests check that result as well as the text left behind.
CommandField field_of(std::string_view text, int cursor) {
    CommandField field;
    std::copy(text.begin(), text.end(), field.text.begin());
    field.end = static_cast<int>(text.size());
    field_text::set_end_after_text(field);
    field.cursor = cursor;
    return field;
}

// Takes the field by value, so recomputing the end here cannot alter the field a test goes on
// using.
std::string text_of(CommandField field) {
    field_text::set_end_after_text(field);
    return std::string(field.text.begin(), field.text.begin() + field.end);
}

TEST(EditingFieldText, TypingBeyondTheTextPadsWithBlanks) {
    CommandField field = field_of("d", 5);
    EXPECT_TRUE(field_text::type_character(field, 'x', false));
    EXPECT_EQ(text_of(field), "d    x");
    field = field_of("d", 5);
    EXPECT_TRUE(field_text::type_character(field, 'x', true));
    EXPECT_EQ(text_of(field), "d    x");
}

TEST(EditingFieldText, InsertAndOvertype) {
    CommandField field = field_of("abc", 1);
    EXPECT_TRUE(field_text::type_character(field, 'x', true));
    EXPECT_EQ(text_of(field), "axbc");
    field = field_of("abc", 1);
    EXPECT_TRUE(field_text::type_character(field, 'x', false));
    EXPECT_EQ(text_of(field), "axc");
}

// 71 characters fill the field. An insert at index 10 would push the last one out, so it is
// refused and the text stays as it was; an overtype needs no room.
TEST(EditingFieldText, AFullFieldRefusesInsertButTakesOvertype) {
    const std::string full(71, 'a');
    CommandField field = field_of(full, 10);
    EXPECT_FALSE(field_text::type_character(field, 'x', true));
    EXPECT_EQ(text_of(field), full);
    EXPECT_TRUE(field_text::type_character(field, 'x', false));
    EXPECT_EQ(field.text[10], 'x');
}

TEST(EditingFieldText, BackspaceBlanksDelClosesUpF2Erases) {
    CommandField field = field_of("abc", 2);
    EXPECT_TRUE(field_text::backspace(field));
    EXPECT_EQ(field.cursor, 1);
    EXPECT_EQ(text_of(field), "a c");
    field = field_of("abc", 0);
    EXPECT_FALSE(field_text::backspace(field));

    field = field_of("abcd", 1);
    EXPECT_TRUE(field_text::delete_character(field));
    EXPECT_EQ(text_of(field), "acd");
    // Index 4 is just after the 'd', so there is nothing to pull left.
    field = field_of("abcd", 4);
    EXPECT_FALSE(field_text::delete_character(field));

    field = field_of("abcd", 2);
    EXPECT_TRUE(field_text::erase_to_end(field));
    EXPECT_EQ(text_of(field), "ab");
    field = field_of("abcd", 4);
    EXPECT_FALSE(field_text::erase_to_end(field));
}

TEST(EditingFieldText, HomeAndEndPositions) {
    EXPECT_EQ(field_text::home_position(field_of("   ab", 4)), 3);
    EXPECT_EQ(field_text::home_position(field_of("", 4)), 0);
    // 69 characters put the cursor just after the text, at index 69. 70 characters give 69 too,
    // now the last character itself, and 71 give 70, the last index.
    EXPECT_EQ(field_text::end_position(field_of(std::string(69, 'a'), 0)), 69);
    EXPECT_EQ(field_text::end_position(field_of(std::string(70, 'a'), 0)), 69);
    EXPECT_EQ(field_text::end_position(field_of(std::string(71, 'a'), 0)), 70);
}

TEST(EditingFieldText, LeftTrimMovesTheTextOverItsLeadingBlanks) {
    CommandField field = field_of("   12 x", 0);
    field_text::left_trim(field);
    EXPECT_EQ(text_of(field), "12 x");
    // Four characters remain of 71, so the other 67 must be blank; a shift that left its old tail
    // behind would fail here.
    EXPECT_EQ(std::string(field.text.begin() + 4, field.text.end()), std::string(67, ' '));
    field = field_of("ab", 0);
    field_text::left_trim(field);
    EXPECT_EQ(text_of(field), "ab");
}

}  // namespace
}  // namespace talvek
