#pragma once
// The text as numbered lines: a table of 3-byte line entries and text blocks in DOS memory.
// (Interface agreed with the loader and the display; the implementation owns the details.)
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/memory.hpp"
#include "startup/flags.hpp"

namespace talvek {

enum class StoreFailure : std::uint8_t { none, out_of_memory, table_full };

// Origin marks: 0 none, 1 added by copy, 2 added, 3 inserted. Alteration marks: 0 none,
// 1 changed, 2 moved, 3 moved/changed.
struct LineMarks {
    std::uint8_t origin = 0;
    std::uint8_t alteration = 0;
};

// One group of deleted lines kept at the end of the table so that the deletion can be undone.
struct DeletionRecord {
    std::uint16_t first_line = 0;
    std::uint16_t count = 0;
};

class LineStore {
public:
    LineStore(platform::Memory& memory, StateFlags& flags);
    ~LineStore();
    LineStore(const LineStore&) = delete;
    LineStore& operator=(const LineStore&) = delete;

    // Set once at start-up; also the initial memory not yet allocated.
    void set_memory_available(platform::Paragraphs paragraphs);
    platform::Paragraphs memory_available() const;
    platform::Paragraphs memory_not_allocated() const;

    std::uint16_t total_lines() const;
    std::uint16_t entry_count() const;

    // The line's characters, expanded (raw records copied as they are in raw view).
    int fetch_line(std::uint16_t line, std::span<std::uint8_t> destination) const;
    StoreFailure replace_line(std::uint16_t line, std::span<const std::uint8_t> characters);
    StoreFailure store_new_line(std::span<const std::uint8_t> characters, std::uint8_t origin);
    StoreFailure store_raw_record(std::span<const std::uint8_t> bytes, std::uint8_t origin);

    LineMarks line_marks(std::uint16_t line) const;
    void set_line_mark(std::uint16_t line, std::uint8_t alteration_bits);

    void take_store_snapshot();
    void roll_back_store();
    void release_store();

    // The deletion stack walked by shift_deletion_records; the line operations push and pop it.
    std::vector<DeletionRecord> deletion_stack;
};

}  // namespace talvek
