#pragma once
// The file as it was read, kept beside the line store so that a save gives back every byte the
// user did not change: the lines the store still holds unchanged (their source tags, see
// LineStore::source_line) are written as the bytes they were read from, the part of a file too
// large for the store is written after the text as it was, and lines written from the store take
// the file's own form (its line end, its tabs, its closing Ctrl-Z).
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/files.hpp"
#include "platform/memory.hpp"
#include "text/source_tags.hpp"

namespace talvek {

// How lines written from the store end, and how the text ends.
struct TextForm {
    std::array<std::uint8_t, 2> line_end{0x0D, 0x0A};
    std::uint8_t line_end_length = 2;
    bool tabs = false;           // blank runs reaching a tab stop are written as tabs
    bool closing_ctrl_z = true;  // a text without a file as read ends with one Ctrl-Z
    bool utf8 = false;           // characters from 80h up are written as UTF-8, else as bytes

    std::span<const std::uint8_t> line_end_bytes() const { return std::span(line_end).first(line_end_length); }
};

// The DOS form: CR LF, one Ctrl-Z at the end, blanks as they are, code page 437.
inline constexpr TextForm dos_text_form{};
// The Linux form: LF, nothing after the last line, UTF-8.
inline constexpr TextForm linux_text_form{{0x0A, 0}, 1, false, false, true};

// A file's bytes, read straight into memory that is not filled first: beside DOS memory where
// it has room (see platform::SideBytes), else on the heap.
class FileBytes {
public:
    void allocate(platform::Memory& memory, std::size_t size) {
        data_ = platform::SideBytes{};  // the old bytes first make room for the new
        data_ = memory.take_side_bytes(size);
        size_ = size;
    }
    void shrink(std::size_t size) { size_ = std::min(size, size_); }
    void clear() {
        data_ = platform::SideBytes{};
        size_ = 0;
    }
    std::size_t size() const { return size_; }
    const std::uint8_t* data() const { return data_.span().data(); }
    std::uint8_t operator[](std::size_t at) const { return data_.span()[at]; }
    std::span<const std::uint8_t> view() const { return data_.span().first(size_); }
    std::span<std::uint8_t> writable() { return data_.span().first(size_); }

private:
    platform::SideBytes data_;
    std::size_t size_ = 0;
};

struct SourceText {
    // Whether a file as read is behind the text (not for a new or empty file, nor in raw view).
    bool active = false;
    FileBytes bytes;
    // The spans, the cut lines, the line end and the tabs are found when first needed (the save,
    // the system information), or at once when the load cut lines: a load does not wait for them.
    bool indexed = false;
    std::uint16_t lines_read = 0;
    int max_line_length = 0;
    TextForm fallback{};
    // Source line n is bytes line_starts[n] .. line_starts[n + 1] - 1: the bytes skipped before
    // it (Ctrl-Z at a line start, the LF of a CR LF that came apart), its text, its line end.
    // One more start than lines loaded: where the rest (or the closing bytes) begins.
    std::vector<std::uint32_t> line_starts;
    // Source lines longer than the longest line the store holds, ascending: they are kept whole
    // and cannot be changed.
    std::vector<SourceLine> cut_lines;
    // Bytes before the first line that are not text (a UTF-8 byte order mark), written first.
    std::uint32_t prefix = 0;
    // The file did not fit the line table or memory: the bytes after the last loaded line are
    // written back after the text as they were.
    bool partly_loaded = false;
    // The form the file had, for the lines the store writes.
    TextForm form{};
    // The file's identity when it was read or last saved, and the one a warned F8 accepts.
    std::optional<platform::FileStamp> stamp;
    std::optional<platform::FileStamp> accepted_stamp;

    SourceLine lines() const {
        return line_starts.empty() ? 0 : static_cast<SourceLine>(line_starts.size() - 1);
    }
    // The bytes of source lines first .. last, as read.
    std::span<const std::uint8_t> line_bytes(SourceLine first, SourceLine last) const {
        return bytes.view().subspan(line_starts[first], line_starts[last + 1u] - line_starts[first]);
    }
    bool has_line_end(SourceLine line) const {
        const std::uint32_t end = line_starts[line + 1u];
        return end > line_starts[line] && (bytes[end - 1] == 0x0A || bytes[end - 1] == 0x0D);
    }
    // What follows the last loaded line: the unloaded rest, or the bytes that closed the file.
    std::span<const std::uint8_t> after_lines() const {
        const std::uint32_t from = line_starts.empty() ? prefix : line_starts.back();
        return bytes.view().subspan(from);
    }
    std::span<const std::uint8_t> prefix_bytes() const { return bytes.view().first(prefix); }
    bool is_cut(SourceLine line) const { return std::binary_search(cut_lines.begin(), cut_lines.end(), line); }
};

}  // namespace talvek
