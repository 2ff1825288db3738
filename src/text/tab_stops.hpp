#pragma once
// Tab stops every 8 columns, as the loader expands tabs and the save writes them back.
#include <cstdint>

namespace talvek {

inline constexpr int tab_width = 8;

// The column (0-based) that a tab at `column` moves to.
constexpr std::int64_t next_tab_stop(std::int64_t column) { return column + tab_width - column % tab_width; }

}  // namespace talvek
