#include "files/save.hpp"

#include <utility>

#include "console/current_line.hpp"
#include "console/display.hpp"
#include "startup/editor.hpp"

namespace talvek {
namespace {

constexpr std::uint8_t blank = ' ';
constexpr std::uint8_t tab = 0x09;
constexpr int tab_width = 8;

void append_line_end(std::vector<std::uint8_t>& out) {
    out.push_back(0x0D);
    out.push_back(0x0A);
}

bool is_quote(std::uint8_t c) { return c == '"' || c == '\''; }

// Writes one stored blank unit of n blanks in the tab form; `column` counts modulo the tab stops.
void append_blank_unit(int n, bool quoted, int& column, std::vector<std::uint8_t>& out) {
    const int to_stop = tab_width - column % tab_width;
    if (quoted || n == 1 || to_stop > n) {
        out.insert(out.end(), static_cast<std::size_t>(n), blank);
        column += n;
        return;
    }
    out.push_back(tab);
    n -= to_stop;
    while (n >= tab_width) {
        out.push_back(tab);
        n -= tab_width;
    }
    out.insert(out.end(), static_cast<std::size_t>(n), blank);
    column = n;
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
    const int total = editor.store.total_lines();
    for (int n = 1; n <= total; ++n) {
        if (!output.add_line(editor.store.read_line(static_cast<std::uint16_t>(n)))) return false;
    }
    return output.finish();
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

void append_plain_line(StoredTextReader line, std::vector<std::uint8_t>& out) {
    StoredUnit unit;
    while (line.next(unit)) {
        if (unit.is_run()) {
            out.insert(out.end(), unit.blanks, blank);
        } else {
            out.push_back(unit.character);
        }
    }
    append_line_end(out);
}

void append_tabbed_line(StoredTextReader line, std::vector<std::uint8_t>& out) {
    int column = 0;
    std::uint8_t open_quote = 0;
    StoredUnit unit;
    while (line.next(unit)) {
        if (unit.is_run()) {
            append_blank_unit(unit.blanks, open_quote != 0, column, out);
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
        out.push_back(c);
        ++column;
    }
    append_line_end(out);
}

SaveOutput::SaveOutput(platform::FileSystem& files, platform::FileHandle handle, bool tabs)
    : files_(files), handle_(handle), tabs_(tabs) {
    buffer_.reserve(save_flush_threshold + 2 * 1024 + 2);
}

bool SaveOutput::add_line(StoredTextReader line) {
    if (!ok_) return false;
    if (tabs_) {
        append_tabbed_line(line, buffer_);
    } else {
        append_plain_line(line, buffer_);
    }
    if (buffer_.size() > save_flush_threshold) return write_buffer();
    return true;
}

bool SaveOutput::finish() {
    if (!ok_) return false;
    buffer_.push_back(ctrl_z);
    return write_buffer();
}

bool SaveOutput::write_buffer() {
    const auto written = files_.write(handle_, buffer_);
    if (!written || *written != buffer_.size()) ok_ = false;
    buffer_.clear();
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

}  // namespace talvek
