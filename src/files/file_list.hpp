#pragma once
// The file selection list: lets the user choose a file matching the pattern in the loader's path
// buffer. On success the chosen file's full path is in the path buffer; on failure the path is
// cut back to its directory part and the pending message says why (list left, or no files).
// Either way the path is shown in the command field from the loader's file-name position.
// A chosen path, like a typed one, must not be longer than max_file_path_length
// (files/path_builder.hpp): the header and the save take the path from the header's field.
// The editor state flags are saved and put back; the screen is left for the caller to redraw.
namespace talvek {

struct Editor;

bool choose_file(Editor& editor);

}  // namespace talvek
