#include "startup/run.hpp"

#include <memory>

#include "editing/adding.hpp"
#include "editor/editor.hpp"
#include "files/save.hpp"
#include "startup/startup.hpp"

namespace talvek {
namespace {

// No key will come any more (a hang-up, a signal to end, the input gone): unsaved changes are
// written to a rescue file beside the file, with the line being edited, in the form F8 would
// save them. The file itself is left as it was.
void rescue_unsaved_text(Editor& editor) {
    if (!editor.file.file_open || editor.store.raw_view() || !editor.window.name_changed) return;
    if (editor.flags.has(Flag::IN_DATA_AREA)) {
        editor.flags.set(Flag::LEAVE_LINE);
        (void)store_current_line(editor);
    }
    (void)save_rescue_copy(editor);
}

}  // namespace

int run_editor(platform::Machine& machine) {
    auto editor = std::make_unique<Editor>(machine);
    try {
        start_up(*editor);
    } catch (const platform::ProgramEnd& end) {
        return end.exit_code;
    } catch (const platform::InputEnded&) {
        rescue_unsaved_text(*editor);
        return 0;
    }
}

}  // namespace talvek
