// The reader's bulk walk of stored text hands over exactly the units its unit-by-unit reading
// yields, on sound text and on text that is not (chains that loop, run off a block or lead into no block).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/stored_form.hpp"

namespace talvek {
namespace {

using Bytes = std::vector<std::uint8_t>;
// One unit as (character, blanks): blanks 0 for a character.
using Units = std::vector<std::pair<std::uint8_t, std::uint8_t>>;

struct UnitCollector {
    Units units;
    std::size_t most = SIZE_MAX;
    bool full() const { return units.size() >= most; }
    void characters(const std::uint8_t* from, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) units.emplace_back(from[i], 0);
    }
    void character(std::uint8_t c) { units.emplace_back(c, 0); }
    void blanks(int n) { units.emplace_back(stored::blank, static_cast<std::uint8_t>(n)); }
};

// Text blocks held as byte vectors.
struct Blocks {
    std::array<Bytes, 16> bytes;
    ReadOnlyTextBlocks read_only() const {
        ReadOnlyTextBlocks blocks{};
        for (std::size_t b = 1; b < bytes.size(); ++b) blocks[b] = bytes[b];
        return blocks;
    }
};

Units read_units(const ReadOnlyTextBlocks& blocks, std::uint8_t block, std::uint16_t offset) {
    StoredTextReader reader(blocks, block, offset);
    Units units;
    StoredUnit unit;
    while (reader.next(unit)) units.emplace_back(unit.character, unit.blanks);
    return units;
}

Units walked_units(const ReadOnlyTextBlocks& blocks, std::uint8_t block, std::uint16_t offset) {
    UnitCollector collector;
    StoredTextReader(blocks, block, offset).walk(collector);
    return collector.units;
}

void expect_same_units(Blocks& blocks, std::uint8_t block, std::uint16_t offset) {
    const ReadOnlyTextBlocks read_only = blocks.read_only();
    EXPECT_EQ(walked_units(read_only, block, offset), read_units(read_only, block, offset))
        << "block " << int{block} << " offset " << offset;
}

TEST(StoredExpand, HandsOverEveryKindOfUnitAcrossALink) {
    Blocks blocks;
    // "ab", a run of 5, "cd" escaped 00h and FFh, nothing, a link to block 2 at 3.
    blocks.bytes[1] = {'a', 'b', 0x85, 'c', 'd', 0x03, 0x04, 0x03, 0xFF, 0x80, 0x02, 0x02, 0x03, 0x00};
    blocks.bytes[2] = {'x', 'x', 'x', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 0xFF, ' ', 'n', 0x01, 0, 0, 0};
    const Units expected = {{'a', 0}, {'b', 0}, {' ', 5}, {'c', 0}, {'d', 0}, {0x00, 0}, {0xFF, 0},
                            {'e', 0}, {'f', 0}, {'g', 0}, {'h', 0}, {'i', 0}, {'j', 0}, {'k', 0},
                            {'l', 0}, {'m', 0}, {' ', 127}, {' ', 0}, {'n', 0}};
    EXPECT_EQ(walked_units(blocks.read_only(), 1, 0), expected);
    expect_same_units(blocks, 1, 0);
}

TEST(StoredExpand, StopsAsSoonAsTheSinkIsFull) {
    Blocks blocks;
    blocks.bytes[1] = {'a', 'b', 'c', 0x85, 'd', 0x01, 0, 0, 0};
    UnitCollector collector;
    collector.most = 2;
    const ReadOnlyTextBlocks read_only = blocks.read_only();
    StoredTextReader(read_only, 1, 0).walk(collector);
    // The stretch "abc" goes over in one piece; the run after it is not handed over.
    EXPECT_EQ(collector.units.size(), 3u);
}

TEST(StoredExpand, EndsLikeTheReaderOnBrokenChains) {
    struct Case {
        const char* name;
        Bytes block1;
        Bytes block2;
    };
    const std::vector<Case> cases = {
        {"runs off the block", {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'}, {}},
        {"escape at the block's end", {'a', 0x03}, {}},
        {"link cut short", {'a', 0x02, 0x02, 0x00}, {'b', 0x01, 0, 0, 0}},
        {"link to block 0", {'a', 0x02, 0x00, 0x00, 0x00, 'z'}, {}},
        {"link to a block not taken", {'a', 0x02, 0x05, 0x00, 0x00}, {}},
        {"link past the block's end", {'a', 0x02, 0x02, 0x40, 0x00}, {'b', 0x01, 0, 0, 0}},
        {"chain that loops with text", {'a', 'b', 0x85, 0x02, 0x01, 0x00, 0x00}, {}},
        {"chain that loops without text", {0x80, 0x02, 0x12, 0x00, 0x00}, {0x02, 0x01, 0x00, 0x00}},
        {"short end before spare bytes", {'a', 0x00, 'b', 'c', 0x01, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Blocks blocks;
        blocks.bytes[1] = c.block1;
        blocks.bytes[2] = c.block2;
        expect_same_units(blocks, 1, 0);
    }
    Blocks none;
    expect_same_units(none, 3, 0);  // a line in a block that is not taken
    expect_same_units(none, 0, 0);  // an empty line
}

// Bytes mostly as stored text looks (stretches of characters, runs, escapes) with every other
// byte value mixed in, so that links, ends and stray bytes fall anywhere, also inside a word.
Bytes random_block(std::mt19937& random, std::size_t size) {
    Bytes bytes(size);
    std::uniform_int_distribution<int> kind(0, 99);
    std::uniform_int_distribution<int> any(0, 255);
    std::uniform_int_distribution<int> plain(0x04, 0x7F);
    for (auto& b : bytes) {
        const int k = kind(random);
        b = static_cast<std::uint8_t>(k < 80 ? plain(random) : any(random));
    }
    return bytes;
}

TEST(StoredExpand, YieldsTheReadersUnitsOnRandomBlocks) {
    std::mt19937 random(4);
    for (int round = 0; round < 300; ++round) {
        Blocks blocks;
        std::uniform_int_distribution<int> size(0, 200);
        for (std::size_t b = 1; b <= 4; ++b) blocks.bytes[b] = random_block(random, static_cast<std::size_t>(size(random)));
        for (int start = 0; start < 8; ++start) {
            const auto block = static_cast<std::uint8_t>(1 + random() % 5);
            const auto offset = static_cast<std::uint16_t>(random() % 210);
            expect_same_units(blocks, block, offset);
        }
    }
}

}  // namespace
}  // namespace talvek
