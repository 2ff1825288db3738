// Opening a file (the file prompt and loading) and the main loop.
#include <algorithm>

#include "console/console.hpp"
#include "console/current_line.hpp"
#include "console/display.hpp"
#include "console/messages.hpp"
#include "console/templates.hpp"
#include "files/load.hpp"
#include "startup/editor.hpp"
#include "startup/startup.hpp"

namespace talvek {
namespace {

constexpr platform::KeyWord esc_key = 0x011B;
constexpr std::uint8_t esc_character = 0x1B;
constexpr std::uint8_t f8_scan = 0x42;

// ---- Seams: the command field, the loader, the commands and the data area are wired in here
// ---- as they arrive. Until then the file prompt can only be left with Esc or F8.

// Draws the command field on row 1 from the field column, in the highlight colour.
void draw_field(Editor& editor) {
    auto& field = editor.command;
    const auto last = std::find_if(field.text.rbegin(), field.text.rend(), [](std::uint8_t c) { return c != ' '; });
    field.end = static_cast<int>(field.text.rend() - last);
    for (int i = 0; i < command_field_size; ++i) {
        const int column = editor.file.file_open_marker + i;
        if (column >= platform::screen_columns) break;
        editor.machine.video.put(1, column, field.text[static_cast<std::size_t>(i)], editor.settings.highlight_colour);
    }
}

// Input at the file prompt: waits for the key that ends it. Esc ends the input, and so does F8
// (which the key dispatcher reports as Esc); no other key does anything yet.
platform::KeyWord prompt_input(Editor& editor) {
    for (;;) {
        set_cursor(editor, 1, editor.file.file_open_marker + editor.command.cursor);
        const auto key = read_key(editor);
        if (platform::key_char(key) == esc_character) return key;
        if (platform::key_scan(key) == f8_scan && platform::key_char(key) == 0) return esc_key;
    }
}

// ---- end of seams

void reset_file_state(Editor& editor) {
    editor.flags.clear_all();
    auto& file = editor.file;
    file.statistics = {};
    file.file_open_marker = 0;
    file.backup_made = false;
    editor.store.deletion_stack.clear();
    editor.store.set_longest_line_length(0);
    auto& window = editor.window;
    window.horizontal_offset = 0;
    window.top_line = 1;
    window.current_line = 1;
    window.cursor_column = 1;
}

void show_file_prompt(Editor& editor) {
    editor.store.release_store();
    draw_frame(editor);
    render_packed(editor, title_record());
    render_packed(editor, prompt_panel());
    draw_field(editor);
    if (editor.file.pending_message) show_message(editor, *editor.file.pending_message);
}

void show_loading_screen(Editor& editor) {
    draw_frame(editor);
    render_packed(editor, title_record());
    draw_field(editor);
    hide_cursor(editor);
    editor.flags.clear_all();
    editor.file.max_line_length = max_line_length;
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
// count of lines cut to the maximum length.
void show_load_result(Editor& editor) {
    auto& file = editor.file;
    if (file.pending_message == Message::file_not_found) {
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
    editor.file.file_open_marker = file_open_column;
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
            const auto key = prompt_input(editor);
            if (platform::key_char(key) == esc_character) exit_program(editor);
        }
        show_loading_screen(editor);
        if (load_named_file(editor)) break;
        prompt = true;
    }
    open_loaded_file(editor);
}

void main_loop(Editor& editor) {
    for (;;) {
        // Until the command-field loop and the data area are wired in, an open file is shown
        // until Esc or F8 closes it.
        prompt_input(editor);
        editor.file.file_open_marker = 0;
        // The file has been closed: F8 already waiting ends the program, else the prompt again.
        const auto waiting = key_waiting(editor);
        if (waiting && platform::key_scan(*waiting) == f8_scan && platform::key_char(*waiting) == 0) {
            read_key(editor);
            exit_program(editor);
        }
        editor.command.text = CommandField::blank_text();
        editor.command.end = 0;
        start_editing(editor);
    }
}

}  // namespace talvek
