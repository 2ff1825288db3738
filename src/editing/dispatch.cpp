#include "editing/dispatch.hpp"

#include <array>
#include <optional>

#include "commands/find.hpp"
#include "commands/line_operations.hpp"
#include "console/command_row.hpp"
#include "console/console.hpp"
#include "console/display.hpp"
#include "console/messages.hpp"
#include "console/status_row.hpp"
#include "editing/adding.hpp"
#include "editing/checks.hpp"
#include "editing/key_tables.hpp"
#include "editing/line_editing.hpp"
#include "editing/movement.hpp"
#include "editing/paste.hpp"
#include "editor/editor.hpp"
#include "files/save.hpp"
#include "settings/settings_screen.hpp"
#include "tools/ascii_chart.hpp"
#include "tools/calculator.hpp"
#include "tools/help.hpp"
#include "tools/system_info.hpp"
#include "platform/scan_codes.hpp"

namespace talvek {
namespace {

using editing::HandBack;
using editing::KeyOutcome;
using platform::KeyWord;

constexpr KeyWord esc_key = platform::key_word(0x01, platform::key_character::esc);
constexpr std::uint8_t form_feed_character = 0x0C;
constexpr int end_confirm_by_f8 = 0;
constexpr int end_confirm_by_shift_f8 = 1;

bool in_data_area(const Editor& editor) { return editor.flags.has(Flag::IN_DATA_AREA); }
bool at_file_prompt(const Editor& editor) { return !editor.file.file_open; }
bool has_lines(const Editor& editor) { return editor.store.total_lines() > 0; }

void close_file(Editor& editor) { editor.file.file_open = false; }

void type_key(Editor& editor, std::uint8_t character) {
    if (in_data_area(editor))
        type_character(editor, character);
    else
        field_type_character(editor, character);
}

}  // namespace

// The action handlers of the key map (editing/key_tables.hpp).
namespace editing {

// --- the tools: each takes over the screen and gives it back as it was. ---

KeyOutcome help_key(Editor& editor, KeyWord) {
    show_help(editor);
    return KeyOutcome::next();
}

// The line-number setting may change in the settings; the data area then follows it.
KeyOutcome settings_key(Editor& editor, KeyWord) {
    const bool hidden_before = editor.settings.hide_line_numbers != 0;
    open_settings(editor);
    apply_layout_change(editor, hidden_before);
    return KeyOutcome::next();
}

KeyOutcome system_information_key(Editor& editor, KeyWord) {
    show_system_information(editor);
    return KeyOutcome::next();
}

KeyOutcome ascii_chart_key(Editor& editor, KeyWord) {
    open_ascii_chart(editor);
    return KeyOutcome::next();
}

KeyOutcome calculator_key(Editor& editor, KeyWord) {
    run_calculator(editor);
    return KeyOutcome::next();
}

// --- Ins ---

KeyOutcome insert_key(Editor& editor, KeyWord) {
    if (editor.console.insert_mode) {
        normal_cursor_shape(editor);  // effective only while insert mode is still on
        editor.console.insert_mode = false;
        clear_status_field(editor, status_row::insert);
    } else {
        editor.console.insert_mode = true;
        show_insert_indicator(editor);
    }
    return KeyOutcome::next();
}

// --- F10: changes the highlighted found text, then searches on as F9 does. ---

KeyOutcome change_found_key(Editor& editor, KeyWord) {
    const FoundChange change = change_found_text(editor);
    acknowledge_key(editor);
    switch (change) {
        case FoundChange::not_available: return KeyOutcome::show(Message::not_available);
        case FoundChange::too_long: return KeyOutcome::show(Message::too_long);
        case FoundChange::kept_whole: return KeyOutcome::show(Message::kept_whole);
        case FoundChange::changed: break;
    }
    return KeyOutcome::back(HandBack::search_again, platform::key_word(editing::scan::f9, 0));
}

// --- F8, Shift+F8, Shift+F10 ---

KeyOutcome save_key(Editor& editor, KeyWord key) {
    if (editor.store.raw_view()) {
        close_file(editor);
        return KeyOutcome::closed(std::nullopt);
    }
    if (editor.flags.has(Flag::END_CONFIRM) && editor.file.end_confirm_owner == end_confirm_by_f8) {
        close_file(editor);
        return KeyOutcome::closed(std::nullopt);
    }
    acknowledge_key(editor);
    bool line_stored = true;
    if (in_data_area(editor)) {
        // Stored as leaving would store it (an untouched new line goes), but the line is not
        // left: what comes next in the data area must not take it as left.
        editor.flags.set(Flag::LEAVE_LINE);
        line_stored = store_current_line(editor);
        editor.flags.clear(Flag::LEAVE_LINE);
    }
    Message result = Message::no_changes;
    bool failed = false;
    if (editor.window.name_changed && must_warn_before_saving(editor)) {
        result = Message::changed_on_disk;
        failed = true;
    } else if (editor.window.name_changed) {
        show_message(editor, Message::saving);
        if (!save_file(editor)) {
            result = Message::save_failure;
            failed = true;
        } else if (!line_stored) {
            // The stored text is saved, but the edit it had no room for is not: the text stays
            // unsaved and F8 again must not close it.
            result = Message::memory_full;
            failed = true;
        } else {
            editor.flags.clear(Flag::TEXT_MODIFIED);
            editor.flags.clear(Flag::LINE_CHANGED);
            editor.file.deletion_count = 0;
            set_name_colour(editor, NameColour::unchanged);
            result = Message::saved;
        }
    }
    if (!failed) {
        editor.flags.set(Flag::END_CONFIRM);
        editor.file.end_confirm_owner = end_confirm_by_f8;
        if (in_data_area(editor)) show_mode(editor, Mode::edit);
    }
    // Storing the line may have dropped the only line being added: with no line left for the
    // cursor, the command field takes over (as after F4 on the last line).
    if (in_data_area(editor) && !has_lines(editor)) {
        show_message(editor, result);
        return KeyOutcome::back(HandBack::last_line_deleted, key);
    }
    return KeyOutcome::show(result);
}

KeyOutcome quit_key(Editor& editor, KeyWord) {
    editor.file.end_confirm_owner = end_confirm_by_shift_f8;
    if (!editor.window.name_changed) {
        close_file(editor);
        return KeyOutcome::closed(Message::ended_unchanged);
    }
    acknowledge_key(editor);
    editor.flags.set(Flag::END_CONFIRM);
    return KeyOutcome::show(Message::unsaved_changes);
}

KeyOutcome quit_confirm_key(Editor& editor, KeyWord) {
    if (editor.flags.has(Flag::END_CONFIRM) && editor.file.end_confirm_owner == end_confirm_by_shift_f8) {
        close_file(editor);
        return KeyOutcome::closed(Message::changes_dropped);
    }
    acknowledge_key(editor);
    return KeyOutcome::show(Message::not_available);
}

// --- the line keys: their checks run here; what passes them is handed back to the loop. ---

namespace {
bool field_holds_text(const Editor& editor) { return !in_data_area(editor) && editor.command.end > 0; }
}  // namespace

KeyOutcome split_join_checks(Editor& editor, KeyWord key) {
    if (field_holds_text(editor)) return KeyOutcome::show(Message::wrong_context);
    if (editor.flags.has(Flag::ADDING)) return KeyOutcome::show(Message::not_while_adding);
    if (!has_lines(editor)) return KeyOutcome::show(Message::end_of_data);
    if (editor.store.memory_full()) return KeyOutcome::show(Message::memory_full);
    if (editor.store.raw_view()) return KeyOutcome::show(Message::read_only);
    const std::uint16_t line = editor.window.current_line;
    const bool join = platform::key_scan(key) == editing::scan::shift_f7;
    if (join && line == 1) return KeyOutcome::show(Message::no_line_above);
    // Splitting or joining stores new text in the line (the line above, for a join).
    if (line_kept_whole(editor, line) || (join && line_kept_whole(editor, static_cast<std::uint16_t>(line - 1))))
        return KeyOutcome::show(Message::kept_whole);
    return KeyOutcome::back(HandBack::structure, key);
}

KeyOutcome add_lines_checks(Editor& editor, KeyWord key) {
    if (field_holds_text(editor)) return KeyOutcome::show(Message::wrong_context);
    if (editor.store.memory_full()) return KeyOutcome::show(Message::memory_full);
    if (editor.store.raw_view()) return KeyOutcome::show(Message::read_only);
    if (in_data_area(editor)) {
        // While adding the loop ends adding; otherwise the line is stored before one is opened.
        if (editor.flags.has(Flag::ADDING)) return KeyOutcome::back(HandBack::structure, key);
        store_current_line(editor);
    } else if (!has_lines(editor)) {
        // A text without lines: the first line is opened on the first data row.
        editor.window.current_line = 1;
        editor.window.cursor_row = data_first_row;
        return KeyOutcome::back(HandBack::structure, key);
    }
    if (platform::key_scan(key) == editing::scan::shift_f6) ++editor.window.current_line;
    return KeyOutcome::back(HandBack::structure, key);
}

namespace {

// Shift+F4: the newest deletion comes back.
KeyOutcome restore_deleted_lines(Editor& editor) {
    const LineOperationResult result = restore_deletion(editor);
    return result.succeeded() ? KeyOutcome::pending() : KeyOutcome::show(result.message);
}

// F4: the current line is deleted; when it was the last one, the field takes over.
KeyOutcome delete_current_line(Editor& editor, KeyWord key) {
    mark_current_line(editor);
    delete_range(editor);
    if (!has_lines(editor)) return KeyOutcome::back(HandBack::last_line_deleted, key);
    return KeyOutcome::pending();
}

// F5: the copy follows the line it duplicates. Running out of memory is reported as memory full.
KeyOutcome duplicate_current_line(Editor& editor) {
    mark_current_line(editor);
    editor.window.range.target_offset = 0;
    const LineOperationResult result = copy_range(editor, CopyKey::other);
    if (result.succeeded()) return KeyOutcome::pending();
    if (result.message == Message::adding_memory_limit || result.message == Message::memory_full) {
        editor.store.set_memory_full(true);
        return KeyOutcome::show(Message::memory_full);
    }
    return KeyOutcome::show(result.message);
}

}  // namespace

KeyOutcome whole_line_key(Editor& editor, KeyWord key) {
    // At the file prompt there is no line to act on, and nothing is shown.
    if (at_file_prompt(editor)) return KeyOutcome::next();
    if (field_holds_text(editor)) return KeyOutcome::show(Message::wrong_context);
    if (editor.flags.has(Flag::ADDING)) return KeyOutcome::show(Message::not_while_adding);
    if (editor.store.raw_view()) return KeyOutcome::show(Message::read_only);
    store_current_line(editor);
    const std::uint8_t scan_code = platform::key_scan(key);
    KeyOutcome outcome;
    if (scan_code == editing::scan::shift_f4)
        outcome = restore_deleted_lines(editor);
    else if (!has_lines(editor))
        outcome = KeyOutcome::show(Message::end_of_data);
    else if (scan_code == editing::scan::f4)
        outcome = delete_current_line(editor, key);
    else
        outcome = duplicate_current_line(editor);
    if (in_data_area(editor)) show_position(editor);
    return outcome;
}

// --- keys that edit the line or the field ---

KeyOutcome restore_key(Editor& editor, KeyWord) {
    if (in_data_area(editor))
        restore_current_line(editor);
    else
        field_recall(editor);
    return KeyOutcome::next();
}

KeyOutcome form_feed_key(Editor& editor, KeyWord) {
    type_key(editor, form_feed_character);
    return KeyOutcome::next();
}

KeyOutcome right_key(Editor& editor, KeyWord) {
    if (in_data_area(editor) && editor.flags.has(Flag::ADDING))
        copy_from_line_above(editor);
    else if (in_data_area(editor))
        cursor_right(editor);
    else
        field_right(editor);
    return KeyOutcome::next();
}

KeyOutcome left_key(Editor& editor, KeyWord) {
    if (in_data_area(editor))
        cursor_left(editor);
    else
        field_left(editor);
    return KeyOutcome::next();
}

KeyOutcome erase_key(Editor& editor, KeyWord) {
    if (in_data_area(editor))
        erase_line_to_end(editor);
    else
        field_erase_to_end(editor);
    return KeyOutcome::next();
}

KeyOutcome delete_key(Editor& editor, KeyWord) {
    if (in_data_area(editor))
        delete_in_line(editor);
    else
        field_delete_character(editor);
    return KeyOutcome::next();
}

}  // namespace editing

namespace {

// A paste is typed text: it acknowledges the last key's message as a typed character does.
void paste_text(Editor& editor, const platform::PastedText& pasted) {
    acknowledge_key(editor);
    if (in_data_area(editor))
        paste_into_data_area(editor, pasted.bytes);
    else
        paste_into_field(editor, pasted.bytes);
}

DispatchResult hand_back(HandBack code, KeyWord key) { return {DispatchKind::hand_back, key, code}; }

}  // namespace

void acknowledge_key(Editor& editor) {
    if (editor.flags.has(Flag::MESSAGE_SHOWN)) clear_message(editor);
    if (editor.flags.has(Flag::FIND_HIGHLIGHT)) {
        editor.flags.clear(Flag::FIND_HIGHLIGHT);
        FoundHighlight& found = editor.window.found;
        if (found.shown) {
            for (int i = 0; i < found.length && found.column + i < platform::screen_columns; ++i)
                editor.machine.video.put(found.row, found.column + i,
                                         editor.machine.video.character(found.row, found.column + i),
                                         editor.settings.normal_colour);
            clear_status_field(editor, status_row::hint);
            found = {};
        }
    }
    editor.flags.clear(Flag::END_CONFIRM);
}

DispatchResult dispatch_key(Editor& editor) {
    for (;;) {
#if TALVEK_CHECKS
        check_editor_invariants(editor);
#endif
        const platform::InputEvent input = read_input(editor);
        if (const auto* pasted = std::get_if<platform::PastedText>(&input)) {
            paste_text(editor, *pasted);
            continue;
        }
        if (const auto* mouse = std::get_if<platform::MouseEvent>(&input)) {
            if (editor.settings.mouse_off != 0) continue;
            DispatchResult result{DispatchKind::mouse, 0};
            result.mouse = *mouse;
            return result;
        }
        KeyWord key = std::get<KeyWord>(input);
        const std::uint8_t character = platform::key_char(key);
        if (!editing::is_extended_key(key)) {
            acknowledge_key(editor);
            if (character >= 0x20) {
                type_key(editor, character);
                continue;
            }
            if (character == platform::key_character::backspace) {
                if (in_data_area(editor))
                    backspace_in_line(editor);
                else
                    field_backspace(editor);
                continue;
            }
            if (character == platform::key_character::tab) return hand_back(HandBack::tab, key);
            return {DispatchKind::control, key};
        }

        const std::uint8_t scan_code = platform::key_scan(key);
        key = platform::key_word(scan_code, 0);
        const editing::KeyBinding* binding = editing::binding_of(scan_code);
        if (binding == nullptr) {
            if (at_file_prompt(editor)) continue;
            acknowledge_key(editor);
            show_message(editor, Message::unassigned_key);
            continue;
        }
        if (binding->hand_back) {
            acknowledge_key(editor);
            return hand_back(*binding->hand_back, key);
        }

        const bool prompt = at_file_prompt(editor);
        if (prompt && binding->at_prompt == editing::AtPrompt::ends_program) return {DispatchKind::control, esc_key};
        if (prompt && binding->at_prompt == editing::AtPrompt::ignored) continue;
        if (binding->acknowledge_first) acknowledge_key(editor);
        const KeyOutcome outcome = binding->run(editor, key);
        if (!prompt && at_file_prompt(editor)) {
            editor.file.pending_message = outcome.message;
            return {DispatchKind::file_closed, key};
        }
        switch (outcome.kind) {
            case KeyOutcome::Kind::next_key:
                break;
            case KeyOutcome::Kind::message:
                show_message(editor, *outcome.message);
                break;
            case KeyOutcome::Kind::pending_message:
                show_pending_message(editor);
                break;
            case KeyOutcome::Kind::hand_back:
                return hand_back(outcome.code, outcome.key);
        }
    }
}

}  // namespace talvek
