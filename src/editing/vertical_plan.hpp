#pragma once
// Where a vertical key takes the current line and the window, worked out before anything is
// drawn. The window keeps its invariant: the top line is 1, or all 22 rows show lines.
#include <algorithm>
#include <cstdint>

#include "editing/key_tables.hpp"

namespace talvek::editing {

inline constexpr int window_rows = 22;
// Scan code 0 asks for one line down, as Enter and Tab do.
inline constexpr std::uint8_t one_line_down = 0x00;

struct TextWindow {
    int total = 0;    // lines of the text
    int current = 0;  // the current line
    int top = 1;      // the line on the top row
    constexpr int bottom() const { return std::min(top + window_rows - 1, total); }
    friend constexpr bool operator==(const TextWindow&, const TextWindow&) = default;
};

enum class VerticalOutcome : std::uint8_t {
    nothing,        // the text is empty
    within_screen,  // the cursor moved to another row; the rows stay
    scrolled,       // the rows moved, the cursor kept its row
    jumped,         // the first or the last line: the window follows the current line
    top_of_data,    // refused: line 1 is already on the top row
    end_of_data,    // refused: the last line is already shown
};

struct VerticalPlan {
    VerticalOutcome outcome = VerticalOutcome::nothing;
    TextWindow window{};
    friend constexpr bool operator==(const VerticalPlan&, const VerticalPlan&) = default;
};

namespace detail {
constexpr VerticalPlan scroll_down(TextWindow w, int n) {
    const int below = w.total - w.bottom();
    if (below <= 0) return {VerticalOutcome::end_of_data, w};
    n = std::min(n, below);
    w.current += n;
    w.top += n;
    return {VerticalOutcome::scrolled, w};
}
constexpr VerticalPlan scroll_up(TextWindow w, int n) {
    if (w.top <= 1) return {VerticalOutcome::top_of_data, w};
    n = std::min(n, w.top - 1);
    w.current -= n;
    w.top -= n;
    return {VerticalOutcome::scrolled, w};
}
}  // namespace detail

constexpr VerticalPlan plan_vertical_move(TextWindow w, std::uint8_t scan_code, int page_amount) {
    if (w.total == 0) return {VerticalOutcome::nothing, w};
    switch (scan_code) {
        case scan::ctrl_pgdn:
            w.current = w.total;
            return {VerticalOutcome::jumped, w};
        case scan::ctrl_pgup:
            w.current = 1;
            return {VerticalOutcome::jumped, w};
        case scan::pgdn:
            return detail::scroll_down(w, page_amount);
        case scan::pgup:
            return detail::scroll_up(w, page_amount);
        case scan::up:
            if (w.current == w.top) return detail::scroll_up(w, 1);
            w.current -= 1;
            return {VerticalOutcome::within_screen, w};
        default:  // Down, and one line down for Enter and Tab
            if (w.current >= w.bottom()) return detail::scroll_down(w, 1);
            w.current += 1;
            return {VerticalOutcome::within_screen, w};
    }
}

}  // namespace talvek::editing
