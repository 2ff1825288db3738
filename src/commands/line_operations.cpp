#include "commands/line_operations.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "console/command_row.hpp"
#include "console/current_line.hpp"
#include "console/display.hpp"
#include "console/frame.hpp"
#include "editing/movement.hpp"
#include "editor/editor.hpp"
#include "files/load.hpp"

namespace talvek {
namespace {

// The words the t command shows, by origin mark and by alteration mark.
constexpr std::array<std::string_view, 4> origin_words{"", "added by copy", "added", "inserted"};
constexpr std::array<std::string_view, 4> alteration_words{"", "changed", "moved", "moved/changed"};

std::uint16_t lines_in(const MarkedRange& range) {
    return static_cast<std::uint16_t>(range.last - range.first + 1);
}

void forget_range(Editor& editor) {
    editor.window.range.anchor = 0;
    editor.window.range.active = false;
}

void clear_range_flags(Editor& editor) {
    editor.flags.clear(Flag::RANGE_MARKING);
    editor.flags.clear(Flag::RANGE_TARGET);
    editor.flags.clear(Flag::ADDING);
}

// The marked range, kept inside the text: with none marked, the current line alone.
void settle_range(Editor& editor) {
    MarkedRange& range = editor.window.range;
    const std::uint16_t total = editor.store.total_lines();
    if (range.anchor == 0) range.first = range.last = editor.window.current_line;
    range.first = std::clamp<std::uint16_t>(range.first, 1, total);
    range.last = std::clamp<std::uint16_t>(range.last, range.first, total);
}

// The line after which m and c put the lines: 0 means before line 1.
int target_line(const Editor& editor) {
    return static_cast<int>(editor.window.current_line) - editor.window.range.target_offset;
}

void finish_line_operation(Editor& editor) {
    clear_range_flags(editor);
    forget_range(editor);
    mark_text_changed(editor);
    show_line(editor);
}

// Brings the last `count` entries before the table end to line `position`, which becomes the
// current line; a find's stop line below the moved lines is raised past them.
void bring_back(Editor& editor, std::uint16_t position, std::uint16_t count,
                std::optional<std::uint16_t> table_end = std::nullopt) {
    editor.store.bring_back_tail(position, count, table_end);
    editor.window.current_line = position;
    const auto past = static_cast<std::uint16_t>(position + count);
    if (editor.file.stop_line < past) editor.file.stop_line = past;
}

void add_saturating(std::uint16_t& value, int amount) {
    value = static_cast<std::uint16_t>(std::clamp(static_cast<int>(value) + amount, 0, 0xFFFF));
}

Message message_for(StoreFailure failure) {
    return failure == StoreFailure::table_full ? Message::adding_line_limit : Message::adding_memory_limit;
}

// The screen after an insert: the file selection list may have taken all of it.
void redraw_screen(Editor& editor) {
    draw_frame(editor);
    render_header(editor);
    show_line(editor);
    show_position(editor);  // the frame blanked the column field too
    show_mode(editor, Mode::command);
    draw_command_field(editor);
    place_command_cursor(editor);
}

// Stores copies of lines first..last as new entries at the end of the table, exactly as they
// read (a copy of a line unchanged since loading is written back as that line was read).
StoreFailure store_copies(Editor& editor, std::uint16_t first, std::uint16_t last) {
    for (std::uint32_t n = first; n <= last; ++n) {
        const StoreFailure failure = editor.store.copy_line(static_cast<std::uint16_t>(n), origin_copied);
        if (failure != StoreFailure::none) return failure;
    }
    return StoreFailure::none;
}

void highlight_current_row(Editor& editor) {
    const WindowState& window = editor.window;
    platform::Video& video = editor.machine.video;
    for (int column = window.first_text_column; column < window.first_text_column + window.window_width; ++column)
        video.put(window.cursor_row, column, video.character(window.cursor_row, column),
                  editor.settings.highlight_colour);
}

}  // namespace

void mark_current_line(Editor& editor) {
    // A range still marked from the command field gives way to the line alone.
    drop_marked_range(editor);
    clear_range_flags(editor);
    MarkedRange& range = editor.window.range;
    range.anchor = range.first = range.last = editor.window.current_line;
    range.top_at_marking = editor.window.top_line;
}

void delete_range(Editor& editor) {
    LineStore& store = editor.store;
    if (store.total_lines() == 0) return;
    settle_range(editor);
    const std::uint16_t first = editor.window.range.first;
    const std::uint16_t count = lines_in(editor.window.range);

    editor.window.current_line = first;
    store.delete_lines(first, count);
    add_saturating(editor.file.statistics.lines_deleted, count);
    compose_count_message(editor, ResultWord::lines_deleted, count);
    if (editor.window.current_line >= store.total_lines()) editor.window.current_line = store.total_lines();

    // A deletion alone can be undone by restoring it, so it does not count as a modification.
    clear_range_flags(editor);
    forget_range(editor);
    set_name_colour(editor, NameColour::changed);
    show_line(editor);
    ++editor.file.deletion_count;
}

LineOperationResult move_range(Editor& editor) {
    LineStore& store = editor.store;
    if (store.total_lines() == 0) return LineOperationResult::refuse(Message::no_text);
    settle_range(editor);
    const MarkedRange range = editor.window.range;
    const std::uint16_t count = lines_in(range);
    const int after = target_line(editor);
    if (after >= range.first - 1 && after <= range.last) return LineOperationResult::refuse(Message::move_into_range);

    for (std::uint32_t line = range.first; line <= range.last; ++line)
        store.set_line_mark(static_cast<std::uint16_t>(line), alteration_moved);
    const auto target = static_cast<std::uint16_t>(after);
    if (after < range.first - 1) {
        // Up: the lines between the target and the range move down under it.
        bring_back(editor, static_cast<std::uint16_t>(target + 1), count, range.last);
    } else {
        // Down: the lines between the range and the target move up over it.
        store.set_aside_range(range.first, count, target);
        editor.window.current_line = static_cast<std::uint16_t>(target - count + 1);
        // The user scrolled to reach the target: keep the moved lines' surroundings in view.
        WindowState& window = editor.window;
        if (window.top_line != range.top_at_marking)
            window.top_line = window.top_line > count ? static_cast<std::uint16_t>(window.top_line - count) : 1;
    }
    compose_count_message(editor, ResultWord::lines_moved, count);
    finish_line_operation(editor);
    return LineOperationResult::ok();
}

LineOperationResult copy_range(Editor& editor, CopyKey key) {
    LineStore& store = editor.store;
    if (store.total_lines() == 0) return LineOperationResult::refuse(Message::no_text);
    settle_range(editor);
    MarkedRange& range = editor.window.range;
    const std::uint16_t count = lines_in(range);
    const int after = std::max(target_line(editor), 0);
    if (after >= range.first && after < range.last) return LineOperationResult::refuse(Message::copy_into_range);
    if (editor.store.memory_full()) {
        forget_range(editor);
        show_line(editor);
        return LineOperationResult::fail(Message::memory_full);
    }

    store.take_store_snapshot();
    if (const StoreFailure failure = store_copies(editor, range.first, range.last); failure != StoreFailure::none) {
        // Nothing of the copy may remain: the entries and the text written go back.
        store.roll_back_store();
        editor.store.set_memory_full(false);
        editor.window.current_line = static_cast<std::uint16_t>(std::max(after, 1));
        forget_range(editor);
        clear_range_flags(editor);
        show_line(editor);
        return LineOperationResult::fail(message_for(failure));
    }
    store.add_lines(count);
    bring_back(editor, static_cast<std::uint16_t>(after + 1), count);
    add_saturating(editor.file.statistics.lines_added, count);
    compose_count_message(editor, ResultWord::lines_copied, count);
    if (after < range.first) {
        // The copy went above the range: the range still names the lines that were copied.
        range.anchor = static_cast<std::uint16_t>(range.anchor + count);
        range.first = static_cast<std::uint16_t>(range.first + count);
        range.last = static_cast<std::uint16_t>(range.last + count);
    }
    if (key == CopyKey::keypad_enter) {
        mark_text_changed(editor);
        show_line(editor);
        return {LineOperationResult::Kind::done_again, Message::not_available};
    }
    finish_line_operation(editor);
    return LineOperationResult::ok();
}

LineOperationResult insert_file(Editor& editor, InsertPlace place, std::span<const std::uint8_t> name,
                                int list_path_position) {
    LineStore& store = editor.store;
    if (editor.store.memory_full()) return LineOperationResult::refuse(Message::memory_full);
    std::uint16_t position = 1;
    if (store.total_lines() > 0) {
        position = editor.window.current_line;
        if (place == InsertPlace::after_current) ++position;
    }

    set_name_to_load(editor, name);
    editor.load.file_name_position = list_path_position;
    const bool loaded = load_file(editor, LoadForm::inserting);
    editor.load.file_name_position = 0;  // the file prompt shows the list's path from the start
    if (!loaded) {
        store.roll_back_store();
        editor.store.set_memory_full(false);
        editor.file.truncated_lines = 0;
        redraw_screen(editor);
        const std::optional<Message> why = editor.file.pending_message;
        editor.file.pending_message.reset();
        return LineOperationResult::refuse(why.value_or(Message::open_refused));
    }
    editor.file.pending_message.reset();
    const std::uint16_t count = editor.load.lines_added;
    bring_back(editor, position, count);
    add_saturating(editor.file.statistics.lines_added, count);
    compose_count_message(editor, ResultWord::lines_inserted, count);
    store.shift_deletion_records(position, count);
    clear_range_flags(editor);
    forget_range(editor);
    mark_text_changed(editor);
    redraw_screen(editor);
    return LineOperationResult::ok();
}

LineOperationResult restore_deletion(Editor& editor) {
    LineStore& store = editor.store;
    const std::optional<DeletionRecord> popped = store.pop_deletion();
    if (!popped) return LineOperationResult::refuse(Message::nothing_to_restore);
    const DeletionRecord record = *popped;

    // The lines come back where they stood, and never past the end of the text.
    const auto position = std::clamp<std::uint16_t>(record.first_line, 1, static_cast<std::uint16_t>(store.total_lines() + 1));
    store.add_lines(record.count);
    bring_back(editor, position, record.count);
    add_saturating(editor.file.statistics.lines_deleted, -record.count);
    compose_count_message(editor, ResultWord::lines_restored, record.count);
    drop_marked_range(editor);
    clear_range_flags(editor);

    // Undoing every deletion since the last save, with nothing else changed, leaves the text
    // as saved; restoring lines deleted before the save changes it.
    if (!editor.flags.has(Flag::TEXT_MODIFIED)) {
        if (editor.file.deletion_count > 0) {
            if (--editor.file.deletion_count == 0) set_name_colour(editor, NameColour::unchanged);
        } else {
            mark_text_changed(editor);
        }
    }
    show_line(editor);
    return LineOperationResult::ok();
}

void compose_line_marks_message(Editor& editor, std::uint8_t origin, std::uint8_t alteration) {
    std::string words{origin_words[origin & 3u]};
    if (origin != 0 && alteration != 0) words += '/';
    words += alteration_words[alteration & 3u];
    compose_marks_message(editor, words);
}

LineOperationResult next_changed_line(Editor& editor) {
    const LineStore& store = editor.store;
    const bool going_on = editor.flags.has(Flag::CHANGE_HIGHLIGHT);
    remove_change_highlight(editor);
    const std::uint32_t start = going_on ? editor.window.current_line + 1u : 1u;
    for (std::uint32_t line = start; line <= store.total_lines(); ++line) {
        const LineMarks marks = store.line_marks(static_cast<std::uint16_t>(line));
        if (marks.origin == 0 && marks.alteration == 0) continue;
        compose_line_marks_message(editor, marks.origin, marks.alteration);
        editor.window.current_line = static_cast<std::uint16_t>(line);
        editor.flags.set(Flag::CHANGE_HIGHLIGHT);
        show_line(editor);
        highlight_current_row(editor);
        return LineOperationResult::ok();
    }
    return LineOperationResult::refuse(Message::end_of_data);
}

}  // namespace talvek
