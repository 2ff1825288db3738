#include "platform/memory.hpp"

namespace talvek::platform {

Memory::Memory(Paragraphs image, Paragraphs free_after_image)
    : image_(image), pool_(free_after_image), program_extra_(free_after_image), free_(0) {}

ResizeOutcome Memory::resize_program(Paragraphs paragraphs) {
    const Paragraphs reachable = image_ + program_extra_ + free_;
    if (paragraphs < image_) return {DosError::insufficient_memory, reachable};
    if (paragraphs > reachable) return {DosError::insufficient_memory, reachable};
    const Paragraphs extra = paragraphs - image_;
    free_ = free_ + program_extra_ - extra;
    program_extra_ = extra;
    return {};
}

Result<BlockHandle> Memory::allocate(Paragraphs paragraphs, Paragraphs* largest) {
    const Paragraphs largest_now = free_ > 0 ? free_ - 1 : 0;
    if (largest) *largest = refuse_ ? 0 : largest_now;
    if (refuse_ || paragraphs == 0 || paragraphs + 1 > free_) return DosError::insufficient_memory;
    ZeroedBytes block(std::size_t{paragraphs} * paragraph_bytes);
    if (!block) return DosError::insufficient_memory;
    free_ -= paragraphs + 1;
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        if (!blocks_[i]) {
            blocks_[i] = std::move(block);
            return BlockHandle{static_cast<std::uint16_t>(i + 1)};
        }
    }
    blocks_.push_back(std::move(block));
    return BlockHandle{static_cast<std::uint16_t>(blocks_.size())};
}

DosError Memory::release(BlockHandle block) {
    if (block.id == 0 || block.id > blocks_.size() || !blocks_[block.id - 1]) return DosError::invalid_function;
    auto& slot = blocks_[block.id - 1];
    free_ += static_cast<Paragraphs>(slot.size() / paragraph_bytes) + 1;
    slot = ZeroedBytes{};
    return DosError::none;
}

std::span<std::uint8_t> Memory::bytes(BlockHandle block) {
    if (block.id == 0 || block.id > blocks_.size() || !blocks_[block.id - 1]) return {};
    return blocks_[block.id - 1].span();
}

std::span<const std::uint8_t> Memory::bytes(BlockHandle block) const {
    if (block.id == 0 || block.id > blocks_.size() || !blocks_[block.id - 1]) return {};
    return blocks_[block.id - 1].span();
}

std::size_t Memory::blocks_in_use() const {
    std::size_t count = 0;
    for (const auto& block : blocks_) count += block ? 1 : 0;
    return count;
}

}  // namespace talvek::platform
