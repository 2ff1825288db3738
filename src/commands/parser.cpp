#include "commands/parser.hpp"

#include <algorithm>
#include <span>

#include "commands/find.hpp"
#include "commands/line_operations.hpp"
#include "console/command_row.hpp"
#include "console/current_line.hpp"
#include "console/display.hpp"
#include "console/messages.hpp"
#include "editor/editor.hpp"
#include "files/print.hpp"
#include "platform/scan_codes.hpp"

namespace talvek {
namespace {

// ---------------------------------------------------------------------------------------------
// Operations that the commands start and that are built elsewhere. Each is reached through one
// function here, so that wiring an operation in touches one place.


// d: the lines are deleted, the field cleared and the count shown.
void run_delete_range(Editor& editor, const Submission&) {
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


void run_move_range(Editor& editor, const Submission&) { show_range_result(editor, move_range(editor)); }
void run_copy_range(Editor& editor, const Submission& submission) {
    const CopyKey key = submission.scan == platform::scan::keypad_enter ? CopyKey::keypad_enter : CopyKey::other;
    show_range_result(editor, copy_range(editor, key));
}

// t: found, the field keeps "t" so that Enter goes on; none left, the field is cleared (which
// also ends the walk, so the next t starts at line 1).
void run_next_changed_line(Editor& editor, const Submission&) {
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
void run_find(Editor& editor, int code) {
    clear_command_field(editor);
    find_for_command(editor, code);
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
    void (*run)(Editor&, const Submission&);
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

ParsedCommand refuse(Editor& editor, Message message, int cursor) {
    editor.command.cursor = std::min(cursor, command_field_size - 1);
    show_message(editor, message);
    return {};
}

// Refused, or carried out here completely: nothing is left for the main loop.
constexpr ParsedCommand done{};

constexpr ParsedCommand accept(int code) { return {.accepted = true, .code = code}; }

bool is_digit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// A bare line number: goes to the line, whatever key submitted the field. Always "carried out".
ParsedCommand go_to_line_number(Editor& editor) {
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
    return done;
}

// The checks every command word passes first; a refusal has shown its message.
bool command_allowed(Editor& editor, const CommandEntry& entry, int after_word) {
    const Field field = field_of(editor);
    const bool find = entry.code >= command_code::find_next && entry.code <= command_code::find_last;
    int position = after_word;
    if (editor.store.raw_view() && !find)
        refuse(editor, Message::raw_view_refusal, 0);
    else if (!entry.takes_operand() && skip_blanks(field.text, field.end, position))
        refuse(editor, Message::trailing_text, position);
    else if (entry.needs_text && editor.store.total_lines() == 0)
        refuse(editor, Message::no_text, 0);
    else
        return true;
    return false;
}

// d, m and c: start or go on marking, and for m and c take the target word. A refusal leaves
// the marked range as it was before the submission.
ParsedCommand range_command(Editor& editor, const CommandEntry& entry, int after_word, const Submission& submission) {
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
    // F9 and Shift+F9 go on marking by finding: the main loop runs that find.
    auto accept_range = [&] {
        if (before.anchor == 0 || before.mark != range.mark) redraw_prefix(editor);
        show_mode(editor, static_cast<Mode>(entry.code));
        ParsedCommand accepted = accept(entry.code);
        accepted.extends_range = submission.kind == SubmitKind::find;
        return accepted;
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

    if (submission.kind != SubmitKind::enter) {
        editor.command.cursor = after_word + 1;
        return accept_range();
    }
    if (entry.code == command_code::delete_range) return accept(entry.code);
    return refuse_keeping_range(Message::incomplete_command, after_word + 1);
}

ParsedCommand refuse_find_operands(Editor& editor, const FindOperandsParse& parse) {
    switch (parse.error) {
        case OperandError::open_string: return refuse(editor, Message::open_string, parse.cursor);
        case OperandError::empty_search_string: return refuse(editor, Message::empty_search_string, parse.cursor);
        case OperandError::raw_view_refusal: return refuse(editor, Message::raw_view_refusal, parse.cursor);
        case OperandError::invalid_word: return refuse(editor, Message::invalid_word, parse.cursor);
        case OperandError::trailing_text: return refuse(editor, Message::trailing_text, parse.cursor);
        case OperandError::none: break;
    }
    return done;
}

ParsedCommand find_command(Editor& editor, const CommandEntry& entry, int after_word) {
    const Field field = field_of(editor);
    const FindOperandsParse parse = parse_find_operands(field.text, field.end, after_word,
                                                        editor.store.raw_view());
    if (parse.error != OperandError::none) return refuse_find_operands(editor, parse);
    editor.command.cursor = std::min(parse.cursor, command_field_size - 1);
    if (!accept_find_command(editor, entry, parse.operands)) return done;
    return accept(entry.code);
}

// i and ia with a name: the name runs to the next blank; nothing may follow it.
ParsedCommand insert_named_file(Editor& editor, const CommandEntry& entry, int after_word) {
    const Field field = field_of(editor);
    int position = after_word;
    const WordSpan name = read_word(field.text, field.end, position);
    if (skip_blanks(field.text, field.end, position)) return refuse(editor, Message::trailing_text, position);
    run_insert_file(editor, entry.code,
                    field.text.subspan(static_cast<std::size_t>(name.start), static_cast<std::size_t>(name.end - name.start)),
                    after_word);
    return done;
}

// Every command that is not a range command.
ParsedCommand other_command(Editor& editor, const CommandEntry& entry, int after_word, const Submission& submission) {
    const Field field = field_of(editor);
    drop_marked_range(editor);
    if (submission.kind == SubmitKind::find) return refuse(editor, Message::wrong_context, after_word);

    int position = after_word;
    const bool operand_follows = skip_blanks(field.text, field.end, position);
    if (!operand_follows) {
        switch (entry.operands) {
            case Operands::file_name:
                run_insert_file(editor, entry.code, {}, after_word);
                return done;
            case Operands::find_strings: return refuse(editor, Message::incomplete_command, after_word + 1);
            case Operands::none:
                if (entry.code == command_code::next_changed) return accept(entry.code);
                run_print(editor, entry.code);
                return done;
            case Operands::target_word: break;
        }
        return done;
    }
    // A vertical key with an operand in the field only moves: the text stays for later.
    if (submission.kind == SubmitKind::vertical) return accept(command_code::none);
    if (entry.operands == Operands::find_strings) return find_command(editor, entry, after_word);
    return insert_named_file(editor, entry, after_word);
}

}  // namespace

ParsedCommand execute_command_field(Editor& editor, const Submission& submission) {
    left_trim_command_field(editor);
    editor.flags.clear(Flag::RANGE_MARKING);
    editor.flags.clear(Flag::RANGE_TARGET);
    editor.flags.clear(Flag::ADDING);
    editor.command.cursor = 0;

    const Field field = field_of(editor);
    if (field.end == 0) {
        drop_marked_range(editor);
        return accept(command_code::none);
    }
    if (is_digit(field.text[0])) return go_to_line_number(editor);

    int position = 0;
    WordSpan word;
    const auto found = look_up_word(field.text, field.end, position, command_table, word);
    if (!found) {
        refuse(editor, Message::unknown_command, 0);
        drop_marked_range(editor);
        return done;
    }
    const CommandEntry& entry = command_table[*found];
    if (!command_allowed(editor, entry, word.end)) return done;
    editor.command.cursor = word.end;

    if (entry.range) return range_command(editor, entry, word.end, submission);
    return other_command(editor, entry, word.end, submission);
}

void dispatch_command(Editor& editor, const CommandToRun& command) {
    if (command.code == command_code::none) return;
    for (const DispatchEntry& entry : dispatch_table) {
        if (entry.code == command.code) {
            entry.run(editor, command.submission);
            return;
        }
    }
    run_find(editor, command.code);
}

void run_range_find(Editor& editor, const Submission& submission) {
    find_extending_range(editor, submission.scan == platform::scan::shift_f9);
}

}  // namespace talvek
