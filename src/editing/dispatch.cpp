#include "editing/dispatch.hpp"

#include <array>
#include <optional>

#include "commands/find.hpp"
#include "commands/line_operations.hpp"
#include "console/command_input.hpp"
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
#include "files/save.hpp"
#include "settings/settings_screen.hpp"
#include "startup/editor.hpp"
#include "tools/ascii_chart.hpp"
#include "tools/calculator.hpp"
#include "tools/help.hpp"
#include "tools/system_info.hpp"
#include "platform/scan_codes.hpp"

namespace talvek {
namespace {

using editing::Action;
using editing::HandBack;
using platform::KeyWord;

constexpr KeyWord esc_key = platform::key_word(0x01, platform::key_character::esc);
constexpr std::uint8_t form_feed = 0x0C;
constexpr int end_confirm_by_f8 = 0;
constexpr int end_confirm_by_shift_f8 = 1;

// What an action handler leaves for the dispatcher.
struct Outcome {
    enum class Kind : std::uint8_t { next_key, message, pending_message, hand_back };
    Kind kind = Kind::next_key;
    std::optional<Message> message{};  // to show, or for the file prompt when the file was closed
    HandBack code = HandBack::home;
    KeyWord key = 0;  // the key reported with a hand-back code

    static Outcome next() { return {}; }
    static Outcome show(Message m) { return {Kind::message, m, HandBack::home, 0}; }
    static Outcome closed(std::optional<Message> for_prompt) { return {Kind::next_key, for_prompt, HandBack::home, 0}; }
    static Outcome pending() { return {Kind::pending_message, std::nullopt, HandBack::home, 0}; }
    static Outcome back(HandBack c, KeyWord k) { return {Kind::hand_back, std::nullopt, c, k}; }
};

bool in_data_area(const Editor& editor) { return editor.flags.has(Flag::IN_DATA_AREA); }
bool at_file_prompt(const Editor& editor) { return editor.file.file_open_marker == 0; }
bool has_lines(const Editor& editor) { return editor.store.total_lines() > 0; }

void close_file(Editor& editor) { editor.file.file_open_marker = 0; }

void type_key(Editor& editor, std::uint8_t character) {
    if (in_data_area(editor))
        type_character(editor, character);
    else
        field_type_character(editor, character);
}

// --- the tools: each takes over the screen and gives it back as it was. ---

Outcome help_key(Editor& editor, KeyWord) {
    show_help(editor);
    return Outcome::next();
}

// The line-number setting may change in the settings; the data area then follows it.
Outcome settings_key(Editor& editor, KeyWord) {
    const bool hidden_before = editor.settings.hide_line_numbers != 0;
    open_settings(editor);
    apply_layout_change(editor, hidden_before);
    return Outcome::next();
}

Outcome system_information_key(Editor& editor, KeyWord) {
    show_system_information(editor);
    return Outcome::next();
}

Outcome ascii_chart_key(Editor& editor, KeyWord) {
    open_ascii_chart(editor);
    return Outcome::next();
}

Outcome calculator_key(Editor& editor, KeyWord) {
    run_calculator(editor);
    return Outcome::next();
}

// --- Ins ---

Outcome insert_key(Editor& editor, KeyWord) {
    if (editor.console.insert_mode) {
        normal_cursor_shape(editor);  // effective only while insert mode is still on
        editor.console.insert_mode = false;
        clear_status_field(editor, status_row::insert);
    } else {
        editor.console.insert_mode = true;
        show_insert_indicator(editor);
    }
    return Outcome::next();
}

// --- F10: changes the highlighted found text, then searches on as F9 does. ---

Outcome change_found_key(Editor& editor, KeyWord) {
    const FoundChange change = change_found_text(editor);
    acknowledge_key(editor);
    switch (change) {
        case FoundChange::not_available: return Outcome::show(Message::not_available);
        case FoundChange::too_long: return Outcome::show(Message::too_long);
        case FoundChange::kept_whole: return Outcome::show(Message::kept_whole);
        case FoundChange::changed: break;
    }
    return Outcome::back(HandBack::search_again, platform::key_word(editing::scan::f9, 0));
}

// --- F8, Shift+F8, Shift+F10 ---

Outcome save_key(Editor& editor, KeyWord key) {
    if (editor.flags.has(Flag::RAW_VIEW)) {
        close_file(editor);
        return Outcome::closed(std::nullopt);
    }
    if (editor.flags.has(Flag::END_CONFIRM) && editor.file.end_confirm_owner == end_confirm_by_f8) {
        close_file(editor);
        return Outcome::closed(std::nullopt);
    }
    acknowledge_key(editor);
    bool line_stored = true;
    if (in_data_area(editor)) {
        editor.flags.set(Flag::LEAVE_LINE);
        line_stored = store_current_line(editor);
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
        return Outcome::back(HandBack::last_line_deleted, key);
    }
    return Outcome::show(result);
}

Outcome quit_key(Editor& editor, KeyWord) {
    editor.file.end_confirm_owner = end_confirm_by_shift_f8;
    if (!editor.window.name_changed) {
        close_file(editor);
        return Outcome::closed(Message::ended_unchanged);
    }
    acknowledge_key(editor);
    editor.flags.set(Flag::END_CONFIRM);
    return Outcome::show(Message::unsaved_changes);
}

Outcome quit_confirm_key(Editor& editor, KeyWord) {
    if (editor.flags.has(Flag::END_CONFIRM) && editor.file.end_confirm_owner == end_confirm_by_shift_f8) {
        close_file(editor);
        return Outcome::closed(Message::changes_dropped);
    }
    acknowledge_key(editor);
    return Outcome::show(Message::not_available);
}

// --- the line keys: their checks run here; what passes them is handed back to the loop. ---

bool field_holds_text(const Editor& editor) { return !in_data_area(editor) && editor.command.end > 0; }

Outcome split_join_checks(Editor& editor, KeyWord key) {
    if (field_holds_text(editor)) return Outcome::show(Message::wrong_context);
    if (editor.flags.has(Flag::ADDING)) return Outcome::show(Message::not_while_adding);
    if (!has_lines(editor)) return Outcome::show(Message::end_of_data);
    if (editor.flags.has(Flag::MEMORY_FULL)) return Outcome::show(Message::memory_full);
    if (editor.flags.has(Flag::RAW_VIEW)) return Outcome::show(Message::read_only);
    const std::uint16_t line = editor.window.current_line;
    const bool join = platform::key_scan(key) == editing::scan::shift_f7;
    if (join && line == 1) return Outcome::show(Message::no_line_above);
    // Splitting or joining stores new text in the line (the line above, for a join).
    if (line_kept_whole(editor, line) || (join && line_kept_whole(editor, static_cast<std::uint16_t>(line - 1))))
        return Outcome::show(Message::kept_whole);
    return Outcome::back(HandBack::structure, key);
}

Outcome add_lines_checks(Editor& editor, KeyWord key) {
    if (field_holds_text(editor)) return Outcome::show(Message::wrong_context);
    if (editor.flags.has(Flag::MEMORY_FULL)) return Outcome::show(Message::memory_full);
    if (editor.flags.has(Flag::RAW_VIEW)) return Outcome::show(Message::read_only);
    if (in_data_area(editor)) {
        // While adding the loop ends adding; otherwise the line is stored before one is opened.
        if (editor.flags.has(Flag::ADDING)) return Outcome::back(HandBack::structure, key);
        store_current_line(editor);
    } else if (!has_lines(editor)) {
        // A text without lines: the first line is opened on the first data row.
        editor.window.current_line = 1;
        editor.window.cursor_row = data_first_row;
        return Outcome::back(HandBack::structure, key);
    }
    if (platform::key_scan(key) == editing::scan::shift_f6) ++editor.window.current_line;
    return Outcome::back(HandBack::structure, key);
}

// Shift+F4: the newest deletion comes back.
Outcome restore_deleted_lines(Editor& editor) {
    const LineOperationResult result = restore_deletion(editor);
    return result.succeeded() ? Outcome::pending() : Outcome::show(result.message);
}

// F4: the current line is deleted; when it was the last one, the field takes over.
Outcome delete_current_line(Editor& editor, KeyWord key) {
    mark_current_line(editor);
    delete_range(editor);
    if (!has_lines(editor)) return Outcome::back(HandBack::last_line_deleted, key);
    return Outcome::pending();
}

// F5: the copy follows the line it duplicates. Running out of memory is reported as memory full.
Outcome duplicate_current_line(Editor& editor) {
    mark_current_line(editor);
    editor.window.range.target_offset = 0;
    editor.command.submitting_scan = 0;
    const LineOperationResult result = copy_range(editor, CopyKey::other);
    if (result.succeeded()) return Outcome::pending();
    if (result.message == Message::adding_memory_limit || result.message == Message::memory_full) {
        editor.flags.set(Flag::MEMORY_FULL);
        return Outcome::show(Message::memory_full);
    }
    return Outcome::show(result.message);
}

Outcome whole_line_key(Editor& editor, KeyWord key) {
    // At the file prompt there is no line to act on, and nothing is shown.
    if (at_file_prompt(editor)) return Outcome::next();
    if (field_holds_text(editor)) return Outcome::show(Message::wrong_context);
    if (editor.flags.has(Flag::ADDING)) return Outcome::show(Message::not_while_adding);
    if (editor.flags.has(Flag::RAW_VIEW)) return Outcome::show(Message::read_only);
    store_current_line(editor);
    const std::uint8_t scan_code = platform::key_scan(key);
    Outcome outcome;
    if (scan_code == editing::scan::shift_f4)
        outcome = restore_deleted_lines(editor);
    else if (!has_lines(editor))
        outcome = Outcome::show(Message::end_of_data);
    else if (scan_code == editing::scan::f4)
        outcome = delete_current_line(editor, key);
    else
        outcome = duplicate_current_line(editor);
    if (in_data_area(editor)) show_position(editor);
    return outcome;
}

// --- keys that edit the line or the field ---

Outcome restore_key(Editor& editor, KeyWord) {
    if (in_data_area(editor))
        restore_current_line(editor);
    else
        field_recall(editor);
    return Outcome::next();
}

Outcome form_feed_key(Editor& editor, KeyWord) {
    type_key(editor, form_feed);
    return Outcome::next();
}

Outcome right_key(Editor& editor, KeyWord) {
    if (in_data_area(editor) && editor.flags.has(Flag::ADDING))
        copy_from_line_above(editor);
    else if (in_data_area(editor))
        cursor_right(editor);
    else
        field_right(editor);
    return Outcome::next();
}

Outcome left_key(Editor& editor, KeyWord) {
    if (in_data_area(editor))
        cursor_left(editor);
    else
        field_left(editor);
    return Outcome::next();
}

Outcome erase_key(Editor& editor, KeyWord) {
    if (in_data_area(editor))
        erase_line_to_end(editor);
    else
        field_erase_to_end(editor);
    return Outcome::next();
}

Outcome delete_key(Editor& editor, KeyWord) {
    if (in_data_area(editor))
        delete_in_line(editor);
    else
        field_delete_character(editor);
    return Outcome::next();
}

using Handler = Outcome (*)(Editor&, KeyWord);

// The action table, indexed by action code / 2.
constexpr std::array<Handler, 20> action_table{{
    nullptr,            // 0x00: no action
    help_key,           // 0x02 F1: help
    calculator_key,     // 0x04 Shift+F2: calculator
    settings_key,       // 0x06 Shift+F3: settings menu
    system_information_key,  // 0x08 Shift+F1: system information
    insert_key,         // 0x0A Ins
    change_found_key,   // 0x0C F10
    save_key,           // 0x0E F8
    quit_key,           // 0x10 Shift+F8
    quit_confirm_key,   // 0x12 Shift+F10
    restore_key,        // 0x14 F3
    split_join_checks,  // 0x16 F7, Shift+F7
    add_lines_checks,   // 0x18 F6, Shift+F6
    form_feed_key,      // 0x1A Shift+F5
    right_key,          // 0x1C Right
    left_key,           // 0x1E Left
    erase_key,          // 0x20 F2
    delete_key,         // 0x22 Del
    whole_line_key,     // 0x24 F4, F5, Shift+F4
    ascii_chart_key,    // 0x26 Ctrl+F1: ASCII chart
}};

static_assert(action_table.size() * 2 == static_cast<std::size_t>(Action::ascii_chart) + 2);

// A paste is typed text: it acknowledges the last key's message as a typed character does.
void paste_text(Editor& editor, const platform::PastedText& pasted) {
    acknowledge_key(editor);
    if (in_data_area(editor))
        paste_into_data_area(editor, pasted.bytes);
    else
        paste_into_field(editor, pasted.bytes);
}

DispatchResult hand_back(HandBack code, KeyWord key) {
    return {DispatchKind::hand_back, key, static_cast<std::uint8_t>(code)};
}

}  // namespace

void show_insert_indicator(Editor& editor) {
    if (!editor.console.insert_mode) return;
    draw_status_field(editor, status_row::insert, "INS");
    insert_cursor_shape(editor);
}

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
            DispatchResult result{DispatchKind::mouse, 0, 0};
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
            return {DispatchKind::control, key, 0};
        }

        const std::uint8_t scan_code = platform::key_scan(key);
        key = platform::key_word(scan_code, 0);
        const editing::KeyMeaning meaning = editing::meaning_of_scan(scan_code);
        if (meaning.kind == editing::KeyKind::unassigned) {
            if (at_file_prompt(editor)) continue;
            acknowledge_key(editor);
            show_message(editor, Message::unassigned_key);
            continue;
        }
        if (meaning.kind == editing::KeyKind::hand_back) {
            acknowledge_key(editor);
            return hand_back(static_cast<HandBack>(meaning.code), key);
        }

        const bool prompt = at_file_prompt(editor);
        if (prompt) {
            if (meaning.code == static_cast<std::uint8_t>(Action::save_key)) return {DispatchKind::control, esc_key, 0};
            if (editing::ignored_at_prompt(meaning.code)) continue;
        }
        if (editing::runs_acknowledge_first(meaning.code)) acknowledge_key(editor);
        const Outcome outcome = action_table[meaning.code / 2](editor, key);
        if (!prompt && at_file_prompt(editor)) {
            editor.file.pending_message = outcome.message;
            return {DispatchKind::file_closed, key, 0};
        }
        switch (outcome.kind) {
            case Outcome::Kind::next_key:
                break;
            case Outcome::Kind::message:
                show_message(editor, *outcome.message);
                break;
            case Outcome::Kind::pending_message:
                show_pending_message(editor);
                break;
            case Outcome::Kind::hand_back:
                return hand_back(outcome.code, outcome.key);
        }
    }
}

}  // namespace talvek
