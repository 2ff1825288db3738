#pragma once
// Runs the editor on a machine until the program ends; returns its exit code.
#include "platform/machine.hpp"

namespace talvek {

int run_editor(platform::Machine& machine);

}  // namespace talvek
