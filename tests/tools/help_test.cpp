// The help as a user meets it: F1 over an open file, the menu, its pages, and the way back to
// the editor screen; F1 at the file prompt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/messages.hpp"
#include "editor/editor.hpp"
#include "support/headless.hpp"
#include "support/screen_snapshot.hpp"
#include "tools/help.hpp"

namespace talvek {
namespace {

namespace key = test::key;
using platform::KeyWord;

constexpr std::uint8_t normal = 0x1B;     // the colours of the default settings
constexpr std::uint8_t highlight = 0x4F;

// Gives exactly the wanted width, as resize also cuts longer text. Screen rows are read with their
// trailing blanks, so expected rows need the same length.
std::string padded(std::string text, std::size_t width = 80) {
    text.resize(width, ' ');
    return text;
}

using test::expect_same;
using Seen = test::ScreenSnapshot;
constexpr auto seen = test::snapshot;

// Each test gets its own machine. Several tests take a snapshot, go through the help and compare
// with a second snapshot, so the editor state they set up has to be complete before the first one.
class Help : public ::testing::Test {
protected:
    test::HeadlessMachine m;

    void open() {
        m.write_file("notes.txt", "first line\r\nsecond line\r\nthird line\r\n");
        m.start("notes.txt");
    }
    bool menu_shown() const { return m.text(1, 31, 16) == "TALVEK HELP MENU"; }
    // Draws the message on a second machine and reads it back from columns 20 to 59 of row 24. The
    // tests thus compare with the text as it is really shown, and a change of wording does not
    // break them.
    static std::string message_text(Message message) {
        test::HeadlessMachine other;
        Editor shown{other.machine()};
        show_message(shown, message);
        return other.text(24, 20, 40);
    }
};

// The whole menu as it stands on the screen.
const std::vector<std::string> menu_screen = {
    padded(""),
    padded("                               TALVEK HELP MENU"),
    padded(""),
    padded("           Press the key of a page, or F1 to go back to the text"),
    padded(""),
    padded("                            F1        Back to the text"),
    padded("                            F2        The screen"),
    padded("                            F3        Moving the cursor"),
    padded("                            F4        Typing and changing a line"),
    padded("                            F5        Whole lines"),
    padded("                            F6        The command field"),
    padded("                            F7        Ranges: d, m and c"),
    padded("                            F8        Finding text"),
    padded(""),
    padded("                            More pages, with the Shift key:"),
    padded(""),
    padded("                            Shift+F1  Changing text"),
    padded("                            Shift+F2  Inserting files, change marks"),
    padded("                            Shift+F3  Saving and quitting"),
    padded("                            Shift+F4  Printing"),
    padded("                            Shift+F5  Opening files, the file list"),
    padded("                            Shift+F6  Calculator and other tools"),
    padded("                            Shift+F7  Settings and profiles"),
    padded("                            Shift+F8  Keys in a terminal"),
    padded(""),
};

// All 25 rows are compared at full width, so any text of the open file showing through makes the
// test fail.
TEST_F(Help, F1ShowsTheMenuOverTheWholeScreenWithTheCursorHidden) {
    open();
    m.press(key::f1);
    for (int r = 0; r < 25; ++r) EXPECT_EQ(m.row(r), menu_screen[static_cast<std::size_t>(r)]) << "row " << r;
    EXPECT_EQ(m.attr(1, 31), highlight) << "title";
    EXPECT_EQ(m.attr(14, 28), highlight) << "heading";
    EXPECT_EQ(m.attr(3, 11), normal) << "prompt";
    EXPECT_EQ(m.attr(5, 28), normal) << "entries";
    EXPECT_EQ(m.attr(23, 28), normal);
    EXPECT_EQ(m.attr(0, 0), normal) << "the rest is cleared in the normal colour";
    EXPECT_FALSE(m.video().cursor_visible());
}

struct PageKey {
    KeyWord key;
    const char* title;
};

// One line for each page listed in the menu: seven on F2 to F8 and eight on Shift+F1 to Shift+F8.
// A new page needs a line here, in menu_screen and in the key checks below.
const PageKey page_keys[] = {
    {key::f2, "THE SCREEN"},
    {key::f3, "MOVING THE CURSOR"},
    {key::f4, "TYPING AND CHANGING A LINE"},
    {key::f5, "WHOLE LINES"},
    {key::f6, "THE COMMAND FIELD"},
    {key::f7, "RANGES: d, m AND c"},
    {key::f8, "FINDING TEXT"},
    {key::shift_f1, "CHANGING TEXT"},
    {key::shift_f2, "INSERTING FILES AND CHANGE MARKS"},
    {key::shift_f3, "SAVING AND QUITTING"},
    {key::shift_f4, "PRINTING"},
    {key::shift_f5, "OPENING FILES"},
    {key::shift_f6, "CALCULATOR AND OTHER TOOLS"},
    {key::shift_f7, "SETTINGS AND PROFILES"},
    {key::shift_f8, "KEYS IN A TERMINAL"},
};

// A row of blanks gives an empty string: the first erase removes everything, and the second then
// starts at 0 because npos + 1 wraps around. The check of row 3 relies on this.
std::string trimmed(std::string text) {
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

TEST_F(Help, EveryPageKeyShowsItsPageWithTheFooterAndAnyKeyReturnsToTheMenu) {
    open();
    m.press(key::f1);
    // Taken once before the loop and compared once after it, so a single alarm from any page key
    // or leaving key fails the test.
    const int alarms = m.alarms();
    for (const auto& page : page_keys) {
        SCOPED_TRACE(page.title);
        m.press(page.key);
        EXPECT_EQ(trimmed(m.row(1)), page.title);
        // The column is looked up in the row itself, so the check holds wherever a title begins.
        EXPECT_EQ(m.attr(1, static_cast<int>(m.row(1).find_first_not_of(' '))), highlight);
        EXPECT_EQ(m.row(23), padded("                   Press any key to leave this page"));
        EXPECT_EQ(m.attr(23, 19), highlight);
        EXPECT_NE(trimmed(m.row(3)), "") << "the text starts on row 3";
        EXPECT_EQ(m.row(0), padded("")) << "the screen was cleared";
        EXPECT_FALSE(m.video().cursor_visible());
        m.type("x");
        EXPECT_TRUE(menu_shown());
    }
    EXPECT_EQ(m.alarms(), alarms) << "page keys and the key that leaves a page are not wrong keys";
}

// Pages count from 0. F2 to F8 give 0 to 6 and Shift+F1 carries on at 7, so Shift+F8 is 14. F1 has
// no page of its own, because in the menu it leads back to the text.
TEST_F(Help, PageKeysFollowTheirScanCodes) {
    EXPECT_EQ(help_page_for_key(key::f1), std::nullopt);
    EXPECT_EQ(help_page_for_key(key::f2), 0);
    EXPECT_EQ(help_page_for_key(key::f8), 6);
    EXPECT_EQ(help_page_for_key(key::f9), std::nullopt);
    EXPECT_EQ(help_page_for_key(key::shift_f1), 7);
    EXPECT_EQ(help_page_for_key(key::shift_f8), 14);
    EXPECT_EQ(help_page_for_key(key::shift_f9), std::nullopt);
    // 0x3C is the scan code of F2, here combined with a character. Looking at the scan code alone
    // would wrongly give page 0.
    EXPECT_EQ(help_page_for_key(platform::key_word(0x3C, '<')), std::nullopt) << "a character key is no page key";
}

// On a page F1 counts as any other key, and so does ESC, though ESC in the menu is a wrong key.
TEST_F(Help, F1OnAPageReturnsToTheMenuNotToTheText) {
    open();
    m.press(key::f1);
    m.press(key::f4);
    m.press(key::f1);
    EXPECT_TRUE(menu_shown());
    m.press(key::shift_f6);
    m.press(key::esc);
    EXPECT_TRUE(menu_shown());
}

TEST_F(Help, AWrongKeySoundsTheAlarmAndHighlightsThePromptWithoutRedrawingTheMenu) {
    open();
    // ESC is in the list on purpose: it does not leave the help menu, only F1 does.
    const KeyWord wrong_keys[] = {key::esc,       key::enter, key::typed('a'), key::f9, key::f10, key::shift_f9,
                                  key::shift_f10, key::f11,   key::f12,        key::up, key::ctrl_f1};
    m.press(key::f1);
    for (const KeyWord wrong : wrong_keys) {
        SCOPED_TRACE(wrong);
        const int alarms = m.alarms();
        // Column 0 of row 10 is blank in the menu, so the mark disappears if anything draws the
        // menu again.
        m.video().put(10, 0, '#', normal);  // a redrawn menu would blank this cell
        m.press(wrong);
        EXPECT_EQ(m.alarms(), alarms + 1);
        EXPECT_EQ(m.text(3, 11, 53), "Press the key of a page, or F1 to go back to the text");
        // The prompt has 53 characters, columns 11 to 63. Once highlighted by the first wrong key
        // it has to stay so through the rest.
        for (int c = 11; c < 64; ++c) EXPECT_EQ(m.attr(3, c), highlight) << "column " << c;
        EXPECT_EQ(m.character(10, 0), '#');
        EXPECT_TRUE(menu_shown());
    }
    // Going through a page draws the menu afresh, which removes both the highlight and the mark.
    m.press(key::f2);
    m.press(key::f1);  // back to the menu, drawn again
    EXPECT_EQ(m.attr(3, 11), normal);
    EXPECT_EQ(m.character(10, 0), ' ');
}

// The snapshot is taken with changed text, the cursor at the end of the second line and insert
// mode on, and a page is visited before leaving, so the restore is tested after more than one full
// redraw.
TEST_F(Help, LeavingPutsBackTheEditorScreenTheCursorAndItsInsertShape) {
    open();
    m.press(key::enter);  // into the text
    m.press(key::down);
    m.press(key::end);
    m.type("!");
    m.press(key::ins);
    const Seen before = seen(m);
    ASSERT_TRUE(before.block_cursor);
    m.press(key::f1);
    EXPECT_FALSE(m.video().block_cursor()) << "the help shows the ordinary cursor shape";
    m.press(key::shift_f3);
    m.press(key::enter);
    m.press(key::f1);
    expect_same(before, seen(m));
    m.type("?");
    // The "?" lands directly behind the "!" typed before the help, which shows that the editor's
    // own cursor position was kept and not just the picture.
    EXPECT_EQ(m.text(3, 7, 14), "second line!? ") << "still editing the same line, inserting";
}

// The F1 that opens the help and the F1 that closes it must not count as the key that blanks a
// message. The first key after the help does that.
TEST_F(Help, AMessageShownBeforeHelpIsStillThereAndTheNextKeyBlanksIt) {
    open();
    m.press(key::f11);  // the unassigned-key message
    const std::string message = message_area(m);
    ASSERT_EQ(message, message_text(Message::unassigned_key));
    const Seen before = seen(m);
    m.press(key::f1);
    m.press(key::f1);
    expect_same(before, seen(m));
    m.press(key::left);  // acknowledges the message, as it would have without help
    EXPECT_EQ(message_area(m), padded("", 40));
}

// The first F8 only arms the closing and the next one carries it out. None of the four keys
// pressed in between may cancel that, although F5 and F6 have other meanings outside the help.
TEST_F(Help, AnEndConfirmationArmedBeforeHelpStillCloses) {
    open();
    m.press(key::f8);  // nothing to save: the next F8 closes
    ASSERT_EQ(message_area(m), message_text(Message::no_changes));
    m.press(key::f1);
    m.press(key::f5);
    m.press(key::f6);
    m.press(key::f1);
    m.press(key::f8);
    EXPECT_EQ(m.text(0, 0, 8), " TALVEK ") << "the file was closed: the file prompt shows";
    EXPECT_FALSE(m.ended());
}

// The cursor is still in the command field here. The snapshot covers the whole screen, and the
// text check repeats the point that matters: "ff abc" stands unchanged from column 9.
TEST_F(Help, F1InTheCommandFieldKeepsTheTypedCommand) {
    open();
    m.type("ff abc");
    const Seen before = seen(m);
    m.press(key::f1);
    EXPECT_TRUE(menu_shown());
    m.press(key::f1);
    expect_same(before, seen(m));
    EXPECT_EQ(m.text(1, 9, 7), "ff abc ");
}

// At the file prompt F1 does not open the menu; it repairs the instructions in place. Two
// snapshots are needed: one of the clean prompt for the redrawn rows and one with "NOTE" typed for
// the row that must stay.
TEST_F(Help, F1AtTheFilePromptDrawsTheInstructionsAgainAndKeepsTheTypedName) {
    m.start();
    const Seen prompt = seen(m);
    m.type("NOTE");
    const Seen typed = seen(m);
    // Spoil the title row, the panel, the field row and the message row.
    m.video().put(0, 5, '#', normal);
    m.video().put(9, 10, '#', highlight);
    m.video().put(23, 79, '#', highlight);
    m.video().put(24, 30, 'M', highlight);
    const int alarms = m.alarms();
    m.press(key::f1);
    // Rows 1 and 24 are left out because they are not drawn again; the checks below cover them.
    for (int r : {0, 2, 3, 4, 9, 16, 22, 23}) EXPECT_EQ(m.row(r), prompt.rows[static_cast<std::size_t>(r)]) << "row " << r;
    EXPECT_EQ(m.attr(0, 5), highlight);
    EXPECT_EQ(m.attr(9, 10), normal);
    EXPECT_EQ(m.row(1), typed.rows[1]) << "the name being typed stays";
    EXPECT_EQ(m.character(24, 30), 'M') << "the message row stays";
    EXPECT_EQ(m.cursor(), typed.cursor);
    EXPECT_EQ(m.alarms(), alarms);
    m.type("S.TXT");
    m.press(key::enter);
    // "NOTE" and "S.TXT" join to NOTES.TXT, so F1 kept the typed characters in the field itself
    // and not only on the screen.
    EXPECT_EQ(m.text(0, 11, 14), "C:\\NOTES.TXT  ") << "the name typed before and after F1 was opened";
}

}  // namespace
}  // namespace talvek
