#pragma once
// The data-area key loop.
namespace talvek {

struct Editor;

// Edits in the data area until control goes back to the command field, the text becomes empty,
// or the file is closed (the main loop tells these apart by the file-open marker).
void edit_data_area(Editor& editor);

}  // namespace talvek
