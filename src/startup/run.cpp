#include "startup/run.hpp"

#include <memory>

#include "editor/editor.hpp"
#include "startup/startup.hpp"

namespace talvek {

int run_editor(platform::Machine& machine) {
    auto editor = std::make_unique<Editor>(machine);
    try {
        start_up(*editor);
    } catch (const platform::ProgramEnd& end) {
        return end.exit_code;
    }
}

}  // namespace talvek
