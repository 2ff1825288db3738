// The system information screen as a user meets it: Shift+F1 over an open file shows the date
// and time of the clock, the memory figures, the search strings and the line statistics; any
// key gives the editor screen back as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/headless.hpp"
#include "tools/system_info.hpp"

namespace talvek {
namespace {

namespace key = test::key;

constexpr std::uint8_t normal = 0x1B;  // the colours of the default settings
constexpr std::uint8_t highlight = 0x4F;

// Rows read back from the screen are the full 80 columns wide, so expected text is filled with
// blanks to match. `resize` also shortens: an expected string of more than 80 characters would
// silently lose its tail.
std::string padded(std::string text, std::size_t width = 80) {
    text.resize(width, ' ');
    return text;
}

class SystemInformation : public ::testing::Test {
protected:
    // The default argument lets gtest build the fixture without arguments, while a derived fixture
    // can hand in its own options. They have to arrive here because the machine is built from them
    // in the initializer list.
    explicit SystemInformation(test::MachineOptions options = {}) : m(std::move(options)) {}

    void open() {
        m.write_file("notes.txt", "first line\r\nsecond line\r\nthe third and longest line\r\n");
        m.start("notes.txt");
    }
    // Callers use this right after `open()`, before an Enter has moved the cursor into the data
    // area, where the text would be typed into the file instead.
    void command(std::string_view text) {
        m.type(text);
        m.press(key::enter);
    }

    test::HeadlessMachine m;
};

TEST_F(SystemInformation, ShowsTheClockMemoryStringsAndLineStatistics) {
    open();
    m.press(key::shift_f1);
    // Used: one table block of 1,538 paragraphs and the 59 bytes filled in the text block (47
    // characters and a 4-byte end a line), 4 paragraphs.
    const std::vector<std::string> expected = {
        "",
        "                           SYSTEM INFORMATION SCREEN",
        "",
        "     Date: Tuesday, Dec 22, 2026             Time: 9:30 A.M.",
        "",
        "     Memory available .....................1,172,224 bytes",
        "     Memory used ..........................   24,672 bytes",
        "     Memory unused ........................1,147,552 bytes",
        "",
        "     Search text     ......................  None",
        "",
        "     Replacement text       ...............  None",
        "",
        "     Longest line loaded    ...............  26",
        "",
        "     Line statistics of this file",
        "        Lines at load       ...............  3",
        "        Lines added         ...............  0",
        "        Lines changed       ...............  0",
        "        Lines deleted       ...............  0",
        "        Lines in the text   ...............  3",
        "",
        "     Form of the file .....................  UTF-8, CR LF",
        "                   Press any key to leave this page",
        "",
    };
    // `expected` needs exactly 25 entries, one for each screen row with blank rows as empty
    // strings, because the loop indexes it without a bounds check.
    for (int r = 0; r < 25; ++r) EXPECT_EQ(m.row(r), padded(expected[static_cast<std::size_t>(r)])) << "row " << r;
    // The title and the labels `Date:` (column 5) and `Time:` (column 45) are highlighted. The
    // date value from column 11 and the memory row, both its label and its figure at column 43,
    // keep the normal colour.
    EXPECT_EQ(m.attr(1, 27), highlight);
    EXPECT_EQ(m.attr(3, 5), highlight);
    EXPECT_EQ(m.attr(3, 45), highlight);
    EXPECT_EQ(m.attr(3, 11), normal);
    EXPECT_EQ(m.attr(5, 5), normal);
    EXPECT_EQ(m.attr(5, 43), normal);
    EXPECT_FALSE(m.video().cursor_visible());
}

TEST_F(SystemInformation, ShowsTheSearchAndReplacementTextsInQuotes) {
    open();
    // The first word after `f` becomes the search text and the second the replacement. The page
    // puts set strings in quotes, which tells them apart from the bare None of an unset one.
    command("f third 3rd");
    m.press(key::shift_f1);
    EXPECT_EQ(m.row(9), padded("     Search text     ......................  'third'"));
    EXPECT_EQ(m.row(11), padded("     Replacement text       ...............  '3rd'"));
}

// A search string longer than the room to the right edge is cut there; nothing is written into
// the row below.
TEST_F(SystemInformation, ALongSearchTextIsCutAtTheRightEdge) {
    open();
    command("f " + std::string(60, 'q'));
    m.press(key::shift_f1);
    // The label, dots and blanks take columns 0 to 44 and the opening quote column 45, which
    // leaves 80 - 46 = 34 columns for the 60 characters. The closing quote is cut off too. The
    // string is already 80 long, so it needs no padding.
    EXPECT_EQ(m.row(9), "     Search text     ......................  '" + std::string(34, 'q'));
    EXPECT_EQ(m.row(10), padded(""));
}

TEST_F(SystemInformation, CountsTheChangedLinesWithTheOneBeingEdited) {
    open();
    m.press(key::enter);  // into the data area, on line 1
    m.type("x");          // changed, not yet stored
    m.press(key::shift_f1);
    // Reading five columns from the start of the figure, blanks included, also proves that no
    // further digits follow the 1.
    EXPECT_EQ(m.text(18, 45, 5), "1    ");
    m.press(key::esc);
    m.press(key::down);  // stored
    m.type("y");
    m.press(key::shift_f1);
    EXPECT_EQ(m.text(18, 45, 5), "2    ");
    EXPECT_EQ(m.text(20, 45, 5), "3    ");
}

TEST_F(SystemInformation, AnyKeyGivesBackTheScreenAndTheEditorState) {
    open();
    m.press(key::enter);
    m.type("x");
    m.press(key::f8);  // saved: F8 again would close the file
    const std::string before = m.screen();
    const auto cursor = m.cursor();
    // The text comparison does not cover colours, so the attributes are kept as well, row by row.
    // The later loop walks the screen in the same order with its running index `i`.
    std::vector<std::uint8_t> attributes;
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) attributes.push_back(m.attr(r, c));

    m.press(key::shift_f1);
    EXPECT_EQ(m.row(1), padded("                           SYSTEM INFORMATION SCREEN"));
    m.press(key::typed('z'));  // any key leaves, and is not typed
    EXPECT_EQ(m.screen(), before);
    EXPECT_EQ(m.cursor(), cursor);
    for (int r = 0, i = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c, ++i) EXPECT_EQ(m.attr(r, c), attributes[static_cast<std::size_t>(i)]);

    // Had the page or the `z` reset the state left by the first F8, this press would save again
    // and leave the file open.
    m.press(key::f8);  // the armed confirmation survived: the file is closed
    EXPECT_EQ(m.text(1, 0, 8), "        ");
    // Typing replaces the character under the cursor, so `first` became `xirst` and the line kept
    // its length. The 12 characters are the 10 of the line and its CR LF.
    EXPECT_EQ(m.file("notes.txt").substr(0, 12), "xirst line\r\n");
}

// `what` becomes the last part of the test name, so it must be unique and made of letters, digits
// or underscores. `row3` is given without its trailing blanks.
struct ClockCase {
    const char* what;
    platform::DateTime now;
    const char* row3;
};

// No machine is held here, since the clock is an option fixed at construction and differs for each
// parameter. The test body builds its own.
class SystemInformationClock : public ::testing::TestWithParam<ClockCase> {};

TEST_P(SystemInformationClock, ShowsDateAndTime) {
    test::MachineOptions options;
    options.clock = GetParam().now;
    test::HeadlessMachine m(options);
    m.write_file("notes.txt", "a\r\n");
    m.start("notes.txt");
    m.press(key::shift_f1);
    EXPECT_EQ(m.row(3), padded(GetParam().row3));
}

// Hour 0 shows as 12 A.M., hour 12 as 12 P.M. and hour 13 as 1 P.M. Minutes keep a leading zero
// (1:07), hours and days do not. `Time:` stays at column 45 whatever the length of the date, so
// the longer Wednesday row has one blank fewer before it.
INSTANTIATE_TEST_SUITE_P(
    Clock, SystemInformationClock,
    ::testing::Values(
        ClockCase{"JustAfterMidnight", {2026, 12, 22, 2, 0, 5, 0, 0},
                  "     Date: Tuesday, Dec 22, 2026             Time: 12:05 A.M."},
        ClockCase{"HalfPastNoon", {2026, 12, 22, 2, 12, 30, 0, 0},
                  "     Date: Tuesday, Dec 22, 2026             Time: 12:30 P.M."},
        ClockCase{"OneInTheAfternoon", {2026, 12, 22, 2, 13, 7, 0, 0},
                  "     Date: Tuesday, Dec 22, 2026             Time: 1:07 P.M."},
        ClockCase{"SaturdayAsTheScreenSpellsIt", {2027, 1, 2, 6, 23, 59, 0, 0},
                  "     Date: Saterday, Jan 2, 2027             Time: 11:59 P.M."},
        ClockCase{"Wednesday", {2027, 9, 1, 3, 10, 0, 0, 0},
                  "     Date: Wednesday, Sep 1, 2027            Time: 10:00 A.M."}),
    [](const auto& param) { return std::string(param.param.what); });

class SystemInformationSmallMemory : public SystemInformation {
protected:
    // Static because it is called to make the base class argument, before the object exists.
    static test::MachineOptions small() {
        test::MachineOptions options;
        // Counted in paragraphs of 16 bytes: 20,000 * 16 = 320,000 bytes available.
        options.memory = 20000;
        return options;
    }
    SystemInformationSmallMemory() : SystemInformation(small()) {}
};

// One table block (1,538 paragraphs) and the 4 filled paragraphs of the one text block.
TEST_F(SystemInformationSmallMemory, MemoryFiguresFollowTheStoreBlocks) {
    open();
    m.press(key::shift_f1);
    EXPECT_EQ(m.row(5), padded("     Memory available .....................  320,000 bytes"));
    // The same figure as on the default machine, because it depends on the loaded text and not on
    // the memory size: (1,538 + 4) * 16 = 24,672. The unused row is the difference, 320,000 -
    // 24,672 = 295,328.
    EXPECT_EQ(m.row(6), padded("     Memory used ..........................   24,672 bytes"));
    EXPECT_EQ(m.row(7), padded("     Memory unused ........................  295,328 bytes"));
}

// The field is nine characters wide, which 1,172,224 fills completely. 999 and 1000 lie on either
// side of the first comma, 65535 and 65536 on either side of the 16-bit limit, and 100001 checks
// that zeros after a comma are kept.
TEST(ByteCount, RightAlignedWithCommas) {
    const struct {
        std::uint32_t value;
        const char* field;
    } cases[] = {
        {0, "        0"},       {999, "      999"},       {1000, "    1,000"},
        {65535, "   65,535"},   {65536, "   65,536"},    {655360, "  655,360"},
        {1172224, "1,172,224"}, {100001, "  100,001"},
    };
    for (const auto& c : cases) {
        const auto field = format_byte_count(c.value);
        EXPECT_EQ(std::string(field.begin(), field.end()), c.field) << c.value;
    }
}


TEST_F(SystemInformation, AtTheFilePromptShowsAnEmptyText) {
    // Started without a name, the editor waits at its file prompt with no text loaded, so memory
    // used and the line count are both 0.
    m.start();
    const std::string prompt = m.screen();
    m.press(key::shift_f1);
    EXPECT_EQ(m.row(1), padded("                           SYSTEM INFORMATION SCREEN"));
    EXPECT_EQ(m.row(6), padded("     Memory used ..........................        0 bytes"));
    EXPECT_EQ(m.row(20), padded("        Lines in the text   ...............  0"));
    // Enter is consumed by the page and does not answer the prompt behind it, which must come back
    // unchanged.
    m.press(key::enter);
    EXPECT_EQ(m.screen(), prompt);
}

}  // namespace
}  // namespace talvek
