/*
 * Compares the file prompt with a fixed picture of its 25 rows, text and colours separately, on
 * the default display and on two others. A display is chosen through the options given to the
 * machine's constructor, before start draws the screen. The remaining tests leave the prompt by
 * Esc or F8 and expect a blank console, the cursor at the top left and exit code 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/headless.hpp"

namespace talvek {
namespace {

using test::HeadlessMachine;
namespace key = test::key;

// Sets the two values that decide the colours and leaves the other options at their defaults. The
// tests use 7 with 1 for the monochrome adapter and 3 with 2 for the older colour one.
test::MachineOptions display(std::uint8_t mode, std::uint8_t code) {
    test::MachineOptions options;
    options.video_mode = mode;
    options.display_code = code;
    return options;
}

// Also cuts text beyond 80 characters, so the result is exactly one screen row and a comparison
// covers the blanks up to the right edge.
std::string padded(std::string text) {
    text.resize(80, ' ');
    return text;
}

// The file prompt as a user sees it, row by row.
const std::vector<std::string> prompt_screen = {
    padded(" TALVEK  line-numbered text editor"),
    padded(""),
    padded(""),
    padded(""),
    padded("    Type the name of the file to edit in the field above, then press Enter."),
    padded(""),
    padded("    The name may hold a drive and a directory path, as in C:\\LETTERS\\NOTE.TXT."),
    padded("    A name that does not exist yet starts a new file."),
    padded(""),
    padded("    Enter on an empty field, or a name with * or ?, shows a list of files"),
    padded("    to choose from."),
    padded(""),
    padded("    F3 brings back the name of the last file edited."),
    padded(""),
    padded("    F1 shows help; Shift+F3 opens the settings menu."),
    padded(""),
    padded("    Press ESC to leave TALVEK."),
    padded(""), padded(""), padded(""), padded(""), padded(""), padded(""), padded(""),
    padded(""),
};

// Gathers the rows first, so that one comparison covers the screen and a failure prints it as a
// whole.
std::vector<std::string> screen_rows(const HeadlessMachine& machine) {
    std::vector<std::string> rows;
    for (int r = 0; r < 25; ++r) rows.push_back(machine.row(r));
    return rows;
}

// Every cell of a row has the attribute; returns the first column that differs, or -1.
int first_other_attribute(const HeadlessMachine& machine, int row, int attribute) {
    // Column 0 is a real answer when the first cell differs, so a uniform row needs a value
    // outside 0 to 79.
    for (int c = 0; c < 80; ++c)
        if (machine.attr(row, c) != attribute) return c;
    return -1;
}

// The title, the field and the message row count as bars; the 22 rows between take the normal
// attribute. A failure prints the row and the first wrong column.
void expect_row_colours(const HeadlessMachine& machine, int bars, int normal) {
    for (int r = 0; r < 25; ++r) {
        const int expected = (r == 0 || r == 1 || r == 24) ? bars : normal;
        EXPECT_EQ(first_other_attribute(machine, r, expected), -1) << "row " << r;
    }
}

// A failed ASSERT leaves just this helper, not the calling test, so checks after the call still
// run.
void expect_ended_cleanly(const HeadlessMachine& machine) {
    ASSERT_TRUE(machine.ended());
    EXPECT_EQ(machine.exit_code(), 0);
    for (int r = 0; r < 25; ++r) {
        EXPECT_EQ(machine.row(r), padded("")) << "row " << r;
        EXPECT_EQ(first_other_attribute(machine, r, 0x0F), -1) << "row " << r;
    }
    EXPECT_EQ(machine.cursor(), (platform::CursorPosition{0, 0}));
}

TEST(FilePrompt, ShowsTitleAndInstructionsInTheFrame) {
    HeadlessMachine machine;
    machine.start();
    ASSERT_FALSE(machine.ended());
    EXPECT_EQ(screen_rows(machine), prompt_screen);
    // In a text attribute the high digit is the background and the low one the foreground: 0x4F is
    // white on red, 0x1B light cyan on blue.
    expect_row_colours(machine, 0x4F, 0x1B);
    EXPECT_EQ(machine.video().border(), 0x0B);  // a VGA with a colour display
    EXPECT_EQ(machine.cursor(), (platform::CursorPosition{1, 0}));
    EXPECT_EQ(machine.alarms(), 0);
}

TEST(FilePrompt, MonochromeAdapterGetsItsOwnColours) {
    HeadlessMachine machine(display(7, 1));
    machine.start();
    EXPECT_EQ(screen_rows(machine), prompt_screen);
    expect_row_colours(machine, 0x10, 0x0F);
    EXPECT_EQ(machine.video().border(), 0x07);
}

TEST(FilePrompt, OlderColourAdapterKeepsTheDefaultBorder) {
    HeadlessMachine machine(display(3, 2));
    machine.start();
    // The screen colours equal those of the default display; the border alone tells the two apart.
    expect_row_colours(machine, 0x4F, 0x1B);
    EXPECT_EQ(machine.video().border(), 0x07);
}

TEST(FilePrompt, EscEndsTheProgramLeavingTheConsoleBlank) {
    HeadlessMachine machine;
    machine.start();
    machine.press(key::esc);
    expect_ended_cleanly(machine);
    // The prompt had set the border to 0x0B on this display, so blanking the cells is not enough;
    // the border has to be reset too.
    EXPECT_EQ(machine.video().border(), 0);
}

TEST(FilePrompt, F8EndsTheProgramLikeEsc) {
    HeadlessMachine machine;
    machine.start();
    machine.press(key::f8);
    expect_ended_cleanly(machine);
}

// The blank console has attribute 0x0F here as well, although the bars of this display were 0x10.
TEST(FilePrompt, EscEndsTheProgramOnAMonochromeAdapter) {
    HeadlessMachine machine(display(7, 1));
    machine.start();
    machine.press(key::esc);
    expect_ended_cleanly(machine);
}

TEST(FilePrompt, KeysTypedBeforeStartUpAreDroppedByTheKeyboardProbe) {
    HeadlessMachine machine;
    machine.queue(key::esc);  // ahead of the probe's key word: read and dropped
    machine.start();
    ASSERT_FALSE(machine.ended());
    // The same key sent after start-up does end the program, so the first one was lost to the
    // probe and not ignored by the prompt.
    machine.press(key::esc);
    EXPECT_TRUE(machine.ended());
}

}  // namespace
}  // namespace talvek
