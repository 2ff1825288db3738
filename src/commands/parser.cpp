#include "commands/parser.hpp"

#include <algorithm>
#include <span>

#include "commands/find.hpp"
#include "commands/line_operations.hpp"
#include "console/command_input.hpp"
#include "console/current_line.hpp"
#include "console/display.hpp"
#include "console/messages.hpp"
#include "files/print.hpp"
#include "startup/editor.hpp"
#include "platform/scan_codes.hpp"

namespace talvek {
namespace {

// ---------------------------------------------------------------------------------------------
// Operations that the commands start and that are built elsewhere. Each is reached through one
// function here, so that wiring an operation in touches one place.


// d: the lines are deleted, the field cleared and the count shown.
void run_delete_range(Editor& editor) {
    delete_range(editor);
    clear_command_field(editor);
    show_pending_message(editor);
}

// m and c: a target inside the range keeps the field for a correction; a copy repeated with
// keypad Enter keeps it for the next target.
void show_range_result(Editor& editor, const LineOperationResult& result) {
    switch (result.kind) {
        case LineOperationResult::Kind::refused:
            show_message(editor, result.message);
            return;
        case LineOperationResult::Kind::done_again:
            show_pending_message(editor);
            return;
        case LineOperationResult::Kind::done:
            clear_command_field(editor);
            show_pending_message(editor);
            return;
        case LineOperationResult::Kind::failed:
            clear_command_field(editor);
            show_message(editor, result.message);
            return;
    }
}


void run_move_range(Editor& editor) { show_range_result(editor, move_range(editor)); }
void run_copy_range(Editor& editor) {
    const CopyKey key = editor.command.submitting_scan == platform::scan::keypad_enter ? CopyKey::keypad_enter : CopyKey::other;
    show_range_result(editor, copy_range(editor, key));
}

// t: found, the field keeps "t" so that Enter goes on; none left, the field is cleared (which
// also ends the walk, so the next t starts at line 1).
void run_next_changed_line(Editor& editor) {
    const LineOperationResult result = next_changed_line(editor);
    if (!result.succeeded()) {
        clear_command_field(editor);
        show_message(editor, result.message);
        return;
    }
    show_pending_message(editor);
}

// A find leaves an empty field whatever it found: the search state holds the command, and F3
// brings its text back for a correction.
void run_find(Editor& editor) {
    clear_command_field(editor);
    find_for_command(editor);
}
// The find for a range command submitted with F9 (forward) or Shift+F9 (backward).
void run_find_extending_range(Editor& editor) {
    find_extending_range(editor, editor.command.submitting_scan == platform::scan::shift_f9);
}

// i and ia: `name` is empty when the file is to be chosen from the file selection list, which
// shows its path in the field one past the command word. Done, the field is cleared; refused,
// it keeps the command (with the list's path) for a correction.
void run_insert_file(Editor& editor, int code, std::span<const std::uint8_t> name, int after_word) {
    const InsertPlace place =
        code == command_code::insert_after ? InsertPlace::after_current : InsertPlace::before_current;
    const LineOperationResult result = insert_file(editor, place, name, after_word + 1);
    if (!result.succeeded()) {
        show_message(editor, result.message);
        return;
    }
    clear_command_field(editor);
    show_pending_message(editor);
}

// p1..p3 print from the current line on; pf1..pf3 eject a page. The code carries the printer bits.
void run_print(Editor& editor, int code) { run_print_command(editor, code); }

// A find command with its operands parsed. True when a find is now pending for the main loop;
// false when the command is complete (change all) or was refused.
bool accept_find_command(Editor& editor, const CommandEntry& entry, const FindOperands& operands) {
    return take_find_command(editor, entry, operands);
}

struct DispatchEntry {
    int code;
    void (*run)(Editor&);
};

// What dispatch runs for each pending command code; any other code is a find.
constexpr std::array<DispatchEntry, 4> dispatch_table{{
    {command_code::delete_range, run_delete_range},
    {command_code::move_range, run_move_range},
    {command_code::copy_range, run_copy_range},
    {command_code::next_changed, run_next_changed_line},
}};

// ---------------------------------------------------------------------------------------------

struct Field {
    std::span<const std::uint8_t> text;
    int end;
};

Field field_of(const Editor& editor) { return {editor.command.text, editor.command.end}; }

bool refuse(Editor& editor, Message message, int cursor) {
    editor.command.cursor = std::min(cursor, command_field_size - 1);
    show_message(editor, message);
    return false;
}

bool accept(Editor& editor, int code) {
    editor.file.command_code = code;
    return true;
}

bool submitted_by_vertical_key(const Editor& editor) { return editor.flags.has(Flag::LEAVE_LINE); }
bool submitted_by_find_key(const Editor& editor) { return editor.flags.has(Flag::FIND_HIGHLIGHT); }

bool is_digit(std::uint8_t c) { return c >= '0' && c <= '9'; }

void forget_marked_range(Editor& editor) {
    editor.window.range.anchor = 0;
    editor.window.range.active = false;
}


// A bare line number: goes to the line, whatever key submitted the field. Always "carried out".
bool go_to_line_number(Editor& editor) {
    const Field field = field_of(editor);
    int position = 0;
    while (position < field.end && is_digit(field.text[static_cast<std::size_t>(position)])) ++position;
    const int digits = position;
    if (skip_blanks(field.text, field.end, position)) return refuse(editor, Message::trailing_text, position);

    editor.window.current_line = line_number_target(field.text.first(static_cast<std::size_t>(digits)),
                                                    editor.store.total_lines());
    forget_marked_range(editor);
    show_line(editor);
    clear_command_field(editor);
    drop_marked_range(editor);
    return false;
}

bool check_command(Editor& editor, const CommandEntry& entry, int after_word) {
    const Field field = field_of(editor);
    const bool find = entry.code >= command_code::find_next && entry.code <= command_code::find_last;
    if (editor.flags.has(Flag::RAW_VIEW) && !find) return refuse(editor, Message::raw_view_refusal, 0);
    int position = after_word;
    if (!entry.takes_operand() && skip_blanks(field.text, field.end, position)) {
        return refuse(editor, Message::trailing_text, position);
    }
    if (entry.needs_text && editor.store.total_lines() == 0) return refuse(editor, Message::no_text, 0);
    return true;
}

// d, m and c: start or go on marking, and for m and c take the target word. A refusal leaves
// the marked range as it was before the submission.
bool range_command(Editor& editor, const CommandEntry& entry, int after_word) {
    const Field field = field_of(editor);
    MarkedRange& range = editor.window.range;
    const MarkedRange before = range;
    editor.flags.set(Flag::RANGE_MARKING);
    range.mark = entry.word[0];
    if (range.anchor == 0) {
        range.top_at_marking = editor.window.top_line;
        range.anchor = range.first = range.last = editor.window.current_line;
        range.active = true;
    }
    auto refuse_keeping_range = [&](Message message, int cursor) {
        range = before;
        editor.flags.clear(Flag::RANGE_MARKING);
        return refuse(editor, message, cursor);
    };
    auto accept_range = [&] {
        if (before.anchor == 0 || before.mark != range.mark) redraw_prefix(editor);
        show_mode(editor, static_cast<Mode>(entry.code));
        return accept(editor, entry.code);
    };

    int position = after_word;
    if (skip_blanks(field.text, field.end, position)) {
        WordSpan word;
        const auto target = look_up_word(field.text, field.end, position, target_words, word);
        if (!target) return refuse_keeping_range(Message::invalid_word, word.start);
        if (skip_blanks(field.text, field.end, position)) return refuse_keeping_range(Message::trailing_text, position);
        range.target_offset = target_words[*target].offset;
        // From now on the range stays as it is and the cursor chooses the target.
        editor.flags.clear(Flag::RANGE_MARKING);
        editor.flags.set(Flag::RANGE_TARGET);
        return accept_range();
    }

    if (submitted_by_vertical_key(editor) || submitted_by_find_key(editor)) {
        editor.command.cursor = after_word + 1;
        return accept_range();
    }
    if (entry.code == command_code::delete_range) return accept(editor, entry.code);
    return refuse_keeping_range(Message::incomplete_command, after_word + 1);
}

bool find_operands_refused(Editor& editor, const FindOperandsParse& parse) {
    switch (parse.error) {
        case OperandError::open_string: return refuse(editor, Message::open_string, parse.cursor);
        case OperandError::empty_search_string: return refuse(editor, Message::empty_search_string, parse.cursor);
        case OperandError::raw_view_refusal: return refuse(editor, Message::raw_view_refusal, parse.cursor);
        case OperandError::invalid_word: return refuse(editor, Message::invalid_word, parse.cursor);
        case OperandError::trailing_text: return refuse(editor, Message::trailing_text, parse.cursor);
        case OperandError::none: break;
    }
    return true;
}

bool find_command(Editor& editor, const CommandEntry& entry, int after_word) {
    const Field field = field_of(editor);
    const FindOperandsParse parse = parse_find_operands(field.text, field.end, after_word,
                                                        editor.flags.has(Flag::RAW_VIEW));
    if (parse.error != OperandError::none) return find_operands_refused(editor, parse);
    editor.command.cursor = std::min(parse.cursor, command_field_size - 1);
    if (!accept_find_command(editor, entry, parse.operands)) return false;
    return accept(editor, entry.code);
}

// i and ia with a name: the name runs to the next blank; nothing may follow it.
bool insert_named_file(Editor& editor, const CommandEntry& entry, int after_word) {
    const Field field = field_of(editor);
    int position = after_word;
    const WordSpan name = read_word(field.text, field.end, position);
    if (skip_blanks(field.text, field.end, position)) return refuse(editor, Message::trailing_text, position);
    run_insert_file(editor, entry.code,
                    field.text.subspan(static_cast<std::size_t>(name.start), static_cast<std::size_t>(name.end - name.start)),
                    after_word);
    return false;
}

// Every command that is not a range command.
bool other_command(Editor& editor, const CommandEntry& entry, int after_word) {
    const Field field = field_of(editor);
    drop_marked_range(editor);
    if (submitted_by_find_key(editor)) {
        editor.flags.clear(Flag::FIND_HIGHLIGHT);
        return refuse(editor, Message::wrong_context, after_word);
    }

    int position = after_word;
    const bool operand_follows = skip_blanks(field.text, field.end, position);
    if (!operand_follows) {
        switch (entry.operands) {
            case Operands::file_name:
                run_insert_file(editor, entry.code, {}, after_word);
                return false;
            case Operands::find_strings: return refuse(editor, Message::incomplete_command, after_word + 1);
            case Operands::none:
                if (entry.code == command_code::next_changed) return accept(editor, entry.code);
                run_print(editor, entry.code);
                return false;
            case Operands::target_word: break;
        }
        return false;
    }
    // A vertical key with an operand in the field only moves: the text stays for later.
    if (submitted_by_vertical_key(editor)) return accept(editor, command_code::none);
    if (entry.operands == Operands::find_strings) return find_command(editor, entry, after_word);
    return insert_named_file(editor, entry, after_word);
}

}  // namespace

void drop_marked_range(Editor& editor) {
    if (editor.window.range.anchor == 0 && !editor.window.range.active) return;
    forget_marked_range(editor);
    redraw_prefix(editor);
    show_mode(editor, Mode::command);
}

bool execute_command_field(Editor& editor) {
    left_trim_command_field(editor);
    editor.flags.clear(Flag::RANGE_MARKING);
    editor.flags.clear(Flag::RANGE_TARGET);
    editor.flags.clear(Flag::ADDING);
    editor.command.cursor = 0;
    editor.file.command_code = command_code::none;

    const Field field = field_of(editor);
    if (field.end == 0) {
        drop_marked_range(editor);
        return accept(editor, command_code::none);
    }
    if (is_digit(field.text[0])) return go_to_line_number(editor);

    int position = 0;
    WordSpan word;
    const auto found = look_up_word(field.text, field.end, position, command_table, word);
    if (!found) {
        refuse(editor, Message::unknown_command, 0);
        drop_marked_range(editor);
        return false;
    }
    const CommandEntry& entry = command_table[*found];
    if (!check_command(editor, entry, word.end)) return false;
    editor.command.cursor = word.end;

    if (entry.range) return range_command(editor, entry, word.end);
    return other_command(editor, entry, word.end);
}

void dispatch_command(Editor& editor) {
    const int code = editor.file.command_code;
    if (code == command_code::none) return;
    for (const DispatchEntry& entry : dispatch_table) {
        if (entry.code == code) {
            entry.run(editor);
            return;
        }
    }
    run_find(editor);
}

void run_range_find(Editor& editor) { run_find_extending_range(editor); }

}  // namespace talvek
