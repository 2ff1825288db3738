#pragma once
// Which line of the file as read each entry of the line table still holds unchanged. A text just
// loaded holds lines 1 .. n in order, so the tags start as that rule alone (no table at all);
// the first move, change or copy writes them out, one per entry, beside the line table.
#include <cstdint>
#include <vector>

namespace talvek {

using SourceLine = std::uint16_t;
inline constexpr SourceLine no_source_line = 0xFFFF;

class SourceTags {
public:
    SourceLine get(std::uint32_t index) const {
        if (table_.empty()) return index < in_order_ ? static_cast<SourceLine>(index) : no_source_line;
        return table_[index];
    }
    // Nothing to move: no entry holds a source line.
    bool none() const { return table_.empty() && in_order_ == 0; }

    void set(std::uint32_t index, SourceLine line) {
        write_out();
        table_[index] = line;
    }
    // New entries at `index` (the entry count) and after it hold no source line.
    void added(std::uint32_t index, std::uint32_t count = 1) {
        if (!table_.empty()) {
            for (std::uint32_t k = 0; k < count; ++k) table_[index + k] = no_source_line;
        } else if (in_order_ > index) {
            in_order_ = index;
        }
    }
    // Entries first .. first + count - 1 hold source lines first_source, first_source + 1, ...
    void tag(std::uint32_t first, std::uint32_t count, SourceLine first_source) {
        if (count == 0) return;
        if (table_.empty() && first == first_source && in_order_ == first) {
            in_order_ = first + count;
            return;
        }
        write_out();
        for (std::uint32_t k = 0; k < count; ++k) table_[first + k] = static_cast<SourceLine>(first_source + k);
    }
    void clear() {
        table_ = {};
        in_order_ = 0;
    }

private:
    static constexpr std::uint32_t entries = 60001;
    void write_out() {
        if (!table_.empty()) return;
        table_.assign(entries, no_source_line);
        for (std::uint32_t k = 0; k < in_order_; ++k) table_[k] = static_cast<SourceLine>(k);
        in_order_ = 0;
    }

    std::vector<SourceLine> table_;  // empty while the rule holds
    std::uint32_t in_order_ = 0;     // entries 0 .. in_order_ - 1 hold the lines of their index
};

}  // namespace talvek
