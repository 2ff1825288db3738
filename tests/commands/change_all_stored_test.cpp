// Change all straight on the stored form: wherever it answers, it answers as expanding the text,
// replacing the occurrences and encoding the result would; and it answers for every text the
// encoder wrote.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "commands/find.hpp"
#include "support/search_state.hpp"
#include "text/stored_form.hpp"
#include "text/stored_substitution.hpp"

namespace talvek {
namespace {

using Bytes = std::vector<std::uint8_t>;

StoredSubstitute substitute_for(const SearchState& search) {
    const auto length = static_cast<std::size_t>(search.length);
    return StoredSubstitute(std::span(search.text).first(length), std::span(search.swapped).first(length),
                            search.replacement_text());
}

// The characters of a text stored from the start of a block of its own.
Bytes expanded(const Bytes& block) {
    ReadOnlyTextBlocks blocks{};
    blocks[1] = std::span<const std::uint8_t>(block);
    StoredTextReader reader(blocks, 1, 0);
    Bytes characters;
    StoredUnit unit;
    while (reader.next(unit)) characters.insert(characters.end(), static_cast<std::size_t>(unit.columns()), unit.character);
    return characters;
}

Bytes encoded(std::span<const std::uint8_t> characters) {
    Bytes bytes(2 * characters.size() + 16);
    bytes.resize(encode_text(without_trailing_blanks(characters), bytes));
    return bytes;
}

class StoredChange : public testing::Test {
protected:
    std::mt19937 random{20261225};
    std::size_t pick(std::size_t n) { return static_cast<std::size_t>(random() % n); }

    SearchState random_search() {
        constexpr std::string_view searches[] = {"ab", "a", "count", "aB", "b\x04", "abab", ";"};
        constexpr std::string_view replacements[] = {"x", "total", "ab", "abcabcabc", "\x05z", "a"};
        return search_for(searches[pick(std::size(searches))], pick(3) == 0, replacements[pick(std::size(replacements))]);
    }
    // Units as the encoder writes them, and some it never writes: a run of one, runs side by
    // side, blanks before the end, fillers, escapes of characters that need none, links.
    Bytes random_stored_text(bool as_encoded) {
        constexpr std::string_view characters = "abABcount;\x04";
        Bytes bytes;
        for (std::size_t n = pick(40); n > 0; --n) {
            switch (pick(as_encoded ? 4 : 5)) {
            case 0:
            case 1: bytes.push_back(static_cast<std::uint8_t>(characters[pick(characters.size())])); break;
            case 2: bytes.push_back(pick(2) == 0 ? stored::blank : run_byte(2 + static_cast<int>(pick(126)))); break;
            case 3: bytes.insert(bytes.end(), {stored::escape, static_cast<std::uint8_t>(pick(2) == 0 ? 4 + pick(4) : 0x80 + pick(128))}); break;
            default: {
                constexpr std::uint8_t odd[] = {run_byte(1), stored::nothing, stored::link, 0x41, 0xFF, 0xFF, stored::blank};
                const std::uint8_t byte = odd[pick(std::size(odd))];
                bytes.push_back(byte == 0x41 ? stored::escape : byte);
                if (byte == 0x41) bytes.push_back(0x41);  // an escape of a character stored as itself
                if (byte == stored::link) bytes.insert(bytes.end(), {0, 0, 0});
                break;
            }
            }
        }
        if (as_encoded) return encoded(expanded(with_end(bytes)));
        return bytes;
    }
    // The end mark, and most often more text after it as in a text block (the next line's).
    Bytes with_end(Bytes bytes) {
        bytes.insert(bytes.end(), {stored::end_mark, 0, 0, 0});
        if (pick(4) != 0) {
            for (std::size_t n = pick(40); n > 0; --n) bytes.push_back(static_cast<std::uint8_t>("  ab;count"[pick(10)]));
        }
        return bytes;
    }
};

TEST_F(StoredChange, AnswersAsExpandingReplacingAndEncodingWould) {
    int answered = 0;
    for (int round = 0; round < 20000; ++round) {
        const SearchState search = random_search();
        StoredSubstitute substitute = substitute_for(search);
        ASSERT_TRUE(substitute.usable());
        const Bytes text = random_stored_text(false);
        const Bytes block = pick(8) == 0 ? text : with_end(text);  // some run off their block
        const int widest = pick(4) == 0 ? 30 : longest_text_line;
        Bytes out(longest_encoding);
        const auto result = substitute.apply(block, 0, widest, out);
        if (!result) continue;
        ++answered;
        SCOPED_TRACE(testing::Message() << "round " << round);
        const Bytes characters = expanded(block);
        std::vector<std::uint8_t> changed(static_cast<std::size_t>(substitution_room(longest_text_line)));
        const LineSubstitution expected = substitute_line(characters, search, widest, changed);
        ASSERT_EQ(result->columns > widest, expected.too_long);
        if (expected.too_long) {
            // Only whether an occurrence was reached counts for a line too long.
            ASSERT_EQ(result->substitutions == 0, expected.substitutions == 0);
            continue;
        }
        ASSERT_EQ(result->substitutions, expected.substitutions);
        if (expected.substitutions == 0) continue;
        ASSERT_EQ(result->columns, expected.length);
        ASSERT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(result->length)),
                  encoded(std::span(changed).first(static_cast<std::size_t>(expected.length))));
    }
    EXPECT_GT(answered, 1500);
}

TEST_F(StoredChange, AnswersForEveryTextTheEncoderWrote) {
    for (int round = 0; round < 5000; ++round) {
        const SearchState search = random_search();
        StoredSubstitute substitute = substitute_for(search);
        const Bytes block = with_end(random_stored_text(true));
        Bytes out(longest_encoding);
        ASSERT_TRUE(substitute.apply(block, 0, longest_text_line, out).has_value()) << round;
    }
}

TEST(StoredChangeStrings, OnlyStringsOfCharactersStoredAsThemselves) {
    const auto usable = [](std::string_view text, std::string_view replacement) {
        return substitute_for(search_for(text, false, replacement)).usable();
    };
    EXPECT_TRUE(usable("count", "total"));
    EXPECT_FALSE(usable("a b", "x"));
    EXPECT_FALSE(usable("a", "x y"));
    EXPECT_FALSE(usable("a", ""));
    EXPECT_FALSE(usable("\xE9", "e"));
    EXPECT_FALSE(usable("e", "\x01"));
}

}  // namespace
}  // namespace talvek
