// The matching rules of the find: both case forms, occurrences wholly within the line, the quick
// scan over stored text, and the substitutions of change all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/find.hpp"

namespace talvek {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view text) { return {text.begin(), text.end()}; }
std::span<const std::uint8_t> span_of(const Bytes& bytes) { return {bytes.data(), bytes.size()}; }

SearchState search_for(std::string_view text, bool ignore_case = false, std::string_view replacement = {}) {
    SearchState search;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        search.text[i] = c;
        search.swapped[i] = ignore_case ? swap_letter_case(c) : c;
    }
    search.length = static_cast<int>(text.size());
    search.ignores_case = ignore_case;
    std::copy(replacement.begin(), replacement.end(), search.replacement.begin());
    search.replacement_length = static_cast<int>(replacement.size());
    search.replacement_given = true;
    return search;
}

TEST(FindMatch, OnlyLettersSwapCase) {
    EXPECT_EQ(swap_letter_case('a'), 'A');
    EXPECT_EQ(swap_letter_case('Z'), 'z');
    for (const int c : {0x40, 0x5B, 0x60, 0x7B, 0x31, 0x20, 0x82, 0x90, 0xE1, 0x0C}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(swap_letter_case(static_cast<std::uint8_t>(c)), c);
    }
}

TEST(FindMatch, OccurrencesLieWhollyWithinTheLine) {
    const Bytes line = bytes_of("abcab");
    const SearchState search = search_for("ab");
    EXPECT_EQ(first_occurrence(span_of(line), 1, search), 1);
    EXPECT_EQ(first_occurrence(span_of(line), 2, search), 4);
    EXPECT_EQ(first_occurrence(span_of(line), 5, search), std::nullopt) << "b alone at the end";
    EXPECT_EQ(last_occurrence(span_of(line), 99, search), 4);
    EXPECT_EQ(last_occurrence(span_of(line), 3, search), 1);
    EXPECT_EQ(last_occurrence(span_of(line), 0, search), std::nullopt);
    EXPECT_FALSE(matches_at(span_of(line), 0, search));
}

TEST(FindMatch, IgnoringCaseMatchesEveryMixOfCases) {
    const SearchState search = search_for("aBc", true);
    for (const char* text : {"abc", "ABC", "aBc", "AbC"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(matches_at(span_of(bytes_of(text)), 1, search));
    }
    const SearchState exact = search_for("aBc");
    EXPECT_FALSE(matches_at(span_of(bytes_of("abc")), 1, exact));
    EXPECT_TRUE(matches_at(span_of(bytes_of("aBc")), 1, exact));
}

// A line's text in a text block of its own, as the line store keeps it.
struct StoredLine {
    std::vector<std::uint8_t> block;
    TextBlocks blocks{};

    explicit StoredLine(std::string_view text) : block(2 * text.size() + 8, 0) {
        const Bytes characters = bytes_of(text);
        const std::size_t written = encode_text(without_trailing_blanks(span_of(characters)), block);
        block[written] = stored::end_mark;
        blocks[1] = std::span<std::uint8_t>(block);
    }
    StoredTextReader reader() const { return StoredTextReader(blocks, 1, 0); }
};

struct QuickScanCase {
    std::string line;
    std::string search;
    bool ignore_case;
};

class QuickScan : public testing::TestWithParam<QuickScanCase> {};

// The quick scan may let a line through that holds nothing, but never skips one that does.
TEST_P(QuickScan, NeverSkipsALineThatHoldsAnOccurrence) {
    const QuickScanCase& c = GetParam();
    const SearchState search = search_for(c.search, c.ignore_case);
    const StoredLine stored(c.line);
    const bool holds = first_occurrence(span_of(bytes_of(c.line)), 1, search).has_value();
    if (holds) {
        EXPECT_TRUE(line_may_hold(stored.reader(), search));
    } else {
        // Nothing to find: only a line with the first character somewhere may pass.
        const bool first_there = c.line.find(c.search[0]) != std::string::npos ||
                                 c.line.find(static_cast<char>(search.swapped[0])) != std::string::npos;
        EXPECT_EQ(line_may_hold(stored.reader(), search), first_there);
    }
}

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

INSTANTIATE_TEST_SUITE_P(
    Lines, QuickScan,
    testing::Values(QuickScanCase{"q" + blanks(129) + "x", "   x", false},
                    QuickScanCase{"q" + blanks(127) + "x", "  x", false},
                    QuickScanCase{blanks(300) + "z", " z", false},
                    QuickScanCase{"q" + blanks(127) + "x", "q ", false},
                    QuickScanCase{"caf\x82 \x90t\x82", "\x90t", false},
                    QuickScanCase{"one\x01two\x03", "\x01t", false},
                    QuickScanCase{"Hello", "hel", true},
                    QuickScanCase{"Hello", "hel", false},
                    QuickScanCase{"no such text", "xyz", false},
                    QuickScanCase{"", "a", false}));

struct SubstitutionCase {
    std::string line;
    std::string search;
    std::string replacement;
    bool ignore_case;
    int substitutions;
    std::string result;
};

class Substitution : public testing::TestWithParam<SubstitutionCase> {};

TEST_P(Substitution, ReplacesEachOccurrenceAndSkipsOverTheReplacement) {
    const SubstitutionCase& c = GetParam();
    const SearchState search = search_for(c.search, c.ignore_case, c.replacement);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(substitution_room(longest_text_line)));
    const LineSubstitution result = substitute_line(span_of(bytes_of(c.line)), search, longest_text_line, out);
    EXPECT_EQ(result.substitutions, c.substitutions);
    EXPECT_FALSE(result.too_long);
    EXPECT_EQ(std::string(out.begin(), out.begin() + result.length), c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Substitution,
    testing::Values(SubstitutionCase{"aaaa", "aa", "b", false, 2, "bb"},
                    SubstitutionCase{"abab", "ab", "abab", false, 2, "abababab"},
                    SubstitutionCase{"x, y, z", ", ", "", false, 2, "xyz"},
                    SubstitutionCase{"Cat cAT", "cat", "dog", true, 2, "dog dog"},
                    SubstitutionCase{"Cat cAT", "cat", "dog", false, 0, "Cat cAT"},
                    SubstitutionCase{"\x82\x82", "\x82", "e", false, 2, "ee"}));

TEST(Substitution, ALineThatWouldGrowPastTheLongestIsLeftAsItWas) {
    const std::string line = std::string(1020, 'x') + "abab";
    const SearchState search = search_for("ab", false, "abc");
    std::vector<std::uint8_t> out(static_cast<std::size_t>(substitution_room(longest_text_line)));
    EXPECT_TRUE(substitute_line(span_of(bytes_of(line)), search, longest_text_line, out).too_long);
    const SearchState one_more = search_for("abab", false, "ababc");  // 1,025
    EXPECT_TRUE(substitute_line(span_of(bytes_of(line)), one_more, longest_text_line, out).too_long);
    const SearchState same_length = search_for("abab", false, "cdcd");
    const LineSubstitution fits = substitute_line(span_of(bytes_of(line)), same_length, longest_text_line, out);
    EXPECT_FALSE(fits.too_long);
    EXPECT_EQ(fits.length, 1024);
}

TEST(Substitution, EveryOneCharacterOccurrenceGrowingToTheLongestReplacementStaysInItsRoom) {
    const std::string line(1024, 'a');
    const SearchState search = search_for("a", false, std::string(longest_replacement, 'b'));
    std::vector<std::uint8_t> out(static_cast<std::size_t>(substitution_room(longest_text_line)));
    EXPECT_TRUE(substitute_line(span_of(bytes_of(line)), search, longest_text_line, out).too_long);
}

TEST(FindMatch, SameStringsOnlyForAnExactFindWithAnEqualReplacement) {
    EXPECT_TRUE(same_strings(search_for("ab", false, "ab")));
    EXPECT_FALSE(same_strings(search_for("ab", true, "ab")));
    EXPECT_FALSE(same_strings(search_for("ab", false, "aB")));
    EXPECT_FALSE(same_strings(search_for("ab", false, "abc")));
}

}  // namespace
}  // namespace talvek
