/*
 * Moves the cursor for Tab and Shift+Tab. While lines are added, the recorded tab stops alone
 * decide the target. Otherwise a word on the current line is tried first, and only when there is
 * none is the line stored and a walk over the neighbouring lines begun.
 */
#include "editing/tab_keys.hpp"

#include <optional>

#include "editing/adding.hpp"
#include "editing/line_text.hpp"
#include "editing/movement.hpp"
#include "editor/editor.hpp"

namespace talvek {
namespace {

using editing::VerticalOutcome;

// The walk past empty lines ends where a move is refused (with its message) or where there is
// no line to move to.
bool ends_line_walk(VerticalOutcome outcome) {
    return outcome == VerticalOutcome::nothing || outcome == VerticalOutcome::top_of_data ||
           outcome == VerticalOutcome::end_of_data;
}

bool current_line_empty(const Editor& editor) { return editor.working.text_end == 0; }

void place_keeping_window(Editor& editor, int target) {
    apply_placement(editor,
                    editing::keep_window_placement(target, editor.window.window_width, editor.window.horizontal_offset));
}

// The tab stops recorded while lines are added, in ascending order and ended by 0.
std::optional<int> next_tab_stop(const Editor& editor, int column) {
    for (std::uint16_t stop : editor.window.tab_stops) {
        if (stop == 0) break;
        if (stop > column) return stop;
    }
    return std::nullopt;
}

std::optional<int> previous_tab_stop(const Editor& editor, int column) {
    std::optional<int> found;
    // The stops ascend, so the last one below the column wins: with stops 5, 9, 13 and column 10,
    // found ends as 9.
    for (std::uint16_t stop : editor.window.tab_stops) {
        if (stop == 0) break;
        if (stop < column) found = stop;
    }
    return found;
}

}  // namespace

void tab_forward(Editor& editor) {
    if (editor.flags.has(Flag::ADDING)) {
        if (auto stop = next_tab_stop(editor, true_column(editor))) place_keeping_window(editor, *stop);
        return;
    }
    if (auto word = editing::next_word_start(editor.working, true_column(editor))) {
        place_keeping_window(editor, *word);
        return;
    }
    // The move loads another line into the working copy, so the line being left has to be stored
    // first.
    store_current_line(editor);
    do {
        // A refused move leaves the current line as it is, so without this exit an empty last line
        // would keep the loop running forever.
        if (ends_line_walk(move_vertically(editor, editing::one_line_down)) || editor.flags.has(Flag::MESSAGE_SHOWN)) return;
    } while (current_line_empty(editor));
    cursor_home(editor);
}

void tab_back(Editor& editor) {
    if (editor.flags.has(Flag::ADDING)) {
        if (auto stop = previous_tab_stop(editor, true_column(editor))) place_keeping_window(editor, *stop);
        return;
    }
    if (auto word = editing::word_start_left(editor.working, true_column(editor))) {
        place_keeping_window(editor, *word);
        return;
    }
    store_current_line(editor);
    do {
        if (ends_line_walk(move_vertically(editor, editing::scan::up)) || editor.flags.has(Flag::MESSAGE_SHOWN)) return;
    } while (current_line_empty(editor));
    // The walk ended on a line with text; if no word start is found there, the cursor stays where
    // the move left it.
    if (auto word = editing::last_word_start(editor.working)) place_keeping_window(editor, *word);
}

}  // namespace talvek
