#pragma once
// The entries of the file selection list: one record per directory entry found, their sorted
// order, and the text of an entry row as the list shows it.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/files.hpp"

namespace talvek {

inline constexpr int max_list_entries = 300;
// An entry row covers columns 3 to 54 of its screen row.
inline constexpr int entry_row_first_column = 3;
inline constexpr int entry_row_width = 52;

struct ListEntry {
    std::uint8_t attributes = 0;
    std::array<char, 8> name{};       // blank-padded
    std::array<char, 3> extension{};  // blank-padded
    std::uint16_t time = 0;
    std::uint16_t date = 0;
    std::uint32_t size = 0;

    bool is_directory() const { return (attributes & platform::attribute::directory) != 0; }
    bool is_hidden() const { return (attributes & platform::attribute::hidden) != 0; }
    // The name and extension without padding, joined by a dot when there is an extension.
    std::string_view base_name() const;
    std::string_view extension_text() const;
};

// Splits a found "NAME.EXT" at its dot into the padded fields.
ListEntry list_entry_of(const platform::FoundFile& found);

// Indices of `entries` ordered by the 11 padded bytes of name and extension (byte order);
// entries with equal names keep the order in which they were found.
std::vector<int> sorted_order(std::span<const ListEntry> entries);

using EntryRowText = std::array<char, entry_row_width>;
// The row of one entry: name, hidden mark, extension or "<dir>", size, date and time.
EntryRowText entry_row_text(const ListEntry& entry, bool mark_hidden);

// The pieces of a row, each as many characters as its columns.
std::array<char, 10> size_text(std::uint32_t size);  // right-aligned, commas; "K" for the biggest
std::array<char, 8> date_text(std::uint16_t date);   // " 3-01-91"
std::array<char, 10> time_text(std::uint16_t time);  // " 9:05 A.M."

}  // namespace talvek
