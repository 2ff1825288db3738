// The current line and its working copy, and the window rule that brings it into view.
#include "console/current_line.hpp"

#include <algorithm>
#include <span>

#include "console/display.hpp"
#include "editor/editor.hpp"

namespace talvek {
namespace {

// The row of the window on which a line brought in from outside lands: the eleventh.
constexpr int landing_rows_above = 10;

// The top line that ends the window with the last line.
int top_ending_with(int total) { return total - (data_rows - 1); }

// Steps for a current line inside the text (1 <= current < total).
int top_line_for(int current, int top, int total) {
    if (total <= data_rows) return 1;
    if (current < data_rows + 1) {
        return current <= top || top + data_rows > total ? 1 : top;
    }
    if (current < top) {
        top = current - landing_rows_above;
        return top + data_rows > total ? top_ending_with(total) : top;
    }
    if (top + data_rows - 1 >= total) return top_ending_with(total);
    if (current <= top + data_rows - 1) return top;
    top = current - landing_rows_above;
    return top + data_rows > total ? top_ending_with(total) : top;
}

}  // namespace

void fetch_current_line(Editor& editor) {
    show_line_number(editor);
    WorkingCopy& copy = editor.working;
    std::fill(copy.chars.begin(), copy.chars.end(), ' ');
    copy.text_end = 0;
    if (editor.store.total_lines() == 0) {
        editor.window.current_line = 0;
        return;
    }
    const std::span<std::uint8_t> line(copy.chars.data(), longest_text_line);
    copy.text_end = editor.store.fetch_line(editor.window.current_line, line);
}

LinePlacement place_current_line(int current, int top, int total) {
    if (current >= total) return {total, std::max(1, top_ending_with(total))};
    // A text with lines always has a current line; 0 would name no line at all.
    current = std::max(current, 1);
    return {current, top_line_for(current, top, total)};
}

void show_line(Editor& editor) {
    WindowState& w = editor.window;
    const LinePlacement placement = place_current_line(w.current_line, w.top_line, editor.store.total_lines());
    w.current_line = static_cast<std::uint16_t>(placement.current);
    w.top_line = static_cast<std::uint16_t>(placement.top);
    fetch_current_line(editor);
    show_data_area(editor);
}

}  // namespace talvek
