#include "files/line_builder.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "console/messages.hpp"
#include "startup/editor.hpp"

namespace talvek {
namespace {

constexpr std::uint8_t line_feed = 0x0A;
constexpr std::uint8_t carriage_return = 0x0D;
constexpr std::uint8_t ctrl_z = 0x1A;
constexpr int tab_width = 8;
constexpr int raw_record_length = 72;

// What a byte means to the text form of the builder.
enum class ByteKind : std::uint8_t { character, blank, tab, line_end, control };

constexpr std::array<ByteKind, 256> byte_kinds = [] {
    std::array<ByteKind, 256> kinds{};
    kinds.fill(ByteKind::character);
    for (int b = 0x00; b <= 0x08; ++b) kinds[static_cast<std::size_t>(b)] = ByteKind::control;
    kinds[' '] = ByteKind::blank;
    kinds['\t'] = ByteKind::tab;
    kinds[carriage_return] = ByteKind::line_end;
    kinds[line_feed] = ByteKind::line_end;
    return kinds;
}();

// Text: lines are gathered one at a time and stored as soon as they end. Blanks are not written
// into the line until a character follows them, so trailing blanks cost nothing and a line keeps
// its first `max_length` columns whatever its length.
class TextBuilder {
public:
    TextBuilder(Editor& editor, std::uint8_t origin)
        : editor_(editor), origin_(origin),
          max_length_(std::clamp(editor.file.max_line_length, 1, talvek::max_line_length)) {}

    BuildStop feed(std::span<const std::uint8_t> bytes) {
        for (const std::uint8_t b : bytes) {
            if (at_line_start_) {
                if (b == line_feed || b == ctrl_z) continue;
                at_line_start_ = false;
            }
            switch (byte_kinds[b]) {
            case ByteKind::blank:
                ++column_;
                break;
            case ByteKind::tab:
                column_ += tab_width - column_ % tab_width;
                break;
            case ByteKind::line_end:
                if (const BuildStop stop = end_line(); stop != BuildStop::complete) return stop;
                break;
            case ByteKind::control:
                return BuildStop::control_bytes;
            case ByteKind::character:
                put(b);
                break;
            }
        }
        return BuildStop::complete;
    }

    BuildStop finish() { return at_line_start_ ? BuildStop::complete : end_line(); }

private:
    void put(std::uint8_t character) {
        if (column_ < max_length_) {
            const auto at = static_cast<std::size_t>(column_);
            std::fill(line_.begin() + length_, line_.begin() + static_cast<std::ptrdiff_t>(at), ' ');
            line_[at] = character;
            length_ = static_cast<int>(at) + 1;
        }
        ++column_;
    }

    BuildStop end_line() {
        const auto kept = static_cast<int>(std::min<std::int64_t>(column_, max_length_));
        LineStore& store = editor_.store;
        store.raise_longest_line_length(kept);
        if (column_ > max_length_ && editor_.file.truncated_lines < UINT16_MAX) ++editor_.file.truncated_lines;
        const auto text = std::span<const std::uint8_t>(line_).first(static_cast<std::size_t>(length_));
        at_line_start_ = true;
        column_ = 0;
        length_ = 0;
        switch (store.store_new_line(text, origin_)) {
        case StoreFailure::none: return BuildStop::complete;
        case StoreFailure::table_full: return BuildStop::table_full;
        case StoreFailure::out_of_memory: return BuildStop::out_of_memory;
        }
        return BuildStop::out_of_memory;
    }

    Editor& editor_;
    std::uint8_t origin_;
    int max_length_;
    bool at_line_start_ = true;
    std::int64_t column_ = 0;  // columns read in the current line, however long it grows
    std::ptrdiff_t length_ = 0;  // characters held, up to the last non-blank one
    std::array<std::uint8_t, talvek::max_line_length> line_{};
};

// Raw view: every byte, whatever its value, goes into 72-byte records.
class RawBuilder {
public:
    RawBuilder(Editor& editor, std::uint8_t origin) : editor_(editor), origin_(origin) {}

    BuildStop feed(std::span<const std::uint8_t> bytes) {
        while (!bytes.empty()) {
            const std::size_t take = std::min(bytes.size(), record_.size() - length_);
            std::copy_n(bytes.begin(), take, record_.begin() + static_cast<std::ptrdiff_t>(length_));
            length_ += take;
            bytes = bytes.subspan(take);
            if (length_ == record_.size()) {
                if (const BuildStop stop = store_record(); stop != BuildStop::complete) return stop;
            }
        }
        return BuildStop::complete;
    }

    BuildStop finish() {
        if (length_ == 0) return BuildStop::complete;
        const auto last = static_cast<int>(length_);
        const BuildStop stop = store_record();
        if (stop == BuildStop::complete) editor_.store.set_last_record_length(last);
        return stop;
    }

private:
    BuildStop store_record() {
        const auto bytes = std::span<const std::uint8_t>(record_).first(length_);
        length_ = 0;
        switch (editor_.store.store_raw_record(bytes, origin_)) {
        case StoreFailure::none: return BuildStop::complete;
        case StoreFailure::table_full: return BuildStop::table_full;
        case StoreFailure::out_of_memory: return BuildStop::out_of_memory;
        }
        return BuildStop::out_of_memory;
    }

    Editor& editor_;
    std::uint8_t origin_;
    std::size_t length_ = 0;
    std::array<std::uint8_t, raw_record_length> record_{};
};

// Feeds a source to one builder; `read` fills the loader's buffer and returns the bytes read,
// 0 at the end of the source, or nothing when reading failed.
template <class Builder, class Source>
BuildStop run_builder(Builder& builder, Source&& read_next) {
    for (;;) {
        const auto bytes = read_next();
        if (!bytes) return BuildStop::read_failed;
        if (bytes->empty()) return builder.finish();
        if (const BuildStop stop = builder.feed(*bytes); stop != BuildStop::complete) return stop;
    }
}

void leave_stop_message(Editor& editor, BuildStop stop, LoadForm form) {
    const bool opening = form == LoadForm::opening;
    switch (stop) {
    case BuildStop::complete:
        return;
    case BuildStop::control_bytes:
        // The opening load reads the file again as raw records: nothing to report.
        if (!opening) editor.file.pending_message = Message::control_byte;
        return;
    case BuildStop::table_full:
        editor.file.pending_message = opening ? Message::opening_line_limit : Message::adding_line_limit;
        return;
    case BuildStop::out_of_memory:
        editor.file.pending_message = opening ? Message::opening_memory_limit : Message::adding_memory_limit;
        return;
    case BuildStop::read_failed:
        editor.file.pending_message = Message::open_refused;
        return;
    }
}

template <class Source>
BuildStop build_from(Editor& editor, std::uint8_t origin, LoadForm form, Source&& read_next) {
    LineStore& store = editor.store;
    store.set_last_record_length(raw_record_length);
    const std::uint16_t entries_before = store.entry_count();
    BuildStop stop;
    if (editor.flags.has(Flag::RAW_VIEW)) {
        RawBuilder builder(editor, origin);
        stop = run_builder(builder, read_next);
    } else {
        TextBuilder builder(editor, origin);
        stop = run_builder(builder, read_next);
        if (stop == BuildStop::control_bytes && form == LoadForm::opening) editor.flags.set(Flag::RAW_VIEW);
    }
    editor.load.lines_added = static_cast<std::uint16_t>(store.entry_count() - entries_before);
    const bool keep_lines =
        stop == BuildStop::complete ||
        (form == LoadForm::opening && (stop == BuildStop::table_full || stop == BuildStop::out_of_memory));
    if (keep_lines) store.set_total_lines(static_cast<std::uint16_t>(store.total_lines() + editor.load.lines_added));
    leave_stop_message(editor, stop, form);
    return stop;
}

}  // namespace

BuildStop build_lines(Editor& editor, std::span<const std::uint8_t> bytes, std::uint8_t origin, LoadForm form) {
    bool given = false;
    return build_from(editor, origin, form, [&]() -> std::optional<std::span<const std::uint8_t>> {
        if (given) return std::span<const std::uint8_t>{};
        given = true;
        return bytes;
    });
}

BuildStop build_lines(Editor& editor, platform::FileHandle file, std::uint32_t size, std::uint8_t origin,
                      LoadForm form) {
    auto& buffer = editor.load.chunk;
    std::uint32_t full_chunks = size / load_chunk_size;
    const auto remainder = static_cast<std::uint16_t>(size % load_chunk_size);
    bool remainder_read = false;
    return build_from(editor, origin, form, [&]() -> std::optional<std::span<const std::uint8_t>> {
        std::size_t wanted = 0;
        if (full_chunks > 0) {
            --full_chunks;
            wanted = load_chunk_size;
        } else if (!remainder_read && remainder > 0) {
            remainder_read = true;
            wanted = remainder;
        } else {
            return std::span<const std::uint8_t>{};
        }
        // A read may give less than asked for; one that gives nothing means the file shrank.
        std::size_t got = 0;
        while (got < wanted) {
            const auto read = editor.machine.files.read(file, std::span(buffer).subspan(got, wanted - got));
            if (!read) return std::nullopt;
            if (*read == 0) break;
            got += *read;
        }
        if (got < wanted) {
            full_chunks = 0;
            remainder_read = true;
        }
        return std::span<const std::uint8_t>(buffer).first(got);
    });
}

}  // namespace talvek
