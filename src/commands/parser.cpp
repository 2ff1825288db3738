// Temporary: replaced by the command parser. Only so the tree links: an empty field is accepted
// (Enter goes into the data area), any typed command is refused as not available yet.
#include "commands/parser.hpp"

#include "console/messages.hpp"
#include "startup/editor.hpp"

namespace talvek {
bool execute_command_field(Editor& editor) {
    editor.file.command_code = 0;
    if (editor.command.end == 0) return true;
    show_message(editor, Message::not_available);
    return false;
}
void dispatch_command(Editor&) {}
}  // namespace talvek
