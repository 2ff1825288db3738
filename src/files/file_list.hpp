#pragma once
// The file selection list: lets the user choose a file matching the pattern in the loader's path
// buffer. On success the chosen file's full path is in the path buffer; on failure the path is
// cut back to its directory part and the pending message says why.
namespace talvek {

struct Editor;

bool choose_file(Editor& editor);

}  // namespace talvek
