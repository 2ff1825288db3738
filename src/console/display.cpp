// The data area: the window onto the text, the prefix area beside it, the bottom-of-data row,
// and the status fields of the message row.
#include "console/display.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "console/console.hpp"
#include "console/status_row.hpp"
#include "console/templates.hpp"
#include "editor/editor.hpp"

namespace talvek {
namespace {

constexpr int widest_window = platform::screen_columns - prefix_width_without_numbers;  // 78

// Both row templates start with their row byte, which is set before each use.
constexpr auto bottom_of_data_template = [] {
    TemplateBuilder<32> t;
    t.horizontal(0, 0, tpl::normal, 32, '*');
    t.then().continue_text(tpl::normal, " BOTTOM OF DATA ");
    t.then().run(tpl::horizontal, tpl::normal, 32, '*');
    return t.finish();
}();

constexpr auto blank_row_template = [] {
    TemplateBuilder<8> t;
    t.horizontal(0, 0, tpl::normal, platform::screen_columns, ' ');
    return t.finish();
}();

// Mode names by mode number 1 to 6, filling the mode field of the message row.
constexpr std::array<std::string_view, 6> mode_names{
    "        ", "EDIT    ", "DELETE  ", "MOVE    ", "COPY    ", "EDIT-ADD",
};

template <std::size_t N>
void render_with_row(Editor& editor, TemplateBuilder<N> row_template, int row) {
    row_template.storage()[0] = static_cast<std::uint8_t>(row);
    render_template(editor, row_template.bytes());
}

bool in_marked_range(const Editor& editor, int line) {
    const MarkedRange& range = editor.window.range;
    return range.active && line >= range.first && line <= range.last;
}

}  // namespace
// In a namespace of its own, not the anonymous one: the profile-guided build (scripts/build-release)
// finds the record of StoredTextReader::walk's instance for a sink only when the sink's name is
// not local to this file.
namespace window_sink {

// The window's part of a stored line: its characters from column horizontal offset + 1 on (a raw
// record from its first byte, whatever the offset), into a buffer that starts out blank. Blank
// runs first use up the columns still to be skipped; inside the window they only advance.
// Taken in bulk: a stretch of plain characters is copied in one piece.
class WindowSink {
public:
    WindowSink(std::span<std::uint8_t, widest_window> window, int skip) : window_(window), skip_(skip) {}

    void characters(const std::uint8_t* from, std::size_t count) {
        const std::size_t skipped = std::min<std::size_t>(static_cast<std::size_t>(skip_), count);
        skip_ -= static_cast<int>(skipped);
        const std::size_t kept = std::min(count - skipped, static_cast<std::size_t>(widest_window - out_));
        std::copy_n(from + skipped, kept, window_.begin() + out_);
        out_ += static_cast<int>(kept);
    }
    void character(std::uint8_t c) {
        if (skip_ > 0) --skip_;
        else window_[static_cast<std::size_t>(out_++)] = c;
    }
    void blanks(int count) {
        const int skipped = std::min(skip_, count);
        skip_ -= skipped;
        out_ += count - skipped;
    }
    bool full() const { return out_ >= widest_window; }

private:
    std::span<std::uint8_t, widest_window> window_;
    int skip_;
    int out_ = 0;
};
}  // namespace window_sink
using window_sink::WindowSink;
namespace {

void window_characters(const Editor& editor, int line, std::span<std::uint8_t, widest_window> window) {
    std::fill(window.begin(), window.end(), ' ');
    WindowSink sink(window, editor.store.raw_view() ? 0 : editor.window.horizontal_offset);
    StoredTextReader reader = editor.store.read_line(static_cast<std::uint16_t>(line));
    reader.walk(sink);
}

// The working copy's characters from column horizontal offset + 1 on.
void working_characters(const Editor& editor, std::span<std::uint8_t, widest_window> window) {
    const auto& chars = editor.working.chars;
    for (std::size_t i = 0; i < window.size(); ++i) {
        const std::size_t column = static_cast<std::size_t>(editor.window.horizontal_offset) + i;
        window[i] = column < longest_text_line ? chars[column] : ' ';
    }
}

void write_text_row(Editor& editor, int row, std::span<const std::uint8_t, widest_window> window) {
    const std::uint8_t normal = editor.settings.normal_colour;
    const int first = editor.window.first_text_column;
    const int width = std::min(editor.window.window_width, platform::screen_columns - first);
    std::uint8_t* cells = editor.machine.video.memory().data() + platform::Video::offset(row, first);
    for (std::size_t i = 0; i < static_cast<std::size_t>(std::max(width, 0)); ++i) {
        cells[2 * i] = window[i];
        cells[2 * i + 1] = normal;
    }
}

void compute_cursor_row(Editor& editor) {
    WindowState& w = editor.window;
    w.cursor_row = w.bottom_line >= data_last_row ? data_last_row - (w.bottom_line - w.current_line)
                                                  : w.current_line + 1;
}

}  // namespace

void show_data_area(Editor& editor) {
    WindowState& w = editor.window;
    w.bottom_line = static_cast<std::uint16_t>(std::min<int>(w.top_line + data_rows - 1, editor.store.total_lines()));
    redraw_data_rows(editor);
    show_total_lines(editor);
}

void redraw_data_rows(Editor& editor) {
    compute_cursor_row(editor);
    const int total = editor.store.total_lines();
    std::array<std::uint8_t, widest_window> window;
    for (int row = data_first_row; row <= data_last_row; ++row) {
        const int line = editor.window.top_line + (row - data_first_row);
        if (line <= total) {
            if (row == editor.window.cursor_row) {
                working_characters(editor, window);
            } else {
                window_characters(editor, line, window);
            }
            write_text_row(editor, row, window);
        } else if (line == total + 1) {
            render_with_row(editor, bottom_of_data_template, row);
        } else {
            render_with_row(editor, blank_row_template, row);
        }
    }
    redraw_prefix(editor);
}

void redraw_cursor_row_text(Editor& editor) {
    const int row = editor.window.cursor_row;
    if (row < data_first_row || row > data_last_row) return;
    std::array<std::uint8_t, widest_window> window;
    working_characters(editor, window);
    const int first = editor.window.first_text_column;
    for (int i = 0; i < editor.window.window_width && first + i < platform::screen_columns; ++i) {
        editor.machine.video.put_character(row, first + i, window[static_cast<std::size_t>(i)]);
    }
}

void redraw_prefix(Editor& editor) {
    const WindowState& w = editor.window;
    const int total = editor.store.total_lines();
    const std::uint8_t normal = editor.settings.normal_colour;
    const bool numbers = editor.settings.hide_line_numbers == 0;
    platform::Video& video = editor.machine.video;
    for (int row = data_first_row; row <= data_last_row; ++row) {
        const int line = w.top_line + (row - data_first_row);
        if (line > total) break;
        const bool cursor_row = row == w.cursor_row;
        const bool marked = in_marked_range(editor, line);
        const std::uint8_t colour = cursor_row || marked ? editor.settings.highlight_colour : normal;
        int column = 0;
        if (numbers) {
            const NumberText digits = number_text(static_cast<std::uint16_t>(line));
            for (const char digit : digits.view()) {
                video.put(row, column++, static_cast<std::uint8_t>(digit), colour);
            }
        }
        if (marked) video.put(row, column++, static_cast<std::uint8_t>(w.range.mark), colour);
        if (cursor_row) video.put(row, column++, arrow_character, colour);
        for (; column < w.first_text_column; ++column) video.put(row, column, ' ', normal);
    }
}

void set_horizontal_offset(Editor& editor, int new_offset) {
    WindowState& w = editor.window;
    new_offset = std::max(new_offset, 0);
    if (new_offset == w.horizontal_offset) return;
    const int limit = editor.file.max_line_length - w.window_width;
    if (limit > 0 && new_offset > limit) {
        // The true column stays where it was: what the offset cannot take, the cursor column does.
        w.cursor_column += new_offset - limit;
        new_offset = limit;
    }
    w.horizontal_offset = new_offset;
    redraw_data_rows(editor);
}

void show_position(Editor& editor) {
    const WindowState& w = editor.window;
    auto field = number_field(static_cast<std::uint16_t>(w.cursor_column + w.horizontal_offset));
    if (w.horizontal_offset != 0) field[4] = '*';
    draw_status_field(editor, status_row::column, {field.data(), field.size()});
    set_cursor(editor, w.cursor_row, w.first_text_column - 1 + w.cursor_column);
}

void show_line_number(Editor& editor) {
    const auto field = number_field(editor.window.current_line);
    draw_status_field(editor, status_row::line, {field.data(), field.size()});
}

void show_mode(Editor& editor, Mode mode) {
    const int number = static_cast<int>(mode);
    if (number < 1 || number > static_cast<int>(mode_names.size())) return;
    if (editor.window.mode_shown == number) return;
    editor.window.mode_shown = number;
    draw_status_field(editor, status_row::mode, mode_names[static_cast<std::size_t>(number - 1)]);
}

void set_text_layout(Editor& editor) {
    const bool hidden = editor.settings.hide_line_numbers != 0;
    editor.window.first_text_column = hidden ? prefix_width_without_numbers : prefix_width_with_numbers;
    editor.window.window_width = platform::screen_columns - editor.window.first_text_column;
}

void forget_marked_range(Editor& editor) {
    editor.window.range.anchor = 0;
    editor.window.range.active = false;
}

void drop_marked_range(Editor& editor) {
    if (editor.window.range.anchor == 0 && !editor.window.range.active) return;
    forget_marked_range(editor);
    redraw_prefix(editor);
    show_mode(editor, Mode::command);
}

}  // namespace talvek
