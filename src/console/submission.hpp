#pragma once
// A submission of the command field and what the parser makes of it: the values that the command
// field, the parser and the main loop hand each other.
#include <cstdint>

namespace talvek {

// The key that submitted the field: Enter (or keypad Enter), a vertical key, or F9 / Shift+F9.
enum class SubmitKind : std::uint8_t { enter, vertical, find };

struct Submission {
    SubmitKind kind = SubmitKind::enter;
    // The submitting key's scan code: where a vertical key moves, which way F9 or Shift+F9
    // searches, and whether keypad Enter repeats a copy.
    std::uint8_t scan = 0;
};

// The parser's verdict on a submission.
struct ParsedCommand {
    // False: refused with a message (the cursor on the offending character), or carried out
    // completely (a line number, an insert, a print).
    bool accepted = false;
    // With `accepted`: the command code the main loop is to run (0: nothing).
    int code = 0;
    // F9 or Shift+F9 submitted d, m or c: the main loop runs the find that extends the range
    // instead of the command, and the command stays in the field.
    bool extends_range = false;
};

// An accepted command for the main loop to run, with the submission that brought it.
struct CommandToRun {
    int code = 0;
    Submission submission{};
};

}  // namespace talvek
