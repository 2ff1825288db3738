// The line store's invariant check: counts, blocks, accounting, and every line's chain.
#include <string>

#include "text/line_store.hpp"

namespace talvek {

namespace {

using namespace store_limits;

// The index is counted from 0, so the first line of the text is reported as entry 0.
std::string at_line(std::uint16_t index, const std::string& what) {
    return "entry " + std::to_string(index) + ": " + what;
}

}  // namespace

// Returns the first fault found as text, or an empty string when everything holds. The order
// matters: the block counts are bounded before they serve as loop limits and indexes, and the
// lines are walked last because check_line relies on the blocks already being verified.
std::string LineStore::check_invariants() const {
    if (total_lines_ > entry_count_) return "total lines above the entry count";
    if (entry_count_ > most_entries) return "more entries than the table may hold";
    if (table_blocks_ > table_slots || text_blocks_ > text_block_slots) return "too many blocks";
    if (blocks_taken_ != table_blocks_ + text_blocks_) return "block list does not match the blocks held";
    for (int i = 0; i < blocks_taken_; ++i) {
        if (memory_.bytes(taken_[i]).empty()) return "a listed block is not held";
    }
    // Rounds up, so a partly filled last block counts as a whole one: one entry more than a block
    // holds needs two blocks.
    if ((entry_count_ + entries_per_table_block - 1) / entries_per_table_block > table_blocks_)
        return "entries without a table block";
    // Slots fill from 0 without gaps, so exactly the first table_blocks_ of them may hold memory.
    for (int slot = 0; slot < table_slots; ++slot) {
        const bool held = slot < table_blocks_;
        if (held != !table_[slot].empty()) return "table slots out of order";
        if (held && table_[slot].size() < std::size_t{entries_per_table_block} * entry_bytes) return "table block too small";
    }
    // Text blocks are numbered from 1, hence the inclusive upper bound. Number 0 must stay empty
    // because an entry with block 0 means a line without text.
    for (int block = 0; block <= text_block_slots; ++block) {
        const bool held = block >= 1 && block <= text_blocks_;
        if (held != !text_[block].empty()) return "text blocks out of order";
    }
    // Each text block but the newest is charged the full cost; the newest has its own, kept in
    // newest_text_cost_.
    platform::Paragraphs used = static_cast<platform::Paragraphs>(table_blocks_) * table_block_cost;
    if (text_blocks_ > 0) used += static_cast<platform::Paragraphs>(text_blocks_ - 1) * text_block_cost + newest_text_cost_;
    if (used + not_allocated_ != available_) return "memory accounting does not add up";
    if (text_blocks_ > 0) {
        const std::uint32_t size = text_block_bytes(fill_block());
        if (fill_limit_ + fill_reserve_bytes != size) return "fill limit does not match the fill block";
        if (fill_offset_ > size) return "fill offset past the fill block";
    } else if (fill_offset_ != 0) {
        return "fill offset without a text block";
    }
    for (std::uint16_t index = 0; index < entry_count_; ++index) {
        if (std::string fault = check_line(index); !fault.empty()) return fault;
    }
    return {};
}

// A line's text lies in taken blocks, written text in the fill block below the fill offset,
// and its chain ends in an end mark (or a link to block 0) with its three bytes in the block.
std::string LineStore::check_line(std::uint16_t index) const {
    const LineEntry line = entry(index);
    if (line.block == 0) return {};
    if (line.block > text_blocks_) return at_line(index, "text block not taken");
    // Only the fill block has an unwritten tail, so an end in another block passes here.
    const auto below_fill = [&](std::uint8_t block, std::uint32_t end) {
        return block != fill_block() || end <= fill_offset_;
    };
    // Raw records have no end mark to look for: each is 72 bytes, except that the last line's
    // length is kept separately.
    if (raw_view()) {
        const std::uint32_t length = index + 1u == total_lines_ ? static_cast<std::uint32_t>(last_record_length_)
                                                                : raw_record_length;
        if (line.offset + length > text_block_bytes(line.block)) return at_line(index, "record past its block");
        if (!below_fill(line.block, line.offset + length)) return at_line(index, "record past the fill offset");
        return {};
    }
    std::uint8_t block = line.block;
    std::uint32_t position = line.offset;
    int columns = 0;
    bool ended = false;  // a short end was met; the rest up to the terminator is spare
    int links = 0;
    for (;;) {
        const std::span<const std::uint8_t> bytes = text_[block];
        if (position >= bytes.size()) return at_line(index, "text runs off its block");
        const std::uint8_t byte = bytes[position];
        if (is_terminator(byte)) {
            // All four bytes must lie in the block before a link's number and offset are read
            // below.
            if (position + stored::terminator_bytes > bytes.size()) return at_line(index, "end past its block");
            if (!below_fill(block, position + stored::terminator_bytes)) return at_line(index, "text past the fill offset");
            if (byte == stored::end_mark) break;
            const std::uint8_t next = bytes[position + 1] & 0x0F;
            if (next == 0) break;
            if (next > text_blocks_) return at_line(index, "link to a block not taken");
            // A chain that links back to itself would otherwise keep this loop running forever; 2
            // * 2,048 = 4,096 links are allowed.
            if (++links > 2 * longest_encoding) return at_line(index, "chain does not end");
            block = next;
            // Low byte first: the bytes 34h 12h give offset 1234h.
            position = static_cast<std::uint32_t>(bytes[position + 2] | bytes[position + 3] << 8);
            continue;
        }
        // The walk goes on to the terminator, which must still be valid, but the bytes passed no
        // longer count as columns, even after a further link.
        if (byte == stored::short_end) {
            ended = true;
        } else if (!ended) {
            if (byte == stored::escape) {
                if (position + 1 >= bytes.size() || is_terminator(bytes[position + 1]) || bytes[position + 1] == 0)
                    return at_line(index, "escape without its character");
                // Steps over the second byte so it is not taken for a unit of its own: 03h 85h is
                // one column, not a run of five blanks.
                ++columns;
                ++position;
            } else if (byte > stored::run_base) {
                // A run byte of 85h adds 5 columns, while 80h matches neither branch and adds
                // none.
                columns += byte - stored::run_base;
            } else if (byte != stored::nothing) {
                ++columns;
            }
            if (columns > longest_text_line) return at_line(index, "line longer than 1,024 columns");
        }
        ++position;
    }
    return {};
}

}  // namespace talvek
