#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/memory.hpp"

namespace talvek::platform {
namespace {

TEST(Memory, ProgramBlockResizeReportsLargestThenShrinks) {
    Memory memory(0x800, 1000);
    const auto grow = memory.resize_program(0xFFFFFFFF);
    EXPECT_EQ(grow.error, DosError::insufficient_memory);
    EXPECT_EQ(grow.largest, 0x800u + 1000u);
    EXPECT_EQ(memory.resize_program(0x800 + 0x11).error, DosError::none);
    EXPECT_EQ(memory.free_paragraphs(), 1000u - 0x11u);
}

TEST(Memory, BlocksCostTheirHeaderAndComeBack) {
    Memory memory(0x800, 100);
    memory.resize_program(0x800);
    auto block = memory.allocate(50);
    ASSERT_TRUE(block.ok());
    EXPECT_EQ(memory.bytes(*block).size(), 50u * 16u);
    EXPECT_EQ(memory.free_paragraphs(), 49u);
    Paragraphs largest = 0;
    EXPECT_EQ(memory.allocate(49, &largest).error(), DosError::insufficient_memory);
    EXPECT_EQ(largest, 48u);
    EXPECT_EQ(memory.release(*block), DosError::none);
    EXPECT_EQ(memory.free_paragraphs(), 100u);
    EXPECT_EQ(memory.blocks_in_use(), 0u);
}

// Blocks placed in a given stretch: none overlaps another, each lies in the stretch until it
// finds no room there, and every block handed out reads zero, also where a released one was.
TEST(Memory, BlocksInAStretchNeverOverlapAndReadZero) {
    std::vector<std::uint8_t> stretch(100 * 16, 0);
    Memory memory(0x800, 200, stretch);
    memory.resize_program(0x800);
    const std::span<const std::uint8_t> whole(stretch);
    auto inside = [&](std::span<const std::uint8_t> bytes) {
        return bytes.data() >= whole.data() && bytes.data() + bytes.size() <= whole.data() + whole.size();
    };
    auto a = memory.allocate(30);
    auto b = memory.allocate(30);
    auto c = memory.allocate(30);
    ASSERT_TRUE(a.ok() && b.ok() && c.ok());
    for (const auto handle : {*a, *b, *c}) {
        const auto bytes = memory.bytes(handle);
        EXPECT_TRUE(inside(bytes));
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte == 0; }));
        std::fill(memory.bytes(handle).begin(), memory.bytes(handle).end(), std::uint8_t{0xAB});
    }
    EXPECT_EQ(memory.bytes(*b).data(), memory.bytes(*a).data() + 30 * 16);
    // b's place comes free; a smaller block takes it and reads zero, a larger one goes elsewhere.
    ASSERT_EQ(memory.release(*b), DosError::none);
    auto small = memory.allocate(20);
    ASSERT_TRUE(small.ok());
    EXPECT_EQ(memory.bytes(*small).data(), memory.bytes(*a).data() + 30 * 16);
    const auto reused = memory.bytes(*small);
    EXPECT_TRUE(std::all_of(reused.begin(), reused.end(), [](std::uint8_t byte) { return byte == 0; }));
    auto large = memory.allocate(25);
    ASSERT_TRUE(large.ok());
    EXPECT_FALSE(inside(memory.bytes(*large)));
    EXPECT_EQ(memory.bytes(*large).size(), 25u * 16u);
    const auto own = memory.bytes(*large);
    EXPECT_TRUE(std::all_of(own.begin(), own.end(), [](std::uint8_t byte) { return byte == 0; }));
    // What DOS grants is counted as without a stretch.
    EXPECT_EQ(memory.free_paragraphs(), 200u - 31u - 31u - 21u - 26u);
    EXPECT_EQ(memory.blocks_in_use(), 4u);
}

// Side bytes come from the top of the stretch while they fit above every block; blocks never
// reach into them, and their place reads zero once they are given back.
TEST(Memory, SideBytesLieAboveTheBlocksAndComeBackZero) {
    std::vector<std::uint8_t> stretch(100 * 16, 0);
    const std::uint8_t* const end = stretch.data() + stretch.size();
    Memory memory(0x800, 200, stretch);
    memory.resize_program(0x800);
    auto low = memory.allocate(40);
    ASSERT_TRUE(low.ok());
    {
        SideBytes side = memory.take_side_bytes(50 * 16);
        ASSERT_TRUE(side.in_stretch());
        EXPECT_EQ(side.span().data() + side.span().size(), end);
        std::fill(side.span().begin(), side.span().end(), std::uint8_t{0xCD});
        // One lending at a time: more side bytes come from the heap.
        SideBytes more = memory.take_side_bytes(16);
        EXPECT_FALSE(more.in_stretch());
        EXPECT_EQ(more.span().size(), 16u);
        // A block that would reach into the side bytes goes to the heap; a small one fits below.
        auto big = memory.allocate(20);
        ASSERT_TRUE(big.ok());
        EXPECT_FALSE(memory.bytes(*big).data() >= stretch.data() && memory.bytes(*big).data() < end);
        auto fits = memory.allocate(10);
        ASSERT_TRUE(fits.ok());
        EXPECT_LE(memory.bytes(*fits).data() + memory.bytes(*fits).size(), side.span().data());
        // Moved, the bytes stay lent once.
        SideBytes moved = std::move(side);
        EXPECT_TRUE(moved.in_stretch());
        EXPECT_FALSE(side.in_stretch());
    }
    EXPECT_TRUE(std::all_of(stretch.begin() + 40 * 16 + 10 * 16, stretch.end(), [](std::uint8_t byte) { return byte == 0; }));
    // Side bytes too large for the room above the blocks come from the heap.
    EXPECT_FALSE(memory.take_side_bytes(70 * 16).in_stretch());
    EXPECT_TRUE(memory.take_side_bytes(50 * 16).in_stretch());
    // Without a stretch they always come from the heap.
    Memory plain(0x800, 200);
    EXPECT_FALSE(plain.take_side_bytes(16).in_stretch());
    EXPECT_EQ(plain.take_side_bytes(16).span().size(), 16u);
}

}  // namespace
}  // namespace talvek::platform
