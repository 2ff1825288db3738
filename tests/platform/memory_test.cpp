#include <gtest/gtest.h>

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

}  // namespace
}  // namespace talvek::platform
