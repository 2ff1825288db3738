// Temporary: replaced by the real start-up.
#include "startup/run.hpp"

namespace talvek {
int run_editor(platform::Machine&) { return 0; }
}  // namespace talvek
