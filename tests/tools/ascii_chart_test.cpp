// The ASCII chart as a user meets it: Ctrl+F1 over the editor, paging with the cursor keys,
// Esc back to the editor screen, and the place it was left kept for the next opening.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/headless.hpp"
#include "support/screen_snapshot.hpp"
#include "tools/ascii_chart.hpp"

namespace talvek {
namespace {

namespace key = test::key;
using platform::KeyWord;

constexpr std::uint8_t normal = 0x1B;  // the colours of the default settings
constexpr std::uint8_t highlight = 0x4F;

// The 11 cells of an entry before its character: decimal in five cells, hex, "H", three blanks.
std::string entry_text(int code) {
    // The widths add up to the 11 cells: five for the decimal, two for the hex digits, one for the
    // "H" and three blanks, so 128 gives "128  80H   ". The mask keeps the code in one byte, which
    // holds the decimal to three digits and the hex to two, and so the width never changes.
    char text[32];
    std::snprintf(text, sizeof text, "%-5d%02XH   ", code & 0xFF, code & 0xFF);
    return text;
}

using test::expect_same;
using Seen = test::ScreenSnapshot;
constexpr auto seen = test::snapshot;

class AsciiChart : public ::testing::Test {
protected:
    test::HeadlessMachine m;

    // Brings up the editor, not the chart: a test that needs the chart presses Ctrl+F1 itself. The
    // file is written before the start that names it, because later checks look for its lines on
    // the screen.
    void open() {
        m.write_file("notes.txt", "first line\r\nsecond line\r\nthird line\r\n");
        m.start("notes.txt");
    }
    // The code of the top entry of the left column, as the screen shows it.
    int shown_first_code() const { return std::stoi(m.text(3, 49, 5)); }
    // Columns 47 to 79, the full width of the chart with both frame sides.
    std::string chart_row(int r) const { return m.text(r, 47, 33); }
};

TEST_F(AsciiChart, TheFirstOpeningShowsCodes0To18And128To146OverTheRightOfTheScreen) {
    open();
    // Columns 0 to 46 are saved before the chart opens. Taken afterwards, they would already hold
    // whatever the chart had written there, and the comparison below would prove nothing.
    std::vector<std::string> left_part;
    for (int r = 0; r < 25; ++r) left_part.push_back(m.text(r, 0, 47));
    m.press(key::ctrl_f1);
    const std::vector<std::string> chart = {
        "╔═══════════════╤═══════════════╗",
        "║ Dec  Hex  Chr │ Dec  Hex  Chr ║",
        "╟───────────────┼───────────────╢",
        "║ 0    00H      │ 128  80H   Ç  ║",
        "║ 1    01H   ☺  │ 129  81H   ü  ║",
        "║ 2    02H   ☻  │ 130  82H   é  ║",
    };
    for (int r = 0; r < 6; ++r) EXPECT_EQ(chart_row(r), chart[static_cast<std::size_t>(r)]) << "row " << r;
    // Entries fill rows 3 to 21, so on this first page a code in the left column stands in row 3
    // plus the code: 9 in row 12, 18 in row 21. The right column is always 128 higher.
    EXPECT_EQ(chart_row(12), "║ 9    09H   ○  │ 137  89H   ë  ║");
    EXPECT_EQ(chart_row(20), "║ 17   11H   ◄  │ 145  91H   æ  ║");
    EXPECT_EQ(chart_row(21), "║ 18   12H   ↕  │ 146  92H   Æ  ║");
    EXPECT_EQ(chart_row(22), "╟───────────────┴───────────────╢");
    EXPECT_EQ(chart_row(23), "║Press ↑, ↓, PGUP, PGDN, or ESC ║");
    EXPECT_EQ(chart_row(24), "╚═══════════════════════════════╝");
    for (int r = 0; r < 25; ++r)
        EXPECT_EQ(m.text(r, 0, 47), left_part[static_cast<std::size_t>(r)]) << "the text stays on the left";
    EXPECT_EQ(m.attr(1, 49), highlight) << "headings";
    EXPECT_EQ(m.attr(1, 65), highlight);
    EXPECT_EQ(m.attr(23, 48), highlight) << "key line";
    // Columns 77 and 78 pin the edge of the highlight: the last blank before the frame is already
    // in the normal colour.
    EXPECT_EQ(m.attr(23, 77), highlight);
    EXPECT_EQ(m.attr(23, 78), normal);
    EXPECT_EQ(m.attr(0, 47), normal) << "frame";
    EXPECT_EQ(m.attr(24, 79), normal);
    for (int c = 49; c <= 60; ++c) EXPECT_EQ(m.attr(3, c), normal) << "entry cell " << c;
    EXPECT_EQ(m.character(3, 60), 0) << "code 0 is written as itself and shows blank";
    EXPECT_FALSE(m.video().cursor_visible());
}

struct Paging {
    std::vector<KeyWord> keys;
    int first_code;
};

// The first code stays within 0 and 109. A page holds 19 codes, so at 109 the left column ends at
// 127 and the right one at 255, the last byte value.
TEST_F(AsciiChart, CursorKeysPageThroughTheCodesWithinTheirLimits) {
    const auto repeat = [](KeyWord k, int n) { return std::vector<KeyWord>(static_cast<std::size_t>(n), k); };
    const auto then = [](std::vector<KeyWord> a, const std::vector<KeyWord>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Each case starts at 0. Five pages and five lines down give 5 * 19 + 5 = 100; another page
    // would give 119 and stops at 109. Six pages would give 114 and stop there too, after which
    // further keys down change nothing. Going up stops at 0 in the same way, as ten lines down and
    // one page up show.
    const Paging cases[] = {
        {{key::up}, 0},
        {{key::pgup}, 0},
        {{key::down}, 1},
        {{key::pgdn}, 19},
        {then(repeat(key::pgdn, 5), repeat(key::down, 5)), 100},
        {then(then(repeat(key::pgdn, 5), repeat(key::down, 5)), {key::pgdn}), 109},
        {then(repeat(key::pgdn, 6), {key::pgdn, key::down, key::down}), 109},
        {then(repeat(key::down, 10), {key::pgup}), 0},
        {{key::pgdn, key::pgup}, 0},
        {{key::pgdn, key::pgdn, key::pgup}, 19},
        {{key::pgdn, key::down, key::up, key::up}, 18},
        {{0x5000, 0x5100}, 20},  // the keypad keys (character 0) act as the grey ones
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first_code);
        m.press(key::ctrl_f1);
        ASSERT_EQ(shown_first_code(), 0);
        for (const KeyWord k : c.keys) m.press(k);
        EXPECT_EQ(shown_first_code(), c.first_code);
        EXPECT_EQ(m.text(3, 65, 11), entry_text(c.first_code + 128));
        EXPECT_EQ(m.text(21, 49, 11), entry_text(c.first_code + 18));
        EXPECT_EQ(m.text(21, 65, 11), entry_text(c.first_code + 146));
        // Back to 0 for the next case: the chart keeps its place across openings.
        m.press(key::ctrl_pgup);  // no key of the chart: ignored
        EXPECT_EQ(shown_first_code(), c.first_code);
        // Six pages up are enough from anywhere: from 109 they pass 90, 71, 52, 33 and 14 and stop
        // at 0. With fewer, the next case would fail its check that the chart opens at 0.
        for (int i = 0; i < 6; ++i) m.press(key::pgup);
        m.press(key::esc);
    }
}

TEST_F(AsciiChart, FirstCodeAfterEachKey) {
    struct Step {
        int from;
        std::uint8_t scan;
        int to;
    };
    // Calls the paging rule directly, without a screen. The pairs 90 to 109 and 89 to 108 sit on
    // both sides of the point where a page down starts to be cut short. The last two scan codes
    // are no paging keys and must leave the code as it is.
    const Step steps[] = {
        {0, 0x48, 0},     {0, 0x49, 0},     {10, 0x49, 0},    {19, 0x49, 0},   {38, 0x49, 19},
        {100, 0x51, 109}, {109, 0x50, 109}, {108, 0x50, 109}, {90, 0x51, 109}, {89, 0x51, 108},
        {5, 0x48, 4},     {5, 0x3B, 5},     {5, 0x1C, 5},
    };
    for (const auto& s : steps)
        EXPECT_EQ(chart_first_code_after(static_cast<std::uint8_t>(s.from), s.scan), s.to)
            << "from " << s.from << " scan " << static_cast<int>(s.scan);
}

TEST_F(AsciiChart, EveryCodeShowsItsOwnCharacterAndValues) {
    open();
    m.press(key::ctrl_f1);
    // Six pages of 19 cover 0 to 113. The next page down stops at 109 instead of 114, so the last
    // page repeats five codes and ends at 127; with the right column, all 256 codes are seen.
    for (int first : {0, 19, 38, 57, 76, 95, 109}) {
        ASSERT_EQ(shown_first_code(), first);
        for (int i = 0; i < 19; ++i) {
            const int row = 3 + i;
            const int left = first + i;
            const int right = first + 128 + i;
            EXPECT_EQ(m.text(row, 49, 11), entry_text(left));
            EXPECT_EQ(m.character(row, 60), left) << "code " << left;
            EXPECT_EQ(m.text(row, 65, 11), entry_text(right));
            EXPECT_EQ(m.character(row, 76), right) << "code " << right;
            EXPECT_EQ(m.attr(row, 76), normal);
            EXPECT_EQ(m.character(row, 63), 0xB3) << "the divider stays";
        }
        m.press(key::pgdn);
    }
}

TEST_F(AsciiChart, EscPutsBackTheScreenAndCursorAndTheNextOpeningStartsWhereItWasLeft) {
    open();
    // Puts the editor in a state that differs from its start: inside the text, on the second line,
    // with the block cursor and behind the last character. A restore that merely reset the screen
    // would then be noticed.
    m.press(key::enter);  // into the text
    m.press(key::down);
    m.press(key::ins);
    m.press(key::end);
    const Seen before = seen(m);
    // Without a block cursor beforehand, the check that the chart turns it off would pass for
    // nothing.
    ASSERT_TRUE(before.block_cursor);
    m.press(key::ctrl_f1);
    EXPECT_FALSE(m.video().block_cursor());
    // Two pages and two lines down: 19 + 19 + 1 + 1 = 40, the code the next opening has to show at
    // the top.
    m.press(key::pgdn);
    m.press(key::pgdn);
    m.press(key::down);
    m.press(key::down);
    m.press(key::esc);
    expect_same(before, seen(m));
    // Typed only after the snapshots are compared, since it changes the screen. It lands behind
    // "second line", where End had left the cursor.
    m.type("?");
    EXPECT_EQ(m.text(3, 7, 13), "second line? ") << "the editor goes on where it was";
    m.press(key::ctrl_f1);
    EXPECT_EQ(m.text(3, 49, 11), entry_text(40));
    EXPECT_EQ(m.text(3, 65, 11), entry_text(168));
    EXPECT_EQ(m.text(21, 49, 11), entry_text(58));
    EXPECT_EQ(m.text(21, 65, 11), entry_text(186));
}

TEST_F(AsciiChart, KeysOtherThanItsOwnAreIgnoredSilently) {
    open();
    m.press(key::ctrl_f1);
    // Moves off code 0, so that a key which wrongly went back to the top, or opened the chart
    // anew, would show up in the comparison.
    m.press(key::down);
    const Seen chart = seen(m);
    const int alarms = m.alarms();
    for (const KeyWord k : {key::typed('a'), key::enter, key::f1, key::left, key::home, key::f8, key::ctrl_f1, key::tab})
        m.press(k);
    expect_same(chart, seen(m));
    EXPECT_EQ(m.alarms(), alarms);
    EXPECT_FALSE(m.ended());
}

TEST_F(AsciiChart, OpensFromTheCommandFieldAndTheFilePrompt) {
    open();
    // The command is left without Enter, so the snapshot holds half-typed input that must survive
    // the chart.
    m.type("ff abc");
    const Seen field = seen(m);
    m.press(key::ctrl_f1);
    EXPECT_EQ(chart_row(1), "║ Dec  Hex  Chr │ Dec  Hex  Chr ║");
    m.press(key::esc);
    expect_same(field, seen(m));

    // Started without a file name, a second machine waits at the file prompt, again with
    // unfinished input.
    test::HeadlessMachine prompt_machine;
    prompt_machine.start();
    prompt_machine.type("NAME");
    const Seen prompt = seen(prompt_machine);
    prompt_machine.press(key::ctrl_f1);
    EXPECT_EQ(prompt_machine.text(1, 47, 33), "║ Dec  Hex  Chr │ Dec  Hex  Chr ║");
    prompt_machine.press(key::esc);
    expect_same(prompt, seen(prompt_machine));
    EXPECT_FALSE(prompt_machine.ended()) << "Esc closed the chart, not the program";
}

}  // namespace
}  // namespace talvek
