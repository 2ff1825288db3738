#include "editing/paste.hpp"

#include <algorithm>
#include <vector>

#include "console/command_row.hpp"
#include "console/current_line.hpp"
#include "console/display.hpp"
#include "console/messages.hpp"
#include "editing/field_text.hpp"
#include "editing/line_editing.hpp"
#include "editing/movement.hpp"
#include "editing/paste_text.hpp"
#include "editor/editor.hpp"
#include "files/line_builder.hpp"
#include "text/text_bytes.hpp"

namespace talvek {
namespace {

using editing::PastedLine;

// The current line cut at the cursor: the text before it (blank-filled up to the cursor when
// the cursor stands past the text end) and the text from it on.
struct CutLine {
    PastedLine before;
    PastedLine after;
};

CutLine cut_at_cursor(const Editor& editor) {
    const int column = true_column(editor);
    const auto& chars = editor.working.chars;
    const int end = editor.working.text_end;
    const auto split = static_cast<std::size_t>(std::min(column - 1, end));
    CutLine cut;
    cut.before.assign(chars.begin(), chars.begin() + static_cast<std::ptrdiff_t>(split));
    cut.before.resize(static_cast<std::size_t>(column - 1), ' ');
    cut.after.assign(chars.begin() + static_cast<std::ptrdiff_t>(split), chars.begin() + end);
    return cut;
}

PastedLine joined(const PastedLine& first, const PastedLine& second) {
    PastedLine line(first);
    line.insert(line.end(), second.begin(), second.end());
    return line;
}

void place_cursor_after(Editor& editor, int length) {
    const int target = std::min(length + 1, editor.file.max_line_length);
    apply_placement(editor, editing::right_placement(target, editor.window.window_width, editor.window.horizontal_offset));
}

// A paste within one line: the working copy changes as typing would change it.
void paste_in_line(Editor& editor, const CutLine& cut, const PastedLine& text) {
    const PastedLine line = joined(joined(cut.before, text), cut.after);
    if (static_cast<int>(line.size()) > editor.file.max_line_length) {
        show_message(editor, Message::line_full);
        return;
    }
    WorkingCopy& copy = editor.working;
    std::fill(copy.chars.begin(), copy.chars.end(), ' ');
    std::copy(line.begin(), line.end(), copy.chars.begin());
    copy.text_end = static_cast<int>(line.size());
    mark_line_changed(editor);
    place_cursor_after(editor, static_cast<int>(cut.before.size() + text.size()));
    show_position(editor);
}

// Lines followed by CR LF each, as the line builder takes them.
std::vector<std::uint8_t> builder_bytes(std::span<const PastedLine> lines) {
    std::vector<std::uint8_t> bytes;
    for (const PastedLine& line : lines) {
        bytes.insert(bytes.end(), line.begin(), line.end());
        bytes.push_back(carriage_return);
        bytes.push_back(line_feed);
    }
    return bytes;
}

// Appends the lines as new entries marked "added"; on failure the store is as it was and the
// reason is shown.
bool append_added_lines(Editor& editor, std::span<const PastedLine> lines) {
    const std::vector<std::uint8_t> bytes = builder_bytes(lines);
    if (build_lines(editor, bytes, origin_added, LoadForm::inserting) == BuildStop::complete) return true;
    editor.store.roll_back_store();
    show_message(editor, editor.file.pending_message.value_or(Message::adding_memory_limit));
    return false;
}

// The `count` entries just appended move to lines `line` .. `line + count - 1`.
void bring_appended_entries_to(LineStore& store, std::uint16_t line, std::uint16_t count) {
    if (line + count - 1 < store.entry_count()) store.bring_back_tail(line, count);
}

// The records of the deletion stack follow lines inserted at `first` .. `first + count - 1`.
void shift_for_inserted_lines(LineStore& store, std::uint16_t first, int count) {
    for (int i = 0; i < count; ++i) store.shift_deletion_records(static_cast<std::uint16_t>(first + i), +1);
}

void finish_structure_change(Editor& editor, int lines_added) {
    drop_marked_range(editor);
    mark_text_changed(editor);
    editor.file.statistics.lines_added = static_cast<std::uint16_t>(editor.file.statistics.lines_added + lines_added);
}

// A paste of several lines into a stored line: the line keeps the text before the cursor and
// the first pasted line; the other pasted lines follow it, the last one with the rest.
void paste_lines_into_line(Editor& editor, const CutLine& cut, std::vector<PastedLine> lines) {
    const std::uint16_t line = editor.window.current_line;
    const PastedLine first = joined(cut.before, lines.front());
    const int last_length = static_cast<int>(lines.back().size());
    lines.back() = joined(lines.back(), cut.after);
    const std::span<const PastedLine> following = std::span<const PastedLine>(lines).subspan(1);
    const auto count = static_cast<std::uint16_t>(following.size());

    // The new lines are stored before the current line is changed: when they find no room,
    // nothing has changed.
    editor.store.take_store_snapshot();
    if (!append_added_lines(editor, following)) return;
    const bool line_changes = !lines.front().empty() || !cut.after.empty() || editor.flags.has(Flag::LINE_CHANGED);
    if (line_changes && editor.store.replace_line(line, first) != StoreFailure::none) {
        editor.store.roll_back_store();
        show_message(editor, Message::memory_full);
        return;
    }
    bring_appended_entries_to(editor.store, static_cast<std::uint16_t>(line + 1), count);
    finish_structure_change(editor, count);
    shift_for_inserted_lines(editor.store, static_cast<std::uint16_t>(line + 1), count);
    editor.flags.clear(Flag::LINE_CHANGED);
    editor.window.current_line = static_cast<std::uint16_t>(line + count);
    show_line(editor);
    place_cursor_after(editor, last_length);
    show_position(editor);
}

// The same while a new line is being added: the lines up to the last pasted one are stored
// before the new line, which goes on being added with the last pasted line and the rest.
void paste_lines_into_new_line(Editor& editor, const CutLine& cut, std::vector<PastedLine> lines) {
    const std::uint16_t line = editor.window.current_line;
    lines.front() = joined(cut.before, lines.front());
    const PastedLine last = joined(lines.back(), cut.after);
    const int last_length = static_cast<int>(lines.back().size());
    lines.pop_back();
    const auto count = static_cast<std::uint16_t>(lines.size());

    editor.store.take_store_snapshot();
    if (!append_added_lines(editor, lines)) return;
    bring_appended_entries_to(editor.store, line, count);
    finish_structure_change(editor, count);
    shift_for_inserted_lines(editor.store, line, count);
    const auto last_stored = static_cast<std::uint16_t>(line + count - 1);
    if (last_stored > editor.file.stop_line) editor.file.stop_line = last_stored;
    editor.window.current_line = static_cast<std::uint16_t>(line + count);
    show_line(editor);
    WorkingCopy& copy = editor.working;
    std::fill(copy.chars.begin(), copy.chars.end(), ' ');
    std::copy(last.begin(), last.end(), copy.chars.begin());
    copy.text_end = static_cast<int>(last.size());
    mark_line_changed(editor);
    editor.adding.line_above_valid = false;
    place_cursor_after(editor, last_length);
    show_position(editor);
}

bool fits(const std::vector<PastedLine>& lines, const CutLine& cut, int max_length) {
    const auto longest = static_cast<std::size_t>(max_length);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::size_t length = lines[i].size();
        if (i == 0) length += cut.before.size();
        if (i + 1 == lines.size()) length += cut.after.size();
        if (length > longest) return false;
    }
    return true;
}

}  // namespace

void paste_into_data_area(Editor& editor, std::span<const std::uint8_t> bytes) {
    if (editor.store.raw_view()) {
        show_message(editor, Message::read_only);
        return;
    }
    if (refuse_change_of_kept_line(editor)) return;
    const CutLine cut = cut_at_cursor(editor);
    std::vector<PastedLine> lines = editing::paste_lines(bytes, true_column(editor) - 1);
    if (lines.size() == 1) {
        if (!lines.front().empty()) paste_in_line(editor, cut, lines.front());
        return;
    }
    if (!fits(lines, cut, editor.file.max_line_length)) {
        show_message(editor, Message::too_long);
        return;
    }
    if (editor.store.memory_full()) {
        show_message(editor, Message::memory_full);
        return;
    }
    if (editor.flags.has(Flag::ADDING))
        paste_lines_into_new_line(editor, cut, std::move(lines));
    else
        paste_lines_into_line(editor, cut, std::move(lines));
}

void paste_into_field(Editor& editor, std::span<const std::uint8_t> bytes) {
    const std::vector<PastedLine> lines = editing::paste_lines(bytes, editor.command.cursor);
    for (const std::uint8_t character : lines.front()) {
        if (!field_text::type_character(editor.command, character, true)) {
            show_message(editor, Message::line_full);
            break;
        }
        ++editor.command.cursor;
        if (editor.command.cursor > field_text::last_position) {
            editor.command.cursor = field_text::last_position;
            break;
        }
    }
    draw_command_field(editor);
    place_command_cursor(editor);
}

}  // namespace talvek
