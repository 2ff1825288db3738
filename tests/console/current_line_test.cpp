// The current line: its working copy, and the window rule that brings it into view.
#include <algorithm>
#include <cctype>
#include <string>

#include "console/current_line.hpp"
#include "console/display.hpp"
#include "console/display_fixture.hpp"

namespace talvek::test {
namespace {

struct PlacementCase {
    const char* what;
    int wanted, top, total;  // the line asked for, the top line shown now, total lines
    int current, new_top;    // where they end up
};

class LinePlacementRule : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(LinePlacementRule, PlacesTheCurrentLine) {
    const auto& c = GetParam();
    EXPECT_EQ(place_current_line(c.wanted, c.top, c.total), (LinePlacement{c.current, c.new_top}));
}

INSTANTIATE_TEST_SUITE_P(
    CurrentLine, LinePlacementRule,
    ::testing::Values(
        // A line from outside the window lands on the eleventh data row.
        PlacementCase{"line 500 of 1000 from the top", 500, 1, 1000, 500, 490},
        PlacementCase{"line 30 with lines 1-22 shown", 30, 1, 1000, 30, 20},
        PlacementCase{"above the window", 100, 300, 1000, 100, 90},
        PlacementCase{"above the window, near the end", 990, 995, 1000, 990, 979},
        PlacementCase{"below the window, near the end", 995, 100, 1000, 995, 979},
        // Inside the window it stays.
        PlacementCase{"line 15 with lines 1-22 shown", 15, 1, 1000, 15, 1},
        PlacementCase{"inside a scrolled window", 320, 300, 1000, 320, 300},
        PlacementCase{"top row of a scrolled window", 300, 300, 1000, 300, 300},
        PlacementCase{"bottom row of a scrolled window", 321, 300, 1000, 321, 300},
        PlacementCase{"one below the bottom row", 322, 300, 1000, 322, 312},
        // The first 22 lines are shown from line 1.
        PlacementCase{"line 22 while scrolled", 22, 300, 1000, 22, 1},
        PlacementCase{"line 5 with lines 3-24 shown", 5, 3, 1000, 5, 3},
        PlacementCase{"line 3 on the top row", 3, 3, 1000, 3, 1},
        // A window that would run past the last line ends with it.
        PlacementCase{"window past the end", 40, 30, 50, 40, 29},
        // Texts of 22 lines or fewer always start at line 1.
        PlacementCase{"line 10 of 22", 10, 1, 22, 10, 1},
        PlacementCase{"line 21 of 22, window moved", 21, 5, 22, 21, 1},
        PlacementCase{"line 1 of 5", 1, 1, 5, 1, 1},
        // Beyond the last line: the last line, the window ending with it.
        PlacementCase{"beyond the last line", 2000, 1, 1000, 1000, 979},
        PlacementCase{"the last line", 1000, 1, 1000, 1000, 979},
        PlacementCase{"beyond the last of 10", 12, 1, 10, 10, 1},
        PlacementCase{"last of 23", 23, 1, 23, 23, 2},
        PlacementCase{"empty text", 1, 1, 0, 0, 1},
        PlacementCase{"no current line in a text", 0, 1, 30, 1, 1}),
    [](const auto& param_info) {
        // GoogleTest accepts only letters, digits and underscores in these names and requires them
        // to be unique, so two descriptions that differ just in punctuation would clash. The cast
        // is there because isalnum is undefined for negative char values.
        std::string name;
        for (const char* p = param_info.param.what; *p != 0; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

class ShowLine : public DisplayTest {
protected:
    void SetUp() override { set_text_layout(editor); }

    // Each line's text carries its own number, so a row that pairs a number with the wrong text is
    // noticed.
    void numbered_lines(int count) {
        std::vector<std::string> lines;
        for (int i = 1; i <= count; ++i) lines.push_back("line " + std::to_string(i));
        add_lines(lines);
    }
    void go_to(int line) {
        // The wanted line is stored unchecked; show_line is what corrects it to a line that
        // exists. Values have to fit in 16 bits, as the 60000 used below does.
        editor.window.current_line = static_cast<std::uint16_t>(line);
        show_line(editor);
    }
    std::string working_text() const {
        // Takes just the part up to text_end; the cells after it are padding, which the tests
        // check separately.
        return {editor.working.chars.begin(), editor.working.chars.begin() + editor.working.text_end};
    }
};

TEST_F(ShowLine, LineFromOutsideLandsOnTheEleventhRow) {
    numbered_lines(1000);
    go_to(500);
    EXPECT_EQ(editor.window.top_line, 490);
    EXPECT_EQ(editor.window.bottom_line, 511);
    EXPECT_EQ(editor.window.cursor_row, 12);
    EXPECT_EQ(machine.row(2), data_row("490", "line 490"));
    EXPECT_EQ(machine.row(12), data_row("500" + arrow, "line 500"));
    EXPECT_EQ(machine.row(23), data_row("511", "line 511"));
    EXPECT_EQ(working_text(), "line 500");
    EXPECT_EQ(machine.text(24, 67, 5), "500  ");
    EXPECT_EQ(machine.text(0, 75, 5), "1000 ");
}

TEST_F(ShowLine, InsideTheWindowKeepsItThenMovesOnPast) {
    numbered_lines(1000);
    go_to(1);
    go_to(15);
    EXPECT_EQ(editor.window.top_line, 1);
    EXPECT_EQ(editor.window.cursor_row, 16);
    EXPECT_EQ(machine.row(16), data_row("15" + arrow, "line 15"));
    go_to(30);
    EXPECT_EQ(editor.window.top_line, 20);
    EXPECT_EQ(machine.row(2), data_row("20", "line 20"));
    EXPECT_EQ(machine.row(12), data_row("30" + arrow, "line 30"));
    EXPECT_EQ(machine.row(23), data_row("41", "line 41"));
}

TEST_F(ShowLine, ShortTextKeepsTopLineOne) {
    numbered_lines(22);
    for (const int line : {22, 1, 12, 21}) {
        go_to(line);
        EXPECT_EQ(editor.window.top_line, 1) << line;
        EXPECT_EQ(editor.window.cursor_row, line + 1) << line;
    }
    EXPECT_EQ(machine.row(23), data_row("22", "line 22"));
}

TEST_F(ShowLine, BeyondTheLastLineShowsTheLast) {
    numbered_lines(100);
    go_to(60000);
    EXPECT_EQ(editor.window.current_line, 100);
    EXPECT_EQ(editor.window.top_line, 79);
    EXPECT_EQ(editor.window.cursor_row, 23);
    EXPECT_EQ(machine.row(23), data_row("100" + arrow, "line 100"));
    EXPECT_EQ(working_text(), "line 100");
}

TEST_F(ShowLine, EmptyTextHasNoCurrentLine) {
    // Leftovers are planted in the working copy, so the checks below can tell a real blanking from
    // a copy that simply was blank already.
    editor.working.chars.fill('q');
    editor.working.text_end = 7;
    go_to(5);
    EXPECT_EQ(editor.window.current_line, 0);
    EXPECT_EQ(editor.working.text_end, 0);
    EXPECT_TRUE(std::all_of(editor.working.chars.begin(), editor.working.chars.end(), [](auto c) { return c == ' '; }));
    EXPECT_EQ(machine.row(2), bottom_of_data);
    EXPECT_EQ(machine.text(0, 75, 5), "0    ");
}

TEST_F(ShowLine, FetchFillsTheWholeWorkingCopy) {
    // The longer line comes first on purpose: after fetching "short", cells 5 to 31 would still
    // hold the first line's text if the fetch didn't blank the rest.
    add_lines({"a much longer line than the next", "short"});
    editor.window.current_line = 1;
    fetch_current_line(editor);
    EXPECT_EQ(working_text(), "a much longer line than the next");
    editor.window.current_line = 2;
    fetch_current_line(editor);
    EXPECT_EQ(working_text(), "short");
    EXPECT_TRUE(std::all_of(editor.working.chars.begin() + 5, editor.working.chars.end(), [](auto c) { return c == ' '; }));
    EXPECT_EQ(machine.text(24, 67, 5), "2    ");
}

TEST_F(ShowLine, FetchKeepsEveryCharacterOfALongLine) {
    std::string line;
    // Mixes blanks at every third place with bytes from 0x80 to 0xE3, so runs of text, inner
    // blanks and characters above 0x7F all have to survive the way through the store.
    for (int i = 0; i < 1024; ++i) line += static_cast<char>(i % 3 == 0 ? ' ' : 0x80 + i % 100);
    // Index 1023 is divisible by 3 and would be a blank. Ending on a visible character makes the
    // expected length of 1024 independent of how trailing blanks are treated.
    line.back() = 'z';
    add_lines({line});
    editor.window.current_line = 1;
    fetch_current_line(editor);
    EXPECT_EQ(editor.working.text_end, 1024);
    EXPECT_EQ(working_text(), line);
}

}  // namespace
}  // namespace talvek::test
