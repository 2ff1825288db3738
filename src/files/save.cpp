#include "files/save.hpp"

#include <array>

namespace talvek {
namespace {

constexpr std::uint8_t blank = ' ';
constexpr std::uint8_t tab = 0x09;
constexpr int tab_width = 8;
// The stored form keeps a blank run in units of at most this many blanks; the tab form works
// unit by unit, so a long run is written exactly as its stored units give it.
constexpr int longest_blank_unit = 127;

void append_line_end(std::vector<std::uint8_t>& out) {
    out.push_back(0x0D);
    out.push_back(0x0A);
}

// Stored text never ends in blanks: trailing blanks are not part of the line.
std::span<const std::uint8_t> without_trailing_blanks(std::span<const std::uint8_t> characters) {
    std::size_t length = characters.size();
    while (length > 0 && characters[length - 1] == blank) --length;
    return characters.first(length);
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

}  // namespace

std::string backup_name(std::string_view save_path) {
    const std::size_t name_start = save_path.find_last_of("\\:/");
    const std::size_t first = name_start == std::string_view::npos ? 0 : name_start + 1;
    const std::size_t dot = save_path.find('.', first);
    std::string backup(save_path.substr(0, dot == std::string_view::npos ? save_path.size() : dot));
    backup += ".BKP";
    return backup;
}

void append_plain_line(std::span<const std::uint8_t> characters, std::vector<std::uint8_t>& out) {
    const auto text = without_trailing_blanks(characters);
    out.insert(out.end(), text.begin(), text.end());
    append_line_end(out);
}

void append_tabbed_line(std::span<const std::uint8_t> characters, std::vector<std::uint8_t>& out) {
    const auto text = without_trailing_blanks(characters);
    int column = 0;
    std::uint8_t open_quote = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::uint8_t c = text[i];
        if (c != blank) {
            if (is_quote(c)) {
                if (open_quote == 0) {
                    open_quote = c;
                } else if (open_quote == c) {
                    open_quote = 0;
                }
            }
            out.push_back(c);
            ++column;
            ++i;
            continue;
        }
        std::size_t run_end = i;
        while (run_end < text.size() && text[run_end] == blank) ++run_end;
        int run = static_cast<int>(run_end - i);
        // The units of the stored form: 127 while more remain, then the rest (a lone blank is
        // stored as the character, which writes the same as a unit of one).
        while (run > 0) {
            const int unit = run > longest_blank_unit ? longest_blank_unit : run;
            append_blank_unit(unit, open_quote != 0, column, out);
            run -= unit;
        }
        i = run_end;
    }
    append_line_end(out);
}

SaveOutput::SaveOutput(platform::FileSystem& files, platform::FileHandle handle, bool tabs)
    : files_(files), handle_(handle), tabs_(tabs) {
    buffer_.reserve(save_flush_threshold + 2 * 1024 + 2);
}

bool SaveOutput::add_line(std::span<const std::uint8_t> characters) {
    if (!ok_) return false;
    if (tabs_) {
        append_tabbed_line(characters, buffer_);
    } else {
        append_plain_line(characters, buffer_);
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

}  // namespace talvek
