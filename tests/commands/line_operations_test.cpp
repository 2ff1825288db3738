// The line operations as the user meets them: the program started on a file, a range marked
// and a command given (or a whole-line key pressed), and the screen and the saved file looked
// at afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/headless.hpp"

namespace talvek {
namespace {

namespace key = test::key;

std::string numbered_lines(int count, const std::string& word = "line ") {
    std::string text;
    for (int i = 1; i <= count; ++i) text += word + std::to_string(i) + "\r\n";
    return text;
}

// The saved form of the given lines.
// The file's form: its lines end with CR LF, and it had no closing Ctrl-Z.
std::string saved(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

// GoogleTest builds a new fixture for each test, so the tests share no machine, file or screen.
// Call open before the helpers that read the screen or type. On an unscrolled screen, line n of
// the text stands on row n + 1, with its mark letter in column 1 and its text from column 7.
class LineOperations : public testing::Test {
protected:
    // The default argument makes this the default constructor that TEST_F needs, while a derived
    // fixture can still pass a machine with other limits.
    explicit LineOperations(test::MachineOptions options = {}) : m(options) {}

    // The file is written before the program starts, so that it is there to be loaded. The bytes
    // go in unaltered: the caller supplies the line ends.
    void open(const std::string& bytes) {
        m.write_file("notes.txt", bytes);
        m.start("notes.txt");
    }
    // The keys go to wherever the cursor stands, so the command field has to be active and empty.
    // Tests that worked in the data area press Esc first.
    void command(std::string_view text) {
        m.type(text);
        m.press(key::enter);
    }
    // A line number given as a command makes that line current and leaves the field empty with the
    // cursor in it, so the next command can be typed at once.
    void go_to(int line) { command(std::to_string(line)); }

    // The text of the data rows, as many as asked for, from row 2 on.
    std::vector<std::string> rows_text(int count) const {
        // Text beyond 20 columns is cut off. For a blank row find_last_not_of gives npos, and npos
        // + 1 wraps to 0, so the whole string is erased and the row reads as "". Blanks at the end
        // of a line cannot be told from padding.
        std::vector<std::string> texts;
        for (int r = 2; r < 2 + count; ++r) {
            std::string text = m.text(r, 7, 20);
            text.erase(text.find_last_not_of(' ') + 1);
            texts.push_back(text);
        }
        return texts;
    }
    // The message row's characters around its centre, without the blanks at either end.
    std::string message() const {
        // Columns 20 to 59 lie between the command's name at the left and the status from column
        // 60 on. A centred message of up to 40 characters fits whole; a longer one would be cut at
        // both ends. A blank row gives "".
        std::string text = m.text(24, 20, 40);
        text.erase(0, text.find_first_not_of(' '));
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    // Where a message of this length starts: centred on the row.
    static int centred_column(std::string_view text) { return (80 - static_cast<int>(text.size())) / 2; }
    // Columns 9 to 79 follow the "COMMAND:" label. Trailing blanks are dropped, so this cannot
    // show whether a blank was typed after the last word.
    std::string field() const {
        std::string text = m.text(1, 9, 71);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    // The padding is kept on purpose: "TOTAL LINES: 7" comes back with four blanks after it, so a
    // digit left over from a longer number such as 10 would fail the comparison.
    std::string total_field() const { return m.text(0, 62, 18); }
    // Column 11 is the first character of the file name, right after "FILE NAME: ". An unchanged
    // text shows the name in the same attribute as that label, so a difference means changed.
    bool name_shows_changed() const { return m.attr(0, 11) != m.attr(0, 0); }
    // The label's own attribute serves as the reference for highlighted text, which keeps colour
    // values out of the tests.
    std::uint8_t highlight() const { return m.attr(0, 0); }
    // F8 writes nothing when there are no changes, so the bytes returned are then those already in
    // the file. While the file list is open F8 leaves the list instead, so this must not be called
    // there.
    std::string save_and_read() {
        m.press(key::f8);
        return m.file("notes.txt");
    }

    test::HeadlessMachine m;
};

// --- d ---

TEST_F(LineOperations, DMarkedWithDownDeletesTheRangeAndShowsTheCountCentred) {
    open(numbered_lines(10));
    go_to(3);
    m.type("d");
    m.press(key::down, 2);
    EXPECT_EQ(m.character(4, 1), 'd');  // line 3 marked
    EXPECT_EQ(m.text(24, 0, 8), "DELETE  ");
    m.press(key::enter);
    EXPECT_EQ(rows_text(6), (std::vector<std::string>{"line 1", "line 2", "line 6", "line 7", "line 8", "line 9"}));
    // The text is read at its exact column, (80 - 16) / 2 = 32, because message() trims the blanks
    // and could not show that it is centred.
    EXPECT_EQ(m.text(24, centred_column("Lines deleted: 3"), 16), "Lines deleted: 3");
    EXPECT_EQ(total_field(), "TOTAL LINES: 7    ");
    EXPECT_EQ(m.text(24, 65, 7), "L 3    ") << "the line that followed the range is current";
    EXPECT_EQ(field(), "");
    EXPECT_EQ(m.text(24, 0, 8), "        ");
    EXPECT_NE(m.character(4, 1), 'd') << "the range is forgotten";
    EXPECT_TRUE(name_shows_changed());
    EXPECT_EQ(save_and_read(), saved({"line 1", "line 2", "line 6", "line 7", "line 8", "line 9", "line 10"}));
}

TEST_F(LineOperations, DeletingTheLastLinesLeavesTheNewLastLineCurrentAndDeletingAllEmptiesTheText) {
    open(numbered_lines(5));
    go_to(4);
    m.type("d");
    m.press(key::down);
    m.press(key::enter);
    EXPECT_EQ(total_field(), "TOTAL LINES: 3    ");
    EXPECT_EQ(m.text(24, 65, 7), "L 3    ");
    go_to(1);
    m.type("d");
    m.press(key::ctrl_pgdn);
    m.press(key::enter);
    EXPECT_EQ(total_field(), "TOTAL LINES: 0    ");
    EXPECT_EQ(m.text(24, 65, 7), "L 0    ");
    EXPECT_EQ(message(), "Lines deleted: 3");
    EXPECT_EQ(save_and_read(), "");
}

// --- m ---

TEST_F(LineOperations, MWithTargetAMovesTheRangeDownAfterTheChosenLine) {
    open(numbered_lines(8));
    m.type("m");
    m.press(key::down);  // lines 1 and 2
    m.type("a");  // the cursor already stands one past the word
    m.press(key::down, 3);  // the range stays; the cursor chooses line 5
    EXPECT_EQ(m.character(2, 1), 'm');
    EXPECT_EQ(m.character(3, 1), 'm');
    EXPECT_NE(m.character(6, 1), 'm');
    m.press(key::enter);
    EXPECT_EQ(rows_text(7),
              (std::vector<std::string>{"line 3", "line 4", "line 5", "line 1", "line 2", "line 6", "line 7"}));
    EXPECT_EQ(message(), "Lines moved: 2");
    EXPECT_EQ(m.text(24, 65, 7), "L 4    ");
    EXPECT_EQ(field(), "");
    EXPECT_EQ(save_and_read(),
              saved({"line 3", "line 4", "line 5", "line 1", "line 2", "line 6", "line 7", "line 8"}));
}

TEST_F(LineOperations, MWithTargetBMovesTheRangeUpBeforeTheChosenLine) {
    open(numbered_lines(12));
    go_to(10);
    m.type("m");
    m.press(key::down);  // lines 10 and 11
    m.type("b");
    m.press(key::up, 8);  // line 3
    m.press(key::enter);
    EXPECT_EQ(rows_text(6), (std::vector<std::string>{"line 1", "line 2", "line 10", "line 11", "line 3", "line 4"}));
    EXPECT_EQ(m.text(24, 65, 7), "L 3    ");
    EXPECT_EQ(m.text(13, 7, 7), "line 12");
}

TEST_F(LineOperations, MovingIntoItsOwnRangeIsRefusedAndKeepsTheCommand) {
    struct Case {
        const char* target;
        int moves_up;  // from the last line of the range (line 3)
    };
    // After line 3, after line 2, after line 1 (right above); before line 3, before line 2.
    for (const Case c : {Case{"a", 0}, Case{"a", 1}, Case{"a", 2}, Case{"b", 0}, Case{"b", 1}}) {
        SCOPED_TRACE(std::string(c.target) + " up " + std::to_string(c.moves_up));
        // A refusal leaves the command in its field, so each case gets a machine of its own
        // instead of typing after the previous one's text.
        test::HeadlessMachine machine;
        machine.write_file("notes.txt", numbered_lines(6));
        machine.start("notes.txt");
        machine.type("2");
        machine.press(key::enter);
        machine.type("m");
        machine.press(key::down);  // lines 2 and 3
        machine.type(c.target);
        machine.press(key::up, c.moves_up);
        // The alarm count runs on from the start of the machine, so it is read just before the key
        // under test and compared as a difference.
        const int alarms = machine.alarms();
        machine.press(key::enter);
        EXPECT_NE(machine.text(24, 20, 40).find("Cannot move lines into themselves"), std::string::npos);
        EXPECT_EQ(machine.alarms(), alarms + 1);
        // A blank stands between the command and its target although none was typed: once Down has
        // marked a range, the cursor waits one place past the word.
        EXPECT_EQ(machine.text(1, 9, 3), std::string("m ") + c.target);
        for (int line = 1; line <= 6; ++line)
            EXPECT_EQ(machine.text(1 + line, 7, 6), "line " + std::to_string(line));
    }
}

// --- c ---

TEST_F(LineOperations, CWithTargetACopiesIntoTheMiddle) {
    open(numbered_lines(8));
    m.type("c");
    m.press(key::down);
    m.type("a");  // the cursor already stands one past the word
    m.press(key::down, 3);  // after line 5
    m.press(key::enter);
    EXPECT_EQ(rows_text(8), (std::vector<std::string>{"line 1", "line 2", "line 3", "line 4", "line 5", "line 1",
                                                      "line 2", "line 6"}));
    EXPECT_EQ(message(), "Lines copied: 2");
    EXPECT_EQ(total_field(), "TOTAL LINES: 10   ");
    EXPECT_EQ(m.text(24, 65, 7), "L 6    ");
    EXPECT_EQ(field(), "");
}

TEST_F(LineOperations, CWithTargetAOnTheLastLineAppendsTheCopyAtTheEnd) {
    open(numbered_lines(4));
    m.type("c");
    m.press(key::down);
    m.type("a");  // the cursor already stands one past the word
    m.press(key::ctrl_pgdn);
    m.press(key::enter);
    EXPECT_EQ(save_and_read(), saved({"line 1", "line 2", "line 3", "line 4", "line 1", "line 2"}));
}

TEST_F(LineOperations, CWithTargetAOnTheLastLineOfTheRangeDuplicatesItBelowItself) {
    open(numbered_lines(4));
    m.type("c");
    m.press(key::down);
    m.type("a");  // the cursor already stands one past the word
    m.press(key::enter);
    EXPECT_EQ(save_and_read(), saved({"line 1", "line 2", "line 1", "line 2", "line 3", "line 4"}));
}

TEST_F(LineOperations, CopyingIntoItsOwnRangeIsRefused) {
    open(numbered_lines(6));
    m.type("c");
    m.press(key::down, 2);  // lines 1 to 3
    m.type("a");  // the cursor already stands one past the word
    m.press(key::up);  // after line 2: inside
    m.press(key::enter);
    EXPECT_NE(m.text(24, 20, 40).find("Cannot copy lines into themselves"), std::string::npos);
    EXPECT_EQ(field(), "c a");
    EXPECT_EQ(total_field(), "TOTAL LINES: 6    ");
}

TEST_F(LineOperations, KeypadEnterCopiesAboveAndKeepsTheRangeForTheNextCopy) {
    open(numbered_lines(6));
    go_to(3);
    m.type("c");
    m.press(key::down);  // lines 3 and 4
    m.type("b");
    m.press(key::up);  // before line 3: right above the range
    m.press(key::keypad_enter);
    EXPECT_EQ(message(), "Lines copied: 2");
    EXPECT_EQ(field(), "c b");
    EXPECT_EQ(rows_text(6), (std::vector<std::string>{"line 1", "line 2", "line 3", "line 4", "line 3", "line 4"}));
    // The range moved down with its lines: the marks stand on lines 5 and 6.
    EXPECT_EQ(m.character(6, 1), 'c');
    EXPECT_EQ(m.character(7, 1), 'c');
    EXPECT_NE(m.character(4, 1), 'c');
    // Again, before line 1; main Enter ends the repeat.
    m.press(key::up, 2);
    m.press(key::enter);
    EXPECT_EQ(field(), "");
    EXPECT_EQ(save_and_read(), saved({"line 3", "line 4", "line 1", "line 2", "line 3", "line 4", "line 3", "line 4",
                                      "line 5", "line 6"}));
}

// --- the whole-line keys ---

TEST_F(LineOperations, F4TwiceThenShiftF4TwiceGivesTheTextBackInOrder) {
    open(numbered_lines(5));
    go_to(2);
    m.press(key::enter);  // into the data area
    m.press(key::f4);
    EXPECT_EQ(message(), "Lines deleted: 1");
    m.press(key::f4);
    EXPECT_EQ(rows_text(3), (std::vector<std::string>{"line 1", "line 4", "line 5"}));
    EXPECT_TRUE(name_shows_changed());
    m.press(key::shift_f4);
    EXPECT_EQ(message(), "Lines restored: 1");
    EXPECT_EQ(rows_text(4), (std::vector<std::string>{"line 1", "line 3", "line 4", "line 5"}));
    m.press(key::shift_f4);
    EXPECT_EQ(rows_text(5), (std::vector<std::string>{"line 1", "line 2", "line 3", "line 4", "line 5"}));
    EXPECT_EQ(m.text(24, 65, 7), "L 2    ");
    EXPECT_FALSE(name_shows_changed()) << "every deletion since the last save is undone";
    const int alarms = m.alarms();
    m.press(key::shift_f4);
    EXPECT_NE(m.text(24, 20, 40).find("Nothing to restore"), std::string::npos);
    EXPECT_EQ(m.alarms(), alarms + 1);
}

TEST_F(LineOperations, RestoringADeletionMadeBeforeTheSaveMarksTheTextChanged) {
    open(numbered_lines(5));
    m.press(key::enter);
    m.press(key::f4);  // line 1
    m.press(key::f8);
    EXPECT_FALSE(name_shows_changed());
    m.press(key::f4);  // line 2
    m.press(key::shift_f4);
    EXPECT_FALSE(name_shows_changed()) << "the deletion after the save is undone";
    m.press(key::shift_f4);
    EXPECT_TRUE(name_shows_changed()) << "line 1 was deleted in the saved file";
    EXPECT_EQ(save_and_read(), numbered_lines(5));
}

TEST_F(LineOperations, TwentyOneDeletionsKeepOnlyTheNewestTwentyForRestoring) {
    open(numbered_lines(30));
    m.press(key::enter);
    m.press(key::f4, 21);  // lines 1 to 21, one at a time
    EXPECT_EQ(total_field(), "TOTAL LINES: 9    ");
    m.press(key::shift_f4, 20);
    EXPECT_EQ(message(), "Lines restored: 1");
    m.press(key::shift_f4);
    EXPECT_NE(m.text(24, 20, 40).find("Nothing to restore"), std::string::npos);
    std::vector<std::string> lines;
    for (int i = 2; i <= 30; ++i) lines.push_back("line " + std::to_string(i));
    EXPECT_EQ(save_and_read(), saved(lines));
}

TEST_F(LineOperations, F4OnTheOnlyLineReturnsToTheFieldAndShiftF4BringsItBack) {
    open("only\r\n");
    m.press(key::enter);
    m.press(key::f4);
    EXPECT_EQ(message(), "Lines deleted: 1");
    EXPECT_EQ(total_field(), "TOTAL LINES: 0    ");
    EXPECT_EQ(m.cursor().row, 1) << "the command field takes over";
    // The cursor is in the command field now, but the field is empty, so the whole-line key still
    // works from there.
    m.press(key::shift_f4);
    EXPECT_EQ(message(), "Lines restored: 1");
    EXPECT_EQ(m.text(2, 7, 4), "only");
    EXPECT_EQ(total_field(), "TOTAL LINES: 1    ");
}

TEST_F(LineOperations, WholeLineKeysAreRefusedWhileTheFieldHoldsText) {
    open(numbered_lines(3));
    // One character in the field is enough to block the key, whether or not it forms a command.
    m.type("x");
    m.press(key::f4);
    EXPECT_NE(m.text(24, 20, 40).find("Not valid in this context"), std::string::npos);
    EXPECT_EQ(total_field(), "TOTAL LINES: 3    ");
}

TEST_F(LineOperations, F4AfterTheMarkingCommandWasErasedDeletesTheCurrentLineAlone) {
    open(numbered_lines(4));
    m.type("d");
    m.press(key::down);  // lines 1 and 2 marked, line 2 current
    m.press(key::backspace, 2);  // the cursor stood one past the word
    ASSERT_EQ(field(), "");
    m.press(key::f4);
    EXPECT_EQ(message(), "Lines deleted: 1");
    EXPECT_EQ(rows_text(3), (std::vector<std::string>{"line 1", "line 3", "line 4"}));
    EXPECT_EQ(m.text(24, 0, 8), "        ");
    EXPECT_NE(m.character(2, 1), 'd');
}

TEST_F(LineOperations, F5DuplicatesTheLineBelowItselfMarkedAsACopy) {
    open(numbered_lines(4));
    go_to(2);
    m.press(key::enter);
    m.press(key::f5);
    EXPECT_EQ(message(), "Lines copied: 1");
    EXPECT_EQ(rows_text(5), (std::vector<std::string>{"line 1", "line 2", "line 2", "line 3", "line 4"}));
    EXPECT_EQ(m.text(24, 65, 7), "L 3    ") << "the copy is current";
    EXPECT_EQ(m.cursor().row, 4);
    m.press(key::esc);
    command("t");
    EXPECT_EQ(message(), "Line added by copy");
    EXPECT_EQ(m.text(24, 65, 7), "L 3    ");
}

// --- t ---

TEST_F(LineOperations, TWalksTheChangedLinesWithTheirMarksAndStartsAgainAfterTheEnd) {
    open(numbered_lines(8));
    go_to(2);
    m.press(key::enter);
    m.type("X");      // line 2 changed
    m.press(key::down);
    m.press(key::down, 3);  // line 6
    m.press(key::f5);       // line 7 is a copy
    m.press(key::esc);

    command("t");
    EXPECT_EQ(message(), "Line changed");
    EXPECT_EQ(m.text(24, centred_column("Line changed"), 12), "Line changed");
    EXPECT_EQ(m.text(24, 65, 7), "L 2    ");
    EXPECT_EQ(field(), "t");
    EXPECT_EQ(m.attr(3, 7), highlight()) << "the text of the found line is highlighted";
    // Column 79 is the last of the row, so the highlight covers the whole width of the text area
    // and not just the characters of the line.
    EXPECT_EQ(m.attr(3, 7 + 72), highlight());
    const int alarms = m.alarms();
    // The "t" stays in the field while the walk goes on, so Enter alone finds the next line.
    m.press(key::enter);
    EXPECT_EQ(message(), "Line added by copy");
    EXPECT_EQ(m.text(24, 65, 7), "L 7    ");
    EXPECT_NE(m.attr(3, 7), highlight()) << "the previous highlight is gone";
    EXPECT_EQ(m.attr(8, 7), highlight());
    m.press(key::enter);
    EXPECT_EQ(message(), "End of data");
    EXPECT_EQ(m.alarms(), alarms) << "none of these sound the alarm";
    // Reaching the end does not move the current line. It clears the field and takes the highlight
    // off, and that makes the next "t" a new walk.
    EXPECT_EQ(m.text(24, 65, 7), "L 7    ");
    EXPECT_EQ(field(), "");
    EXPECT_NE(m.attr(8, 7), highlight());
    command("t");
    EXPECT_EQ(message(), "Line changed") << "the walk starts at line 1 again";
}

TEST_F(LineOperations, TShowsBothMarksOfACopiedAndMovedLineAndTheAlterationsOfAnEditedMovedOne) {
    open(numbered_lines(6));
    m.press(key::enter);
    m.press(key::f5);  // line 2 is a copy of line 1
    m.press(key::esc);
    go_to(3);
    m.press(key::enter);
    m.type("Y");  // line 3 changed
    m.press(key::esc);
    // Lines 2 and 3 go after line 5.
    go_to(2);
    m.type("m");
    m.press(key::down);
    m.type("a");  // the cursor already stands one past the word
    m.press(key::down, 2);
    m.press(key::enter);
    EXPECT_EQ(message(), "Lines moved: 2");
    command("t");
    EXPECT_EQ(message(), "Line added by copy/moved");
    m.press(key::enter);
    EXPECT_EQ(message(), "Line moved/changed");
}

// --- i and ia ---

TEST_F(LineOperations, IInsertsAFileBeforeTheCurrentLineMarkedAsInserted) {
    open(numbered_lines(5));
    // The tab at the start of the second line becomes eight blanks when the file is read, and it
    // is those blanks that are saved, not the tab.
    m.write_file("other.txt", "x1\r\n\tx2\r\n");
    go_to(3);
    command("i other.txt");
    EXPECT_EQ(message(), "Lines inserted: 2");
    EXPECT_EQ(rows_text(5), (std::vector<std::string>{"line 1", "line 2", "x1", "        x2", "line 3"}));
    EXPECT_EQ(m.text(24, 65, 7), "L 3    ") << "the first inserted line is current";
    EXPECT_EQ(total_field(), "TOTAL LINES: 7    ");
    EXPECT_EQ(field(), "");
    EXPECT_EQ(m.text(0, 11, 9), "C:\\NOTES.") << "the file being edited stays the same";
    command("t");
    EXPECT_EQ(message(), "Line inserted");
    EXPECT_EQ(m.text(24, 65, 7), "L 3    ");
    m.press(key::enter);
    EXPECT_EQ(message(), "Line inserted");
    m.press(key::enter);
    EXPECT_EQ(message(), "End of data");
    EXPECT_EQ(save_and_read(), saved({"line 1", "line 2", "x1", "        x2", "line 3", "line 4", "line 5"}));
}

TEST_F(LineOperations, AnInsertRedrawsTheWholeMessageRowStatus) {
    open(numbered_lines(3));
    m.write_file("other.txt", "x1\r\n");
    // Insert mode is switched on and the cursor taken to column 4, so that the three parts of the
    // status differ from their starting values and a part left out of the redraw would be noticed.
    m.press(key::ins);
    m.press(key::enter);
    m.press(key::right, 3);
    m.press(key::esc);
    ASSERT_EQ(m.text(24, 60, 20), "INS  L 1     C 4    ");
    command("ia other.txt");
    EXPECT_EQ(message(), "Lines inserted: 1");
    EXPECT_EQ(m.text(24, 60, 20), "INS  L 2     C 4    ") << "insert indicator, line and column all shown";
    EXPECT_EQ(m.cursor().row, 1) << "the cursor stays in the command field";
}

TEST_F(LineOperations, IaOnTheLastLineAppendsAndIOnAnEmptyTextInsertsAtLineOne) {
    open(numbered_lines(2));
    m.write_file("other.txt", "x1\r\n");
    go_to(2);
    command("ia other.txt");
    EXPECT_EQ(save_and_read(), saved({"line 1", "line 2", "x1"}));

    test::HeadlessMachine fresh;
    fresh.write_file("other.txt", "x1\r\nx2\r\n");
    fresh.start("new.txt");
    fresh.type("ia other.txt");
    fresh.press(key::enter);
    EXPECT_EQ(fresh.text(2, 7, 2), "x1");
    EXPECT_EQ(fresh.text(3, 7, 2), "x2");
    fresh.press(key::f8);
    EXPECT_EQ(fresh.file("new.txt"), "x1\nx2\n") << "a new file is Linux text, whatever the form of a file inserted";
}

TEST_F(LineOperations, AnInsertThatFailsKeepsTheCommandAndTheText) {
    open(numbered_lines(3));
    m.write_file("empty.txt", "");
    // The literal is split because a hexadecimal escape takes in every hex digit that follows:
    // written as one string, the "cd" would become part of the escape.
    m.write_file("bin.txt", "ab\x01" "cd\r\n");
    for (const char* name : {"missing.txt", "empty.txt", "bin.txt"}) {
        SCOPED_TRACE(name);
        const int alarms = m.alarms();
        command(std::string("i ") + name);
        EXPECT_EQ(m.alarms(), alarms + 1);
        EXPECT_EQ(field(), std::string("i ") + name);
        EXPECT_EQ(total_field(), "TOTAL LINES: 3    ");
        EXPECT_EQ(rows_text(3), (std::vector<std::string>{"line 1", "line 2", "line 3"}));
        m.press(key::esc);  // clears the field
    }
    command("i missing.txt extra");
    EXPECT_NE(m.text(24, 20, 40).find("Unexpected text after command"), std::string::npos);
    // The cursor goes to the start of the unexpected text: "i missing.txt " is 14 characters, and
    // the field begins in column 9.
    EXPECT_EQ(m.cursor().column, 9 + 14);
}

TEST_F(LineOperations, AnInsertMovesTheRecordedDeletionsBelowIt) {
    open(numbered_lines(6));
    m.write_file("other.txt", "x1\r\nx2\r\n");
    go_to(5);
    m.press(key::enter);
    m.press(key::f4);  // line 5 set aside
    m.press(key::esc);
    go_to(2);
    command("i other.txt");
    m.press(key::shift_f4);
    EXPECT_EQ(message(), "Lines restored: 1");
    EXPECT_EQ(save_and_read(), saved({"line 1", "x1", "x2", "line 2", "line 3", "line 4", "line 5", "line 6"}));
}

TEST_F(LineOperations, IWithoutANameInsertsTheFileChosenFromTheList) {
    open(numbered_lines(3));
    m.write_file("other.txt", "x1\r\n");
    go_to(2);
    command("i");
    EXPECT_EQ(m.text(1, 9, 10), "i C:\\*.*  ") << "the list shows its path after the command";
    m.press(key::down);  // NOTES.TXT, then OTHER.TXT
    m.press(key::enter);
    EXPECT_EQ(message(), "Lines inserted: 1");
    EXPECT_EQ(field(), "");
    // The list used the upper rows for itself, so the header and the command label must be drawn
    // again when it closes.
    EXPECT_EQ(m.text(0, 0, 23), "FILE NAME: C:\\NOTES.TXT");
    EXPECT_EQ(m.text(1, 0, 8), "COMMAND:");
    EXPECT_EQ(rows_text(4), (std::vector<std::string>{"line 1", "x1", "line 2", "line 3"}));
    EXPECT_EQ(total_field(), "TOTAL LINES: 4    ");
}

TEST_F(LineOperations, LeavingTheListKeepsItsDirectoryInTheCommandAndTheTextAsItWas) {
    open(numbered_lines(3));
    command("ia");
    m.press(key::f8);
    EXPECT_EQ(message(), "No file chosen");
    // The directory stays without the "*.*" pattern that the list had shown, so a file name can be
    // typed straight after it.
    EXPECT_EQ(field(), "ia C:\\");
    EXPECT_EQ(rows_text(3), (std::vector<std::string>{"line 1", "line 2", "line 3"}));
    EXPECT_EQ(m.text(0, 0, 23), "FILE NAME: C:\\NOTES.TXT");
    EXPECT_FALSE(name_shows_changed());
}

TEST_F(LineOperations, AnInsertedLineCutToTheMaximumLengthIsCountedInTheMessage) {
    open(numbered_lines(2));
    m.write_file("long.txt", std::string(1030, 'x') + "\r\nshort\r\n");
    const int alarms = m.alarms();
    command("i long.txt");
    // The cut line counts among the inserted ones too: two lines went in, and one of those two was
    // shortened. The alarm sounds although the insert succeeded.
    EXPECT_EQ(message(), "Lines inserted: 2 Truncated: 1");
    EXPECT_EQ(m.alarms(), alarms + 1);
}

TEST_F(LineOperations, ACopiedLineKeepsEveryCharacterEvenALeadingCtrlZ) {
    open("x\x1ay\r\n");
    // The Ctrl-Z stands behind an "x" in the file, so the line is loaded whole. Deleting the "x"
    // in the data area then brings it to the front.
    m.press(key::enter);
    m.press(key::del);  // the line now starts with Ctrl-Z
    m.press(key::f5);
    EXPECT_EQ(save_and_read(), "\x1ay\r\n\x1ay\r\n");
}

TEST_F(LineOperations, MovingDownToALineScrolledToKeepsTheMovedLinesInView) {
    open(numbered_lines(40));
    m.type("m");
    m.press(key::down);  // lines 1 and 2
    m.type("a");
    m.press(key::ctrl_pgdn);  // the last line: the window scrolls
    m.press(key::enter);
    EXPECT_EQ(message(), "Lines moved: 2");
    EXPECT_EQ(m.text(24, 65, 7), "L 39   ");
    std::vector<std::string> lines;
    for (int i = 3; i <= 40; ++i) lines.push_back("line " + std::to_string(i));
    lines.push_back("line 1");
    lines.push_back("line 2");
    const std::vector<std::string> bottom(lines.end() - 22, lines.end());
    EXPECT_EQ(rows_text(22), bottom);
}

// --- running out of memory: one table block and one text block, and too little for another ---

class LineOperationsOutOfMemory : public LineOperations {
protected:
    static test::MachineOptions small_memory() {
        test::MachineOptions options;
        // The 100 left over is less than either block needs, so after the first of each no further
        // block can be had and the limit of the text block decides what fits.
        options.memory = 1538 + 4064 + 100;
        return options;
    }
    // small_memory has to be static: it runs to supply the base constructor's argument, before the
    // fixture itself has been built.
    LineOperationsOutOfMemory() : LineOperations(small_memory()) {}

    // 60 lines of 1,000 characters fill the text block to within four such lines of its limit.
    static std::string long_lines(int count, char letter) {
        // A line takes 1002 bytes in the file: 999 letters, a digit and CR LF. The digit tells
        // neighbouring lines apart, so a wrong order shows up in the comparison; it repeats after
        // ten lines.
        std::string text;
        for (int i = 0; i < count; ++i) text += std::string(999, letter) + static_cast<char>('0' + i % 10) + "\r\n";
        return text;
    }
};

TEST_F(LineOperationsOutOfMemory, ACopyThatRunsOutOfMemoryLeavesNothingBehind) {
    const std::string text = long_lines(60, 'a');
    open(text);
    ASSERT_EQ(total_field(), "TOTAL LINES: 60   ");
    m.type("c");
    m.press(key::down, 9);  // ten lines: four fit, the fifth does not
    m.type("a");  // the cursor already stands one past the word
    const int alarms = m.alarms();
    m.press(key::enter);
    EXPECT_NE(m.text(24, 20, 40).find("Out of memory: no more lines"), std::string::npos);
    EXPECT_EQ(m.alarms(), alarms + 1);
    EXPECT_EQ(total_field(), "TOTAL LINES: 60   ");
    // A copy that runs out of memory clears its command, unlike an insert that fails, which keeps
    // it in the field.
    EXPECT_EQ(field(), "");
    EXPECT_NE(m.character(2, 1), 'c') << "the range is forgotten";
    EXPECT_EQ(m.text(24, 65, 7), "L 10   ") << "the line chosen as the target is current";

    // The room the failed copy used is free again: a copy of three lines fits.
    go_to(1);
    m.type("c");
    m.press(key::down, 2);
    m.type("a");  // the cursor already stands one past the word
    m.press(key::enter);
    // Three lines fit in the room for four only if the failed copy gave its room back: had it kept
    // that of two lines, the third would not fit.
    EXPECT_EQ(message(), "Lines copied: 3");
    EXPECT_EQ(total_field(), "TOTAL LINES: 63   ");
    const std::string first_three = text.substr(0, 3 * 1002);
    EXPECT_EQ(save_and_read(), text.substr(0, 3 * 1002) + first_three + text.substr(3 * 1002));
}

TEST_F(LineOperationsOutOfMemory, AnInsertThatRunsOutOfMemoryLeavesTheTextIntact) {
    const std::string text = long_lines(60, 'a');
    open(text);
    m.write_file("big.txt", long_lines(10, 'b'));
    command("i big.txt");
    EXPECT_NE(m.text(24, 20, 40).find("Out of memory: no more lines"), std::string::npos);
    EXPECT_EQ(field(), "i big.txt");
    EXPECT_EQ(total_field(), "TOTAL LINES: 60   ");
    // The failed command is still in the field and has to be cleared, or the next one would be
    // typed after it.
    m.press(key::esc);
    m.write_file("small.txt", long_lines(2, 'b'));
    command("i small.txt");
    EXPECT_EQ(message(), "Lines inserted: 2") << "the failed insert gave its room back";
    EXPECT_EQ(save_and_read(), long_lines(2, 'b') + text);
}

TEST_F(LineOperationsOutOfMemory, F5WithoutRoomReportsMemoryFullAndLaterCopiesAreRefused) {
    open(long_lines(64, 'a'));  // the text block is at its limit
    m.press(key::enter);
    m.press(key::f5);
    EXPECT_NE(m.text(24, 20, 40).find("Memory is full"), std::string::npos);
    EXPECT_EQ(total_field(), "TOTAL LINES: 64   ");
    m.press(key::esc);
    // Once memory is known to be full, the command is refused at the start with "Memory is full"
    // and not with the "Out of memory" message of a copy that fails on the way.
    m.type("c a");
    m.press(key::enter);
    EXPECT_NE(m.text(24, 20, 40).find("Memory is full"), std::string::npos);
    EXPECT_EQ(total_field(), "TOTAL LINES: 64   ");
    // The file holds a single character, so the refusal does not depend on how much would be
    // inserted.
    m.write_file("small.txt", "s\r\n");
    command("i small.txt");
    EXPECT_NE(m.text(24, 20, 40).find("Memory is full"), std::string::npos);
    EXPECT_EQ(field(), "i small.txt");
    // Esc empties the field first, since the whole-line keys are refused while it holds text.
    m.press(key::esc);
    // Deleting and restoring need no memory.
    m.press(key::f4);
    EXPECT_EQ(message(), "Lines deleted: 1");
    m.press(key::shift_f4);
    EXPECT_EQ(message(), "Lines restored: 1");
    // Restoring the deleted line brings the text back to its saved state, so F8 finds nothing to
    // write and the bytes read are those the test started with.
    EXPECT_EQ(save_and_read(), long_lines(64, 'a')) << "nothing is left to save";
    EXPECT_EQ(message(), "No changes to save: F8 to close");
}

}  // namespace
}  // namespace talvek
