/*
 * Carries out the editing keys on the working copy of the current line. Each key that stores new
 * text first asks refuse_change_of_kept_line, then lets the functions of editing/line_text.hpp
 * change the characters, and calls mark_line_changed only when they report a change. Restoring
 * goes the other way: the stored line is fetched over the working copy and LINE_CHANGED is
 * cleared.
 */
#include "editing/line_editing.hpp"

#include <span>

#include "console/current_line.hpp"
#include "console/display.hpp"
#include "console/messages.hpp"
#include "editing/line_text.hpp"
#include "editing/movement.hpp"
#include "editor/editor.hpp"
#include "files/source_text.hpp"

namespace talvek {
namespace {

// The name goes back to the colour of an unchanged text only when nothing else is unsaved.
void settle_name_colour_after_restore(Editor& editor) {
    if (!editor.flags.has(Flag::TEXT_MODIFIED) && editor.file.deletion_count == 0)
        set_name_colour(editor, NameColour::unchanged);
}

}  // namespace

void mark_line_changed(Editor& editor) {
    // Trimmed here because blanking or deleting can leave blanks at the end that text_end still
    // counts.
    editing::trim_text_end(editor.working);
    editor.flags.set(Flag::LINE_CHANGED);
    set_name_colour(editor, NameColour::changed);
    redraw_cursor_row_text(editor);
}

bool line_kept_whole(const Editor& editor, std::uint16_t line) { return is_kept_whole(editor.source, editor.store, line); }

bool refuse_change_of_kept_line(Editor& editor) {
    // While lines are being added the check is skipped, so a new line is not refused on account of
    // the line current_line names.
    if (editor.flags.has(Flag::ADDING) || !line_kept_whole(editor, editor.window.current_line)) return false;
    show_message(editor, Message::kept_whole);
    return true;
}

void type_character(Editor& editor, std::uint8_t character) {
    if (refuse_change_of_kept_line(editor)) return;
    switch (editing::put_character(editor.working, true_column(editor), character, editor.console.insert_mode,
                                   editor.file.max_line_length)) {
        case editing::TypeResult::line_full:
            show_message(editor, Message::line_full);
            return;
        case editing::TypeResult::changed:
            mark_line_changed(editor);
            break;
        case editing::TypeResult::unchanged:
            break;
    }
    // Reached also when nothing changed: overtyping a character by itself, or typing a blank past
    // the end, still moves the cursor on. A full line has returned above, with the cursor in
    // place.
    cursor_right(editor);
}

// Moves left first, then blanks the character it lands on without closing up the rest: in "abcd"
// with the cursor on d, "ab d" remains. Landing past the text end only moves the cursor, and at
// true column 1 nothing happens.
void backspace_in_line(Editor& editor) {
    if (refuse_change_of_kept_line(editor)) return;
    WindowState& window = editor.window;
    if (window.cursor_column > 1)
        --window.cursor_column;
    else if (window.horizontal_offset > 0)
        set_horizontal_offset(editor, window.horizontal_offset - 1);
    else
        return;
    if (editing::blank_character(editor.working, true_column(editor))) mark_line_changed(editor);
    show_position(editor);
}

void delete_in_line(Editor& editor) {
    if (refuse_change_of_kept_line(editor)) return;
    if (editing::delete_character(editor.working, true_column(editor))) mark_line_changed(editor);
}

void erase_line_to_end(Editor& editor) {
    if (refuse_change_of_kept_line(editor)) return;
    if (editing::erase_from(editor.working, true_column(editor))) mark_line_changed(editor);
}

void restore_current_line(Editor& editor) {
    if (editor.flags.has(Flag::ADDING)) {
        // A new line has no stored text: it only counts as untouched again.
        redraw_cursor_row_text(editor);
    } else {
        if (!editor.flags.has(Flag::LINE_CHANGED)) return;
        fetch_current_line(editor);
        redraw_cursor_row_text(editor);
    }
    editor.flags.clear(Flag::LINE_CHANGED);
    // Decided by TEXT_MODIFIED and the deletion count alone, so undoing this line does not hide
    // other unsaved changes.
    settle_name_colour_after_restore(editor);
}

}  // namespace talvek
