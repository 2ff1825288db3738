#pragma once
// Line-store operations as the editor uses them, with their effect on the window.
#include <cstdint>
#include <optional>

#include "editor/editor.hpp"

namespace talvek {

// Brings the last count entries before table end back as lines position onward (the store's
// bring_back_tail) and makes position the current line. The find's stop line is raised to
// position + count by the find itself once it keeps its stop point in the editor.
inline std::uint16_t bring_back_tail(Editor& editor, std::uint16_t position, std::uint16_t count,
                                     std::optional<std::uint16_t> table_end = std::nullopt) {
    const std::uint16_t brought = editor.store.bring_back_tail(position, count, table_end);
    editor.window.current_line = position;
    return brought;
}

}  // namespace talvek
