/*
 * Tests the line store first, then the window and cursor against its line total; the first fault
 * found goes to stderr and the program aborts.
 */
#include "editing/checks.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "editor/editor.hpp"

namespace talvek {

std::string window_fault(const Editor& editor) {
    const WindowState& window = editor.window;
    const int total = editor.store.total_lines();
    const int top = window.top_line;
    const int width = window.window_width;
    if (top < 1) return "top line below 1";
    if (top != 1 && top + data_rows - 1 > total) return "rows below the last line shown while lines above are hidden";
    if (window.cursor_column < 1 || window.cursor_column > width) return "cursor column outside the window";
    if (window.horizontal_offset < 0) return "negative horizontal offset";
    const int limit = editor.file.max_line_length - width;
    if (limit > 0 && window.horizontal_offset > limit) return "horizontal offset past the longest line";
    // When the limit above is zero or less, this alone bounds the offset: cursor column plus
    // offset must stay within the width.
    if (window.cursor_column + window.horizontal_offset > std::max(editor.file.max_line_length, width))
        return "cursor past the maximum line length";
    if (total > 0 && editor.file.file_open) {
        const int current = window.current_line;
        const int bottom = std::min(top + data_rows - 1, total);
        if (current < top || current > bottom) return "current line outside the window";
        if (window.cursor_row != data_first_row + current - top) return "cursor row not on the current line";
    }
    return {};
}

void check_editor_invariants(const Editor& editor) {
    std::string fault = editor.store.check_invariants();
    if (fault.empty()) fault = window_fault(editor);
    if (fault.empty()) return;
    std::fprintf(stderr, "editor state broken: %s\n", fault.c_str());
    std::abort();
}

}  // namespace talvek
