#pragma once
// Tab and Shift+Tab in the data area: to the next or previous word, across lines when the line
// has none; while lines are added, to the tab stops of the lines above.
namespace talvek {

struct Editor;

void tab_forward(Editor& editor);
void tab_back(Editor& editor);

}  // namespace talvek
