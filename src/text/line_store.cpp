#include "text/line_store.hpp"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace talvek {

namespace {

using namespace store_limits;

constexpr std::uint8_t pack_entry_byte(const LineEntry& entry) {
    return static_cast<std::uint8_t>((entry.marks.origin & 3) << 6 | (entry.marks.alteration & 3) << 4 |
                                     (entry.block & 0x0F));
}

// The characters a caller gives, never longer than a line can be. (The encoding drops the
// trailing blanks.)
std::span<const std::uint8_t> storable(std::span<const std::uint8_t> characters) {
    return characters.first(std::min<std::size_t>(characters.size(), longest_text_line));
}

// Whether an end mark or a link stands among the bytes. Sixteen at a time where the processor
// compares them so: a changed line's old space is checked before it is written over.
bool holds_terminator(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t at = 0;
#if defined(__SSE2__)
    const __m128i end_mark = _mm_set1_epi8(static_cast<char>(stored::end_mark));
    const __m128i link = _mm_set1_epi8(static_cast<char>(stored::link));
    const auto ends_among = [&](std::size_t from) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
        return _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(sixteen, end_mark), _mm_cmpeq_epi8(sixteen, link))) != 0;
    };
    if (size >= 16) {
        for (; at + 16 <= size; at += 16) {
            if (ends_among(at)) return true;
        }
        return at < size && ends_among(size - 16);  // the last sixteen, some looked at again
    }
#endif
    for (; at < size; ++at) {
        if (is_terminator(data[at])) return true;
    }
    return false;
}

// Ends the text at `position` of the block (the position must leave room for the four bytes).
void write_end_mark(std::span<std::uint8_t> block, std::uint32_t position) {
    stored::write_end_mark(block.subspan(position, stored::terminator_bytes).data());
}

}  // namespace

LineStore::LineStore(platform::Memory& memory) : memory_(memory) {}

LineStore::~LineStore() { release_store(); }

void LineStore::set_memory_available(platform::Paragraphs paragraphs) {
    available_ = paragraphs;
    not_allocated_ = paragraphs;
}

platform::Paragraphs LineStore::memory_available() const { return available_; }
platform::Paragraphs LineStore::memory_not_allocated() const { return not_allocated_; }
std::uint16_t LineStore::total_lines() const { return total_lines_; }
std::uint16_t LineStore::entry_count() const { return entry_count_; }

// ---- The line table ----

std::uint8_t* LineStore::entry_at(std::uint16_t index) {
    const EntryLocation where = locate_entry(index);
    return table_[where.slot].empty() ? nullptr : table_[where.slot].data() + where.position;
}

void LineStore::write_entry(std::uint16_t index, const LineEntry& entry) {
    std::uint8_t* bytes = entry_at(index);
    if (bytes == nullptr) return;
    bytes[0] = pack_entry_byte(entry);
    bytes[1] = static_cast<std::uint8_t>(entry.offset & 0xFF);
    bytes[2] = static_cast<std::uint8_t>(entry.offset >> 8);
}

void LineStore::copy_entry(std::uint16_t from, std::uint16_t to) {
    const std::uint8_t* source = entry_at(from);
    std::uint8_t* destination = entry_at(to);
    if (source != nullptr && destination != nullptr) {
        std::memcpy(destination, source, entry_bytes);
        if (!sources_.none()) sources_.set(to, sources_.get(from));
    }
}

void LineStore::tag_source_lines(std::uint16_t first, std::uint16_t count, SourceLine first_source) {
    if (first + static_cast<std::uint32_t>(count) <= static_cast<std::uint32_t>(most_entries)) sources_.tag(first, count, first_source);
}

StoreFailure LineStore::copy_line(std::uint16_t line, std::uint8_t origin) {
    std::array<std::uint8_t, longest_text_line> text{};
    const int length = fetch_line(line, text);
    const StoreFailure failure = store_new_line(std::span<const std::uint8_t>(text).first(static_cast<std::size_t>(length)), origin);
    const SourceLine read = source_line(static_cast<std::uint16_t>(line - 1));
    if (failure == StoreFailure::none && read != no_source_line) sources_.set(entry_count_ - 1u, read);
    return failure;
}

LineMarks LineStore::line_marks(std::uint16_t line) const {
    return line == 0 ? LineMarks{} : entry(static_cast<std::uint16_t>(line - 1)).marks;
}

void LineStore::set_line_mark(std::uint16_t line, std::uint8_t alteration_bits) {
    if (line == 0 || line > entry_count_) return;
    const auto index = static_cast<std::uint16_t>(line - 1);
    LineEntry changed = entry(index);
    changed.marks.alteration = static_cast<std::uint8_t>((changed.marks.alteration | alteration_bits) & 3);
    write_entry(index, changed);
}

// ---- Taking memory ----

StoreFailure LineStore::take_table_block() {
    if (table_blocks_ < table_slots && not_allocated_ >= table_block_cost) {
        if (auto block = memory_.allocate(table_block_paragraphs)) {
            table_[table_blocks_++] = memory_.bytes(*block);
            taken_[blocks_taken_++] = *block;
            not_allocated_ -= table_block_cost;
            return StoreFailure::none;
        }
    }
    memory_full_ = true;
    return StoreFailure::out_of_memory;
}

// Table blocks are taken in slot order, so the slots in use are always the first ones. A slot
// is only taken when it has no block yet: the entry count can fall back to a multiple of 8,192
// (joining lines) while the block above it is still held.
StoreFailure LineStore::take_table_blocks_through(std::uint32_t index) {
    while (static_cast<int>(index >> 13) >= table_blocks_) {
        if (take_table_block() != StoreFailure::none) return StoreFailure::out_of_memory;
    }
    return StoreFailure::none;
}

bool LineStore::take_text_block() {
    platform::Paragraphs paragraphs = text_block_paragraphs;
    platform::Paragraphs cost = text_block_cost;
    if (not_allocated_ < text_block_cost) {
        paragraphs = not_allocated_ > 1 ? not_allocated_ - 1 : 0;
        cost = not_allocated_;
    }
    const bool big_enough = paragraphs * platform::paragraph_bytes >= smallest_text_block_bytes;
    if (text_blocks_ < text_block_slots && big_enough) {
        if (auto block = memory_.allocate(paragraphs)) {
            text_[++text_blocks_] = memory_.bytes(*block);
            text_read_[text_blocks_] = text_[text_blocks_];
            taken_[blocks_taken_++] = *block;
            not_allocated_ -= cost;
            newest_text_cost_ = cost;
            fill_offset_ = 0;
            fill_limit_ = paragraphs * platform::paragraph_bytes - fill_reserve_bytes;
            return true;
        }
    }
    memory_full_ = true;
    return false;
}

FillRoom LineStore::ensure_fill_room() {
    if (text_blocks_ == 0 || fill_offset_ >= fill_limit_) {
        if (!take_text_block()) return {StoreFailure::out_of_memory};
    }
    return {StoreFailure::none, fill_block(), static_cast<std::uint16_t>(fill_offset_)};
}

// The fill point with room for `bytes` more. Text of one byte a character always fits below the
// fill limit; a piece holding escaped characters can be longer than the reserve, and then takes
// a new block rather than run past the end of this one.
FillRoom LineStore::ensure_room_for(std::uint32_t bytes) {
    FillRoom room = ensure_fill_room();
    if (room.failure != StoreFailure::none) return room;
    if (fill_offset_ + bytes > text_block_bytes(fill_block())) {
        if (!take_text_block()) return {StoreFailure::out_of_memory};
        room = {StoreFailure::none, fill_block(), 0};
    }
    return room;
}

std::uint32_t LineStore::text_block_bytes(std::uint8_t block) const {
    return static_cast<std::uint32_t>(text_[block & 0x0F].size());
}

std::span<const std::uint8_t> LineStore::text_block(std::uint8_t block) const { return text_[block & 0x0F]; }

// ---- Reading ----

StoredTextReader LineStore::read_line(std::uint16_t line) const {
    if (line == 0 || line > entry_count_) return {};
    const LineEntry found = entry(static_cast<std::uint16_t>(line - 1));
    if (found.block == 0) return {};
    if (!raw_view()) return StoredTextReader(text_read_, found.block, found.offset);
    const std::span<const std::uint8_t> block = text_[found.block];
    const std::size_t length = line == total_lines_ ? static_cast<std::size_t>(last_record_length_) : raw_record_length;
    if (found.offset >= block.size()) return StoredTextReader::raw({});
    return StoredTextReader::raw(block.subspan(found.offset, std::min(length, block.size() - found.offset)));
}

// In a namespace of its own, not the anonymous one: the profile-guided build (scripts/build-release)
// finds the record of StoredTextReader::walk's instance for a sink only when the sink's name is
// not local to this file.
namespace fetch_sink {

// Expands stored text into a caller's buffer, as far as it reaches.
class CharacterSink {
public:
    explicit CharacterSink(std::span<std::uint8_t> out) : out_(out) {}
    bool full() const { return written_ == out_.size(); }
    void characters(const std::uint8_t* from, std::size_t count) {
        count = std::min(count, out_.size() - written_);
        std::memcpy(out_.data() + written_, from, count);
        written_ += count;
    }
    void character(std::uint8_t c) { out_[written_++] = c; }
    void blanks(int n) {
        const std::size_t count = std::min(static_cast<std::size_t>(n), out_.size() - written_);
        std::memset(out_.data() + written_, stored::blank, count);
        written_ += count;
    }
    std::size_t written() const { return written_; }

private:
    std::span<std::uint8_t> out_;
    std::size_t written_ = 0;
};

}  // namespace fetch_sink
using fetch_sink::CharacterSink;

int LineStore::fetch_line(std::uint16_t line, std::span<std::uint8_t> destination) const {
    CharacterSink sink(destination);
    read_line(line).walk(sink);
    return static_cast<int>(sink.written());
}

// ---- Storing ----

StoreFailure LineStore::add_entry(const LineEntry& entry) {
    if (entry_count_ >= most_entries) return StoreFailure::table_full;
    if (take_table_blocks_through(entry_count_) != StoreFailure::none) return StoreFailure::out_of_memory;
    write_entry(entry_count_, entry);
    sources_.added(entry_count_);
    ++entry_count_;
    return StoreFailure::none;
}

StoreFailure LineStore::store_new_line(std::span<const std::uint8_t> characters, std::uint8_t origin) {
    std::array<std::uint8_t, longest_encoding> encoded;
    const std::size_t length = encode_text(storable(characters), encoded);
    return store_encoded_line(std::span(encoded).first(length), origin);
}

StoreFailure LineStore::store_encoded_line(std::span<const std::uint8_t> encoded, std::uint8_t origin) {
    if (text_blocks_ == 0 || fill_offset_ >= fill_limit_) {
        if (ensure_fill_room().failure != StoreFailure::none) return StoreFailure::out_of_memory;
    }
    LineEntry line{{origin, 0}, 0, 0};
    std::uint32_t stored_bytes = 0;
    if (!encoded.empty()) {
        stored_bytes = static_cast<std::uint32_t>(encoded.size()) + stored::terminator_bytes;
        if (ensure_room_for(stored_bytes).failure != StoreFailure::none) return StoreFailure::out_of_memory;
        const std::span<std::uint8_t> block = text_[fill_block()];
        std::memcpy(block.data() + fill_offset_, encoded.data(), encoded.size());
        write_end_mark(block, fill_offset_ + static_cast<std::uint32_t>(encoded.size()));
        line.block = fill_block();
        line.offset = static_cast<std::uint16_t>(fill_offset_);
    }
    // Text written for an entry that cannot be added stays beyond the fill offset, to be
    // overwritten by the next line.
    if (const StoreFailure failure = add_entry(line); failure != StoreFailure::none) return failure;
    fill_offset_ += stored_bytes;
    return StoreFailure::none;
}

// The appender may go on while the fill offset is below the fill limit (no new text block) and
// the longest line and its end mark fit before the block's end, and while the next entry lies
// in a table block already taken, below the most entries.
LineAppender LineStore::start_appending(std::size_t longest) {
    LineAppender appender;
    if (text_blocks_ > 0 && fill_offset_ < fill_limit_) {
        const std::span<std::uint8_t> block = text_[fill_block()];
        const std::size_t room_needed = longest + stored::terminator_bytes;
        const std::size_t stop = block.size() < room_needed
                                     ? 0
                                     : std::min<std::size_t>(fill_limit_, block.size() - room_needed + 1);
        appender.block_ = fill_block();
        appender.block_start_ = block.data();
        appender.text_ = block.data() + fill_offset_;
        appender.text_stop_ = block.data() + std::max<std::size_t>(stop, fill_offset_);
    }
    const std::uint32_t slot = entry_count_ >> 13;
    if (static_cast<int>(slot) < table_blocks_) {
        const std::uint32_t end = std::min<std::uint32_t>((slot + 1) * entries_per_table_block, most_entries);
        appender.entry_ = entry_at(entry_count_);
        appender.entries_left_ = end > entry_count_ ? end - entry_count_ : 0;
    }
    return appender;
}

void LineStore::finish_appending(const LineAppender& appender) {
    if (appender.added_ == 0) return;
    sources_.added(entry_count_, appender.added_);
    fill_offset_ = static_cast<std::uint32_t>(appender.text_ - appender.block_start_);
    entry_count_ = static_cast<std::uint16_t>(entry_count_ + appender.added_);
}

// The same steps as store_encoded_line once the room is known to be there; here the line may
// need a new table block, or find the table full.
StoreFailure LineStore::add_line_at_fill_point_slowly(std::size_t length, std::uint8_t origin) {
    LineEntry line{{origin, 0}, 0, 0};
    std::uint32_t stored_bytes = 0;
    if (length > 0) {
        stored_bytes = static_cast<std::uint32_t>(length) + stored::terminator_bytes;
        write_end_mark(text_[fill_block()], fill_offset_ + static_cast<std::uint32_t>(length));
        line.block = fill_block();
        line.offset = static_cast<std::uint16_t>(fill_offset_);
    }
    if (const StoreFailure failure = add_entry(line); failure != StoreFailure::none) return failure;
    fill_offset_ += stored_bytes;
    return StoreFailure::none;
}

StoreFailure LineStore::store_raw_record(std::span<const std::uint8_t> bytes, std::uint8_t origin) {
    if (text_blocks_ == 0 || fill_offset_ >= fill_limit_) {
        if (ensure_fill_room().failure != StoreFailure::none) return StoreFailure::out_of_memory;
    }
    const std::span<const std::uint8_t> record = bytes.first(std::min<std::size_t>(bytes.size(), raw_record_length));
    LineEntry line{{origin, 0}, 0, 0};
    if (!record.empty()) {
        std::memcpy(text_[fill_block()].data() + fill_offset_, record.data(), record.size());
        line.block = fill_block();
        line.offset = static_cast<std::uint16_t>(fill_offset_);
    }
    if (const StoreFailure failure = add_entry(line); failure != StoreFailure::none) return failure;
    fill_offset_ += static_cast<std::uint32_t>(record.size());
    return StoreFailure::none;
}

StoreFailure LineStore::replace_line(std::uint16_t line, std::span<const std::uint8_t> characters) {
    if (line == 0 || line > entry_count_) return StoreFailure::none;
    std::array<std::uint8_t, longest_encoding> buffer;
    return replace_line_encoded(line, std::span(buffer).first(encode_text(storable(characters), buffer)));
}

StoreFailure LineStore::replace_line_encoded(std::uint16_t line, std::span<const std::uint8_t> encoded) {
    if (line == 0 || line > entry_count_) return StoreFailure::none;
    set_line_mark(line, alteration_changed);
    const auto index = static_cast<std::uint16_t>(line - 1);
    if (sources_.get(index) != no_source_line) sources_.set(index, no_source_line);
    LineEntry changed = entry(index);

    const bool has_old_text = changed.block != 0 && changed.offset < text_block_bytes(changed.block);
    if (has_old_text) return write_over_old(changed, encoded);
    if (encoded.empty()) return StoreFailure::none;

    const auto stored_bytes = static_cast<std::uint32_t>(encoded.size()) + stored::terminator_bytes;
    if (ensure_room_for(stored_bytes).failure != StoreFailure::none) return StoreFailure::out_of_memory;
    const std::span<std::uint8_t> block = text_[fill_block()];
    std::memcpy(block.data() + fill_offset_, encoded.data(), encoded.size());
    write_end_mark(block, fill_offset_ + static_cast<std::uint32_t>(encoded.size()));
    changed.block = fill_block();
    changed.offset = static_cast<std::uint16_t>(fill_offset_);
    write_entry(index, changed);
    fill_offset_ += stored_bytes;
    keep_written_text_across_roll_back();
    return StoreFailure::none;
}

// Writes the encoded text over the line's old space, piece by piece along its links. When the
// old space runs out, the end mark becomes a link to the fill point and the rest goes there.
// The walk runs twice: first without writing, to learn whether room at the fill point is
// needed, so that a failure leaves the old text as it was.
StoreFailure LineStore::write_over_old(LineEntry line, std::span<const std::uint8_t> encoded) {
    if (write_within_first_piece(line, encoded)) return StoreFailure::none;
    const auto walk = [&](bool write) -> std::uint32_t {
        std::uint8_t block = line.block;
        std::uint32_t position = line.offset;
        std::size_t used = 0;
        for (;;) {
            const std::span<std::uint8_t> bytes = text_[block];
            if (position + stored::terminator_bytes > bytes.size()) return 0;  // never so: guards the writes
            const std::uint8_t here = bytes[position];
            if (used == encoded.size()) {
                if (!write) return 0;
                if (here == stored::link) bytes[position] = stored::end_mark;
                else if (here != stored::end_mark && here != stored::short_end) bytes[position] = stored::short_end;
                return 0;
            }
            const bool linked = here == stored::link && (bytes[position + 1] & 0x0F) != 0 &&
                                !text_[bytes[position + 1] & 0x0F].empty();
            if (linked) {
                block = bytes[position + 1] & 0x0F;
                position = static_cast<std::uint32_t>(bytes[position + 2] | bytes[position + 3] << 8);
                continue;
            }
            if (is_terminator(here)) {
                const auto rest = static_cast<std::uint32_t>(encoded.size() - used);
                if (!write) return rest + stored::terminator_bytes;
                const std::span<std::uint8_t> fill = text_[fill_block()];
                stored::write_link(bytes.subspan(position, stored::terminator_bytes).data(), fill_block(), fill_offset_);
                std::memcpy(fill.data() + fill_offset_, encoded.data() + used, rest);
                write_end_mark(fill, fill_offset_ + rest);
                fill_offset_ += rest + stored::terminator_bytes;
                keep_written_text_across_roll_back();
                return 0;
            }
            const int unit = unit_length(encoded[used]);
            if (unit == 2 && is_terminator(bytes[position + 1])) {
                // An escaped character does not fit in the last byte before the end: fill it.
                if (write) bytes[position] = stored::nothing;
                ++position;
                continue;
            }
            if (write) std::memcpy(bytes.data() + position, encoded.data() + used, static_cast<std::size_t>(unit));
            position += static_cast<std::uint32_t>(unit);
            used += static_cast<std::size_t>(unit);
        }
    };
    if (const std::uint32_t room = walk(false); room > 0) {
        if (ensure_room_for(room).failure != StoreFailure::none) return StoreFailure::out_of_memory;
    }
    walk(true);
    return StoreFailure::none;
}

// Most changed texts fit in the first piece of their old space: no end mark or link among the
// old bytes they take. They are then copied in one go and ended exactly as the walk of
// write_over_old would end them: a short end after them, or an end mark for a link they reach.
bool LineStore::write_within_first_piece(LineEntry line, std::span<const std::uint8_t> encoded) {
    const std::span<std::uint8_t> bytes = text_[line.block & 0x0F];
    const std::size_t start = line.offset;
    const std::size_t end = start + encoded.size();
    if (end + stored::terminator_bytes > bytes.size()) return false;
    if (holds_terminator(bytes.subspan(start, encoded.size()))) return false;
    if (!encoded.empty()) std::memcpy(bytes.data() + start, encoded.data(), encoded.size());
    std::uint8_t& after = bytes[end];
    if (after == stored::link) after = stored::end_mark;
    else if (after != stored::end_mark) after = stored::short_end;
    return true;
}

// Text that a changed line continues in since the last snapshot belongs to a line that a
// roll-back keeps: the roll-back must neither release its block nor hand its space out again.
void LineStore::keep_written_text_across_roll_back() {
    snapshot_.blocks_taken = std::max(snapshot_.blocks_taken, blocks_taken_);
    snapshot_.table_blocks = std::max(snapshot_.table_blocks, table_blocks_);
    if (snapshot_.text_blocks < text_blocks_ ||
        (snapshot_.text_blocks == text_blocks_ && snapshot_.fill_offset < fill_offset_)) {
        snapshot_.text_blocks = text_blocks_;
        snapshot_.fill_block = fill_block();
        snapshot_.fill_offset = fill_offset_;
        snapshot_.fill_limit = fill_limit_;
    }
}

// ---- Moving entries ----

void LineStore::move_entries_down(std::uint16_t source, std::uint16_t destination, std::uint16_t count) {
    for (std::uint32_t k = 0; k < count; ++k)
        copy_entry(static_cast<std::uint16_t>(source + k), static_cast<std::uint16_t>(destination + k));
}

StoreFailure LineStore::move_entries_up(std::uint32_t end, std::uint32_t count, std::uint32_t distance) {
    if (count == 0 || count > end) return StoreFailure::none;
    if (end + distance > static_cast<std::uint32_t>(most_entries)) return StoreFailure::table_full;
    if (take_table_blocks_through(end - 1 + distance) != StoreFailure::none) return StoreFailure::out_of_memory;
    for (std::uint32_t index = end; index-- > end - count;)
        copy_entry(static_cast<std::uint16_t>(index), static_cast<std::uint16_t>(index + distance));
    return StoreFailure::none;
}

std::uint16_t LineStore::set_aside_range(std::uint16_t first, std::uint16_t count,
                                         std::optional<std::uint16_t> table_end) {
    const std::uint32_t end = table_end.value_or(entry_count_);
    if (count == 0 || first == 0 || first - 1u + count > end || end > entry_count_) return 0;
    const std::uint32_t start = first - 1u;
    for (std::uint32_t remaining = count; remaining > 0;) {
        const std::uint32_t chunk = std::min<std::uint32_t>(remaining, chunk_entries);
        for (std::uint32_t k = 0; k < chunk; ++k) {
            std::memcpy(scratch_.data() + k * entry_bytes, entry_at(static_cast<std::uint16_t>(start + k)), entry_bytes);
            scratch_sources_[k] = sources_.get(start + k);
        }
        move_entries_down(static_cast<std::uint16_t>(start + chunk), static_cast<std::uint16_t>(start),
                          static_cast<std::uint16_t>(end - start - chunk));
        for (std::uint32_t k = 0; k < chunk; ++k) {
            std::memcpy(entry_at(static_cast<std::uint16_t>(end - chunk + k)), scratch_.data() + k * entry_bytes, entry_bytes);
            if (!sources_.none()) sources_.set(end - chunk + k, scratch_sources_[k]);
        }
        remaining -= chunk;
    }
    return count;
}

std::uint16_t LineStore::bring_back_tail(std::uint16_t position, std::uint16_t count,
                                         std::optional<std::uint16_t> table_end) {
    const std::uint32_t end = table_end.value_or(entry_count_);
    if (count == 0 || position == 0 || count > end || end > entry_count_ || position - 1u > end - count) return 0;
    if (end == count) return count;
    std::uint32_t start = end - count;
    std::uint32_t place = position;
    for (std::uint32_t remaining = count; remaining > 0;) {
        const std::uint32_t chunk = std::min<std::uint32_t>(remaining, chunk_entries);
        for (std::uint32_t k = 0; k < chunk; ++k) {
            std::memcpy(scratch_.data() + k * entry_bytes, entry_at(static_cast<std::uint16_t>(start + k)), entry_bytes);
            scratch_sources_[k] = sources_.get(start + k);
        }
        move_entries_up(start, start - place + 1, chunk);
        for (std::uint32_t k = 0; k < chunk; ++k) {
            std::memcpy(entry_at(static_cast<std::uint16_t>(place - 1 + k)), scratch_.data() + k * entry_bytes, entry_bytes);
            if (!sources_.none()) sources_.set(place - 1 + k, scratch_sources_[k]);
        }
        start += chunk;
        place += chunk;
        remaining -= chunk;
    }
    return count;
}

// ---- Lines joining and leaving the text ----

void LineStore::add_lines(std::uint16_t count) {
    total_lines_ = static_cast<std::uint16_t>(std::min<std::uint32_t>(total_lines_ + count, entry_count_));
}

std::uint16_t LineStore::delete_lines(std::uint16_t first, std::uint16_t count) {
    if (first == 0 || first - 1u + count > total_lines_) return 0;
    const std::uint16_t set_aside = set_aside_range(first, count);
    if (set_aside == 0) return 0;
    total_lines_ = static_cast<std::uint16_t>(total_lines_ - set_aside);
    push_deletion({first, set_aside});
    return set_aside;
}

StoreFailure LineStore::open_entry_at(std::uint16_t line) {
    if (line == 0 || line > entry_count_ + 1u) return StoreFailure::none;
    if (entry_count_ >= most_entries) return StoreFailure::table_full;
    const std::uint32_t after = entry_count_ - (line - 1u);
    if (after == 0) {
        if (take_table_blocks_through(entry_count_) != StoreFailure::none) return StoreFailure::out_of_memory;
        write_entry(entry_count_, {});
        sources_.added(entry_count_);
    } else if (const StoreFailure failure = move_entries_up(entry_count_, after, 1); failure != StoreFailure::none) {
        return failure;
    }
    ++entry_count_;
    if (line <= total_lines_ + 1u) ++total_lines_;
    return StoreFailure::none;
}

void LineStore::close_entry_at(std::uint16_t line) {
    if (line == 0 || line > entry_count_) return;
    if (line < entry_count_) move_entries_down(line, static_cast<std::uint16_t>(line - 1), static_cast<std::uint16_t>(entry_count_ - line));
    --entry_count_;
    if (line <= total_lines_) --total_lines_;
}

void LineStore::push_deletion(DeletionRecord record) {
    if (deletion_stack_.size() >= deletion_records_kept) deletion_stack_.erase(deletion_stack_.begin());
    deletion_stack_.push_back(record);
}

std::optional<DeletionRecord> LineStore::pop_deletion() {
    if (deletion_stack_.empty()) return std::nullopt;
    const DeletionRecord record = deletion_stack_.back();
    deletion_stack_.pop_back();
    return record;
}

void LineStore::shift_deletion_records(std::uint16_t line, int count) {
    for (DeletionRecord& record : deletion_stack_) {
        if (record.first_line > line) record.first_line = static_cast<std::uint16_t>(record.first_line + count);
    }
}

// ---- Snapshots ----

void LineStore::take_store_snapshot() {
    snapshot_ = {blocks_taken_, text_blocks_, table_blocks_, fill_block(), fill_offset_, fill_limit_,
                 total_lines_, entry_count_};
}

void LineStore::roll_back_store() { roll_back_to(snapshot_); }

void LineStore::release_store() {
    roll_back_to(StoreSnapshot{});
    sources_.clear();
    snapshot_ = {};
    newest_text_cost_ = 0;
    last_record_length_ = raw_record_length;
    longest_line_ = 0;
    deletion_stack_.clear();
}

void LineStore::roll_back_to(const StoreSnapshot& snapshot) {
    while (text_blocks_ > snapshot.text_blocks) {
        not_allocated_ += newest_text_cost_;
        newest_text_cost_ = text_block_cost;  // only the newest block can be smaller
        text_read_[text_blocks_] = {};
        text_[text_blocks_--] = {};
    }
    while (table_blocks_ > snapshot.table_blocks) {
        not_allocated_ += table_block_cost;
        table_[--table_blocks_] = {};
    }
    while (blocks_taken_ > snapshot.blocks_taken) {
        memory_.release(taken_[--blocks_taken_]);
        taken_[blocks_taken_] = {};
    }
    if (text_blocks_ == 0) newest_text_cost_ = 0;
    fill_offset_ = snapshot.fill_offset;
    fill_limit_ = snapshot.fill_limit;
    total_lines_ = snapshot.total_lines;
    entry_count_ = snapshot.entry_count;
}

}  // namespace talvek
