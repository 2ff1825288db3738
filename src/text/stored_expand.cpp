/*
 * Collects the store's blocks for walkers, starting at 1 so that number 0 stays empty.
 */
#include "text/stored_expand.hpp"

namespace talvek {

ReadOnlyTextBlocks text_blocks_of(const LineStore& store) {
    ReadOnlyTextBlocks blocks{};
    for (std::uint8_t block = 1; block < blocks.size(); ++block) blocks[block] = store.text_block(block);
    return blocks;
}

}  // namespace talvek
