#include "editing/adding.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "console/current_line.hpp"
#include "console/display.hpp"
#include "console/messages.hpp"
#include "editing/line_editing.hpp"
#include "editing/movement.hpp"
#include "editor/editor.hpp"
#include "files/line_builder.hpp"
#include "text/text_bytes.hpp"

namespace talvek {
namespace {

// One line followed by CR LF, as the line builder takes it.
class OneLine {
public:
    explicit OneLine(std::span<const std::uint8_t> text) {
        std::copy(text.begin(), text.end(), bytes_.begin());
        bytes_[text.size()] = carriage_return;
        bytes_[text.size() + 1] = line_feed;
        size_ = text.size() + 2;
    }
    std::span<const std::uint8_t> bytes() const { return std::span(bytes_).first(size_); }

private:
    std::array<std::uint8_t, longest_text_line + 2> bytes_{};
    std::size_t size_ = 0;
};

std::span<const std::uint8_t> working_text(const Editor& editor, int from = 0) {
    return std::span<const std::uint8_t>(editor.working.chars)
        .subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(editor.working.text_end - from));
}

// Appends the line as a new entry with the origin "added" (and adds it to total lines). On
// failure the store is as it was and the reason is shown.
bool append_added_line(Editor& editor, std::span<const std::uint8_t> text) {
    const OneLine line(text);
    editor.store.take_store_snapshot();
    if (build_lines(editor, line.bytes(), origin_added, LoadForm::inserting) == BuildStop::complete) return true;
    editor.store.roll_back_store();
    show_message(editor, editor.file.pending_message.value_or(Message::adding_memory_limit));
    return false;
}

// The last entry (just appended) moves to line `line`, unless it is there already.
void bring_appended_entry_to(LineStore& store, std::uint16_t line) {
    if (line < store.entry_count()) store.bring_back_tail(line, 1);
}

// The new line's place among the entries is closed again and it leaves total lines.
void close_new_line_place(Editor& editor) {
    editor.store.close_entry_at(editor.window.current_line);
}

void drop_new_line(Editor& editor) {
    close_new_line_place(editor);
    end_adding(editor);
}

// Reserves the place of a new line at `line`: an empty entry with the origin "added" is
// appended and brought to its place. The store reports when the table or memory has no room.
StoreFailure reserve_new_line_place(Editor& editor, std::uint16_t line) {
    LineStore& store = editor.store;
    const bool at_end = line == store.entry_count() + 1;
    if (const StoreFailure failure = store.store_new_line({}, origin_added); failure != StoreFailure::none)
        return failure;
    if (at_end)
        editor.flags.set(Flag::APPEND_AT_END);
    else
        bring_appended_entry_to(store, line);
    store.add_lines(1);
    return StoreFailure::none;
}

void blank_working_copy(Editor& editor) {
    editor.working.chars.fill(' ');
    editor.working.text_end = 0;
}

// The first tab stop of the lines above, or column 1 when there is none.
int first_tab_stop(const Editor& editor) {
    const std::uint16_t first = editor.window.tab_stops[0];
    return first == 0 ? 1 : first;
}

void place_left(Editor& editor, int column) {
    apply_placement(editor, editing::left_placement(column, editor.window.window_width, editor.window.horizontal_offset));
}

}  // namespace

bool open_new_line(Editor& editor) {
    WindowState& window = editor.window;
    editor.flags.clear(Flag::LINE_CHANGED);
    editor.adding.line_above_valid = false;
    const bool continuing = editor.flags.has(Flag::ADDING);
    const auto line = static_cast<std::uint16_t>(window.current_line + (continuing ? 1 : 0));

    // Checked before anything moves: a line that could not be stored later is not opened, so
    // that no typed text is lost to a full table or to memory already used up.
    if (const StoreFailure failure = reserve_new_line_place(editor, line); failure != StoreFailure::none) {
        show_message(editor, failure == StoreFailure::table_full ? Message::adding_line_limit : Message::memory_full);
        if (continuing) end_adding(editor);
        return false;
    }
    window.current_line = line;
    if (window.cursor_row == data_last_row) ++window.top_line;  // the new line stays in view
    show_line_number(editor);
    editor.flags.set(Flag::ADDING);
    compute_tab_stops(editor, line);
    blank_working_copy(editor);
    place_left(editor, first_tab_stop(editor));
    show_data_area(editor);
    return true;
}

NewLineStore store_new_line_back(Editor& editor) {
    if (!editor.flags.has(Flag::LINE_CHANGED) && editor.flags.has(Flag::LEAVE_LINE)) {
        drop_new_line(editor);
        return NewLineStore::dropped;
    }
    const std::uint16_t line = editor.window.current_line;
    if (line > editor.file.stop_line) editor.file.stop_line = line;
    // The reserved place is given up first and the line appended in its stead, so that storing
    // it never needs one entry more than the table already holds.
    close_new_line_place(editor);
    if (!append_added_line(editor, working_text(editor))) {
        end_adding(editor);
        return NewLineStore::failed;
    }
    ++editor.file.statistics.lines_added;
    bring_appended_entry_to(editor.store, line);
    editor.store.shift_deletion_records(line, +1);
    mark_text_changed(editor);
    if (editor.flags.has(Flag::LEAVE_LINE)) end_adding(editor);
    editor.flags.clear(Flag::LINE_CHANGED);
    return NewLineStore::stored;
}

bool store_current_line(Editor& editor) {
    // While lines are added the current line is a new line without stored text.
    if (editor.flags.has(Flag::ADDING)) return store_new_line_back(editor) != NewLineStore::failed;
    if (!editor.flags.has(Flag::LINE_CHANGED)) return true;
    const std::uint16_t line = editor.window.current_line;
    if (line > editor.file.stop_line) editor.file.stop_line = line;
    const auto text = std::span<const std::uint8_t>(editor.working.chars.data(),
                                                    static_cast<std::size_t>(editor.working.text_end));
    const bool stored = editor.store.replace_line(line, text) == StoreFailure::none;
    if (stored) {
        mark_text_changed(editor);
    } else {
        // The stored line keeps its old text: the typed text is dropped from the working copy
        // too, so that the row (left now or later) never shows text the store does not hold.
        fetch_current_line(editor);
        show_data_area(editor);
        show_message(editor, Message::memory_full);
    }
    editor.flags.clear(Flag::LINE_CHANGED);
    return stored;
}

void end_adding(Editor& editor) {
    editor.flags.clear(Flag::ADDING);
    show_line(editor);
    editor.flags.clear(Flag::APPEND_AT_END);
}

void copy_from_line_above(Editor& editor) {
    AddingState& adding = editor.adding;
    if (!adding.line_above_valid) {
        adding.line_above.fill(' ');
        const std::uint16_t line = editor.window.current_line;
        if (line > 1) editor.store.fetch_line(static_cast<std::uint16_t>(line - 1), adding.line_above);
        adding.line_above_valid = true;
    }
    const int column = true_column(editor);
    WorkingCopy& copy = editor.working;
    if (column > copy.text_end && column <= longest_text_line) {
        const std::uint8_t above = adding.line_above[static_cast<std::size_t>(column - 1)];
        if (above != ' ') {
            // Positions past the text end are blanks already; the text now ends after the copy.
            copy.chars[static_cast<std::size_t>(column - 1)] = above;
            copy.text_end = column;
            mark_line_changed(editor);
        }
    }
    cursor_right(editor);
}

void split_line(Editor& editor) {
    WindowState& window = editor.window;
    const std::uint16_t line = window.current_line;
    const int column = true_column(editor);
    const int end = editor.working.text_end;
    const bool inside = column <= end;
    const std::span<const std::uint8_t> kept = working_text(editor).first(static_cast<std::size_t>(inside ? column - 1 : end));
    const std::span<const std::uint8_t> moved = inside ? working_text(editor, column - 1) : std::span<const std::uint8_t>{};

    // The second part is stored before the first is shortened: if it finds no room, nothing has
    // changed and the line keeps all of its text.
    if (!append_added_line(editor, moved)) return;
    if (inside || editor.flags.has(Flag::LINE_CHANGED)) {
        if (editor.store.replace_line(line, kept) != StoreFailure::none) {
            // The working copy keeps its text (and its unstored changes) on the line as it was.
            editor.store.roll_back_store();
            show_message(editor, Message::memory_full);
            return;
        }
    }
    window.current_line = static_cast<std::uint16_t>(line + 1);
    bring_appended_entry_to(editor.store, window.current_line);
    drop_marked_range(editor);
    mark_text_changed(editor);
    show_line(editor);
    editor.store.shift_deletion_records(window.current_line, +1);
    window.cursor_column = 1;
    set_horizontal_offset(editor, 0);
    ++editor.file.statistics.lines_added;
    show_position(editor);
}

void join_lines(Editor& editor) {
    WindowState& window = editor.window;
    const std::uint16_t line = window.current_line;
    const auto above = static_cast<std::uint16_t>(line - 1);
    std::array<std::uint8_t, longest_text_line> joined{};
    const int above_length = editor.store.fetch_line(above, joined);
    const int length = above_length + editor.working.text_end;
    // A refused join leaves the working copy as it is, unstored changes included.
    if (length > editor.file.max_line_length) {
        show_message(editor, Message::too_long);
        return;
    }
    const auto text = working_text(editor);
    std::copy(text.begin(), text.end(), joined.begin() + above_length);
    if (editor.store.replace_line(above, std::span<const std::uint8_t>(joined).first(static_cast<std::size_t>(length))) !=
        StoreFailure::none) {
        show_message(editor, Message::memory_full);
        return;
    }
    LineStore& store = editor.store;
    store.close_entry_at(line);
    window.current_line = above;
    drop_marked_range(editor);
    mark_text_changed(editor);
    editor.flags.clear(Flag::LINE_CHANGED);
    show_line(editor);
    place_left(editor, std::min(above_length + 1, editor.file.max_line_length));
    store.shift_deletion_records(above, -1);
    ++editor.file.statistics.lines_deleted;
    show_position(editor);
}

}  // namespace talvek
