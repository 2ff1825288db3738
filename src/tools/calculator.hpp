#pragma once
// The desk calculator: a printed-tape calculator drawn over the right half of the screen, with
// the accumulators TOTAL and SUBTOT and nine function keys.
namespace talvek {

struct Editor;

// Runs the calculator until the user leaves it with Esc. The editor's screen (with its cursor)
// and its state flags are put back exactly as they were.
void run_calculator(Editor& editor);

}  // namespace talvek
