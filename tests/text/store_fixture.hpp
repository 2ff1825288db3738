#pragma once
// A line store on its own emulated DOS memory, with helpers that speak in strings.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/memory.hpp"
#include "text/line_store.hpp"

namespace talvek::test {

// The most the store can use: eight table blocks and fifteen full text blocks.
inline constexpr platform::Paragraphs whole_store = 8 * 1538 + 15 * 4064;

inline std::span<const std::uint8_t> as_bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct StoreOnMemory {
    explicit StoreOnMemory(platform::Paragraphs paragraphs = whole_store)
        : memory(0x800, paragraphs), store(memory) {
        memory.resize_program(0x800);
        store.set_memory_available(paragraphs);
    }
    ~StoreOnMemory() { EXPECT_EQ(store.check_invariants(), ""); }

    std::string fetch(std::uint16_t line) const {
        std::array<std::uint8_t, 1024> buffer{};
        const int count = store.fetch_line(line, buffer);
        return {reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(count)};
    }
    StoreFailure add(std::string_view text, std::uint8_t origin = 0) {
        return store.store_new_line(as_bytes(text), origin);
    }
    // Adds lines and counts them into total lines, as the line builder does.
    void load(const std::vector<std::string>& lines) {
        for (const auto& line : lines) ASSERT_EQ(add(line), StoreFailure::none);
        store.add_lines(static_cast<std::uint16_t>(lines.size()));
    }
    StoreFailure replace(std::uint16_t line, std::string_view text) { return store.replace_line(line, as_bytes(text)); }
    // The stored bytes of a line's first piece, up to and including its end (4 bytes).
    std::vector<std::uint8_t> stored_bytes(std::uint16_t line) const {
        const LineEntry entry = store.entry(static_cast<std::uint16_t>(line - 1));
        const auto block = store.text_block(entry.block);
        std::vector<std::uint8_t> bytes;
        for (std::size_t at = entry.offset; at < block.size(); ++at) {
            bytes.push_back(block[at]);
            if (block[at] == 0x01 || block[at] == 0x02) {
                bytes.insert(bytes.end(), block.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                             block.begin() + static_cast<std::ptrdiff_t>(at) + 4);
                break;
            }
        }
        return bytes;
    }
    // The lines' first characters, to follow entries around: "1", "2", ...
    std::string order() const {
        std::string seen;
        for (std::uint16_t line = 1; line <= store.entry_count(); ++line) seen += fetch(line).substr(0, 1);
        return seen;
    }

    platform::Memory memory;
    LineStore store;
};

}  // namespace talvek::test
