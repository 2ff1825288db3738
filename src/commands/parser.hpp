#pragma once
// The command language of the command field: bare line numbers and command words with their
// operands; the marked range of d, m and c; and the dispatch of accepted commands.
// commands/ holds the command language and what it runs: find and change, the line operations.
#include "commands/command_table.hpp"
#include "console/submission.hpp"

namespace talvek {

struct Editor;

// Parses and checks the command field when `submission` submitted it: says whether the command
// was accepted and, if so, what the main loop is to run.
ParsedCommand execute_command_field(Editor& editor, const Submission& submission);

// Runs an accepted command by its code: the line commands d, m, c and t, or a find for every
// other code.
void dispatch_command(Editor& editor, const CommandToRun& command);

// The find that the main loop runs instead of the command when F9 or Shift+F9 submitted a range
// command (`extends_range`): it moves the current line, and the range with it, to the next
// occurrence of the search string; the command text stays in the field.
void run_range_find(Editor& editor, const Submission& submission);

}  // namespace talvek
