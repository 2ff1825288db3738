// Changing a stored line: in place, continued at the fill point, shortened, and failing.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/store_fixture.hpp"

namespace talvek::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ReplaceLine, GrowingContinuesAtTheFillPoint) {
    StoreOnMemory s;
    s.load({"abc", "zz"});
    const std::uint32_t fill = s.store.fill_offset();
    ASSERT_EQ(s.replace(1, "abcdefghij"), StoreFailure::none);
    // Three characters in place, then the end mark became a link to the old fill point.
    EXPECT_EQ(s.stored_bytes(1), (Bytes{'a', 'b', 'c', 0x02, 1, static_cast<std::uint8_t>(fill), 0}));
    EXPECT_EQ(s.fetch(1), "abcdefghij");
    EXPECT_EQ(s.store.fill_offset(), fill + 7 + 4);
    EXPECT_EQ(s.fetch(2), "zz");
    // Shortening: a short end after the two characters, the link left behind it.
    ASSERT_EQ(s.replace(1, "xy"), StoreFailure::none);
    EXPECT_EQ(s.stored_bytes(1), (Bytes{'x', 'y', 0x00, 0x02, 1, static_cast<std::uint8_t>(fill), 0}));
    EXPECT_EQ(s.fetch(1), "xy");
    EXPECT_EQ(s.store.fill_offset(), fill + 11);
}

TEST(ReplaceLine, ShorterAndEqualTextStaysInPlace) {
    StoreOnMemory s;
    s.load({"abcdef"});
    const std::uint32_t fill = s.store.fill_offset();
    ASSERT_EQ(s.replace(1, "uvwxyz"), StoreFailure::none);
    EXPECT_EQ(s.stored_bytes(1), (Bytes{'u', 'v', 'w', 'x', 'y', 'z', 0x01, 0, 0, 0}));
    ASSERT_EQ(s.replace(1, "q     "), StoreFailure::none);  // trailing blanks dropped
    EXPECT_EQ(s.fetch(1), "q");
    ASSERT_EQ(s.replace(1, "abcdef"), StoreFailure::none);  // the old space is still the line's
    EXPECT_EQ(s.fetch(1), "abcdef");
    EXPECT_EQ(s.store.fill_offset(), fill);
}

TEST(ReplaceLine, EmptyingAStoredLineLeavesItsSpace) {
    StoreOnMemory s;
    s.load({"abc"});
    ASSERT_EQ(s.replace(1, "   "), StoreFailure::none);
    EXPECT_EQ(s.fetch(1), "");
    EXPECT_NE(s.store.entry(0).block, 0);
    ASSERT_EQ(s.replace(1, "abcd"), StoreFailure::none);
    EXPECT_EQ(s.fetch(1), "abcd");
}

TEST(ReplaceLine, AnEmptyLineGetsTextAtTheFillPoint) {
    StoreOnMemory s;
    s.load({"", "abc"});
    const std::uint32_t fill = s.store.fill_offset();
    ASSERT_EQ(s.replace(1, "new text"), StoreFailure::none);
    EXPECT_EQ(s.store.entry(0).block, 1);
    EXPECT_EQ(s.store.entry(0).offset, fill);
    EXPECT_EQ(s.fetch(1), "new text");
    EXPECT_EQ(s.store.line_marks(1).alteration, alteration_changed);
}

TEST(ReplaceLine, EscapedCharacterDoesNotSplitAcrossTheEnd) {
    StoreOnMemory s;
    s.load({"ab", "next"});
    // "x" fills one byte, "\xE9" needs two but only one is left before the end mark.
    ASSERT_EQ(s.replace(1, "x\xE9z"), StoreFailure::none);
    EXPECT_EQ(s.fetch(1), "x\xE9z");
    const Bytes first = s.stored_bytes(1);
    EXPECT_EQ(first[0], 'x');
    EXPECT_EQ(first[1], 0x80);  // an empty filler byte
    EXPECT_EQ(first[2], 0x02);
    EXPECT_EQ(s.fetch(2), "next");
}

TEST(ReplaceLine, FailureLeavesTheOldTextButSetsTheMark) {
    StoreOnMemory s(4064 + 1538);
    s.load({"short"});
    while (s.store.fill_offset() < s.store.fill_limit()) ASSERT_EQ(s.add(std::string(1000, 'g')), StoreFailure::none);
    const Bytes before = s.stored_bytes(1);
    EXPECT_EQ(s.replace(1, "short, and now much longer"), StoreFailure::out_of_memory);
    EXPECT_TRUE(s.store.memory_full());
    EXPECT_EQ(s.stored_bytes(1), before);
    EXPECT_EQ(s.fetch(1), "short");
    EXPECT_EQ(s.store.line_marks(1).alteration, alteration_changed);
    EXPECT_EQ(s.replace(1, "fits"), StoreFailure::none);  // in place needs no memory
    EXPECT_EQ(s.fetch(1), "fits");
}

TEST(ReplaceLine, GrowingPastABlockTakesANewOne) {
    StoreOnMemory s;
    s.load({"a"});
    while (s.store.fill_offset() < s.store.fill_limit()) ASSERT_EQ(s.add(std::string(1000, 'h')), StoreFailure::none);
    std::string all_high(1024, '\xC4');
    ASSERT_EQ(s.replace(1, all_high), StoreFailure::none);
    EXPECT_EQ(s.store.text_blocks(), 2);
    EXPECT_EQ(s.fetch(1), all_high);
}

// Many changes of one line, longer and shorter, with blanks and escaped characters: the line
// reads back as written each time and the neighbours never change.
TEST(ReplaceLine, RepeatedChangesReadBackExactly) {
    StoreOnMemory s;
    s.load({"before", "line", "after"});
    std::mt19937 random(20261222);
    const std::string alphabet = "abc  \xB0\xE9\x82xyz";
    for (int round = 0; round < 2000; ++round) {
        const std::size_t length = random() % (round % 50 == 0 ? 1025 : 120);
        std::string text;
        for (std::size_t i = 0; i < length; ++i) {
            if (random() % 40 == 0) text += std::string(random() % 300, ' ');
            text += alphabet[random() % alphabet.size()];
        }
        text.resize(std::min<std::size_t>(text.size(), 1024));
        ASSERT_EQ(s.replace(2, text), StoreFailure::none) << round;
        std::string expected = text;
        while (!expected.empty() && expected.back() == ' ') expected.pop_back();
        ASSERT_EQ(s.fetch(2), expected) << round;
        ASSERT_EQ(s.fetch(1), "before");
        ASSERT_EQ(s.fetch(3), "after");
        if (round % 100 == 0) {
            ASSERT_EQ(s.store.check_invariants(), "") << round;
        }
    }
}

}  // namespace
}  // namespace talvek::test
