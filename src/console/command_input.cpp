#include "console/command_input.hpp"

#include <algorithm>
#include <array>

#include "commands/command_table.hpp"
#include "commands/parser.hpp"
#include "console/command_row.hpp"
#include "console/console.hpp"
#include "console/display.hpp"
#include "console/messages.hpp"
#include "editing/dispatch.hpp"
#include "editing/field_text.hpp"
#include "editing/key_tables.hpp"
#include "editing/movement.hpp"
#include "editor/editor.hpp"
#include "platform/scan_codes.hpp"

namespace talvek {


namespace {

using editing::HandBack;
using platform::KeyWord;

bool file_open(const Editor& editor) { return editor.file.file_open; }
int field_column(const Editor& editor) { return command_field_column(file_open(editor)); }

// What the loop does after a key: place the cursor and read on, read on without placing it,
// parse the field as `submission` submitted it, or give control back to the main loop with
// `exit`.
struct Step {
    enum class Kind : std::uint8_t { again, ignore, submit, finish };
    Kind kind = Kind::again;
    Submission submission{};
    FieldExit exit{};

    static Step again() { return {}; }
    static Step ignore() { return {Kind::ignore}; }
    static Step submit(SubmitKind how, KeyWord key) { return {Kind::submit, {how, platform::key_scan(key)}}; }
    static Step finish(FieldExit exit) { return {Kind::finish, {}, exit}; }
};

Step to_data_area(DataAreaEntry entry) { return Step::finish({FieldExit::Kind::enter_data_area, {}, entry}); }

Step hand_over(Editor& editor, HandBack code, KeyWord key) {
    if (!file_open(editor)) return Step::ignore();
    drop_marked_range(editor);
    return to_data_area({DataAreaEntry::Kind::hand_back, code, key});
}

Step home_back(Editor& editor, KeyWord key) {
    if (field_empty_with_lines(editor)) return hand_over(editor, HandBack::home, key);
    editor.command.cursor = field_text::home_position(editor.command);
    return Step::again();
}

Step last_position_back(Editor& editor, KeyWord) {
    editor.command.cursor = field_text::last_position;
    return Step::again();
}

Step first_position_back(Editor& editor, KeyWord) {
    editor.command.cursor = 0;
    return Step::again();
}

// Up, Down, PgUp, PgDn and their Ctrl forms submit the field, then move the current line.
Step vertical_back(Editor& editor, KeyWord key) {
    return file_open(editor) ? Step::submit(SubmitKind::vertical, key) : Step::ignore();
}

Step count_message_back(Editor& editor, KeyWord) {
    show_pending_message(editor);
    return Step::again();
}

Step structure_back(Editor& editor, KeyWord key) { return hand_over(editor, HandBack::structure, key); }

Step end_back(Editor& editor, KeyWord key) {
    if (field_empty_with_lines(editor)) return hand_over(editor, HandBack::end, key);
    editor.command.cursor = field_text::end_position(editor.command);
    return Step::again();
}

// F9 and Shift+F9 submit the field: an empty one searches on, d, m and c extend the range.
Step search_back(Editor& editor, KeyWord key) {
    return file_open(editor) ? Step::submit(SubmitKind::find, key) : Step::ignore();
}

Step tab_back_code(Editor& editor, KeyWord key) {
    if (field_empty_with_lines(editor)) return hand_over(editor, HandBack::tab, key);
    return Step::ignore();
}

Step back_tab_code(Editor&, KeyWord) { return Step::ignore(); }

// What each key handed back by the dispatcher does in the command field.
Step run_hand_back(Editor& editor, HandBack code, KeyWord key) {
    switch (code) {
        case HandBack::home: return home_back(editor, key);
        case HandBack::last_column: return last_position_back(editor, key);
        case HandBack::first_column: return first_position_back(editor, key);
        case HandBack::vertical: return vertical_back(editor, key);
        case HandBack::last_line_deleted: return count_message_back(editor, key);
        case HandBack::structure: return structure_back(editor, key);
        case HandBack::end: return end_back(editor, key);
        case HandBack::search_again: return search_back(editor, key);
        case HandBack::tab: return tab_back_code(editor, key);
        case HandBack::back_tab: return back_tab_code(editor, key);
    }
    return Step::ignore();
}

// --- the mouse ---

constexpr int wheel_lines = 3;

// A click in the field puts the cursor there. A click on a line of the text goes to the data
// area, or, in raw view, which the data area never edits, makes the line current here. The
// wheel moves the current line as Up and Down do here.
Step mouse_in_field(Editor& editor, const platform::MouseEvent& mouse) {
    const int column = field_column(editor);
    if (mouse.action != platform::MouseAction::press) {
        if (!file_open(editor) || editor.store.total_lines() == 0) return Step::ignore();
        acknowledge_key(editor);
        const std::uint8_t scan_code = mouse.action == platform::MouseAction::wheel_up ? editing::scan::up : editing::scan::down;
        for (int i = 0; i < wheel_lines; ++i) {
            const auto outcome = move_vertically(editor, scan_code);
            if (outcome == editing::VerticalOutcome::top_of_data || outcome == editing::VerticalOutcome::end_of_data) break;
        }
        return Step::again();
    }
    if (mouse.row == 1 && mouse.column >= column) {
        acknowledge_key(editor);
        editor.command.cursor = std::min(mouse.column - column, field_text::last_position);
        return Step::again();
    }
    const int line = editor.window.top_line + mouse.row - data_first_row;
    const bool on_line = mouse.row >= data_first_row && mouse.row <= data_last_row && line <= editor.store.total_lines();
    if (!file_open(editor) || !on_line) return Step::ignore();
    acknowledge_key(editor);
    if (editor.store.raw_view()) {
        make_line_current(editor, static_cast<std::uint16_t>(line));
        return Step::again();
    }
    drop_marked_range(editor);
    redraw_prefix(editor);
    DataAreaEntry entry{DataAreaEntry::Kind::mouse};
    entry.mouse = mouse;
    return to_data_area(entry);
}

// The field was submitted: the parser's verdict decides what follows. A vertical key moves
// after any accepted command; t keeps the change highlight it made; an empty field searches on
// after F9 or Shift+F9, or hands over to the data area after Enter.
Step submit(Editor& editor, const Submission& submission) {
    const ParsedCommand parsed = execute_command_field(editor, submission);
    if (!parsed.accepted) {
        clear_change_highlight(editor);
        return Step::again();
    }
    if (submission.kind == SubmitKind::vertical) {
        move_vertically(editor, submission.scan);
        return Step::again();
    }
    const CommandToRun command{parsed.code, submission};
    if (parsed.code == command_code::next_changed) return Step::finish({FieldExit::Kind::run_command, command});
    clear_change_highlight(editor);
    if (parsed.extends_range) return Step::finish({FieldExit::Kind::extend_range, command});
    if (parsed.code != command_code::none) return Step::finish({FieldExit::Kind::run_command, command});
    if (editor.store.total_lines() == 0) {
        show_message(editor, Message::end_of_data);
        return Step::again();
    }
    if (submission.kind == SubmitKind::find) {
        const int find = submission.scan == editing::scan::shift_f9 ? command_code::find_last : command_code::find_next;
        return Step::finish({FieldExit::Kind::run_command, {find, submission}});
    }
    redraw_prefix(editor);
    return to_data_area({DataAreaEntry::Kind::position});
}

}  // namespace

FieldExit command_field_input(Editor& editor, std::optional<int> start_cursor) {
    if (start_cursor) editor.command.cursor = std::min(*start_cursor, field_text::last_position);
    bool place = true;
    for (;;) {
        if (place) place_command_cursor(editor);
        place = true;
        editor.flags.clear(Flag::APPEND_AT_END);
        editor.flags.clear(Flag::IN_DATA_AREA);
        editor.flags.clear(Flag::LINE_CHANGED);
        const DispatchResult result = dispatch_key(editor);

        Step step;
        if (result.kind == DispatchKind::mouse) {
            step = mouse_in_field(editor, result.mouse);
        } else if (result.kind == DispatchKind::hand_back) {
            step = run_hand_back(editor, result.hand_back, result.key);
        } else if (!file_open(editor)) {
            // At the file prompt the key ends the input; while a file was open, it was closed.
            const bool at_prompt = result.kind != DispatchKind::file_closed;
            return {at_prompt ? FieldExit::Kind::prompt_done : FieldExit::Kind::file_closed, {}, {}, result.key};
        } else if (platform::key_char(result.key) == platform::key_character::enter) {
            step = Step::submit(SubmitKind::enter, result.key);
        } else {
            drop_marked_range(editor);
            clear_command_field(editor);
        }
        if (step.kind == Step::Kind::submit) step = submit(editor, step.submission);
        switch (step.kind) {
            case Step::Kind::again:
            case Step::Kind::submit:
                break;
            case Step::Kind::ignore:
                place = false;
                break;
            case Step::Kind::finish:
                return step.exit;
        }
    }
}

}  // namespace talvek
