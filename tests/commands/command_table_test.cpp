/*
 * Checks how a typed command is taken apart: finding a word in a table, the attributes the table
 * gives it, the line a typed number leads to, and the strings after a find command. Most checks
 * are rows of cases run through one shared body, so a new case is one more row. The look-up
 * answers in three ways at once, by the index it returns and by the position and the word span it
 * is handed, and the tests look at all of them.
 */
#include "commands/command_table.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace talvek {
namespace {

// The zero that ends a literal is not copied, so the size of the vector is the number of typed
// characters.
std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

struct LookUpCase {
    const char* typed;
    const char* found;  // nullptr: not a command
};

class CommandWords : public testing::TestWithParam<LookUpCase> {};

TEST_P(CommandWords, AreFoundByTheirLowerCaseForm) {
    const auto text = bytes(GetParam().typed);
    int position = 0;
    WordSpan word;
    const auto index = look_up_word(text, static_cast<int>(text.size()), position, command_table, word);
    if (GetParam().found == nullptr) {
        EXPECT_FALSE(index.has_value());
    } else {
        // This must stop the test, because the next line reads through the index.
        ASSERT_TRUE(index.has_value());
        EXPECT_EQ(command_table[*index].word, GetParam().found);
    }
}

// A word is looked up whole: "d5", "ffix" and "pf" are refused although "d", "ffi" and "pf1" are
// commands, while anything after a blank is left alone, as in "ia x".
INSTANTIATE_TEST_SUITE_P(Table, CommandWords,
                         testing::Values(LookUpCase{"d", "d"}, LookUpCase{"D", "d"}, LookUpCase{"m a", "m"},
                                         LookUpCase{"IA", "ia"}, LookUpCase{"ia x", "ia"}, LookUpCase{"FFI", "ffi"},
                                         LookUpCase{"fLi 'x'", "fli"}, LookUpCase{"Pf2", "pf2"},
                                         LookUpCase{"p3", "p3"}, LookUpCase{"t", "t"}, LookUpCase{"d5", nullptr},
                                         LookUpCase{"ffff", nullptr}, LookUpCase{"ffix", nullptr},
                                         LookUpCase{"p4", nullptr}, LookUpCase{"x", nullptr},
                                         LookUpCase{"f1", nullptr}, LookUpCase{"pf", nullptr}));

TEST(CommandTable, HoldsTheEighteenWordsWithTheirCodesAndAttributes) {
    struct Expected {
        const char* word;
        int code;
        bool needs_text, operand, range, ignores_case;
    };
    // The words ending in i share the code of f, ff or fl and differ from them only in
    // ignores_case. The last digit of the p and pf codes goes 1, 2, 4 and not 1, 2, 3.
    constexpr Expected expected[] = {
        {"d", 3, true, false, true, false},     {"m", 4, true, true, true, false},
        {"i", 2, false, true, false, false},    {"c", 5, true, true, true, false},
        {"ia", 1, false, true, false, false},   {"f", 7, true, true, false, false},
        {"t", 6, true, false, false, false},    {"ff", 8, true, true, false, false},
        {"fl", 9, true, true, false, false},    {"fi", 7, true, true, false, true},
        {"ffi", 8, true, true, false, true},    {"fli", 9, true, true, false, true},
        {"p1", 0x21, true, false, false, false}, {"p2", 0x22, true, false, false, false},
        {"p3", 0x24, true, false, false, false}, {"pf1", 0x41, false, false, false, false},
        {"pf2", 0x42, false, false, false, false}, {"pf3", 0x44, false, false, false, false},
    };
    // The sizes are compared first, and a difference ends the test, because the loop indexes both
    // arrays alike. The order of the table is thereby fixed too.
    ASSERT_EQ(std::size(expected), command_table.size());
    for (std::size_t i = 0; i < command_table.size(); ++i) {
        SCOPED_TRACE(expected[i].word);
        EXPECT_EQ(command_table[i].word, expected[i].word);
        EXPECT_EQ(command_table[i].code, expected[i].code);
        EXPECT_EQ(command_table[i].needs_text, expected[i].needs_text);
        EXPECT_EQ(command_table[i].takes_operand(), expected[i].operand);
        EXPECT_EQ(command_table[i].range, expected[i].range);
        EXPECT_EQ(command_table[i].ignores_case, expected[i].ignores_case);
    }
}

TEST(TargetWords, AfterIsOffsetZeroAndBeforeIsOne) {
    // The capital B shows that this table is also searched without regard to case.
    for (const auto& [typed, offset] : {std::pair{"a", 0}, std::pair{"B", 1}}) {
        const auto text = bytes(typed);
        int position = 0;
        WordSpan word;
        const auto index = look_up_word(text, 1, position, target_words, word);
        ASSERT_TRUE(index.has_value()) << typed;
        EXPECT_EQ(target_words[*index].offset, offset);
    }
}

TEST(WordLookUp, LeavesThePositionAfterTheWordAndNamesWhereItStood) {
    const auto text = bytes("m   xy  b");
    // The look-up starts on the blanks after "m" and skips them. The word "xy" at 4 and 5 is no
    // target, yet its start is reported and the position moves on to 6, from where the second call
    // finds "b" and stops at 9, the end of the text.
    int position = 1;
    WordSpan word;
    EXPECT_FALSE(look_up_word(text, static_cast<int>(text.size()), position, target_words, word).has_value());
    EXPECT_EQ(word.start, 4);
    EXPECT_EQ(position, 6);
    EXPECT_TRUE(look_up_word(text, static_cast<int>(text.size()), position, target_words, word).has_value());
    EXPECT_EQ(position, 9);
}

struct LineNumberCase {
    const char* digits;
    std::uint16_t total;
    std::uint16_t line;
};

class LineNumbers : public testing::TestWithParam<LineNumberCase> {};

TEST_P(LineNumbers, GoToTheLineTheRulesGive) {
    const auto digits = bytes(GetParam().digits);
    EXPECT_EQ(line_number_target(digits, GetParam().total), GetParam().line) << GetParam().digits;
}

INSTANTIATE_TEST_SUITE_P(
    Table, LineNumbers,
    testing::Values(LineNumberCase{"12", 100, 12}, LineNumberCase{"0", 100, 1}, LineNumberCase{"000", 100, 1},
                    LineNumberCase{"1", 100, 1}, LineNumberCase{"99", 100, 99}, LineNumberCase{"100", 100, 100},
                    LineNumberCase{"150", 100, 100}, LineNumberCase{"00012", 100, 12},
                    LineNumberCase{"59999", 60001, 59999}, LineNumberCase{"55555", 60001, 55555},
                    LineNumberCase{"60000", 60001, 60001}, LineNumberCase{"60000", 100, 100},
                    LineNumberCase{"99999", 60001, 60001}, LineNumberCase{"000012", 100, 100},
                    LineNumberCase{"123456", 60001, 60001}, LineNumberCase{"0000000000", 5, 5},
                    LineNumberCase{"12", 0, 0}, LineNumberCase{"0", 0, 0}, LineNumberCase{"99999", 0, 0}));

struct OperandCase {
    const char* text;  // the whole command text; the operands start after the first word
    bool raw_view;
    OperandError error;
    // Where parsing stopped: the end of the operands when all went well, otherwise the place of
    // the error, such as the opening quote of a string left open.
    int cursor;
    const char* search;
    const char* replacement;  // nullptr: none given
    bool change_all;
};

class FindOperandParsing : public testing::TestWithParam<OperandCase> {};

TEST_P(FindOperandParsing, ReadsStringsAndTheChangeAllWord) {
    const OperandCase& c = GetParam();
    const auto text = bytes(c.text);
    // Every row needs a blank after its command word, since that is where the operands are taken
    // to start.
    const int after_word = static_cast<int>(std::string_view(c.text).find(' '));
    const auto parse = parse_find_operands(text, static_cast<int>(text.size()), after_word, c.raw_view);
    EXPECT_EQ(parse.error, c.error);
    EXPECT_EQ(parse.cursor, c.cursor);
    // After an error only the code and the cursor count; the strings in those rows are
    // placeholders.
    if (c.error != OperandError::none) return;
    // The offsets count from the start of the whole command text, not from the first operand.
    auto piece = [&](StringOperand s) {
        return std::string(text.begin() + s.start, text.begin() + s.start + s.length);
    };
    EXPECT_EQ(piece(parse.operands.search), c.search);
    // An empty string in quotes is a replacement that was given, with length 0, and differs from
    // none at all.
    EXPECT_EQ(parse.operands.replacement_given, c.replacement != nullptr);
    if (c.replacement != nullptr) {
        EXPECT_EQ(piece(parse.operands.replacement), c.replacement);
    }
    EXPECT_EQ(parse.operands.change_all, c.change_all);
}

// A closing quote ends a string by itself, so "abc"def holds two strings without a blank between
// them. In the raw view a search string alone is accepted, but a second string is refused, with
// the cursor at 7, right after the closing quote of the first.
INSTANTIATE_TEST_SUITE_P(
    Table, FindOperandParsing,
    testing::Values(
        OperandCase{"f abc", false, OperandError::none, 5, "abc", nullptr, false},
        OperandCase{"ff \"a b\"", false, OperandError::none, 8, "a b", nullptr, false},
        OperandCase{"f 'say \"hi\"' \"\"", false, OperandError::none, 15, "say \"hi\"", "", false},
        OperandCase{"f \"abc\"def", false, OperandError::none, 10, "abc", "def", false},
        OperandCase{"f abc def", false, OperandError::none, 9, "abc", "def", false},
        OperandCase{"f abc def a", false, OperandError::none, 11, "abc", "def", true},
        OperandCase{"fi abc def ALL", false, OperandError::none, 14, "abc", "def", true},
        OperandCase{"f \"abc", false, OperandError::open_string, 2, "", nullptr, false},
        OperandCase{"f abc 'de", false, OperandError::open_string, 6, "", nullptr, false},
        OperandCase{"f \"\"", false, OperandError::empty_search_string, 4, "", nullptr, false},
        OperandCase{"f abc def x", false, OperandError::invalid_word, 10, "", nullptr, false},
        OperandCase{"f abc def alls", false, OperandError::invalid_word, 10, "", nullptr, false},
        OperandCase{"f abc def a z", false, OperandError::trailing_text, 12, "", nullptr, false},
        OperandCase{"f abc", true, OperandError::none, 5, "abc", nullptr, false},
        OperandCase{"f \"abc\" def", true, OperandError::raw_view_refusal, 7, "", nullptr, false}));

}  // namespace
}  // namespace talvek
