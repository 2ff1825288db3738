// Opening a file (the file prompt and loading) and the main loop.
//
// A key's way, F9 in the command field for instance: dispatch_key (editing/dispatch.cpp) reads
// it, finds its binding in the key map and hands back HandBack::search_again; the command field
// (console/command_input.cpp) answers that by submitting the field as SubmitKind::find; the
// parser (commands/parser.cpp) returns its ParsedCommand; the field turns that into a FieldExit
// (run a find, extend the range, or enter the data area), and the main loop below carries it
// out, handing the data area a DataAreaEntry and taking back its DataAreaExit.
#include <algorithm>
#include <optional>
#include <string>

#include "commands/parser.hpp"
#include "console/command_input.hpp"
#include "console/command_row.hpp"
#include "console/console.hpp"
#include "console/current_line.hpp"
#include "console/display.hpp"
#include "console/frame.hpp"
#include "console/messages.hpp"
#include "console/templates.hpp"
#include "editing/data_area.hpp"
#include "editor/editor.hpp"
#include "files/load.hpp"
#include "platform/scan_codes.hpp"
#include "startup/startup.hpp"

namespace talvek {
namespace {



void reset_file_state(Editor& editor) {
    editor.flags.clear_all();
    editor.store.set_raw_view(false);
    editor.store.set_memory_full(false);
    auto& file = editor.file;
    file.statistics = {};
    file.file_open = false;
    file.backup_made = false;
    file.deletion_count = 0;
    // The file list shows its path from the start of the field until an insert command moves it.
    editor.load.file_name_position = 0;
    editor.store.forget_deletions();
    editor.store.set_longest_line_length(0);
    auto& window = editor.window;
    window.horizontal_offset = 0;
    window.top_line = 1;
    window.current_line = 1;
    window.cursor_column = 1;
    // A text closed with its changes dropped must not make the next file look changed.
    window.name_changed = false;
}

void show_file_prompt(Editor& editor) {
    editor.store.release_store();
    draw_frame(editor);
    render_packed(editor, title_record());
    render_packed(editor, prompt_panel());
    draw_command_field(editor);
    if (editor.file.pending_message) show_message(editor, *editor.file.pending_message);
}

void show_loading_screen(Editor& editor) {
    draw_frame(editor);
    render_packed(editor, title_record());
    draw_command_field(editor);
    hide_cursor(editor);
    editor.flags.clear_all();
    editor.store.set_raw_view(false);
    editor.store.set_memory_full(false);
    editor.file.max_line_length = longest_text_line;
}

// The name typed in the command field is loaded as a new text (its lines carry no change mark).
bool load_named_file(Editor& editor) {
    set_name_to_load(editor, editor.command.text);
    return load_file(editor, LoadForm::opening);
}

// The full name of the loaded file stands in the header from column 11.
void keep_header_name(Editor& editor) {
    const auto path = load_path(editor);
    auto& file = editor.file;
    file.header_name_length = static_cast<int>(std::min(path.size(), file.header_name.size()));
    std::fill(file.header_name.begin(), file.header_name.end(), ' ');
    std::copy_n(path.begin(), file.header_name_length, file.header_name.begin());
}

// The message at the end of loading: the loader's, "STARTING NEW FILE" for a new name, or the
// count of lines cut to the maximum length. A rescue file beside the file, left by an editor
// that had to end with unsaved changes, is named instead of the new file's or no message.
void show_load_result(Editor& editor) {
    auto& file = editor.file;
    const bool plain = !file.pending_message || file.pending_message == Message::file_not_found;
    const std::string rescue = plain && file.truncated_lines == 0 ? editor.machine.files.rescue_beside(load_path(editor)) : "";
    if (!rescue.empty()) {
        file.pending_message.reset();
        compose_rescue_message(editor, rescue);
        show_pending_message(editor);
    } else if (file.pending_message == Message::file_not_found) {
        show_message(editor, Message::starting_new_file);
    } else if (file.pending_message) {
        show_message(editor, *file.pending_message);
    } else if (file.truncated_lines != 0) {
        compose_truncated_message(editor, file.truncated_lines);
        file.truncated_lines = 0;
        show_pending_message(editor);
    }
}

void open_loaded_file(Editor& editor) {
    keep_header_name(editor);
    draw_frame(editor);
    render_header(editor);
    fetch_current_line(editor);
    show_data_area(editor);
    show_position(editor);
    editor.file.file_open = true;
    editor.file.statistics.lines_at_load = editor.store.total_lines();
    editor.file.end_confirm_owner = 0;
    show_load_result(editor);
}

}  // namespace

void start_editing(Editor& editor) {
    reset_file_state(editor);
    bool prompt = editor.command.end == 0;
    for (;;) {
        if (prompt) {
            show_file_prompt(editor);
            editor.command.cursor = 0;
            const FieldExit input = command_field_input(editor);
            if (platform::key_char(input.key) == platform::key_character::esc) exit_program(editor);
            left_trim_command_field(editor);
        }
        show_loading_screen(editor);
        if (load_named_file(editor)) break;
        prompt = true;
    }
    open_loaded_file(editor);
}

namespace {

bool f8_waiting(Editor& editor) {
    const auto waiting = key_waiting(editor);
    return waiting && platform::key_scan(*waiting) == platform::scan::f8 && platform::key_char(*waiting) == 0;
}

// What the main loop does next after a turn of the command field: clear the field (or keep its
// text) and give it the keyboard again, its cursor where a click on it asked; or open a file
// again after the file was closed.
struct Next {
    enum class Kind : std::uint8_t { clear_field, keep_field, file_closed };
    Kind kind = Kind::clear_field;
    std::optional<int> field_cursor{};
};

// The data area takes over (never in raw view, which is not edited) until it hands back.
Next edit_in_data_area(Editor& editor, const DataAreaEntry& entry) {
    if (editor.store.raw_view()) return {Next::Kind::keep_field};
    const DataAreaExit exit = edit_data_area(editor, entry);
    if (exit.kind == DataAreaExit::Kind::file_closed) return {Next::Kind::file_closed};
    return {Next::Kind::clear_field, exit.field_cursor};
}

// A command accepted by the field is run here; a find that found its text hands over to the
// data area with the cursor on it.
Next after_command_field(Editor& editor, const FieldExit& exit) {
    switch (exit.kind) {
        case FieldExit::Kind::prompt_done:
        case FieldExit::Kind::file_closed:
            return {Next::Kind::file_closed};
        case FieldExit::Kind::extend_range:
            // The find extends the range; the text stays.
            run_range_find(editor, exit.command.submission);
            return {Next::Kind::keep_field};
        case FieldExit::Kind::run_command:
            dispatch_command(editor, exit.command);
            if (editor.flags.has(Flag::FIND_HIGHLIGHT)) return edit_in_data_area(editor, {});
            return {editor.flags.has(Flag::MESSAGE_SHOWN) ? Next::Kind::keep_field : Next::Kind::clear_field};
        case FieldExit::Kind::enter_data_area:
            return edit_in_data_area(editor, exit.entry);
    }
    return {Next::Kind::file_closed};
}

}  // namespace

void main_loop(Editor& editor) {
    Next next;
    for (;;) {
        if (next.kind == Next::Kind::clear_field) clear_command_field(editor);
        next = after_command_field(editor, command_field_input(editor, next.field_cursor));
        if (next.kind != Next::Kind::file_closed) continue;
        // The file has been closed: F8 already waiting ends the program, else the prompt again.
        if (f8_waiting(editor)) {
            read_key(editor);
            exit_program(editor);
        }
        clear_command_field(editor);
        start_editing(editor);
        next = {};
    }
}

}  // namespace talvek
