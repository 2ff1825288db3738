// The stored form of line text: blank runs, escaped characters, and reading it back.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/store_fixture.hpp"

namespace talvek::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes with_end(Bytes bytes) {
    bytes.insert(bytes.end(), {0x01, 0, 0, 0});
    return bytes;
}

struct EncodingCase {
    std::string name;
    std::string text;
    Bytes stored;  // without the end mark
};

class StoredEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(StoredEncoding, StoresAndReadsBack) {
    const EncodingCase& c = GetParam();
    StoreOnMemory s;
    s.load({c.text});
    EXPECT_EQ(s.stored_bytes(1), with_end(c.stored));
    std::string expected = c.text;
    while (!expected.empty() && expected.back() == ' ') expected.pop_back();
    EXPECT_EQ(s.fetch(1), expected);
}

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

INSTANTIATE_TEST_SUITE_P(
    BlankRunsAndCharacters, StoredEncoding,
    ::testing::Values(
        EncodingCase{"OneBlank", "a" + blanks(1) + "x", {'a', 0x20, 'x'}},
        EncodingCase{"TwoBlanks", "a" + blanks(2) + "x", {'a', 0x82, 'x'}},
        EncodingCase{"Run127", "a" + blanks(127) + "x", {'a', 0xFF, 'x'}},
        EncodingCase{"Run128", "a" + blanks(128) + "x", {'a', 0xFF, 0x20, 'x'}},
        EncodingCase{"Run129", "a" + blanks(129) + "x", {'a', 0xFF, 0x82, 'x'}},
        EncodingCase{"Run255", "a" + blanks(255) + "x", {'a', 0xFF, 0xFF, 0x20, 'x'}},
        EncodingCase{"Run300", "a" + blanks(300) + "x", {'a', 0xFF, 0xFF, 0x80 + 46, 'x'}},
        EncodingCase{"LeadingBlanks128", blanks(128) + "x", {0xFF, 0x20, 'x'}},
        EncodingCase{"TrailingBlanksDropped", "ab" + blanks(40), {'a', 'b'}},
        EncodingCase{"HighCharacters", "\x82t\xC9\xFF", {0x03, 0x82, 't', 0x03, 0xC9, 0x03, 0xFF}},
        EncodingCase{"EscapeByteItself", "\x03x", {0x03, 0x07, 'x'}},
        EncodingCase{"ControlCharacters", std::string("\x01\x02\x1A\x7F", 4), {0x03, 0x05, 0x03, 0x06, 0x1A, 0x7F}}),
    [](const auto& param) { return param.param.name; });

TEST(StoredForm, LineOfOnlyBlanksIsEmptyWithoutText) {
    StoreOnMemory s;
    s.load({blanks(200), ""});
    EXPECT_EQ(s.store.entry(0).block, 0);
    EXPECT_EQ(s.store.entry(1).block, 0);
    EXPECT_EQ(s.fetch(1), "");
    EXPECT_EQ(s.store.fill_offset(), 0u);
}

TEST(StoredForm, EveryByteValueSurvives) {
    StoreOnMemory s;
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    all += 'x';  // so that the blank is not trailing
    s.load({all});
    EXPECT_EQ(s.fetch(1), all);
}

// The longest encoding: 1,024 characters all escaped take 2,048 bytes, more than the fill
// reserve; such lines never run past the end of a text block.
TEST(StoredForm, LongestEncodingRoundTripsAndStaysInsideBlocks) {
    StoreOnMemory s;
    std::string high;
    for (int i = 0; i < 1024; ++i) high += static_cast<char>(0x80 + i % 128);
    std::vector<std::string> lines(70, high);
    s.load(lines);
    EXPECT_EQ(s.stored_bytes(1).size(), 2048u + 4u);
    EXPECT_GE(s.store.text_blocks(), 3);
    for (std::uint16_t line = 1; line <= 70; ++line) ASSERT_EQ(s.fetch(line), high) << line;
    for (std::uint16_t index = 0; index < 70; ++index) {
        const LineEntry entry = s.store.entry(index);
        EXPECT_LE(entry.offset + 2052u, s.store.text_block_bytes(entry.block)) << index;
    }
    EXPECT_EQ(s.store.check_invariants(), "");
}

// The encoder hands stretches of characters over in one piece: its bytes are those of the writer
// given one character at a time, for texts of single blanks, runs, escaped characters and
// blanks beside them, at every length around the sixteen-byte steps.
TEST(StoredForm, EncodingEqualsTheWriterCharacterByCharacter) {
    std::mt19937 random(20261225);
    const std::string alphabet = std::string("ab  \xE9\x03z;") + std::string(1, '\0');
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::uint8_t> text(random() % 70);
        for (auto& c : text) c = static_cast<std::uint8_t>(alphabet[random() % alphabet.size()]);
        if (round % 7 == 0) text.insert(text.begin() + random() % (text.size() + 1), 130, ' ');
        std::vector<std::uint8_t> expected(2 * text.size() + 16);
        StoredTextWriter writer(expected.data());
        for (const std::uint8_t c : text) {
            if (c == stored::blank) writer.blanks(1);
            else writer.character(c);
        }
        expected.resize(writer.length());
        std::vector<std::uint8_t> encoded(2 * text.size() + 16);
        encoded.resize(encode_text(text, encoded));
        ASSERT_EQ(encoded, expected) << round;
    }
}

TEST(StoredReader, YieldsUnitsAsStored) {
    StoreOnMemory s;
    s.load({"a b" + blanks(130) + "\xB3"});
    StoredTextReader reader = s.store.read_line(1);
    std::vector<std::pair<int, int>> units;  // character, blanks
    StoredUnit unit;
    while (reader.next(unit)) units.emplace_back(unit.character, unit.blanks);
    const std::vector<std::pair<int, int>> expected{{'a', 0}, {' ', 0}, {'b', 0}, {' ', 127}, {' ', 3}, {0xB3, 0}};
    EXPECT_EQ(units, expected);
    EXPECT_TRUE(reader.ended_cleanly());
}

TEST(StoredReader, FollowsLinksAndCountsThem) {
    StoreOnMemory s;
    s.load({"abc", "zzz"});
    ASSERT_EQ(s.replace(1, "abcdefghij"), StoreFailure::none);
    StoredTextReader reader = s.store.read_line(1);
    std::string text;
    StoredUnit unit;
    while (reader.next(unit)) text += static_cast<char>(unit.character);
    EXPECT_EQ(text, "abcdefghij");
    EXPECT_EQ(reader.links_followed(), 1);
}

TEST(StoredReader, RawViewYieldsTheRecordBytes) {
    StoreOnMemory s;
    s.store.set_raw_view(true);
    const std::string record("\x00\x01\x02\x03\x80\xFF  ", 8);
    ASSERT_EQ(s.store.store_raw_record(as_bytes(record), 0), StoreFailure::none);
    s.store.add_lines(1);
    s.store.set_last_record_length(8);
    StoredTextReader reader = s.store.read_line(1);
    std::string seen;
    StoredUnit unit;
    while (reader.next(unit)) seen += static_cast<char>(unit.character);
    EXPECT_EQ(seen, record);
}

TEST(StoredReader, ChecksCatchABrokenChain) {
    StoreOnMemory s;
    s.load({"abc"});
    // Turn the end mark into a link to a block that was never taken.
    const LineEntry entry = s.store.entry(0);
    for (std::uint16_t id = 1; id < 8; ++id) {
        auto bytes = s.memory.bytes(platform::BlockHandle{id});
        if (bytes.data() == s.store.text_block(entry.block).data()) {
            bytes[entry.offset + 3] = 0x02;
            bytes[entry.offset + 4] = 0x09;
        }
    }
    EXPECT_NE(s.store.check_invariants(), "");
    EXPECT_EQ(s.fetch(1), "abc");  // reading stops at the broken link
    // Mend it so that the fixture's own check passes.
    for (std::uint16_t id = 1; id < 8; ++id) {
        auto bytes = s.memory.bytes(platform::BlockHandle{id});
        if (bytes.data() == s.store.text_block(entry.block).data()) bytes[entry.offset + 3] = 0x01;
    }
}

}  // namespace
}  // namespace talvek::test
