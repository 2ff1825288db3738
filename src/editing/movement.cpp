/*
 * Moves the cursor and the current line, and keeps the window's state in step with them. Sideways,
 * a position is the pair of cursor_column and horizontal_offset, whose sum is the true column; the
 * cursor moves inside the window until it reaches an edge, then the offset changes instead. Up and
 * down, a plan is made from a snapshot of the window, and its outcome decides how much is fetched
 * and redrawn. When the current line changes, the marked range follows it. Tab stops for a new
 * line are gathered from the lines above it.
 */
#include "editing/movement.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "console/current_line.hpp"
#include "console/display.hpp"
#include "console/messages.hpp"
#include "editing/line_text.hpp"
#include "editor/editor.hpp"

namespace talvek {
namespace {

using editing::VerticalOutcome;

int max_length(const Editor& editor) { return editor.file.max_line_length; }

int clamped_page_amount(const Editor& editor) {
    // A page moves at least one line and at most a window full, whatever the setting holds.
    return std::clamp<int>(editor.settings.page_amount, 1, editing::window_rows);
}

}  // namespace

int true_column(const Editor& editor) { return editor.window.cursor_column + editor.window.horizontal_offset; }

void apply_placement(Editor& editor, editing::Placement placement) {
    editor.window.cursor_column = placement.cursor_column;
    set_horizontal_offset(editor, placement.horizontal_offset);
}

void remove_change_highlight(Editor& editor) {
    if (!editor.flags.has(Flag::CHANGE_HIGHLIGHT)) return;
    // Recolours the row that cursor_row names, so it has to run before the cursor moves to another
    // row. The characters are read back from the screen, and only their colour changes.
    const int row = editor.window.cursor_row;
    const int first = editor.window.first_text_column;
    for (int column = first; column < first + editor.window.window_width; ++column)
        editor.machine.video.put(row, column, editor.machine.video.character(row, column),
                                 editor.settings.normal_colour);
}

void follow_marked_range(Editor& editor) {
    if (!editor.flags.has(Flag::RANGE_MARKING)) return;
    MarkedRange& range = editor.window.range;
    const std::uint16_t current = editor.window.current_line;
    range.first = std::min(range.anchor, current);
    range.last = std::max(range.anchor, current);
}

void make_line_current(Editor& editor, std::uint16_t line) {
    WindowState& window = editor.window;
    const editing::TextWindow shown{editor.store.total_lines(), window.current_line, window.top_line};
    if (line >= shown.top && line <= shown.bottom()) {
        remove_change_highlight(editor);
        window.current_line = line;
        window.cursor_row = data_first_row + line - window.top_line;
        follow_marked_range(editor);
        fetch_current_line(editor);
        redraw_prefix(editor);
        return;
    }
    window.current_line = line;
    follow_marked_range(editor);
    show_line(editor);
}

VerticalOutcome move_vertically(Editor& editor, std::uint8_t scan_code) {
    WindowState& window = editor.window;
    // The plan is worked out from these copies, so nothing in the editor has changed yet when the
    // outcome is chosen.
    const editing::TextWindow before{editor.store.total_lines(), window.current_line, window.top_line};
    const editing::VerticalPlan plan =
        editing::plan_vertical_move(before, scan_code, clamped_page_amount(editor));
    switch (plan.outcome) {
        case VerticalOutcome::nothing:
            break;
        case VerticalOutcome::top_of_data:
            show_message(editor, Message::top_of_data);
            break;
        case VerticalOutcome::end_of_data:
            show_message(editor, Message::end_of_data);
            break;
        // Only the current line is taken from the plan here; showing it is left to show_line, as
        // for a line outside the window in make_line_current.
        case VerticalOutcome::jumped:
            window.current_line = static_cast<std::uint16_t>(plan.window.current);
            follow_marked_range(editor);
            show_line(editor);
            break;
        case VerticalOutcome::within_screen:
            // Must come before cursor_row is set, or the row being left would keep its highlight.
            remove_change_highlight(editor);
            window.current_line = static_cast<std::uint16_t>(plan.window.current);
            window.cursor_row = data_first_row + plan.window.current - plan.window.top;
            follow_marked_range(editor);
            fetch_current_line(editor);
            redraw_prefix(editor);
            break;
        // The top line moves as well, so the whole data area is drawn again and not just the
        // prefix.
        case VerticalOutcome::scrolled:
            window.current_line = static_cast<std::uint16_t>(plan.window.current);
            window.top_line = static_cast<std::uint16_t>(plan.window.top);
            follow_marked_range(editor);
            fetch_current_line(editor);
            show_data_area(editor);
            break;
    }
    return plan.outcome;
}

void cursor_left(Editor& editor) {
    WindowState& window = editor.window;
    if (window.cursor_column > 1) {
        --window.cursor_column;
    } else if (window.horizontal_offset > 0) {
        // At the left edge the text slides instead of the cursor: column 1 with offset 3 is true
        // column 4, and offset 2 makes it 3.
        set_horizontal_offset(editor, window.horizontal_offset - 1);
    } else {
        return;  // true column 1: nothing happens, nothing is shown
    }
    show_position(editor);
}

void cursor_right(Editor& editor) {
    WindowState& window = editor.window;
    // Checked on the true column, before the window edge, so the offset cannot carry the cursor
    // past the longest line.
    if (true_column(editor) >= max_length(editor)) {
        show_message(editor, Message::right_limit);
        return;
    }
    // In a window 70 wide, column 70 with offset 5 is true column 75; raising the offset to 6
    // makes it 76 with the cursor still at the edge.
    if (window.cursor_column >= window.window_width)
        set_horizontal_offset(editor, window.horizontal_offset + 1);
    else
        ++window.cursor_column;
    show_position(editor);
}

void cursor_home(Editor& editor) {
    // On an empty or blank line the target is column 1.
    const int target = editing::first_non_blank(editor.working);
    apply_placement(editor, editing::left_placement(target, editor.window.window_width, editor.window.horizontal_offset));
}

void cursor_end(Editor& editor) {
    // Just after the text, where typing would go on; a line filled to its maximum has no such
    // column, so the cursor goes onto its last character.
    const int target = std::min(editor.working.text_end + 1, max_length(editor));
    apply_placement(editor,
                    editing::right_placement(target, editor.window.window_width, editor.window.horizontal_offset));
}

void cursor_first_column(Editor& editor) { apply_placement(editor, {1, 0}); }

// With a maximum of 100 and a window 70 wide, the cursor goes to column 70 with offset 30; with a
// maximum of 60 it goes to column 60 with offset 0.
void cursor_last_column(Editor& editor) {
    const int width = editor.window.window_width;
    const int last = max_length(editor);
    // A line shorter than the window (raw records) ends inside it.
    if (last <= width)
        apply_placement(editor, {last, 0});
    else
        apply_placement(editor, {width, last - width});
}

void compute_tab_stops(Editor& editor, std::uint16_t new_line) {
    // Creating the recorder clears the window's tab stops, so none are left from an earlier new
    // line.
    editing::TabStopRecorder stops(editor.window.tab_stops);
    std::array<std::uint8_t, longest_text_line> buffer{};
    int looked_at = 0;
    for (int line = new_line - 1; line >= 1 && looked_at < 4; --line) {
        const int length = editor.store.fetch_line(static_cast<std::uint16_t>(line), buffer);
        const auto characters = std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(length));
        // Blank lines, and empty ones, for which all_of is true, are passed over without counting
        // towards the four.
        if (std::all_of(characters.begin(), characters.end(), [](std::uint8_t c) { return c == ' '; })) continue;
        ++looked_at;
        // The table is full, so lines further up could add nothing.
        if (!stops.add_line(characters)) break;
    }
}

}  // namespace talvek
