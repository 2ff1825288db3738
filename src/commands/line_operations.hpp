#pragma once
// The operations on whole lines: delete, move and copy the marked range, insert a file, restore
// the newest deletion, and walk the changed lines. The command parser and the whole-line keys
// start them; they change the store and the window and leave their count message composed
// (pending), and the caller decides what happens to the command field and shows the message.
#include <cstdint>
#include <optional>
#include <span>

#include "console/messages.hpp"

namespace talvek {

struct Editor;

// What an operation did.
struct LineOperationResult {
    enum class Kind : std::uint8_t {
        done,          // carried out; the count message is pending
        done_again,    // copied on keypad Enter: command text, range and range flags stay
        refused,       // nothing changed; `message` says why
        failed,        // the store ran out of room and was rolled back; `message` says why
    };
    Kind kind = Kind::done;
    Message message = Message::not_available;

    static LineOperationResult ok() { return {}; }
    static LineOperationResult refuse(Message m) { return {Kind::refused, m}; }
    static LineOperationResult fail(Message m) { return {Kind::failed, m}; }
    bool succeeded() const { return kind == Kind::done || kind == Kind::done_again; }
};

// Which key submitted a copy: keypad Enter lets the same lines be copied again elsewhere.
enum class CopyKey : std::uint8_t { other, keypad_enter };

// Where an inserted file goes: before the current line (i) or after it (ia).
enum class InsertPlace : std::uint8_t { before_current, after_current };

// Deletes the lines of the marked range (or the current line when none is marked); they are set
// aside so that restore_deletion can bring them back.
void delete_range(Editor& editor);
// Moves the marked range to after line (current line - target offset).
LineOperationResult move_range(Editor& editor);
// Copies the marked range to after line (current line - target offset).
LineOperationResult copy_range(Editor& editor, CopyKey key);
// Inserts the named file (an empty name offers the file selection list, which shows its path in
// the command field from `list_path_position`) at the place given; an empty text takes it at
// line 1.
LineOperationResult insert_file(Editor& editor, InsertPlace place, std::span<const std::uint8_t> name,
                                int list_path_position);
// Brings back the newest recorded deletion at the line where it stood.
LineOperationResult restore_deletion(Editor& editor);

// The next line with a change mark: after the current line while CHANGE_HIGHLIGHT is set,
// otherwise from line 1. Found: it becomes the current line, its text is highlighted and the
// marks message is pending. None: refused with the end-of-data message, nothing moves.
LineOperationResult next_changed_line(Editor& editor);

// "Line " and the change words of a line: the origin word, "/" when both marks are set, the
// alteration word.
void compose_line_marks_message(Editor& editor, std::uint8_t origin, std::uint8_t alteration);

// Makes the current line the marked range alone (the whole-line keys work on it).
void mark_current_line(Editor& editor);

}  // namespace talvek
