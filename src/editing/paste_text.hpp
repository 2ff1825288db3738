#pragma once
// Pasted text as lines of the text: cut at its line breaks, tabs expanded, control bytes gone.
#include <cstdint>
#include <span>
#include <vector>

namespace talvek::editing {

using PastedLine = std::vector<std::uint8_t>;

// The lines of a paste: CR, LF and CR LF each end a line (a break at the very end gives an empty
// last line, for the text after the cursor to follow). Tabs expand to the stops every 8 columns
// of the loader, counted from `first_column` (the 0-based column the first line starts at) for
// the first line and from the start for the others; the other bytes below 20h are dropped.
// There is always at least one line.
std::vector<PastedLine> paste_lines(std::span<const std::uint8_t> bytes, int first_column);

}  // namespace talvek::editing
