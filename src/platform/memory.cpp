/*
 * Keeps two accounts of DOS memory: a count of paragraphs, which settles how much may be granted,
 * and a table of blocks, which tells where their bytes lie. resize_program moves paragraphs
 * between the program and the free pool; allocate and release move them between the pool and the
 * blocks. Side bytes take the top of the shared stretch while blocks fill it from the bottom, so
 * each side looks at the other before it places anything, and turns to the heap when there is no
 * room.
 */
#include "platform/memory.hpp"

#include <algorithm>
#include <utility>

namespace talvek::platform {

// The program starts out holding every paragraph after its image, so free_ is 0 and allocate
// refuses until resize_program has shrunk the program.
Memory::Memory(Paragraphs image, Paragraphs free_after_image, std::span<std::uint8_t> stretch)
    : image_(image), program_extra_(free_after_image), free_(0), stretch_(stretch) {}

ResizeOutcome Memory::resize_program(Paragraphs paragraphs) {
    const Paragraphs reachable = image_ + program_extra_ + free_;
    if (paragraphs < image_) return {DosError::insufficient_memory, reachable};
    if (paragraphs > reachable) return {DosError::insufficient_memory, reachable};
    const Paragraphs extra = paragraphs - image_;
    // Uses the old program_extra_, so it must run before the next line. With image 100, extra 900
    // and nothing free, a resize to 300 leaves extra 200 and 700 free.
    free_ = free_ + program_extra_ - extra;
    program_extra_ = extra;
    return {};
}

SideBytes::SideBytes(std::size_t size)
    : heap_(size == 0 ? nullptr : std::make_unique_for_overwrite<std::uint8_t[]>(size)), bytes_(heap_.get(), size) {}

// Clears the source's lender, so that its destructor does not give back a part that now belongs
// here.
SideBytes::SideBytes(SideBytes&& other) noexcept
    : lender_(std::exchange(other.lender_, nullptr)), heap_(std::move(other.heap_)), bytes_(std::exchange(other.bytes_, {})) {}

SideBytes& SideBytes::operator=(SideBytes&& other) noexcept {
    if (this != &other) {
        give_back();
        lender_ = std::exchange(other.lender_, nullptr);
        heap_ = std::move(other.heap_);
        bytes_ = std::exchange(other.bytes_, {});
    }
    return *this;
}

SideBytes::~SideBytes() { give_back(); }

void SideBytes::give_back() {
    if (lender_ != nullptr) lender_->give_back_side();
    lender_ = nullptr;
    heap_.reset();
    bytes_ = {};
}

SideBytes Memory::take_side_bytes(std::size_t size) {
    // Side bytes must lie above the highest block, even if a lower gap would hold them. In a
    // stretch of 1000 bytes with the last block ending at 600, 400 bytes fit and 401 come from the
    // heap.
    std::size_t top = 0;
    for (const Block& block : blocks_) {
        if (block.in_stretch()) top = std::max(top, block.end());
    }
    if (side_size_ != 0 || size == 0 || size > stretch_.size() - top) return SideBytes(size);
    SideBytes side;
    side_offset_ = stretch_.size() - size;
    side_size_ = size;
    side.lender_ = this;
    side.bytes_ = stretch_.subspan(side_offset_, size);
    return side;
}

// Blocks placed where side bytes were read zero, as fresh ones do.
void Memory::give_back_side() {
    std::fill_n(stretch_.begin() + static_cast<std::ptrdiff_t>(side_offset_), side_size_, std::uint8_t{0});
    side_offset_ = 0;
    side_size_ = 0;
}

// Where the first gap of the stretch that holds `size` bytes (below the side bytes) starts;
// none when no gap does.
std::optional<std::size_t> Memory::place_in_stretch(std::size_t size) const {
    std::size_t at = 0;
    const auto overlaps = [&](const Block& block) { return block.in_stretch() && block.offset < at + size && at < block.end(); };
    for (auto found = std::find_if(blocks_.begin(), blocks_.end(), overlaps); found != blocks_.end();
         found = std::find_if(blocks_.begin(), blocks_.end(), overlaps)) {
        // blocks_ is in handle order, not by offset, so each move past a block searches the whole
        // table again. With blocks at 0 to 32 and 48 to 64, a request for 32 bytes tries 0, then
        // 32, and settles at 64.
        at = found->end();
    }
    const std::size_t end = side_size_ != 0 ? side_offset_ : stretch_.size();
    if (at + size > end) return std::nullopt;
    return at;
}

Result<BlockHandle> Memory::allocate(Paragraphs paragraphs, Paragraphs* largest) {
    // One free paragraph is set aside for the header: with 100 free, 99 can be had.
    const Paragraphs largest_now = free_ > 0 ? free_ - 1 : 0;
    if (largest) *largest = refuse_ ? 0 : largest_now;
    if (refuse_ || paragraphs == 0 || paragraphs + 1 > free_) return DosError::insufficient_memory;
    Block block;
    block.size = std::size_t{paragraphs} * paragraph_bytes;
    if (const auto offset = place_in_stretch(block.size)) {
        block.offset = *offset;
    } else {
        block.own = ZeroedBytes(block.size);
        if (!block.own) return DosError::insufficient_memory;
    }
    // Charged only once the bytes are there, so a failed heap request leaves the count as it was.
    free_ -= paragraphs + 1;
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        if (!blocks_[i].in_use()) {
            blocks_[i] = std::move(block);
            return BlockHandle{static_cast<std::uint16_t>(i + 1)};
        }
    }
    blocks_.push_back(std::move(block));
    return BlockHandle{static_cast<std::uint16_t>(blocks_.size())};
}

DosError Memory::release(BlockHandle block) {
    if (block.id == 0 || block.id > blocks_.size() || !blocks_[block.id - 1].in_use()) return DosError::invalid_function;
    Block& slot = blocks_[block.id - 1];
    free_ += static_cast<Paragraphs>(slot.size / paragraph_bytes) + 1;
    // A block given out again reads zero, as a fresh one does.
    if (slot.in_stretch()) std::fill_n(stretch_.begin() + static_cast<std::ptrdiff_t>(slot.offset), slot.size, std::uint8_t{0});
    // The slot is emptied but kept, since erasing it would shift later blocks away from their ids.
    slot = Block{};
    return DosError::none;
}

std::span<std::uint8_t> Memory::bytes(BlockHandle block) {
    if (block.id == 0 || block.id > blocks_.size() || !blocks_[block.id - 1].in_use()) return {};
    Block& found = blocks_[block.id - 1];
    return found.own ? found.own.span() : stretch_.subspan(found.offset, found.size);
}

std::span<const std::uint8_t> Memory::bytes(BlockHandle block) const {
    if (block.id == 0 || block.id > blocks_.size() || !blocks_[block.id - 1].in_use()) return {};
    const Block& found = blocks_[block.id - 1];
    return found.own ? found.own.span() : std::span<const std::uint8_t>(stretch_.subspan(found.offset, found.size));
}

std::size_t Memory::blocks_in_use() const {
    std::size_t count = 0;
    for (const auto& block : blocks_) count += block.in_use() ? 1 : 0;
    return count;
}

}  // namespace talvek::platform
