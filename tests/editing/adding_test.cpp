// Adding, splitting and joining lines as a user meets them: the program started on a file, keys
// pressed, and the screen and the saved file looked at afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/messages.hpp"
#include "editor/editor.hpp"
#include "support/headless.hpp"

namespace talvek {
namespace {

namespace key = test::key;

class Adding : public ::testing::Test {
protected:
    // Takes the options so that a derived fixture can start the same tests on a machine with less
    // memory.
    explicit Adding(test::MachineOptions options = {}) : m(options) {}

    test::HeadlessMachine m;

    void open(const std::string& bytes) {
        m.write_file("notes.txt", bytes);
        m.start("notes.txt");
    }
    // Enter on the empty command field, then down to line `line` from line 1.
    void edit_line(int line) {
        m.press(key::enter);
        m.press(key::ctrl_pgup);
        if (line > 1) m.press(key::down, line - 1);
    }
    // Not a plain query: Esc goes to the command field, which also stores the edited line or drops
    // an untouched new one, and F8 then writes the file.
    std::string saved() {
        m.press(key::esc);
        m.press(key::f8);
        return m.file("notes.txt");
    }
    // The data row as it shows: the 7-cell prefix and the first `width` text cells.
    std::string row(int r, int width = 20) const { return m.text(r, 0, 7 + width); }
    // Builds what row() should return. The prefix is padded by cells and not bytes, skipping UTF-8
    // continuation bytes: "1←" has four bytes but two cells, so it gets five blanks. The prefix
    // must not be wider than 7 cells, since the subtraction is unsigned. The text is cut or padded
    // to the width by bytes, so it has to be ASCII.
    static std::string line(std::string prefix, std::string text, int width = 20) {
        std::size_t cells = 0;
        for (const unsigned char c : prefix) cells += (c & 0xC0) != 0x80;
        prefix.append(7 - cells, ' ');
        text.resize(static_cast<std::size_t>(width), ' ');
        return prefix + text;
    }
    std::string mode() const { return m.text(24, 0, 8); }
    // Shows the message on a second machine and reads it from the screen, so the tests compare
    // with the real text without repeating its wording, and the machine under test is left alone.
    static std::string message_text(Message message) {
        test::HeadlessMachine other;
        Editor shown{other.machine()};
        show_message(shown, message);
        return other.text(24, 20, 40);
    }
    std::string total() const { return m.text(0, 75, 5); }
    // Text columns count from 1 and follow the 7-cell prefix, so column 1 is screen column 7.
    platform::CursorPosition at(int row, int column) const { return {row, 6 + column}; }
    // Compares the colour of a cell in the top row with that of the row's first cell; they differ
    // once the text counts as changed.
    bool name_shows_changed() const { return m.attr(0, 11) != m.attr(0, 0); }

    static std::string numbered(int count, const std::string& word = "line") {
        std::string text;
        for (int i = 1; i <= count; ++i) text += word + std::to_string(i) + "\r\n";
        return text;
    }
};

// --- adding lines ---

TEST_F(Adding, F6InANewFileStartsTheFirstLineAndEnterOpensTheNext) {
    // The blanks before "second" decide where the third line starts, and they are saved with it
    // although only "third" was typed. The new file gets plain LF line ends, unlike the loaded CR
    // LF files in the other tests.
    m.start("new.txt");
    m.press(key::f6);
    EXPECT_EQ(mode(), "EDIT-ADD");
    EXPECT_EQ(row(2), line("1←", ""));
    EXPECT_EQ(m.row(3).substr(0, 20), "********************");
    EXPECT_EQ(total(), "1    ");
    EXPECT_EQ(m.cursor(), at(2, 1));

    m.type("first");
    m.press(key::enter);
    m.type("  second");
    m.press(key::enter);
    EXPECT_EQ(row(2), line("1", "first"));
    EXPECT_EQ(row(3), line("2", "  second"));
    EXPECT_EQ(row(4), line("3←", ""));
    EXPECT_EQ(m.cursor(), at(4, 3)) << "the new line starts under the first word above";
    m.type("third");
    m.press(key::enter);
    m.press(key::esc);  // the fourth line, never typed into, goes again
    EXPECT_EQ(total(), "3    ");
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 9}));
    m.press(key::f8);
    EXPECT_EQ(m.file("new.txt"), "first\n  second\n  third\n");
}

// "two" starts at column 5 and "words" at column 9, so F6 places the cursor at 5 and Tab at 9.
// Text typed there is stored with the 8 blanks in front of it.
TEST_F(Adding, F6InTheMiddleOpensBeforeTheCurrentLineUnderTheNearestWordAbove) {
    open("one\r\n    two words\r\n\r\nfour\r\nfive\r\n");
    edit_line(4);
    m.press(key::f6);
    EXPECT_EQ(mode(), "EDIT-ADD");
    EXPECT_EQ(row(4), line("3", ""));
    EXPECT_EQ(row(5), line("4←", ""));
    EXPECT_EQ(row(6), line("5", "four"));
    EXPECT_EQ(row(7), line("6", "five"));
    EXPECT_EQ(total(), "6    ");
    EXPECT_EQ(m.cursor(), at(5, 5)) << "the empty line is passed over: the stop is 'two'";
    EXPECT_EQ(m.text(24, 67, 5), "4    ");
    m.press(key::tab);
    EXPECT_EQ(m.cursor(), at(5, 9)) << "Tab goes to the next word start above";
    m.type("new");
    m.press(key::esc);
    EXPECT_EQ(saved(), "one\r\n    two words\r\n\r\n        new\r\nfour\r\nfive\r\n");
}

// Shift+F6 opens after the current line, where F6 opens before it. Enter stores "gamma" and goes
// on adding; Up stores "delta" too but ends the mode.
TEST_F(Adding, ShiftF6OnTheLastLineAddsAtTheEnd) {
    open("alpha\r\nbeta\r\n");
    edit_line(2);
    m.press(key::shift_f6);
    EXPECT_EQ(row(3), line("2", "beta"));
    EXPECT_EQ(row(4), line("3←", ""));
    m.type("gamma");
    m.press(key::enter);
    m.type("delta");
    m.press(key::up);  // a vertical key stores the line and ends adding
    EXPECT_EQ(mode(), "EDIT    ");
    EXPECT_EQ(row(4), line("3←", "gamma"));
    EXPECT_EQ(row(5), line("4", "delta"));
    EXPECT_EQ(saved(), "alpha\r\nbeta\r\ngamma\r\ndelta\r\n");
}

// All passes share one machine, so each drop must restore the text completely or the next count of
// 4 fails. F6 and Shift+F6 on an untouched line also only drop it; they do not open another, as
// the total of 3 shows.
TEST_F(Adding, AnUntouchedNewLineIsDroppedAndTheTextStaysUnchanged) {
    open("a\r\nb\r\nc\r\n");
    for (const platform::KeyWord leaving : {key::esc, key::down, key::up, key::f6, key::shift_f6}) {
        SCOPED_TRACE(leaving);
        m.press(key::enter);
        m.press(key::down);
        m.press(key::f6);
        ASSERT_EQ(total(), "4    ");
        m.press(leaving);
        EXPECT_EQ(total(), "3    ");
        EXPECT_FALSE(name_shows_changed());
        EXPECT_EQ(m.text(2, 7, 1) + m.text(3, 7, 1) + m.text(4, 7, 1), "abc");
        m.press(key::esc);
    }
    m.press(key::f8);
    EXPECT_EQ(m.file("notes.txt"), "a\r\nb\r\nc\r\n");
}

TEST_F(Adding, EnterKeepsAnEmptyNewLineOnlyLeavingDropsIt) {
    open("x\r\n");
    edit_line(1);
    m.press(key::shift_f6);
    m.type("abc");
    m.press(key::enter);
    m.press(key::ctrl_enter);  // any other control character acts as Enter
    EXPECT_EQ(row(5), line("4←", ""));
    m.press(key::esc);
    EXPECT_EQ(total(), "3    ");
    m.press(key::f8);
    EXPECT_EQ(m.file("notes.txt"), "x\r\nabc\r\n\r\n");
}

// F3 takes back the typing, and with it the mark that the line was touched. Esc then drops it as
// if nothing had ever been typed, and the file does not count as changed.
TEST_F(Adding, F3MakesTheNewLineUntouchedSoLeavingDropsIt) {
    open("x\r\n");
    edit_line(1);
    m.press(key::shift_f6);
    m.type("abc");
    m.press(key::f3);
    m.press(key::esc);
    EXPECT_EQ(total(), "1    ");
    EXPECT_FALSE(name_shows_changed());
}

TEST_F(Adding, OnTheLastRowTheScreenMovesUpOneLine) {
    open(numbered(40));
    edit_line(22);
    ASSERT_EQ(m.cursor().row, 23);
    m.press(key::f6);
    EXPECT_EQ(row(2), line("2", "line2"));
    EXPECT_EQ(row(22), line("22←", ""));
    EXPECT_EQ(row(23), line("23", "line22"));
    m.press(key::esc);
    EXPECT_EQ(total(), "40   ");

    edit_line(22);
    m.press(key::shift_f6);
    EXPECT_EQ(row(22), line("22", "line22"));
    EXPECT_EQ(row(23), line("23←", ""));
    m.type("new");
    m.press(key::enter);
    EXPECT_EQ(row(22), line("23", "new"));
    EXPECT_EQ(row(23), line("24←", ""));
    m.press(key::esc);  // the untouched line 24 goes again; line 23 keeps the typed text
    EXPECT_EQ(row(22), line("23", "new"));
    EXPECT_EQ(row(23), line("24←", "line23"));
    EXPECT_EQ(total(), "41   ");
}

// Right copies the character that stands above in the same column. The blank after "word" moves
// the cursor to column 15 but adds no text, so End goes back to 14, where "X" is typed. The next
// three copies come from columns 15 to 17 above, which hold "and".
TEST_F(Adding, RightAtTheEndRetypesTheLineAbove) {
    open("         word and more\r\n");
    edit_line(1);
    m.press(key::shift_f6);
    EXPECT_EQ(m.cursor(), at(3, 10));
    m.press(key::right);
    EXPECT_EQ(row(3), line("2←", "         w"));
    EXPECT_EQ(m.cursor(), at(3, 11));
    m.press(key::right, 4);  // "ord" and the blank after it, which only moves
    EXPECT_EQ(row(3), line("2←", "         word"));
    EXPECT_EQ(m.cursor(), at(3, 15));
    m.press(key::home);
    m.press(key::right);  // inside the text Right only moves
    EXPECT_EQ(row(3), line("2←", "         word"));
    m.press(key::end);
    m.type("X");
    m.press(key::right, 3);
    EXPECT_EQ(row(3), line("2←", "         wordXand"));
    m.press(key::esc);
    EXPECT_EQ(saved(), "         word and more\r\n         wordXand\r\n");
}

// Works from the command field only while it is empty: with "5" typed there, F6 is refused and no
// line is opened. The five keys in the loop are refused one after the other without ending the
// adding.
TEST_F(Adding, F6FromTheEmptyCommandFieldAndTheChecks) {
    open("a\r\nb\r\n");
    m.press(key::f6);  // the empty field: the line is opened before the current line 1
    EXPECT_EQ(mode(), "EDIT-ADD");
    EXPECT_EQ(row(2), line("1←", ""));
    EXPECT_EQ(row(3), line("2", "a"));
    for (const platform::KeyWord refused : {key::f7, key::shift_f7, key::f4, key::f5, key::shift_f4}) {
        m.press(refused);
        EXPECT_EQ(message_area(m), message_text(Message::not_while_adding));
    }
    m.press(key::esc);
    m.type("5");
    m.press(key::f6);
    EXPECT_EQ(message_area(m), message_text(Message::wrong_context));
    EXPECT_EQ(total(), "2    ");
}

TEST_F(Adding, F6InRawViewIsReadOnly) {
    // The blank after the escape is needed: a hex escape takes in all hex digits that follow, so a
    // "b" directly behind it would become part of the character.
    open(std::string("raw\x01 bytes\r\n"));
    m.press(key::f6);
    EXPECT_EQ(message_area(m), message_text(Message::read_only));
    m.press(key::f7);
    EXPECT_EQ(message_area(m), message_text(Message::read_only));
}

// --- splitting and joining ---

TEST_F(Adding, F7SplitsAtTheCursorAndTheSecondPartFollows) {
    open("hello world\r\nnext\r\n");
    edit_line(1);
    m.press(key::right, 6);
    m.press(key::f7);
    EXPECT_EQ(row(2), line("1", "hello"));
    EXPECT_EQ(row(3), line("2←", "world"));
    EXPECT_EQ(row(4), line("3", "next"));
    EXPECT_EQ(m.cursor(), at(3, 1));
    EXPECT_EQ(total(), "3    ");
    EXPECT_EQ(saved(), "hello\r\nworld\r\nnext\r\n");
}

// The cursor is behind the last character, so the second part is empty. It is still a full line
// and is saved, unlike an untouched line opened by F6.
TEST_F(Adding, F7AfterTypingAtTheEndKeepsTheTypedTextAndAddsAnEmptyLine) {
    open("abc\r\nz\r\n");
    edit_line(1);
    m.press(key::end);
    m.type("de");
    m.press(key::f7);
    EXPECT_EQ(row(2), line("1", "abcde"));
    EXPECT_EQ(row(3), line("2←", ""));
    EXPECT_EQ(saved(), "abcde\r\n\r\nz\r\n");
}

// After the insertion the cursor is on column 2, and four more steps reach the "t" in column 6.
// The split works on the edited text, not on the stored "one two".
TEST_F(Adding, F7WithChangesInsideTheLineStoresBothParts) {
    open("one two\r\n");
    edit_line(1);
    m.press(key::ins);
    m.type("X");  // "Xone two", cursor on 'o'
    m.press(key::right, 4);
    m.press(key::f7);
    EXPECT_EQ(row(2), line("1", "Xone"));
    EXPECT_EQ(row(3), line("2←", "two"));
    EXPECT_EQ(saved(), "Xone\r\ntwo\r\n");
}

// Esc leaves the data area but its column, 6, is remembered, so F7 still cuts in front of "right".
TEST_F(Adding, F7FromTheCommandFieldSplitsAtTheDataAreasColumn) {
    open("left right\r\n");
    edit_line(1);
    m.press(key::right, 5);
    m.press(key::esc);
    m.press(key::f7);
    EXPECT_EQ(row(2), line("1", "left"));
    EXPECT_EQ(row(3), line("2←", "right"));
    EXPECT_EQ(mode(), "EDIT    ");
}

// The blanks of the lower line are kept, and the cursor goes to column 4, right behind "abc",
// where the joined text begins.
TEST_F(Adding, ShiftF7JoinsToTheLineAboveWithTheLeadingBlanks) {
    open("abc\r\n  def\r\nghi\r\n");
    edit_line(2);
    m.press(key::shift_f7);
    EXPECT_EQ(row(2), line("1←", "abc  def"));
    EXPECT_EQ(row(3), line("2", "ghi"));
    EXPECT_EQ(m.cursor(), at(2, 4));
    EXPECT_EQ(total(), "2    ");
    EXPECT_EQ(saved(), "abc  def\r\nghi\r\n");
}

// The "!" is not stored yet when Shift+F7 comes, so the join has to take the working copy and not
// the store's text.
TEST_F(Adding, ShiftF7JoinsTheLineAsEdited) {
    open("abc\r\ndef\r\n");
    edit_line(2);
    m.press(key::end);
    m.type("!");
    m.press(key::shift_f7);
    EXPECT_EQ(row(2), line("1←", "abcdef!"));
    EXPECT_EQ(saved(), "abcdef!\r\n");
}

TEST_F(Adding, SplitAndJoinRefusals) {
    open(std::string(600, 'a') + "\r\n" + std::string(600, 'b') + "\r\n");
    edit_line(1);
    m.press(key::shift_f7);
    EXPECT_EQ(message_area(m), message_text(Message::no_line_above));
    m.press(key::down);
    m.type("Z");  // an unstored change that the refused join must not throw away
    m.press(key::shift_f7);
    EXPECT_EQ(message_area(m), message_text(Message::too_long));
    EXPECT_EQ(row(3, 3), line("2←", "Zbb", 3));
    EXPECT_EQ(total(), "2    ");
    EXPECT_EQ(saved(), std::string(600, 'a') + "\r\nZ" + std::string(599, 'b') + "\r\n");
}

// A new file has no lines, so both keys report the end of the data. Shift+F7 does not get as far
// as the message about a missing line above.
TEST_F(Adding, SplitAndJoinNeedLines) {
    m.start("new.txt");
    m.press(key::f7);
    EXPECT_EQ(message_area(m), message_text(Message::end_of_data));
    m.press(key::shift_f7);
    EXPECT_EQ(message_area(m), message_text(Message::end_of_data));
}

// --- the limits of the store ---

// Memory for the line table and one full text block, and a little that is too small for another.
class AddingWithLittleMemory : public Adding {
protected:
    static test::MachineOptions little() {
        test::MachineOptions options;
        options.memory = 4064 + 1538 + 100;
        return options;
    }
    AddingWithLittleMemory() : Adding(little()) {}
    // Lines of 100 characters take 104 bytes each in the text block (65,008 bytes, new lines
    // start below 63,978).
    static std::string long_lines(int count) {
        // The number is part of the 100 characters, so all lines have the same length but can be
        // told apart. In the file each takes 102 bytes with its CR LF.
        std::string text;
        for (int i = 0; i < count; ++i) {
            const std::string number = std::to_string(i + 1);
            text += number + std::string(100 - number.size(), 'x') + "\r\n";
        }
        return text;
    }
};

// 615 lines take 63,960 bytes, just below 63,978, so one more may be opened. Only 1,048 bytes are
// left up to 65,008, and the typed text needs 1,200, so the failure comes when Enter stores it.
// The line is lost, adding ends and the loaded lines stay.
TEST_F(AddingWithLittleMemory, ANewLineThatFindsNoRoomEndsAddingAndKeepsTheText) {
    const std::string text = long_lines(615);
    open(text);
    edit_line(1);
    m.press(key::shift_f6);
    // 600 characters 82h take two bytes each: more than is left in the block.
    m.press(platform::key_word(0, 0x82), 600);
    m.press(key::enter);
    EXPECT_EQ(message_area(m), message_text(Message::adding_memory_limit));
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 9})) << "back in the command field";
    EXPECT_EQ(total(), "615  ");
    m.press(key::f6);
    EXPECT_EQ(message_area(m), message_text(Message::memory_full));
    m.press(key::f8);
    EXPECT_TRUE(m.file("notes.txt") == text) << "nothing but the dropped line was changed";
}

// One line more than above makes 64,064 bytes, past the 63,978 where a new line may start. The
// refusal therefore comes before anything is opened, and the cursor and mode stay as they were.
TEST_F(AddingWithLittleMemory, NoLineIsOpenedWhenTheTextBlockIsFull) {
    open(long_lines(616));
    edit_line(3);
    m.press(key::shift_f6);
    EXPECT_EQ(message_area(m), message_text(Message::memory_full));
    EXPECT_EQ(total(), "616  ");
    EXPECT_EQ(mode(), "EDIT    ");
    EXPECT_EQ(m.text(24, 67, 5), "3    ") << "the cursor stays on its line";
    EXPECT_EQ(m.cursor().row, 4);
}

// "Q" overwrites the "3" and is not stored yet when F7 is pressed in column 50. As the second part
// finds no room, the first must not be stored shortened either, or half the line would be lost.
TEST_F(AddingWithLittleMemory, ASplitThatFindsNoRoomKeepsTheWholeLine) {
    const std::string text = long_lines(616);
    open(text);
    edit_line(3);
    m.type("Q");  // an unstored change on the line being split
    m.press(key::right, 48);
    m.press(key::f7);
    EXPECT_EQ(message_area(m), message_text(Message::adding_memory_limit));
    EXPECT_EQ(total(), "616  ");
    EXPECT_EQ(row(4, 8), line("3←", "Qxxxxxxx", 8));
    EXPECT_EQ(row(5, 8), line("4", "4xxxxxxx", 8));
    std::string expected = text;
    expected[2 * 102] = 'Q';
    EXPECT_TRUE(saved() == expected) << "the line keeps all of its text, the change included";
}

// A join writes a longer line, which needs room as a new one does. It is refused before either
// line is touched, so the text does not even count as changed.
TEST_F(AddingWithLittleMemory, AJoinThatFindsNoRoomChangesNothing) {
    const std::string text = long_lines(616);
    open(text);
    edit_line(3);
    m.press(key::shift_f7);
    EXPECT_EQ(message_area(m), message_text(Message::memory_full));
    EXPECT_EQ(total(), "616  ");
    EXPECT_EQ(row(3, 8), line("2", "2xxxxxxx", 8));
    EXPECT_EQ(row(4, 8), line("3←", "3xxxxxxx", 8));
    EXPECT_FALSE(name_shows_changed());
    EXPECT_TRUE(saved() == text) << "no changes: nothing to save";
}

TEST_F(Adding, TheTableHoldsSixtyThousandAndOneLines) {
    const std::string text = numbered(60000, "");
    open(text);
    edit_line(1);
    m.press(key::f6);  // the 60,001st entry
    m.type("new");
    m.press(key::enter);  // stored; the next line finds the table full
    EXPECT_EQ(message_area(m), message_text(Message::adding_line_limit));
    EXPECT_EQ(mode(), "EDIT    ");
    EXPECT_EQ(total(), "60001");
    EXPECT_EQ(row(2), line("1←", "new"));
    EXPECT_EQ(row(3), line("2", "1"));
    m.press(key::shift_f6);
    EXPECT_EQ(message_area(m), message_text(Message::adding_line_limit));
    m.press(key::f7);
    EXPECT_EQ(message_area(m), message_text(Message::adding_line_limit));
    // Compared inside EXPECT_TRUE, so a failure does not print two texts of 60,000 lines.
    EXPECT_TRUE(saved() == "new\r\n" + text);
}

}  // namespace
}  // namespace talvek

namespace talvek {
namespace {

// F8 stores the line being edited as leaving it would, but the line is not left: an empty new
// line opened after it and kept by Enter is kept, as it is without the F8.
TEST(AddingAfterASave, EnterKeepsAnEmptyNewLineAfterF8AsWithoutIt) {
    // Each pass has its own machine and presses the same keys except for the early F8, so both
    // must save the same file: "x", the empty line kept by Enter, and "y".
    for (const bool saved_first : {false, true}) {
        SCOPED_TRACE(saved_first ? "F8 first" : "no F8");
        test::HeadlessMachine m;
        m.write_file("notes.txt", "x\ny\n");
        m.start("notes.txt");
        m.press(test::key::enter);
        if (saved_first) m.press(test::key::f8);
        m.press(test::key::shift_f6);
        m.press(test::key::enter);  // the empty new line stays; the next one opens
        m.press(test::key::esc);    // leaving drops the untouched next one
        m.press(test::key::f8);
        EXPECT_EQ(m.file("notes.txt"), "x\n\ny\n");
    }
}

}  // namespace
}  // namespace talvek
