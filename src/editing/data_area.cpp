#include "editing/data_area.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "commands/find.hpp"
#include "console/current_line.hpp"
#include "console/display.hpp"
#include "console/messages.hpp"
#include "editing/adding.hpp"
#include "editing/dispatch.hpp"
#include "editing/key_tables.hpp"
#include "editing/line_editing.hpp"
#include "editing/line_text.hpp"
#include "editing/movement.hpp"
#include "editing/tab_keys.hpp"
#include "editor/command_field.hpp"
#include "editor/editor.hpp"
#include "platform/scan_codes.hpp"

namespace talvek {
namespace {

using editing::HandBack;
using platform::KeyWord;


// Where the loop goes on after a key.
enum class Step : std::uint8_t {
    enter,     // step 1: (re-)enter the data area
    position,  // step 3: show the column indicator and place the cursor, then read a key
    read,      // step 4: read the next key with the cursor where it is
    leave,     // back to the main loop
};

bool has_lines(const Editor& editor) { return editor.store.total_lines() > 0; }

// Leave or re-enter: the command field takes over when the text has become empty.
Step leave_or_reenter(Editor& editor) {
    editor.flags.clear(Flag::LINE_CHANGED);
    editor.flags.clear(Flag::LEAVE_LINE);
    return has_lines(editor) ? Step::enter : Step::leave;
}

// Steps (b) to (g) of leaving the line after a control character or a vertical key. Returns the
// step to take, or none when the caller goes on.
std::optional<Step> leave_line(Editor& editor, bool esc) {
    if (!editor.file.file_open) return Step::leave;
    if (editor.flags.has(Flag::ADDING)) {
        // A new line that cannot be stored ends adding, and the key then acts as Esc.
        if (store_new_line_back(editor) == NewLineStore::failed) return Step::leave;
        // Still adding (Enter or another control character): the next new line follows.
        if (editor.flags.has(Flag::ADDING)) return open_new_line(editor) ? Step::position : leave_or_reenter(editor);
    } else {
        store_current_line(editor);
    }
    if (esc) return Step::leave;
    if (!has_lines(editor)) return Step::leave;
    editor.flags.clear(Flag::LINE_CHANGED);
    editor.flags.clear(Flag::LEAVE_LINE);
    return std::nullopt;
}

Step control_key(Editor& editor, KeyWord key) {
    const bool esc = platform::key_char(key) == platform::key_character::esc;
    if (esc) editor.flags.set(Flag::LEAVE_LINE);
    if (auto step = leave_line(editor, esc)) return *step;
    if (move_vertically(editor, editing::one_line_down) == editing::VerticalOutcome::end_of_data) return Step::read;
    cursor_home(editor);
    return Step::position;
}

Step home_code(Editor& editor, KeyWord) {
    cursor_home(editor);
    return Step::position;
}

Step last_column_code(Editor& editor, KeyWord) {
    cursor_last_column(editor);
    return Step::position;
}

Step first_column_code(Editor& editor, KeyWord) {
    cursor_first_column(editor);
    return Step::position;
}

Step vertical_code(Editor& editor, KeyWord key) {
    editor.flags.set(Flag::LEAVE_LINE);
    if (auto step = leave_line(editor, false)) return *step;
    move_vertically(editor, platform::key_scan(key));
    return Step::enter;
}

Step last_line_deleted_code(Editor& editor, KeyWord) {
    show_pending_message(editor);
    return leave_or_reenter(editor);
}

// F6, Shift+F6, F7 and Shift+F7 after their checks.
Step structure_code(Editor& editor, KeyWord key) {
    const std::uint8_t scan_code = platform::key_scan(key);
    if (scan_code == editing::scan::f7) {
        split_line(editor);
        return Step::position;
    }
    if (scan_code == editing::scan::shift_f7) {
        join_lines(editor);
        return Step::position;
    }
    if (editor.flags.has(Flag::ADDING)) {
        editor.flags.set(Flag::LEAVE_LINE);
        if (store_new_line_back(editor) == NewLineStore::failed) return Step::leave;
        return leave_or_reenter(editor);
    }
    show_mode(editor, Mode::edit_add);
    if (open_new_line(editor)) return Step::position;
    // Not opened: the line that Shift+F6 had made current is the one after the cursor's.
    if (scan_code == editing::scan::shift_f6 && editor.window.current_line > 1) --editor.window.current_line;
    show_line(editor);
    return leave_or_reenter(editor);
}

Step end_code(Editor& editor, KeyWord) {
    cursor_end(editor);
    return Step::position;
}

// F9 and Shift+F9 (and F10 after its change, reported as F9): the line is stored, then the
// search goes on from the cursor.
Step search_code(Editor& editor, KeyWord key) {
    editor.flags.set(Flag::LEAVE_LINE);
    store_current_line(editor);
    if (platform::key_scan(key) == editing::scan::shift_f9)
        find_backward(editor);
    else
        find_forward(editor);
    return leave_or_reenter(editor);
}

Step tab_code(Editor& editor, KeyWord) {
    tab_forward(editor);
    return Step::position;
}

Step back_tab_code(Editor& editor, KeyWord) {
    tab_back(editor);
    return Step::position;
}

// --- the mouse ---

// A mouse report's step; a click on the command field also says where the field's cursor goes.
struct MouseStep {
    Step step = Step::read;
    std::optional<int> field_cursor{};
};

// The wheel moves the current line by this many lines, one at a time as Up and Down do.
constexpr int wheel_lines = 3;

bool refused(editing::VerticalOutcome outcome) {
    return outcome == editing::VerticalOutcome::top_of_data || outcome == editing::VerticalOutcome::end_of_data;
}

Step wheel(Editor& editor, std::uint8_t scan_code) {
    acknowledge_key(editor);
    editor.flags.set(Flag::LEAVE_LINE);
    if (auto step = leave_line(editor, false)) return *step;
    for (int i = 0; i < wheel_lines; ++i)
        if (refused(move_vertically(editor, scan_code))) break;
    return Step::enter;
}

// A click on the command field: the line is left as Esc leaves it, and the field takes over
// with its cursor where the click was.
MouseStep click_on_field(Editor& editor, int column) {
    acknowledge_key(editor);
    editor.flags.set(Flag::LEAVE_LINE);
    const std::optional<Step> step = leave_line(editor, true);
    return {step.value_or(Step::leave), column - command_field_column(true)};
}

// A click on a line of the data area makes it current, the line left being stored first; the
// cursor goes to the clicked column, or to column 1 from the prefix area.
Step click_on_line(Editor& editor, int row, int column) {
    const WindowState& window = editor.window;
    int line = window.top_line + row - data_first_row;
    if (line > editor.store.total_lines()) return Step::read;
    const bool in_prefix = column < window.first_text_column;
    acknowledge_key(editor);
    // Another line is entered afresh, as after a vertical key: the mode shows "EDIT" again.
    const Step done = line != window.current_line ? Step::enter : Step::position;
    if (line != window.current_line) {
        const int total_before = editor.store.total_lines();
        const int left = window.current_line;
        editor.flags.set(Flag::LEAVE_LINE);
        if (auto step = leave_line(editor, false)) return *step;
        // A new line left untouched is gone again: the lines after it have moved up.
        if (editor.store.total_lines() < total_before && line > left) --line;
        make_line_current(editor, static_cast<std::uint16_t>(line));
    }
    if (in_prefix) {
        cursor_first_column(editor);
        return done;
    }
    const int offset = editor.window.horizontal_offset;
    const int cursor = std::min(column - editor.window.first_text_column + 1, editor.file.max_line_length - offset);
    apply_placement(editor, {std::max(cursor, 1), offset});
    return done;
}

MouseStep mouse_code(Editor& editor, const platform::MouseEvent& mouse) {
    switch (mouse.action) {
        case platform::MouseAction::wheel_up: return {wheel(editor, editing::scan::up)};
        case platform::MouseAction::wheel_down: return {wheel(editor, editing::scan::down)};
        case platform::MouseAction::press: break;
    }
    if (mouse.row == 1 && mouse.column >= command_field_column(true)) return click_on_field(editor, mouse.column);
    if (mouse.row >= data_first_row && mouse.row <= data_last_row) return {click_on_line(editor, mouse.row, mouse.column)};
    return {Step::read};
}

// What each key handed back by the dispatcher does in the data area.
Step run_hand_back(Editor& editor, HandBack code, KeyWord key) {
    switch (code) {
        case HandBack::home: return home_code(editor, key);
        case HandBack::last_column: return last_column_code(editor, key);
        case HandBack::first_column: return first_column_code(editor, key);
        case HandBack::vertical: return vertical_code(editor, key);
        case HandBack::last_line_deleted: return last_line_deleted_code(editor, key);
        case HandBack::structure: return structure_code(editor, key);
        case HandBack::end: return end_code(editor, key);
        case HandBack::search_again: return search_code(editor, key);
        case HandBack::tab: return tab_code(editor, key);
        case HandBack::back_tab: return back_tab_code(editor, key);
    }
    return Step::read;
}

void enter_data_area(Editor& editor) {
    editor.flags.set(Flag::IN_DATA_AREA);
    editor.flags.clear(Flag::LINE_CHANGED);
    editor.flags.clear(Flag::LEAVE_LINE);
    show_mode(editor, Mode::edit);
}

}  // namespace

DataAreaExit edit_data_area(Editor& editor, const DataAreaEntry& entry) {
    enter_data_area(editor);
    MouseStep turn{Step::position};
    if (entry.kind == DataAreaEntry::Kind::hand_back)
        turn.step = run_hand_back(editor, entry.code, entry.key);
    else if (entry.kind == DataAreaEntry::Kind::mouse)
        turn = mouse_code(editor, entry.mouse);

    for (;;) {
        switch (turn.step) {
            case Step::leave:
                editor.flags.clear(Flag::LEAVE_LINE);
                if (!editor.file.file_open) return {DataAreaExit::Kind::file_closed};
                return {DataAreaExit::Kind::to_field, turn.field_cursor};
            case Step::enter:
                enter_data_area(editor);
                [[fallthrough]];
            case Step::position:
                show_position(editor);
                [[fallthrough]];
            case Step::read:
                break;
        }
        const DispatchResult result = dispatch_key(editor);
        if (result.kind == DispatchKind::hand_back)
            turn = {run_hand_back(editor, result.hand_back, result.key)};
        else if (result.kind == DispatchKind::mouse)
            turn = mouse_code(editor, result.mouse);
        else
            turn = {control_key(editor, result.key)};
    }
}

}  // namespace talvek
