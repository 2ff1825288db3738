#include "files/save.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "console/current_line.hpp"
#include "console/display.hpp"
#include "editor/editor.hpp"
#include "files/text_encoding.hpp"
#include "text/text_bytes.hpp"

namespace talvek {
namespace {

constexpr std::uint8_t blank = ' ';
constexpr int tab_width = 8;
using LineEnd = std::span<const std::uint8_t>;  // one or two bytes

bool is_quote(std::uint8_t c) { return c == '"' || c == '\''; }

// Puts the bytes of a line into a fixed room, from the bulk walk of its stored text: a stretch of
// characters stored as they are goes over in one copy. A line of text never expands to more than
// 1,024 characters: a stored text that claims more is cut there (also when the tabs of its last
// blank run would reach past that point).
class LineWriter {
public:
    LineWriter(LineBytes out, const TextForm& form) : out_(out.data()), line_end_(form.line_end_bytes()), utf8_(form.utf8) {}
    bool full() const { return columns_ >= longest_text_line; }
    std::size_t copy(const std::uint8_t* from, std::size_t count) {
        count = std::min(count, room());
        copy_short(out_ + at_, from, count);
        at_ += count;
        columns_ += count;
        return count;
    }
    // One character; from 80h up in UTF-8 when the form asks for it.
    void put(std::uint8_t byte) {
        if (full()) return;
        if (utf8_ && byte >= 0x80)
            at_ += utf8_of(byte, out_ + at_);
        else
            out_[at_++] = byte;
        ++columns_;
    }
    void put_blanks(int n) {
        const std::size_t count = std::min(static_cast<std::size_t>(n), room());
        std::memset(out_ + at_, blank, count);
        at_ += count;
        columns_ += count;
    }
    std::size_t end_line() {
        out_[at_] = line_end_[0];
        if (line_end_.size() > 1) out_[at_ + 1] = line_end_[1];
        at_ += line_end_.size();
        return at_;
    }

private:
    std::size_t room() const { return longest_text_line - columns_; }
    std::uint8_t* out_;
    LineEnd line_end_;
    bool utf8_;
    std::size_t at_ = 0;       // bytes written
    std::size_t columns_ = 0;  // characters written
};

}  // namespace
// In a namespace of its own, not the anonymous one: the profile-guided build (scripts/build-release)
// finds the record of StoredTextReader::walk's instance for a sink only when the sink's name is
// not local to this file.
namespace save_sinks {

class PlainSink {
public:
    PlainSink(LineBytes out, const TextForm& form) : out_(out, form) {}
    bool full() const { return out_.full(); }
    void characters(const std::uint8_t* from, std::size_t count) { out_.copy(from, count); }
    void character(std::uint8_t c) { out_.put(c); }
    void blanks(int n) { out_.put_blanks(n); }
    std::size_t end_line() { return out_.end_line(); }

private:
    LineWriter out_;
};

class TabbedSink {
public:
    TabbedSink(LineBytes out, const TextForm& form) : out_(out, form) {}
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
    // A run that reaches a tab stop (every 8 columns from column 0) goes out as tabs and the
    // blanks left over, except inside a quoted part and for a single blank.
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

    LineWriter out_;
    int column_ = 0;
    std::uint8_t open_quote_ = 0;
};

}  // namespace save_sinks
using save_sinks::PlainSink;
using save_sinks::TabbedSink;
namespace {

template <class Sink>
std::size_t form_in(StoredTextReader line, const TextForm& form, LineBytes bytes) {
    Sink sink(bytes, form);
    line.walk(sink);
    return sink.end_line();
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

bool write_text(Editor& editor, SaveOutput& output) {
    const SourceText* source = editor.source.active ? &indexed_source(editor.source) : nullptr;
    return output.add_lines(editor.store, editor.store.total_lines(), source) && output.finish();
}

// The form lines written from the store take: the file's own, or the DOS form for a new text;
// blank runs as tabs also when the settings ask for it.
TextForm form_for_save(Editor& editor) {
    TextForm form = editor.source.active ? indexed_source(editor.source).form : new_file_form(editor.settings);
    if (editor.settings.blanks_to_tabs == 1) form.tabs = true;
    return form;
}

std::optional<platform::FileStamp> stamp_of(platform::FileSystem& files, std::string_view path) {
    const auto stamp = files.stamp(path);
    if (!stamp) return std::nullopt;
    return *stamp;
}

}  // namespace

bool must_warn_before_saving(Editor& editor) {
    SourceText& source = editor.source;
    const auto now = editor.machine.files.stamp(save_path(editor));
    if (!now) return false;  // gone (saved again as a new file), or a service that cannot tell
    if (source.stamp && *now == *source.stamp) return false;
    if (source.accepted_stamp && *now == *source.accepted_stamp) return false;
    source.accepted_stamp = *now;
    return true;
}

std::string backup_name(std::string_view save_path) {
    const std::size_t name_start = save_path.find_last_of("\\:/");
    const std::size_t first = name_start == std::string_view::npos ? 0 : name_start + 1;
    const std::size_t dot = save_path.find('.', first);
    std::string backup(save_path.substr(0, dot == std::string_view::npos ? save_path.size() : dot));
    backup += ".BKP";
    return backup;
}

std::size_t form_line(StoredTextReader line, const TextForm& form, LineBytes out) {
    return form.tabs ? form_in<TabbedSink>(line, form, out) : form_in<PlainSink>(line, form, out);
}

SaveOutput::SaveOutput(platform::FileSystem& files, platform::FileHandle handle, bool tabs)
    : files_(files), handle_(handle), form_(dos_text_form) {
    form_.tabs = tabs;
}

SaveOutput::SaveOutput(platform::FileSystem& files, platform::FileHandle handle, const TextForm& form)
    : files_(files), handle_(handle), form_(form) {}

bool SaveOutput::add_line(StoredTextReader line) {
    if (!ok_) return false;
    return line_added(form_line(line, form_, LineBytes(buffer_.data() + size_, longest_saved_line)));
}

bool SaveOutput::add_lines(const LineStore& store, int count, const SourceText* source) {
    if (store.raw_view()) {
        for (int n = 1; n <= count; ++n) {
            if (!add_line(store.read_line(static_cast<std::uint16_t>(n)))) return false;
        }
        return true;
    }
    if (source != nullptr) return add_lines_with_source(store, count, *source);
    return form_.tabs ? add_lines_as<TabbedSink>(store, 0, count) : add_lines_as<PlainSink>(store, 0, count);
}

// Lines read one after another and still unchanged go out as one stretch of the file's bytes.
bool SaveOutput::add_lines_with_source(const LineStore& store, int count, const SourceText& source) {
    const SourceLine read_lines = source.lines();
    add_bytes(source.prefix_bytes());
    for (int index = 0; index < count && ok_;) {
        const SourceLine first = store.source_line(static_cast<std::uint16_t>(index));
        if (first >= read_lines) {
            form_.tabs ? add_lines_as<TabbedSink>(store, index, index + 1) : add_lines_as<PlainSink>(store, index, index + 1);
            ++index;
            continue;
        }
        SourceLine last = first;
        int next = index + 1;
        while (next < count && last + 1 < read_lines && store.source_line(static_cast<std::uint16_t>(next)) == last + 1) {
            ++last;
            ++next;
        }
        add_bytes(source.line_bytes(first, last));
        // Only the file's last line can lack a line end; it gets one once a line follows it.
        const bool ends_file = next == count && !source.partly_loaded;
        if (!ends_file && !source.has_line_end(last)) add_bytes(form_.line_end_bytes());
        index = next;
    }
    return add_bytes(source.after_lines());
}

bool SaveOutput::add_bytes(std::span<const std::uint8_t> bytes) {
    if (!ok_) return false;
    if (size_ + bytes.size() <= save_flush_threshold) {
        if (!bytes.empty()) std::memcpy(buffer_.data() + size_, bytes.data(), bytes.size());
        size_ += bytes.size();
        return true;
    }
    if (size_ > 0 && !write_buffer()) return false;
    constexpr std::size_t largest_write = 0xFFFF;
    while (!bytes.empty()) {
        const std::span<const std::uint8_t> piece = bytes.first(std::min(bytes.size(), largest_write));
        const auto written = files_.write(handle_, piece);
        if (!written || *written != piece.size()) {
            ok_ = false;
            return false;
        }
        bytes = bytes.subspan(piece.size());
    }
    return true;
}

// Entries first .. end - 1 in the form, each line's entry read a line ahead so that reading it
// overlaps the line before.
template <class Sink>
bool SaveOutput::add_lines_as(const LineStore& store, int first, int end) {
    const ReadOnlyTextBlocks& blocks = store.readable_blocks();
    LineEntry next = first < end ? store.entry(static_cast<std::uint16_t>(first)) : LineEntry{};
    for (int index = first; index < end; ++index) {
        if (!ok_) return false;
        const LineEntry entry = next;
        if (index + 1 < end) next = store.entry(static_cast<std::uint16_t>(index + 1));
        const LineBytes room(buffer_.data() + size_, longest_saved_line);
        if (!line_added(form_in<Sink>(StoredTextReader(blocks, entry.block, entry.offset), form_, room))) return false;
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
    if (form_.closing_ctrl_z) buffer_[size_++] = ctrl_z;
    return size_ == 0 || write_buffer();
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

    SaveOutput output(files, *replacement, form_for_save(editor));
    bool saved = write_text(editor, output);
    if (saved) saved = files.commit_replacement(*replacement, backup) == platform::DosError::none;
    if (!saved) {
        files.abandon_replacement(*replacement);
    } else {
        if (!stale_backup.empty()) files.remove(stale_backup);
        editor.file.backup_made = true;
        editor.source.stamp = stamp_of(files, path);
        editor.source.accepted_stamp.reset();
    }

    fetch_current_line(editor);
    show_data_area(editor);
    return saved;
}

bool save_rescue_copy(Editor& editor) {
    platform::FileSystem& files = editor.machine.files;
    auto rescue = files.create_rescue(save_path(editor));
    if (!rescue) return false;
    SaveOutput output(files, *rescue, form_for_save(editor));
    const bool written = write_text(editor, output);
    return files.close(*rescue) == platform::DosError::none && written;
}

}  // namespace talvek
