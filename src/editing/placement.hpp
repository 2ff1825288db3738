#pragma once
// The three rules that put the cursor on a target column of the line: where the cursor lands in
// the window and how far the window is scrolled sideways.
namespace talvek::editing {

struct Placement {
    int cursor_column = 1;
    int horizontal_offset = 0;
    friend constexpr bool operator==(const Placement&, const Placement&) = default;
};

// Home, Ctrl+Left: a target beyond the window shows at the left edge.
constexpr Placement left_placement(int target, int width, int /*offset*/) {
    if (target <= width) return {target, 0};
    return {1, target - 1};
}

// Tab, Shift+Tab: a target already in view keeps the window.
constexpr Placement keep_window_placement(int target, int width, int offset) {
    if (target <= width) return {target, 0};
    if (offset < target && target <= offset + width) return {target - offset, offset};
    return {1, target - 1};
}

// End: a target beyond the window shows at the right edge.
constexpr Placement right_placement(int target, int width, int offset) {
    if (target <= width) return {target, 0};
    if (offset < target && target <= offset + width) return {target - offset, offset};
    return {width, target - width};
}

}  // namespace talvek::editing
