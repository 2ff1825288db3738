#pragma once
// Self-checks of checked builds: run after every key, they stop at the key that broke the state.
#include <string>

namespace talvek {

struct Editor;

// Empty when the window and cursor are sound, else what is wrong.
std::string window_fault(const Editor& editor);
// Aborts with a description when the editor's state is broken (checked builds only).
void check_editor_invariants(const Editor& editor);

}  // namespace talvek
