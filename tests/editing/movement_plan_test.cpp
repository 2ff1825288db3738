// Where the movement keys take the window and the cursor, as tables of cases.
#include <gtest/gtest.h>

#include "editing/placement.hpp"
#include "editing/vertical_plan.hpp"

namespace talvek::editing {
namespace {

// Checks two sets of pure calculations: which line becomes current and which line tops the window
// after a vertical key, and which screen column and sideways offset show a target column. Both
// take plain numbers and return a plan, so no screen or file is needed. A window is written as
// total, current and top, and shows 22 lines, from top to top + 21. Besides the tables of cases, a
// sweep over the windows of a 40-line text checks the rules that scrolling must keep.
struct VerticalCase {
    const char* name;
    TextWindow before;
    std::uint8_t scan;
    int page;
    VerticalOutcome outcome;
    int current;
    int top;
};

constexpr auto within = VerticalOutcome::within_screen;
constexpr auto scrolled = VerticalOutcome::scrolled;
constexpr auto jumped = VerticalOutcome::jumped;
constexpr auto top_of_data = VerticalOutcome::top_of_data;
constexpr auto end_of_data = VerticalOutcome::end_of_data;

TEST(EditingVerticalPlan, Cases) {
    // A page move is cut short at the ends of the text. With 30 lines the top can be at most 30 -
    // 21 = 9, so PgDn from top 1 moves by 8 rather than 11, and the current line goes with it from
    // 5 to 13. A jump changes only the current line and leaves the top as it was, so the line may
    // lie outside the window until it is placed.
    const VerticalCase cases[] = {
        {"empty text", {0, 0, 1}, scan::down, 11, VerticalOutcome::nothing, 0, 1},
        {"PgDn on 10 lines", {10, 3, 1}, scan::pgdn, 11, end_of_data, 3, 1},
        {"PgUp on 10 lines", {10, 3, 1}, scan::pgup, 11, top_of_data, 3, 1},
        {"PgDn on 30 lines scrolls by 8", {30, 5, 1}, scan::pgdn, 11, scrolled, 13, 9},
        {"second PgDn on 30 lines", {30, 13, 9}, scan::pgdn, 11, end_of_data, 13, 9},
        {"PgDn by the page amount", {100, 1, 1}, scan::pgdn, 11, scrolled, 12, 12},
        {"PgDn by a page amount of 22", {100, 1, 1}, scan::pgdn, 22, scrolled, 23, 23},
        {"PgUp by the page amount", {100, 40, 30}, scan::pgup, 11, scrolled, 29, 19},
        {"PgUp stops at line 1", {100, 10, 5}, scan::pgup, 11, scrolled, 6, 1},
        {"Down within the screen", {100, 5, 1}, scan::down, 11, within, 6, 1},
        {"Down on the bottom row scrolls by one", {100, 22, 1}, scan::down, 11, scrolled, 23, 2},
        {"Down on the last line of a full screen", {30, 30, 9}, scan::down, 11, end_of_data, 30, 9},
        {"Down on the last line of a short text", {10, 10, 1}, scan::down, 11, end_of_data, 10, 1},
        {"one line down like Enter", {10, 4, 1}, one_line_down, 11, within, 5, 1},
        {"Up within the screen", {100, 5, 1}, scan::up, 11, within, 4, 1},
        {"Up on the top row scrolls by one", {100, 30, 30}, scan::up, 11, scrolled, 29, 29},
        {"Up on line 1", {100, 1, 1}, scan::up, 11, top_of_data, 1, 1},
        {"Ctrl+PgDn", {100, 5, 1}, scan::ctrl_pgdn, 11, jumped, 100, 1},
        {"Ctrl+PgUp", {100, 50, 40}, scan::ctrl_pgup, 11, jumped, 1, 40},
    };
    for (const VerticalCase& c : cases) {
        const VerticalPlan plan = plan_vertical_move(c.before, c.scan, c.page);
        EXPECT_EQ(plan.outcome, c.outcome) << c.name;
        EXPECT_EQ(plan.window.current, c.current) << c.name;
        EXPECT_EQ(plan.window.top, c.top) << c.name;
        EXPECT_EQ(plan.window.total, c.before.total) << c.name;
    }
}

// The Ctrl+PgUp and Ctrl+PgDn jumps are left out, as their plans may put the current line outside
// the window and would fail the checks below.
TEST(EditingVerticalPlan, ScrollingKeepsTheWindowFull) {
    // From every window of a 40-line text, every key keeps the top line 1 or the screen full.
    const std::uint8_t keys[] = {scan::up, scan::down, scan::pgup, scan::pgdn, one_line_down};
    // 19 is the last top that fills the screen, as 19 + 21 = 40.
    for (int top = 1; top <= 19; ++top)
        for (int current = top; current <= top + 21; ++current)
            for (std::uint8_t key : keys) {
                const VerticalPlan plan = plan_vertical_move({40, current, top}, key, 11);
                const TextWindow& w = plan.window;
                // A top of 1 is always allowed, since a short text cannot fill the screen.
                EXPECT_TRUE(w.top == 1 || w.top + 21 <= w.total) << top << ' ' << current << ' ' << int(key);
                EXPECT_GE(w.current, w.top);
                EXPECT_LE(w.current, w.bottom());
                if (plan.outcome == scrolled) {
                    // Top and current must move by the same amount, even when the move was cut
                    // short at an end of the text.
                    EXPECT_EQ(w.current - w.top, current - top) << "the cursor keeps its row";
                }
            }
}

// The expected pair is the screen column and then the offset, and together they give back the
// target: column 60 with offset 40 shows column 100.
struct PlacementCase {
    const char* name;
    Placement (*rule)(int, int, int);
    int target, width, offset;
    Placement expected;
};

TEST(EditingPlacement, Cases) {
    // A target within the first window returns to offset 0, even from offset 40. Beyond that, the
    // left rule puts the target in screen column 1, the keep rule does so only when it is out of
    // view, and the right rule scrolls just far enough. With width 73 and offset 40 the view ends
    // at column 113, so 114 needs offset 41.
    const PlacementCase cases[] = {
        {"left: inside the first window", left_placement, 5, 73, 40, {5, 0}},
        {"left: beyond the first window", left_placement, 100, 73, 0, {1, 99}},
        {"left: already in view still goes left", left_placement, 100, 73, 50, {1, 99}},
        {"keep: inside the first window", keep_window_placement, 5, 73, 40, {5, 0}},
        {"keep: in the scrolled view", keep_window_placement, 100, 73, 40, {60, 40}},
        {"keep: right of the view", keep_window_placement, 200, 73, 40, {1, 199}},
        {"keep: left of the view", keep_window_placement, 80, 73, 100, {1, 79}},
        {"right: End on 100 characters", right_placement, 101, 73, 0, {73, 28}},
        {"right: End with offset 40", right_placement, 101, 73, 40, {61, 40}},
        {"right: the view's last column", right_placement, 113, 73, 40, {73, 40}},
        {"right: one past the view", right_placement, 114, 73, 40, {73, 41}},
        {"right: the last column", right_placement, 1024, 73, 0, {73, 951}},
        {"right: without line numbers", right_placement, 100, 78, 0, {78, 22}},
    };
    for (const PlacementCase& c : cases) EXPECT_EQ(c.rule(c.target, c.width, c.offset), c.expected) << c.name;
}

}  // namespace
}  // namespace talvek::editing
