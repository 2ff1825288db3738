#include "files/save.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "console/current_line.hpp"
#include "console/display.hpp"
#include "startup/editor.hpp"

namespace talvek {
namespace {

constexpr std::uint8_t blank = ' ';
constexpr std::uint8_t tab = 0x09;
constexpr int tab_width = 8;

// Puts the bytes of a line into a fixed room: a line of text never expands to more than 1,024
// characters, and a stored text that claims more is cut there (also when the tabs of its last
// blank run would reach past that point).
class LineWriter {
public:
    explicit LineWriter(LineBytes out) : out_(out) {}
    bool full() const { return at_ >= longest_text_line; }
    void put(std::uint8_t byte) {
        if (!full()) out_[at_++] = byte;
    }
    void put_blanks(int n) {
        n = std::min(n, static_cast<int>(longest_text_line - at_));
        std::fill_n(out_.begin() + static_cast<std::ptrdiff_t>(at_), n, blank);
        at_ += static_cast<std::size_t>(n);
    }
    std::size_t end_line() {
        out_[at_++] = 0x0D;
        out_[at_++] = 0x0A;
        return at_;
    }

private:
    LineBytes out_;
    std::size_t at_ = 0;
};

bool is_quote(std::uint8_t c) { return c == '"' || c == '\''; }

// Writes one stored blank unit of n blanks in the tab form; `column` counts modulo the tab stops.
void put_blank_unit(int n, bool quoted, int& column, LineWriter& out) {
    const int to_stop = tab_width - column % tab_width;
    if (quoted || n == 1 || to_stop > n) {
        out.put_blanks(n);
        column += n;
        return;
    }
    out.put(tab);
    n -= to_stop;
    while (n >= tab_width) {
        out.put(tab);
        n -= tab_width;
    }
    out.put_blanks(n);
    column = n;
}

// The same line forms for the bulk walk of the stored text (expand_stored_text): a stretch of
// characters stored as they are goes over in one copy. Every put stops at 1,024 bytes, as the
// line writer's do, so a line is cut at the same byte in either walk.
class BulkLineWriter {
public:
    explicit BulkLineWriter(LineBytes out) : out_(out.data()) {}
    bool full() const { return at_ >= longest_text_line; }
    std::size_t copy(const std::uint8_t* from, std::size_t count) {
        count = std::min(count, room());
        copy_short(out_ + at_, from, count);
        at_ += count;
        return count;
    }
    void put(std::uint8_t byte) {
        if (!full()) out_[at_++] = byte;
    }
    void put_blanks(int n) {
        const std::size_t count = std::min(static_cast<std::size_t>(n), room());
        std::memset(out_ + at_, blank, count);
        at_ += count;
    }
    std::size_t end_line() {
        out_[at_++] = 0x0D;
        out_[at_++] = 0x0A;
        return at_;
    }

private:
    std::size_t room() const { return longest_text_line - at_; }
    // Pieces that overlap rather than a call or a byte loop: most stretches are a word or two.
    static void copy_short(std::uint8_t* to, const std::uint8_t* from, std::size_t count) {
        if (count >= 8) {
            for (std::size_t i = 0; i + 8 < count; i += 8) std::memcpy(to + i, from + i, 8);
            std::memcpy(to + count - 8, from + count - 8, 8);
        } else if (count >= 4) {
            std::memcpy(to, from, 4);
            std::memcpy(to + count - 4, from + count - 4, 4);
        } else if (count > 0) {
            to[0] = from[0];
            to[count / 2] = from[count / 2];
            to[count - 1] = from[count - 1];
        }
    }

    std::uint8_t* out_;
    std::size_t at_ = 0;
};

class PlainSink {
public:
    explicit PlainSink(LineBytes out) : out_(out) {}
    bool full() const { return out_.full(); }
    void characters(const std::uint8_t* from, std::size_t count) { out_.copy(from, count); }
    void character(std::uint8_t c) { out_.put(c); }
    void blanks(int n) { out_.put_blanks(n); }
    std::size_t end_line() { return out_.end_line(); }

private:
    BulkLineWriter out_;
};

class TabbedSink {
public:
    explicit TabbedSink(LineBytes out) : out_(out) {}
    bool full() const { return out_.full(); }
    void characters(const std::uint8_t* from, std::size_t count) {
        count = out_.copy(from, count);
        column_ += static_cast<int>(count);
        for (std::size_t i = 0; i < count; ++i) follow_quotes(from[i]);
    }
    void character(std::uint8_t c) {
        follow_quotes(c);
        out_.put(c);
        ++column_;
    }
    // A blank unit of n blanks, as put_blank_unit writes it.
    void blanks(int n) {
        const int to_stop = tab_width - column_ % tab_width;
        if (open_quote_ != 0 || n == 1 || to_stop > n) {
            out_.put_blanks(n);
            column_ += n;
            return;
        }
        out_.put(tab);
        n -= to_stop;
        while (n >= tab_width) {
            out_.put(tab);
            n -= tab_width;
        }
        out_.put_blanks(n);
        column_ = n;
    }
    std::size_t end_line() { return out_.end_line(); }

private:
    void follow_quotes(std::uint8_t c) {
        if (!is_quote(c)) return;
        if (open_quote_ == 0) {
            open_quote_ = c;
        } else if (open_quote_ == c) {
            open_quote_ = 0;
        }
    }

    BulkLineWriter out_;
    int column_ = 0;
    std::uint8_t open_quote_ = 0;
};

template <class Sink>
std::size_t form_in_bulk(const ReadOnlyTextBlocks& blocks, std::uint8_t block, std::uint16_t offset, LineBytes bytes) {
    Sink sink(bytes);
    expand_stored_text(blocks, block, offset, sink);
    return sink.end_line();
}

template <std::size_t (*form)(StoredTextReader, LineBytes)>
void append_formed(StoredTextReader line, std::vector<std::uint8_t>& out) {
    const std::size_t start = out.size();
    out.resize(start + longest_saved_line);
    const std::size_t length = form(line, LineBytes(out.data() + start, longest_saved_line));
    out.resize(start + length);
}

bool same_path(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

bool file_exists(platform::FileSystem& files, std::string_view path) {
    auto handle = files.open(path, platform::OpenMode::read);
    if (!handle) return false;
    files.close(*handle);
    return true;
}

std::string save_path(const Editor& editor) {
    const auto& name = editor.file.header_name;
    const auto length = static_cast<std::size_t>(editor.file.header_name_length);
    return std::string(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(length));
}

// The backup to keep at this save: only at the first save of the opened file with make backup
// on, and never when the file is its own backup name (a .BKP file).
std::string backup_for_this_save(const Editor& editor, std::string_view path) {
    if (editor.file.backup_made || editor.settings.make_backup != 1) return {};
    std::string backup = backup_name(path);
    if (same_path(backup, path)) return {};
    return backup;
}

bool write_text(const Editor& editor, SaveOutput& output) {
    const LineStore& store = editor.store;
    const int total = store.total_lines();
    if (editor.flags.has(Flag::RAW_VIEW)) {
        for (int n = 1; n <= total; ++n) {
            if (!output.add_line(store.read_line(static_cast<std::uint16_t>(n)))) return false;
        }
        return output.finish();
    }
    return output.add_stored_lines(store, total) && output.finish();
}

}  // namespace

std::string backup_name(std::string_view save_path) {
    const std::size_t name_start = save_path.find_last_of("\\:/");
    const std::size_t first = name_start == std::string_view::npos ? 0 : name_start + 1;
    const std::size_t dot = save_path.find('.', first);
    std::string backup(save_path.substr(0, dot == std::string_view::npos ? save_path.size() : dot));
    backup += ".BKP";
    return backup;
}

std::size_t form_plain_line(StoredTextReader line, LineBytes bytes) {
    LineWriter out(bytes);
    StoredUnit unit;
    while (!out.full() && line.next(unit)) {
        if (unit.is_run()) {
            out.put_blanks(unit.blanks);
        } else {
            out.put(unit.character);
        }
    }
    return out.end_line();
}

std::size_t form_tabbed_line(StoredTextReader line, LineBytes bytes) {
    LineWriter out(bytes);
    int column = 0;
    std::uint8_t open_quote = 0;
    StoredUnit unit;
    while (!out.full() && line.next(unit)) {
        if (unit.is_run()) {
            put_blank_unit(unit.blanks, open_quote != 0, column, out);
            continue;
        }
        const std::uint8_t c = unit.character;
        if (is_quote(c)) {
            if (open_quote == 0) {
                open_quote = c;
            } else if (open_quote == c) {
                open_quote = 0;
            }
        }
        out.put(c);
        ++column;
    }
    return out.end_line();
}

std::size_t form_stored_line(const ReadOnlyTextBlocks& blocks, std::uint8_t block, std::uint16_t offset, bool tabs,
                             LineBytes out) {
    return tabs ? form_in_bulk<TabbedSink>(blocks, block, offset, out) : form_in_bulk<PlainSink>(blocks, block, offset, out);
}

void append_plain_line(StoredTextReader line, std::vector<std::uint8_t>& out) {
    append_formed<form_plain_line>(line, out);
}

void append_tabbed_line(StoredTextReader line, std::vector<std::uint8_t>& out) {
    append_formed<form_tabbed_line>(line, out);
}

SaveOutput::SaveOutput(platform::FileSystem& files, platform::FileHandle handle, bool tabs)
    : files_(files), handle_(handle), tabs_(tabs) {}

bool SaveOutput::add_line(StoredTextReader line) {
    if (!ok_) return false;
    const LineBytes room(buffer_.data() + size_, longest_saved_line);
    return line_added(tabs_ ? form_tabbed_line(line, room) : form_plain_line(line, room));
}

bool SaveOutput::add_stored_line(const ReadOnlyTextBlocks& blocks, std::uint8_t block, std::uint16_t offset) {
    if (!ok_) return false;
    const LineBytes room(buffer_.data() + size_, longest_saved_line);
    return line_added(form_stored_line(blocks, block, offset, tabs_, room));
}

bool SaveOutput::add_stored_lines(const LineStore& store, int count) {
    return tabs_ ? add_lines_as<TabbedSink>(store, count) : add_lines_as<PlainSink>(store, count);
}

template <class Sink>
bool SaveOutput::add_lines_as(const LineStore& store, int count) {
    const ReadOnlyTextBlocks blocks = text_blocks_of(store);
    // Each line's entry is read a line ahead, so that reading it overlaps the line before.
    LineEntry next = count > 0 ? store.entry(0) : LineEntry{};
    for (int index = 0; index < count; ++index) {
        if (!ok_) return false;
        const LineEntry entry = next;
        if (index + 1 < count) next = store.entry(static_cast<std::uint16_t>(index + 1));
        const LineBytes room(buffer_.data() + size_, longest_saved_line);
        if (!line_added(form_in_bulk<Sink>(blocks, entry.block, entry.offset, room))) return false;
    }
    return ok_;
}

bool SaveOutput::line_added(std::size_t length) {
    size_ += length;
    if (size_ > save_flush_threshold) return write_buffer();
    return true;
}

bool SaveOutput::finish() {
    if (!ok_) return false;
    buffer_[size_++] = ctrl_z;
    return write_buffer();
}

bool SaveOutput::write_buffer() {
    const auto written = files_.write(handle_, std::span<const std::uint8_t>(buffer_.data(), size_));
    if (!written || *written != size_) ok_ = false;
    size_ = 0;
    return ok_;
}

bool save_file(Editor& editor) {
    platform::FileSystem& files = editor.machine.files;
    const std::string path = save_path(editor);
    std::string backup = backup_for_this_save(editor, path);
    // A new file has nothing to keep as its backup; an older file of the backup's name still
    // goes once the save has succeeded, as the first save with a backup always removes it.
    std::string stale_backup;
    if (!backup.empty() && !file_exists(files, path)) stale_backup = std::exchange(backup, {});

    auto replacement = files.create_replacement(path);
    if (!replacement) return false;

    SaveOutput output(files, *replacement, editor.settings.blanks_to_tabs == 1);
    bool saved = write_text(editor, output);
    if (saved) saved = files.commit_replacement(*replacement, backup) == platform::DosError::none;
    if (!saved) {
        files.abandon_replacement(*replacement);
    } else {
        if (!stale_backup.empty()) files.remove(stale_backup);
        editor.file.backup_made = true;
    }

    fetch_current_line(editor);
    show_data_area(editor);
    return saved;
}

bool save_rescue_copy(Editor& editor) {
    platform::FileSystem& files = editor.machine.files;
    auto rescue = files.create_rescue(save_path(editor));
    if (!rescue) return false;
    SaveOutput output(files, *rescue, editor.settings.blanks_to_tabs == 1);
    const bool written = write_text(editor, output);
    return files.close(*rescue) == platform::DosError::none && written;
}

}  // namespace talvek
