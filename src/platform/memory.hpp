#pragma once
// DOS memory: blocks counted in 16-byte paragraphs, each costing one more paragraph for its header.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/dos_error.hpp"

namespace talvek::platform {

using Paragraphs = std::uint32_t;
inline constexpr std::uint32_t paragraph_bytes = 16;

struct BlockHandle {
    std::uint16_t id = 0;  // 0 is no block
    friend bool operator==(const BlockHandle&, const BlockHandle&) = default;
};

struct ResizeOutcome {
    DosError error = DosError::none;
    Paragraphs largest = 0;  // with insufficient_memory: the largest size the block can have
};

// A block's bytes, all zero at first. They come from calloc, which hands out fresh pages without
// writing them: the pages a text never reaches are never touched and cost no resident memory.
class ZeroedBytes {
public:
    ZeroedBytes() = default;
    explicit ZeroedBytes(std::size_t size)
        : data_(static_cast<std::uint8_t*>(std::calloc(size, 1))), size_(data_ ? size : 0) {}
    explicit operator bool() const { return data_ != nullptr; }
    std::size_t size() const { return size_; }
    std::span<std::uint8_t> span() { return {data_.get(), size_}; }
    std::span<const std::uint8_t> span() const { return {data_.get(), size_}; }

private:
    struct Free {
        void operator()(std::uint8_t* bytes) const { std::free(bytes); }
    };
    std::unique_ptr<std::uint8_t, Free> data_;
    std::size_t size_ = 0;
};

class Memory;

// Bytes the program keeps beside DOS memory, such as a file as it was read. They come from the
// top of the memory's stretch where they fit above every block (so that filling them costs no
// page faults of their own), else from the heap; either way they are not zeroed first. The
// stretch's part is given back when they go; the memory must outlive them.
class SideBytes {
public:
    SideBytes() = default;
    explicit SideBytes(std::size_t size);  // from the heap
    SideBytes(SideBytes&& other) noexcept;
    SideBytes& operator=(SideBytes&& other) noexcept;
    SideBytes(const SideBytes&) = delete;
    SideBytes& operator=(const SideBytes&) = delete;
    ~SideBytes();

    std::span<std::uint8_t> span() const { return bytes_; }
    bool in_stretch() const { return lender_ != nullptr; }

private:
    friend class Memory;
    void give_back();

    Memory* lender_ = nullptr;
    std::unique_ptr<std::uint8_t[]> heap_;
    std::span<std::uint8_t> bytes_;
};

// Emulated DOS memory with a fixed pool. The program's own block (its image plus whatever the
// resize gives it) comes out of the same pool as the allocated blocks.
//
// The blocks are placed first fit in `stretch` when one is given (the host maps it so that
// filling it costs few page faults); it must be zero at first. A block that finds no room there
// comes from the heap instead, so what DOS grants never depends on where blocks lie.
class Memory {
public:
    // `free_after_program` is what is left for allocation once the program block is shrunk to
    // its image plus `stack_room`.
    Memory(Paragraphs image, Paragraphs free_after_image, std::span<std::uint8_t> stretch = {});
    // Side bytes lent from the stretch point back at their memory, which therefore stays put.
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;

    // Service 4Ah on the program's block.
    ResizeOutcome resize_program(Paragraphs paragraphs);
    Paragraphs program_image() const { return image_; }

    // Service 48h: on insufficient memory the largest block that could be had is reported.
    Result<BlockHandle> allocate(Paragraphs paragraphs, Paragraphs* largest = nullptr);
    // Service 49h.
    DosError release(BlockHandle block);
    std::span<std::uint8_t> bytes(BlockHandle block);
    std::span<const std::uint8_t> bytes(BlockHandle block) const;

    Paragraphs free_paragraphs() const { return free_; }
    std::size_t blocks_in_use() const;

    // Bytes beside DOS memory (see SideBytes): one such stretch part at a time.
    SideBytes take_side_bytes(std::size_t size);

    // Test hook: refuse every allocation (as if another program held the memory).
    void refuse_allocations(bool refuse) { refuse_ = refuse; }

private:
    Paragraphs image_;
    Paragraphs program_extra_ = 0; // paragraphs the program block holds beyond its image
    Paragraphs free_;
    bool refuse_ = false;
    // A block in use (no block is empty): its place in the stretch, or its own bytes from the heap.
    struct Block {
        std::size_t offset = 0;
        std::size_t size = 0;
        ZeroedBytes own;
        bool in_use() const { return size != 0; }
        bool in_stretch() const { return in_use() && !own; }
        std::size_t end() const { return offset + size; }
    };
    friend class SideBytes;
    std::optional<std::size_t> place_in_stretch(std::size_t size) const;
    void give_back_side();

    std::span<std::uint8_t> stretch_;
    std::size_t side_offset_ = 0;  // the part of the stretch lent as side bytes
    std::size_t side_size_ = 0;
    std::vector<Block> blocks_;  // index id-1; one not in use is a released slot
};

}  // namespace talvek::platform
