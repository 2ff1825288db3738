#pragma once
// The text as numbered lines: a table of 3-byte line entries and text blocks in DOS memory.
// text/ sees only platform/ and knows nothing of the editor: the raw view and memory full are
// the store's own modes.
// (Interface agreed with the loader and the display; the implementation owns the details.)
//
// Line numbers are 1-based, entry indexes 0-based (index = line - 1). Lines 1..total lines are
// the text; entries from total lines to entry count - 1 are set-aside entries (deleted lines
// kept for restoring). Text is written once where it stands and never moved; reordering lines
// only moves entries. Memory comes back only by release_store or roll_back_store.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/memory.hpp"
#include "text/source_tags.hpp"
#include "text/stored_form.hpp"

namespace talvek {

enum class StoreFailure : std::uint8_t { none, out_of_memory, table_full };

// Origin marks: 0 none, 1 added by copy, 2 added, 3 inserted. Alteration marks: 0 none,
// 1 changed, 2 moved, 3 moved/changed.
struct LineMarks {
    std::uint8_t origin = 0;
    std::uint8_t alteration = 0;
};

inline constexpr std::uint8_t origin_loaded = 0;
inline constexpr std::uint8_t origin_copied = 1;
inline constexpr std::uint8_t origin_added = 2;
inline constexpr std::uint8_t origin_inserted = 3;
inline constexpr std::uint8_t alteration_changed = 1;
inline constexpr std::uint8_t alteration_moved = 2;

// One group of deleted lines kept at the end of the table so that the deletion can be undone.
struct DeletionRecord {
    std::uint16_t first_line = 0;
    std::uint16_t count = 0;
};

// The store's sizes and limits, in paragraphs of 16 bytes unless named bytes.
namespace store_limits {
inline constexpr int entries_per_table_block = 8192;
inline constexpr int entry_bytes = 3;
inline constexpr platform::Paragraphs table_block_paragraphs = 1537;
inline constexpr platform::Paragraphs table_block_cost = 1538;
inline constexpr int table_slots = 8;
inline constexpr platform::Paragraphs text_block_paragraphs = 4063;
inline constexpr platform::Paragraphs text_block_cost = 4064;
inline constexpr int text_block_slots = 15;
inline constexpr std::uint32_t smallest_text_block_bytes = 3000;
inline constexpr std::uint32_t fill_reserve_bytes = 1030;
inline constexpr int most_entries = 60001;  // a new entry is refused once the count exceeds 60,000
inline constexpr int chunk_entries = 3000;
inline constexpr int scratch_bytes = 9000;
}  // namespace store_limits



// Where an entry lies: its table block slot and byte position there.
struct EntryLocation {
    std::uint8_t slot = 0;
    std::uint16_t position = 0;
};

// A line entry as its fields.
struct LineEntry {
    LineMarks marks{};
    std::uint8_t block = 0;  // 0: empty line, no stored text
    std::uint16_t offset = 0;
};

// The fill point, or why none could be had.
struct FillRoom {
    StoreFailure failure = StoreFailure::none;
    std::uint8_t block = 0;
    std::uint16_t offset = 0;
};

// The allocation counters that a roll-back restores.
struct StoreSnapshot {
    int blocks_taken = 0;
    int text_blocks = 0;
    int table_blocks = 0;
    std::uint8_t fill_block = 0;
    std::uint32_t fill_offset = 0;
    std::uint32_t fill_limit = 0;
    std::uint16_t total_lines = 0;
    std::uint16_t entry_count = 0;
};

// Many new lines appended at the fill point in one go, by the line builder: while it lasts the
// appender holds the fill point and the next entry (so that they stay in registers), and only
// as long as neither a new text block nor a new table block is needed. Each line is stored
// exactly as store_new_line would store it.
class LineAppender {
public:
    // Whether one more line fits: its text at the fill point, its entry in the table.
    bool has_room() const { return text_ < text_stop_ && entries_left_ > 0; }
    // Where the line's stored form is written, with room for the longest one asked for.
    std::uint8_t* fill_point() const { return text_; }
    // Adds the `length` bytes written at the fill point as a new line.
    void add(std::size_t length, std::uint8_t origin) {
        std::uint8_t block = 0;
        std::uint32_t offset = 0;
        if (length > 0) {
            block = block_;
            offset = static_cast<std::uint32_t>(text_ - block_start_);
            stored::write_end_mark(text_ + length);
            text_ += length + stored::terminator_bytes;
        }
        entry_[0] = static_cast<std::uint8_t>((origin & 3) << 6 | block);
        entry_[1] = static_cast<std::uint8_t>(offset & 0xFF);
        entry_[2] = static_cast<std::uint8_t>(offset >> 8);
        entry_ += store_limits::entry_bytes;
        --entries_left_;
        ++added_;
    }

private:
    friend class LineStore;
    std::uint8_t* block_start_ = nullptr;
    std::uint8_t* text_ = nullptr;
    std::uint8_t* text_stop_ = nullptr;  // the fill point must lie below this for one more line
    std::uint8_t* entry_ = nullptr;
    std::uint32_t entries_left_ = 0;    // in the table block at hand and below the limit
    std::uint32_t added_ = 0;
    std::uint8_t block_ = 0;
};

class LineStore {
public:
    explicit LineStore(platform::Memory& memory);
    ~LineStore();
    LineStore(const LineStore&) = delete;
    LineStore& operator=(const LineStore&) = delete;

    // Set once at start-up, while the store is empty; also the initial memory not yet allocated.
    void set_memory_available(platform::Paragraphs paragraphs);
    platform::Paragraphs memory_available() const;
    platform::Paragraphs memory_not_allocated() const;

    std::uint16_t total_lines() const;
    std::uint16_t entry_count() const;

    // Lines join and leave the text only through these, so that total lines never exceed the
    // entry count.
    // Total lines grow by `count`, never past the entry count: entries just stored at the end of
    // the table (by the line builder, a copy, a new line) or set-aside ones being restored join
    // the text; bring_back_tail puts them in their place.
    void add_lines(std::uint16_t count);
    // Lines first .. first + count - 1 leave the text: their entries are set aside at the end of
    // the table and a deletion record is pushed for restoring them. Returns the lines set aside
    // (0 for a range that is not all lines of the table).
    std::uint16_t delete_lines(std::uint16_t first, std::uint16_t count);
    // Opens a place for an entry at line `line` (1 to the entry count + 1): the entries from
    // there on move up by one, taking a table block the move reaches, and the place holds a
    // copy of the entry moved off it (an empty entry at the end). A place within lines 1 to total lines + 1 counts as a line.
    StoreFailure open_entry_at(std::uint16_t line);
    // The entry of line `line` goes and the entries after it (set-aside ones too) close its
    // place; a line of the text leaves total lines.
    void close_entry_at(std::uint16_t line);

    // The deletion records, the newest last: at most `deletion_records_kept` deletions can be
    // restored, the oldest record going first (its lines stay set aside for good). The lines' positions in them follow shift_deletion_records.
    static constexpr std::size_t deletion_records_kept = 20;
    const std::vector<DeletionRecord>& deletion_records() const { return deletion_stack_; }
    void push_deletion(DeletionRecord record);
    std::optional<DeletionRecord> pop_deletion();
    void forget_deletions() { deletion_stack_.clear(); }

    // The line's characters, expanded (raw records copied as they are in raw view); at most
    // destination.size() of them are written.
    int fetch_line(std::uint16_t line, std::span<std::uint8_t> destination) const;
    // A reader over the line's stored text (over the raw record in raw view).
    StoredTextReader read_line(std::uint16_t line) const;
    StoreFailure replace_line(std::uint16_t line, std::span<const std::uint8_t> characters);
    // replace_line for text already in its stored form (StoredTextWriter, at most
    // longest_encoding bytes).
    StoreFailure replace_line_encoded(std::uint16_t line, std::span<const std::uint8_t> encoded);
    StoreFailure store_new_line(std::span<const std::uint8_t> characters, std::uint8_t origin);
    StoreFailure store_raw_record(std::span<const std::uint8_t> bytes, std::uint8_t origin);
    // store_new_line for text already in its stored form (StoredTextWriter).
    StoreFailure store_encoded_line(std::span<const std::uint8_t> encoded, std::uint8_t origin);
    // The line builder writes a line's stored form straight to the fill point: fill_space() is
    // the free part of the fill block, empty when the next line has to take a new text block
    // first. When it held `length` + 4 bytes, add_line_at_fill_point stores the `length` bytes
    // written there as a new line, exactly as store_new_line would have.
    // (Inline: the builder calls both once a line.)
    std::span<std::uint8_t> fill_space() {
        if (text_blocks_ == 0 || fill_offset_ >= fill_limit_) return {};
        return text_[fill_block()].subspan(fill_offset_);
    }
    StoreFailure add_line_at_fill_point(std::size_t length, std::uint8_t origin) {
        const bool table_has_room = entry_count_ < store_limits::most_entries &&
                                    static_cast<int>(entry_count_ >> 13) < table_blocks_;
        if (!table_has_room) return add_line_at_fill_point_slowly(length, origin);
        std::uint8_t entry_block = 0;
        std::uint16_t entry_offset = 0;
        std::uint32_t stored_bytes = 0;
        if (length > 0) {
            stored::write_end_mark(text_[fill_block()].data() + fill_offset_ + length);
            entry_block = fill_block();
            entry_offset = static_cast<std::uint16_t>(fill_offset_);
            stored_bytes = static_cast<std::uint32_t>(length) + stored::terminator_bytes;
        }
        std::uint8_t* const entry = table_[entry_count_ >> 13].data() +
                                    (entry_count_ & (store_limits::entries_per_table_block - 1)) * store_limits::entry_bytes;
        entry[0] = static_cast<std::uint8_t>((origin & 3) << 6 | (entry_block & 0x0F));
        entry[1] = static_cast<std::uint8_t>(entry_offset & 0xFF);
        entry[2] = static_cast<std::uint8_t>(entry_offset >> 8);
        sources_.added(entry_count_);
        ++entry_count_;
        fill_offset_ += stored_bytes;
        return StoreFailure::none;
    }

    // Lines whose stored form takes at most `longest` bytes, appended in one go.
    LineAppender start_appending(std::size_t longest);
    void finish_appending(const LineAppender& appender);

    // Every entry knows which line of the file as read it holds, as long as its text is the text
    // that was read: the loader tags the lines it read, the tag travels with the entry through
    // every move, set-aside and restore, a copy takes it along (copy_line), and every store of
    // new text (replace_line, a new line) drops it. The save writes a tagged line back as the
    // bytes it was read from. Entry indexes are 0-based.
    SourceLine source_line(std::uint16_t index) const {
        return index < entry_count_ ? sources_.get(index) : no_source_line;
    }
    // Entries first .. first + count - 1 hold source lines first_source, first_source + 1, ...
    void tag_source_lines(std::uint16_t first, std::uint16_t count, SourceLine first_source);
    // Stores a copy of the line as a new entry, with the line's source tag.
    StoreFailure copy_line(std::uint16_t line, std::uint8_t origin);

    LineMarks line_marks(std::uint16_t line) const;
    void set_line_mark(std::uint16_t line, std::uint8_t alteration_bits);

    static EntryLocation locate_entry(std::uint16_t index);
    LineEntry entry(std::uint16_t index) const;
    // The stored entries from `index` on, to the end of its table block or of the table, three
    // bytes each: for the scans that read every entry in turn (entry_from_bytes reads one).
    std::span<const std::uint8_t> entries_from(std::uint16_t index) const;
    static LineEntry entry_from_bytes(const std::uint8_t* bytes);

    // The fill point, taking a new text block when the fill offset has reached the fill limit.
    FillRoom ensure_fill_room();

    // Entry moves; they change neither total lines nor the entry count.
    void move_entries_down(std::uint16_t source, std::uint16_t destination, std::uint16_t count);
    // Entries end - count .. end - 1 move up by distance, taking a table block the move reaches.
    // Fails with table_full when they would go past the last possible entry.
    StoreFailure move_entries_up(std::uint32_t end, std::uint32_t count, std::uint32_t distance);
    // Lines first .. first + count - 1 move to just before table end; the entries after them
    // close the gap. Without a table end: the entry count.
    std::uint16_t set_aside_range(std::uint16_t first, std::uint16_t count,
                                  std::optional<std::uint16_t> table_end = std::nullopt);
    // The last count entries before table end move to lines position .. position + count - 1.
    // (The caller makes position the current line and raises the find's stop line.)
    std::uint16_t bring_back_tail(std::uint16_t position, std::uint16_t count,
                                  std::optional<std::uint16_t> table_end = std::nullopt);
    // Records of the deletion stack after `line` move by count lines.
    void shift_deletion_records(std::uint16_t line, int count);

    void take_store_snapshot();
    void roll_back_store();
    void release_store();
    const StoreSnapshot& snapshot() const { return snapshot_; }

    // Raw view: the length (1 to 72) of the last raw record.
    int last_record_length() const { return last_record_length_; }
    void set_last_record_length(int length) { last_record_length_ = length; }
    // The longest line the line builder formed since the file was opened.
    int longest_line_length() const { return longest_line_; }
    void set_longest_line_length(int length) { longest_line_ = length; }
    void raise_longest_line_length(int length) {
        if (length > longest_line_) longest_line_ = length;
    }

    // Allocation state, for the system information screen and the tests.
    int table_blocks() const { return table_blocks_; }
    int text_blocks() const { return text_blocks_; }
    int blocks_taken() const { return blocks_taken_; }
    std::uint8_t fill_block() const { return text_blocks_ == 0 ? 0 : static_cast<std::uint8_t>(text_blocks_); }
    std::uint32_t fill_offset() const { return fill_offset_; }
    std::uint32_t fill_limit() const { return fill_limit_; }
    std::uint32_t text_block_bytes(std::uint8_t block) const;
    platform::Paragraphs newest_text_block_cost() const { return newest_text_cost_; }
    std::span<const std::uint8_t> text_block(std::uint8_t block) const;
    // The text blocks as they are now, for StoredTextReader (changed only by taking or
    // releasing a block).
    const ReadOnlyTextBlocks& readable_blocks() const { return text_read_; }

    // Empty when the store is sound; otherwise what is wrong. Counts, every entry's block and
    // offset inside a taken block, every chain ending inside taken blocks, the accounting.
    std::string check_invariants() const;

    // The raw view: every line is a 72-byte record of the file's bytes, read as it stands, with
    // no stored form (a file holding control bytes is shown so and never edited).
    bool raw_view() const { return raw_view_; }
    void set_raw_view(bool on) { raw_view_ = on; }
    // Raised when a table or text block could not be taken; lowered by whoever frees room.
    bool memory_full() const { return memory_full_; }
    void set_memory_full(bool on) { memory_full_ = on; }

private:
    std::uint8_t* entry_at(std::uint16_t index);
    const std::uint8_t* entry_at(std::uint16_t index) const;
    void write_entry(std::uint16_t index, const LineEntry& entry);
    void copy_entry(std::uint16_t from, std::uint16_t to);
    StoreFailure take_table_blocks_through(std::uint32_t index);
    StoreFailure take_table_block();
    bool take_text_block();
    FillRoom ensure_room_for(std::uint32_t bytes);
    StoreFailure add_entry(const LineEntry& entry);
    StoreFailure add_line_at_fill_point_slowly(std::size_t length, std::uint8_t origin);
    StoreFailure write_over_old(LineEntry entry, std::span<const std::uint8_t> encoded);
    bool write_within_first_piece(LineEntry entry, std::span<const std::uint8_t> encoded);
    void keep_written_text_across_roll_back();
    void roll_back_to(const StoreSnapshot& snapshot);
    std::string check_line(std::uint16_t index) const;

    platform::Memory& memory_;
    bool raw_view_ = false;
    bool memory_full_ = false;
    platform::Paragraphs available_ = 0;
    platform::Paragraphs not_allocated_ = 0;

    // Every block taken, table and text blocks mixed, in the order taken.
    std::array<platform::BlockHandle, store_limits::table_slots + store_limits::text_block_slots> taken_{};
    int blocks_taken_ = 0;
    std::array<std::span<std::uint8_t>, store_limits::table_slots> table_{};
    int table_blocks_ = 0;
    TextBlocks text_{};
    ReadOnlyTextBlocks text_read_{};  // the same blocks, read-only
    int text_blocks_ = 0;
    platform::Paragraphs newest_text_cost_ = 0;
    std::uint32_t fill_offset_ = 0;
    std::uint32_t fill_limit_ = 0;

    std::uint16_t total_lines_ = 0;
    std::uint16_t entry_count_ = 0;
    std::vector<DeletionRecord> deletion_stack_;
    int last_record_length_ = raw_record_length;
    int longest_line_ = 0;
    StoreSnapshot snapshot_{};
    std::array<std::uint8_t, store_limits::scratch_bytes> scratch_{};
    std::array<SourceLine, store_limits::chunk_entries> scratch_sources_{};
    // The source tag of every entry (held beside the table, outside the machine's memory).
    SourceTags sources_;
};

// Read for every line by the scans that walk the whole text: kept inline.
inline EntryLocation LineStore::locate_entry(std::uint16_t index) {
    return {static_cast<std::uint8_t>(index >> 13),
            static_cast<std::uint16_t>((index & (store_limits::entries_per_table_block - 1)) * store_limits::entry_bytes)};
}

inline const std::uint8_t* LineStore::entry_at(std::uint16_t index) const {
    const EntryLocation where = locate_entry(index);
    return table_[where.slot].empty() ? nullptr : table_[where.slot].data() + where.position;
}

inline LineEntry LineStore::entry_from_bytes(const std::uint8_t* bytes) {
    return {{static_cast<std::uint8_t>(bytes[0] >> 6), static_cast<std::uint8_t>(bytes[0] >> 4 & 3)},
            static_cast<std::uint8_t>(bytes[0] & 0x0F),
            static_cast<std::uint16_t>(bytes[1] | bytes[2] << 8)};
}

inline LineEntry LineStore::entry(std::uint16_t index) const {
    const std::uint8_t* bytes = index < entry_count_ ? entry_at(index) : nullptr;
    if (bytes == nullptr) return {};
    return entry_from_bytes(bytes);
}

inline std::span<const std::uint8_t> LineStore::entries_from(std::uint16_t index) const {
    if (index >= entry_count_) return {};
    const EntryLocation where = locate_entry(index);
    const std::span<const std::uint8_t> table = table_[where.slot];
    if (table.empty()) return {};
    const std::uint32_t in_block = store_limits::entries_per_table_block - (index & (store_limits::entries_per_table_block - 1));
    const std::uint32_t count = std::min<std::uint32_t>(in_block, static_cast<std::uint32_t>(entry_count_ - index));
    return table.subspan(where.position, count * store_limits::entry_bytes);
}

}  // namespace talvek
