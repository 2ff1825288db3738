// The matching rules of the find: both case forms, occurrences wholly within the line, the quick
// scan over stored text, and the substitutions of change all.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "commands/find.hpp"
#include "support/search_state.hpp"
#include "text/store_fixture.hpp"
#include "text/stored_form.hpp"

namespace talvek {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view text) { return {text.begin(), text.end()}; }
// The span only looks into the vector. Handing it a temporary works within a single call, as the
// tests below do, but such a span must not be kept in a variable.
std::span<const std::uint8_t> span_of(const Bytes& bytes) { return {bytes.data(), bytes.size()}; }

TEST(FindMatch, OnlyLettersSwapCase) {
    EXPECT_EQ(swap_letter_case('a'), 'A');
    EXPECT_EQ(swap_letter_case('Z'), 'z');
    // The first four values are the neighbours of A to Z and a to z on either side, where a range
    // wrong by one would show. The values above 7Fh stay as they are even where the code page has
    // a letter there.
    for (const int c : {0x40, 0x5B, 0x60, 0x7B, 0x31, 0x20, 0x82, 0x90, 0xE1, 0x0C}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(swap_letter_case(static_cast<std::uint8_t>(c)), c);
    }
}

TEST(FindMatch, OccurrencesLieWhollyWithinTheLine) {
    // Columns count from 1, so "ab" stands at 1 and 4. The backward search takes the last
    // occurrence that starts at or before the given column: from 3 it finds 1, and a column far
    // past the end such as 99 serves as the end of the line. Column 0 lies before the line and
    // matches nothing.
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

// Each character may match in either case on its own, so the line need not be wholly in the case
// of the search string or wholly in the opposite one.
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

// A line's text in a text block of its own, as the line store keeps it (without its trailing
// blanks), with stale bytes after its end mark (a short end or spare bytes) that belong to no
// text.
struct StoredLine {
    std::vector<std::uint8_t> block;
    ReadOnlyTextBlocks blocks{};

    // The room allows two bytes for each character, as an escaped one takes, and a few more for
    // the end mark.
    explicit StoredLine(std::string_view text, std::string_view after_end = "xyzXYZ \x82") : block(2 * text.size() + 8, 0) {
        const Bytes characters = bytes_of(text);
        const std::size_t written = encode_text(without_trailing_blanks(span_of(characters)), block);
        block[written] = stored::end_mark;
        // The block is cut right after the end mark so that the stale bytes follow it directly. A
        // scan that ran past the mark would meet them at once and let lines through that hold
        // nothing.
        block.resize(written + 1);
        block.insert(block.end(), after_end.begin(), after_end.end());
        // The view is taken last, since resizing or inserting may move the bytes. For the same
        // reason a StoredLine should not be copied: the view in the copy would still point into
        // the first one's block.
        blocks[1] = std::span<const std::uint8_t>(block);
    }
    bool scan_passes(const SearchState& search) const { return quick_scan(search).may_hold(blocks, 1, 0); }
};

// The line as the store gives it back.
std::string_view stored_text(std::string_view line) {
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    // A line of blanks alone comes back empty, so a search for blanks has no occurrence in it.
    return line;
}

// Whether the line holds none of the search string's characters: for a character stored
// escaped, no escaped character at all (the scan looks for the escape byte); for a blank, no
// character stored as a byte that could be a run of blanks either.
bool holds_none_of(std::string_view line, const SearchState& search) {
    const bool any_escaped = std::any_of(line.begin(), line.end(), [](char c) { return needs_escape(static_cast<std::uint8_t>(c)); });
    const bool any_high = std::any_of(line.begin(), line.end(), [](char c) { return static_cast<std::uint8_t>(c) > 0x80; });
    for (int k = 0; k < search.length; ++k) {
        // Both case forms are looked at even for an exact find. This can only make the answer
        // false more often, and then the callers do not ask the scan to skip the line.
        for (const std::uint8_t c : {search.text[static_cast<std::size_t>(k)], search.swapped[static_cast<std::size_t>(k)]}) {
            if (needs_escape(c) ? any_escaped : line.find(static_cast<char>(c)) != std::string_view::npos) return false;
            if (c == ' ' && any_high) return false;
        }
    }
    return true;
}

struct QuickScanCase {
    std::string line;
    std::string search;
    bool ignore_case;
};

class QuickScan : public testing::TestWithParam<QuickScanCase> {};

// The quick scan may let a line through that holds nothing, but never skips one that does; a
// line with none of the search string's characters it skips.
TEST_P(QuickScan, NeverSkipsALineThatHoldsAnOccurrence) {
    const QuickScanCase& c = GetParam();
    const SearchState search = search_for(c.search, c.ignore_case);
    const StoredLine stored(c.line);
    if (first_occurrence(span_of(bytes_of(stored_text(c.line))), 1, search)) {
        EXPECT_TRUE(stored.scan_passes(search));
    } else if (holds_none_of(c.line, search)) {
        // Between the two branches lies a case with no expectation: "Hello" holds the e and l of
        // "hel" but no exact occurrence, and there the scan may answer either way.
        EXPECT_FALSE(stored.scan_passes(search));
    }
}

// Random lines of letters in both cases, blanks alone and in runs of every length, characters
// that are stored escaped, and search strings cut from them (with their case changed).
TEST(QuickScanRandom, NeverSkipsALineThatHoldsAnOccurrenceWhateverItsStoredForm) {
    // The fixed seed gives the same lines on every run, so the round number in a failure message
    // is enough to find the case again.
    std::mt19937 random(11);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    constexpr std::string_view pieces[] = {"a", "B", "e", "x", "Q", " ", "  ", "\x82", "\xFF", "\x01", "\x03", "\x04", "(", ";"};
    for (int round = 0; round < 3000; ++round) {
        std::string line;
        for (std::size_t n = pick(30); n > 0; --n) {
            // Runs of up to 300 blanks are longer than the 127 values that a byte above 80h can
            // take, so some runs need several bytes in the stored form.
            if (pick(12) == 0) line += std::string(1 + pick(300), ' ');
            else line += pieces[pick(std::size(pieces))];
        }
        if (line.size() > static_cast<std::size_t>(longest_text_line)) line.resize(static_cast<std::size_t>(longest_text_line));
        std::string search;
        if (!line.empty() && pick(4) != 0) {
            const std::size_t start = pick(line.size());
            // The piece is 1 to 8 characters long and never reaches past the end of the line. It
            // may still have no occurrence, when it takes in blanks at the end that the stored
            // form drops.
            search = line.substr(start, 1 + pick(std::min<std::size_t>(line.size() - start, 8)));
        } else {
            for (std::size_t n = 1 + pick(3); n > 0; --n) search += pieces[pick(std::size(pieces))];
        }
        search.resize(std::min<std::size_t>(search.size(), longest_search_string));
        const bool ignore_case = pick(2) == 0;
        if (ignore_case && pick(2) == 0) {
            // The search string now has the opposite case of the piece it was cut from, and must
            // still be found because case is ignored.
            for (char& c : search) c = static_cast<char>(swap_letter_case(static_cast<std::uint8_t>(c)));
        }
        SCOPED_TRACE(testing::Message() << "round " << round << ": \"" << search << "\" in \"" << line << "\"");
        const SearchState wanted = search_for(search, ignore_case);
        const StoredLine stored(line);
        const bool holds = first_occurrence(span_of(bytes_of(stored_text(line))), 1, wanted).has_value();
        if (holds) {
            ASSERT_TRUE(stored.scan_passes(wanted));
        } else if (holds_none_of(line, wanted)) {
            ASSERT_FALSE(stored.scan_passes(wanted));
        }
        // A string of characters stored as they are is checked whole where it stands.
        const auto as_stored = [](char c) { return c != ' ' && !needs_escape(static_cast<std::uint8_t>(c)); };
        if (std::all_of(search.begin(), search.end(), as_stored)) {
            // For such strings the scan must be right in both directions. Strings with a blank or
            // an escaped character are left out, because those are not stored as the plain byte
            // that is searched for.
            ASSERT_EQ(stored.scan_passes(wanted), holds);
        }
    }
}

// Filler bytes (80h) may stand between the characters of stored text, and a continuation link
// carries the text on elsewhere: neither may hide an occurrence.
TEST(QuickScanStoredBytes, FillersAndLinksDoNotHideAnOccurrence) {
    const SearchState search = search_for("abc");
    // The second block supplies the "c" that completes an occurrence begun in the first. Both
    // vectors live until the scan has answered, so the views into them hold.
    const auto passes = [&](std::vector<std::uint8_t> block) {
        ReadOnlyTextBlocks blocks{};
        std::vector<std::uint8_t> other_block = {'c', 'x', stored::end_mark, 0, 0, 0};
        blocks[1] = std::span<const std::uint8_t>(block);
        blocks[2] = std::span<const std::uint8_t>(other_block);
        return quick_scan(search).may_hold(blocks, 1, 0);
    };
    EXPECT_TRUE(passes({'x', 'a', 'b', stored::nothing, 'c', stored::end_mark, 0, 0, 0}));
    // The line ends its first part with "ab" and the link leads to the start of block 2, so the
    // match has to be carried across the link.
    EXPECT_TRUE(passes({'x', 'a', 'b', stored::link, 2, 0, 0}));
    EXPECT_TRUE(passes({'a', 'b', 'c', stored::end_mark, 0, 0, 0}));
    // The complete "abc" stands only after the end mark, where it belongs to no text.
    EXPECT_FALSE(passes({'a', 'b', 'x', 'c', stored::end_mark, 'a', 'b', 'c'}));
    // A run of blanks is part of the text, unlike a filler, so it does separate "ab" from "c". A
    // short end stops the text just as an end mark does.
    EXPECT_FALSE(passes({'a', 'b', run_byte(3), 'c', stored::short_end, 'a', 'b', 'c', stored::end_mark}));
    // Text that runs off its block ends there.
    EXPECT_FALSE(passes({'x', 'a', 'b'}));
}

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The runs of 127 and 129 blanks lie on both sides of what one run byte can count, so wanted
// blanks may be spread over two stored units. Where the wanted blanks stand only at the end of the
// line, there is no occurrence, but the line does hold a blank, so either answer of the scan is
// accepted.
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
                    QuickScanCase{"no such text", "XYZ", true},
                    QuickScanCase{"a" + blanks(40), "a ", false},
                    QuickScanCase{"int main(void)", "MAIN(", true},
                    QuickScanCase{"   \xFF\xFE", "\xFE", false},
                    QuickScanCase{"    ", "  ", false},
                    QuickScanCase{"x    ", "  ", false},
                    QuickScanCase{"", "a", false}));

// The sweep over a store passes over lines by where their texts lie in the blocks. After changes
// (texts continued elsewhere, shortened ones with their old characters left behind them) and
// reorderings, the lines it stops at are exactly those that the scan of each line on its own
// lets through, and these hold every occurrence.
TEST(QuickScanStore, StopsAtTheLinesThatTheScanOfEachLineLetsThrough) {
    std::mt19937 random(20261225);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    constexpr std::string_view pieces[] = {"ab", "abc", "x", "B", " ", "   ", "\xE9", "c", "bca", "\x01", "count"};
    const auto random_text = [&] {
        std::string text;
        // About one line in four is empty, so that the sweep also has to pass over lines without
        // any text.
        for (std::size_t n = pick(4) == 0 ? 0 : pick(25); n > 0; --n) {
            if (pick(20) == 0) text += std::string(1 + pick(200), ' ');
            text += pieces[pick(std::size(pieces))];
        }
        text.resize(std::min<std::size_t>(text.size(), longest_text_line));
        return text;
    };
    for (int round = 0; round < 30; ++round) {
        test::StoreOnMemory s;
        std::vector<std::string> lines(round == 0 ? 8300 : 1 + pick(600));  // the first past one table block
        for (auto& line : lines) line = random_text();
        s.load(lines);
        const auto entries = static_cast<std::size_t>(s.store.entry_count());
        for (std::size_t n = pick(400); n > 0; --n) {
            const std::size_t end = 1 + pick(entries);
            const std::size_t count = 1 + pick(end);
            if (pick(2) == 0) {
                ASSERT_EQ(s.replace(static_cast<std::uint16_t>(1 + pick(entries)), random_text()), StoreFailure::none);
            } else {
                // The arguments always describe a range that exists: count lines ending at end,
                // and a first line no later than the start of those. With end 10 and count 3 the
                // first argument lies between 1 and 8.
                s.store.bring_back_tail(static_cast<std::uint16_t>(1 + pick(end - count + 1)),
                                        static_cast<std::uint16_t>(count), static_cast<std::uint16_t>(end));
            }
        }
        // Fetched after the last change; the queries below only read the store, so the same blocks
        // serve all of them.
        const ReadOnlyTextBlocks& blocks = s.store.readable_blocks();
        for (int query = 0; query < 20; ++query) {
            std::string text;
            for (std::size_t n = 1 + pick(3); n > 0; --n) text += pieces[pick(std::size(pieces))];
            const SearchState search = search_for(text.substr(0, std::min<std::size_t>(text.size(), longest_search_string)),
                                                  pick(2) == 0);
            const StoredSearchScan scan = quick_scan(search, &blocks);
            const std::size_t first = 1 + pick(entries);
            // The range may reach past the last line of the store, where the sweep has to stop by
            // itself. The limit keeps the number within 16 bits for the call.
            const std::size_t last = std::min<std::size_t>(first + pick(entries + 10), 0xFFFF);
            SCOPED_TRACE(testing::Message() << "round " << round << ", \"" << text << "\" in lines " << first << " to " << last);
            std::vector<std::uint16_t> expected;
            std::vector<std::uint16_t> found;
            for (std::size_t line = first; line <= std::min(last, entries); ++line) {
                const auto number = static_cast<std::uint16_t>(line);
                // The list to compare with is built from the scan's answer for each line alone,
                // not from true occurrences, since the scan may let through lines that hold none.
                if (scan.line_may_hold(s.store, blocks, number)) expected.push_back(number);
                std::array<std::uint8_t, longest_text_line> characters{};
                const int length = s.store.fetch_line(number, characters);
                // The line is decoded and searched directly as an independent check: whatever is
                // found here the scan must not have ruled out.
                if (first_occurrence(std::span(characters).first(static_cast<std::size_t>(length)), 1, search)) {
                    ASSERT_TRUE(scan.line_may_hold(s.store, blocks, number)) << line;
                }
            }
            for (std::size_t line = first;; ++line) {
                // Each answer becomes the new line, and the step of the loop goes on one past it,
                // so no line is reported twice. Zero means that no further line qualifies; after a
                // hit on the last line the next call starts beyond the range and has to answer
                // zero too.
                line = scan.first_line_that_may_hold(s.store, blocks, static_cast<std::uint16_t>(line),
                                                     static_cast<std::uint16_t>(last));
                if (line == 0) break;
                found.push_back(static_cast<std::uint16_t>(line));
            }
            ASSERT_EQ(found, expected);
        }
    }
}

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
    // The room is larger than a line, since a result may grow past the longest line before it is
    // given up. Only the first result.length bytes are the new text.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(substitution_room(longest_text_line)));
    const LineSubstitution result = substitute_line(span_of(bytes_of(c.line)), search, longest_text_line, out);
    EXPECT_EQ(result.substitutions, c.substitutions);
    EXPECT_FALSE(result.too_long);
    EXPECT_EQ(std::string(out.begin(), out.begin() + result.length), c.result);
}

// Occurrences do not overlap: "aaaa" holds "aa" twice, at 1 and 3. The search goes on after the
// text it replaced, so "abab" put in for "ab" is not searched again and two substitutions give
// eight characters. An empty replacement removes the occurrence.
INSTANTIATE_TEST_SUITE_P(
    Lines, Substitution,
    testing::Values(SubstitutionCase{"aaaa", "aa", "b", false, 2, "bb"},
                    SubstitutionCase{"abab", "ab", "abab", false, 2, "abababab"},
                    SubstitutionCase{"x, y, z", ", ", "", false, 2, "xyz"},
                    SubstitutionCase{"Cat cAT", "cat", "dog", true, 2, "dog dog"},
                    SubstitutionCase{"Cat cAT", "cat", "dog", false, 0, "Cat cAT"},
                    SubstitutionCase{"\x82\x82", "\x82", "e", false, 2, "ee"}));

TEST(Substitution, ALineThatWouldGrowPastTheLongestIsLeftAsItWas) {
    // The line has exactly 1,024 characters, the longest allowed. Two replacements that grow by
    // one each would make 1,026, a single one 1,025, and one of equal length leaves 1,024, which
    // still fits.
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

// Written out in full, the result would take 1,024 times the longest replacement. The buffer has
// only the room that substitution_room gives, so the substitution has to give up before it reaches
// the end of it.
TEST(Substitution, EveryOneCharacterOccurrenceGrowingToTheLongestReplacementStaysInItsRoom) {
    const std::string line(1024, 'a');
    const SearchState search = search_for("a", false, std::string(longest_replacement, 'b'));
    std::vector<std::uint8_t> out(static_cast<std::size_t>(substitution_room(longest_text_line)));
    EXPECT_TRUE(substitute_line(span_of(bytes_of(line)), search, longest_text_line, out).too_long);
}

// When case is ignored, putting "ab" in for "ab" can still change a line, since it turns "AB" into
// "ab"; such strings therefore do not count as the same.
TEST(FindMatch, SameStringsOnlyForAnExactFindWithAnEqualReplacement) {
    EXPECT_TRUE(same_strings(search_for("ab", false, "ab")));
    EXPECT_FALSE(same_strings(search_for("ab", true, "ab")));
    EXPECT_FALSE(same_strings(search_for("ab", false, "aB")));
    EXPECT_FALSE(same_strings(search_for("ab", false, "abc")));
}

}  // namespace
}  // namespace talvek
