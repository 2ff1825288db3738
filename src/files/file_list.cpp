// Temporary: replaced by the file selection list. Until then no file can be chosen: the list
// reports that it found none, so a name asking for the list fails visibly at the prompt.
#include "files/file_list.hpp"

#include "console/messages.hpp"
#include "startup/editor.hpp"

namespace talvek {

bool choose_file(Editor& editor) {
    editor.load.path.cut_at_name_position();
    editor.file.pending_message = Message::no_files;
    return false;
}

}  // namespace talvek
