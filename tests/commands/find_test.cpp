// Finding and changing text as the user meets it: a file opened, find commands typed in the
// command field, F9, Shift+F9 and F10 pressed, and the screen and the saved file looked at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/messages.hpp"
#include "editor/editor.hpp"
#include "support/headless.hpp"

namespace talvek {
namespace {

namespace key = test::key;

// Attribute bytes compared with what m.attr reads back. The tests expect highlight on found text,
// on the F10 hint, and on the file name in row 0 while the text has no unsaved change.
constexpr std::uint8_t highlight = 0x4F;
constexpr std::uint8_t normal = 0x1B;

// n must not be negative: the cast to size_t would turn it into a huge length.
std::string repeated(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// GoogleTest builds a new fixture for each test, so the machine, its files, the last search string
// and the alarm count start afresh and tests do not depend on their order.
class Find : public ::testing::Test {
protected:
    test::HeadlessMachine m;

    // The file must exist before start loads it. The bytes are given raw, so a test supplies its
    // own CR LF pairs, control bytes and characters above 7Fh.
    void open(const std::string& bytes) {
        m.write_file("notes.txt", bytes);
        m.start("notes.txt");
    }
    // Types a command into the (empty) command field and submits it with Enter.
    void command(std::string_view text) {
        m.type(text);
        m.press(key::enter);
    }
    // Back to the command field, with an empty field.
    void to_field() { m.press(key::esc); }
    // Shows the message on a second machine and reads 40 cells from row 24, column 20. Expected
    // texts thus follow the wording and padding of the real message display, and the screen and
    // alarm count of m stay untouched.
    static std::string message_text(Message message) {
        test::HeadlessMachine other;
        Editor shown{other.machine()};
        show_message(shown, message);
        return other.text(24, 20, 40);
    }
    // The line and column fields of the message row.
    std::string position() const { return m.text(24, 67, 5) + "/" + m.text(24, 75, 5); }
    // Builds what position() returns for an unscrolled window: at(2, 5) is "2    /5    ". A number
    // may have at most five digits, or the padding count goes below zero. For a scrolled window
    // compare with a literal instead, since the column field then ends in "*".
    static std::string at(int line, int column) {
        auto field = [](int n) {
            std::string text = std::to_string(n);
            return text + repeated(' ', 5 - static_cast<int>(text.size()));
        };
        return field(line) + "/" + field(column);
    }
    // The colours of `length` cells of row `row` from column `column`: 'H' highlight, 'n' normal.
    std::string colours(int row, int column, int length) const {
        std::string out;
        for (int i = 0; i < length; ++i) {
            const std::uint8_t a = m.attr(row, column + i);
            // A third colour becomes '?', so an unexpected attribute fails the comparison instead
            // of passing as normal.
            out.push_back(a == highlight ? 'H' : a == normal ? 'n' : '?');
        }
        return out;
    }
    // Reads "F10" while a found text can be replaced, and three blanks otherwise.
    std::string hint() const { return m.text(24, 12, 3); }
};

// --- the command forms ---

struct FormCase {
    const char* command;
    // Line and column count from 1, as in the message row; length is the number of highlighted
    // cells expected.
    int line;
    int column;
    int length;
};

// GoogleTest prints a parameter with this operator, so a failing case is named by its command
// rather than by the bytes of the struct.
std::ostream& operator<<(std::ostream& out, const FormCase& c) { return out << c.command; }

class FindForms : public Find, public testing::WithParamInterface<FormCase> {};

// Line 1 column 1 is where the cursor stands after loading; f searches after it.
TEST_P(FindForms, MoveTheCursorOntoTheOccurrenceAndHighlightIt) {
    open("abc xyz\r\nABC abc\r\naBc\r\nxyz abc Abc\r\n");
    const FormCase& c = GetParam();
    command(c.command);
    EXPECT_EQ(position(), at(c.line, c.column));
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{2 + c.line - 1, 7 + c.column - 1})) << "in the data area";
    // Reads one cell more on either side, to show that the highlight covers the occurrence and
    // nothing beside it. For column 1 the extra cell on the left is cell 6, just before the text.
    EXPECT_EQ(colours(2 + c.line - 1, 7 + c.column - 2, c.length + 2), "n" + repeated('H', c.length) + "n");
    EXPECT_EQ(m.text(24, 0, 8), "EDIT    ");
    EXPECT_EQ(hint(), "   ") << "no replacement string, no F10 hint";
}

INSTANTIATE_TEST_SUITE_P(Each, FindForms,
                         testing::Values(FormCase{"f abc", 2, 5, 3}, FormCase{"ff abc", 1, 1, 3},
                                         FormCase{"fl abc", 4, 5, 3}, FormCase{"fi abc", 2, 1, 3},
                                         FormCase{"ffi abc", 1, 1, 3}, FormCase{"fli ABC", 4, 9, 3},
                                         FormCase{"FL 'xyz a'", 4, 1, 5}, FormCase{"Ff \"C a\"", 2, 3, 3}));

TEST_F(Find, QuotedStringsMayHoldBlanksAndTheOtherQuote) {
    open("x\r\nsay \"hi there\" now\r\nit's\r\n");
    // The single quotes delimit the string, so the double quotes belong to the search text: ten
    // characters are found, starting at the quote in column 5.
    command("f '\"hi there\"'");
    EXPECT_EQ(position(), at(2, 5));
    EXPECT_EQ(colours(3, 7 + 4, 10), "HHHHHHHHHH");
    to_field();
    command("ff \"it's\"");
    EXPECT_EQ(position(), at(3, 1));
}

TEST_F(Find, IgnoringCaseFoldsOnlyTheLetters) {
    // '[' and '{', '@' and '`', 82h and 90h differ in the same bit as a and A, yet stay distinct.
    open("x\r\nA1{@\x90\r\na1[`\x82\r\nA1[@\x82\r\n");
    command("fi a1[@\x82");
    EXPECT_EQ(position(), at(4, 1));
    to_field();
    command("ffi A1{@\x90");
    EXPECT_EQ(position(), at(2, 1));
    to_field();
    command("ff a1[@\x82");
    EXPECT_NE(message_area(m).find("not found"), std::string::npos) << "exact: no line has that";
}

TEST_F(Find, CharactersAbove7FhAreFoundAndShown) {
    open("caf\x82 au lait\r\nna\x8bve \x82t\x82\r\n");
    // A \x escape takes in every hex digit that follows it, so the next character in these
    // literals must not be 0-9 or a-f; here it is t or the end of the string.
    command("f \x82t\x82");
    EXPECT_EQ(position(), at(2, 7));
    // text() counts screen cells but returns UTF-8, so nine cells give a longer string: byte 8Bh
    // is shown as ï and 82h as é.
    EXPECT_EQ(m.text(3, 7, 9), "naïve été");
    EXPECT_EQ(colours(3, 13, 3), "HHH");
    to_field();
    command("ff caf\x82");
    EXPECT_EQ(position(), at(1, 1));
}

// --- repeating and wrapping ---

TEST_F(Find, F9GoesOnOverlappingOccurrencesThenWrapsOnTheSecondPress) {
    open("aaa\r\nx\r\naa\r\n");
    command("ff aa");
    EXPECT_EQ(position(), at(1, 1));
    m.press(key::f9);
    EXPECT_EQ(position(), at(1, 2)) << "the next search starts one column after the find";
    m.press(key::f9);
    EXPECT_EQ(position(), at(3, 1));
    const int alarms = m.alarms();
    m.press(key::f9);
    EXPECT_NE(message_area(m).find("\"aa\" not found"), std::string::npos) << message_area(m);
    EXPECT_EQ(m.alarms(), alarms + 1);
    EXPECT_EQ(position(), at(3, 1)) << "the cursor stays";
    m.press(key::f9);
    EXPECT_EQ(position(), at(1, 1)) << "the second press starts again at the top";
}

TEST_F(Find, MovingAboveTheLastFindSearchesOnToTheEndThenFromTheTop) {
    open("k1\r\nk2\r\nk3\r\nk4\r\n");
    command("fl k");
    EXPECT_EQ(position(), at(4, 1));
    m.press(key::f9);  // runs off the end
    EXPECT_NE(message_area(m).find("not found"), std::string::npos);
    m.press(key::up);
    m.press(key::up);  // line 2, above the stop point
    m.press(key::f9);
    EXPECT_EQ(position(), at(3, 1)) << "from the cursor first";
    m.press(key::f9);
    EXPECT_EQ(position(), at(4, 1));
    // The finds since the last failure began a new pass, so the end has to be reported once more
    // before a press may wrap.
    m.press(key::f9);
    EXPECT_NE(message_area(m).find("not found"), std::string::npos);
}

TEST_F(Find, ShiftF9SearchesBackwardAndF9ForwardFromTheLastFind) {
    open("ab ab\r\nzz\r\nab\r\nab ab ab\r\n");
    command("fl ab");
    EXPECT_EQ(position(), at(4, 7));
    m.press(key::shift_f9);
    EXPECT_EQ(position(), at(4, 4));
    m.press(key::shift_f9);
    EXPECT_EQ(position(), at(4, 1));
    m.press(key::shift_f9);
    EXPECT_EQ(position(), at(3, 1));
    m.press(key::f9);
    EXPECT_EQ(position(), at(4, 1));
    m.press(key::shift_f9);
    m.press(key::shift_f9);
    m.press(key::shift_f9);
    EXPECT_EQ(position(), at(1, 1));
    m.press(key::shift_f9);
    EXPECT_NE(message_area(m).find("\"ab\" not found"), std::string::npos);
    m.press(key::shift_f9);
    EXPECT_EQ(position(), at(4, 7)) << "the second press starts again at the end";
}

TEST_F(Find, F9InTheEmptyCommandFieldRepeatsTheSearch) {
    open("one\r\ntwo\r\none\r\n");
    command("f one");
    EXPECT_EQ(position(), at(3, 1));
    to_field();
    m.press(key::up);
    m.press(key::up);  // line 1, the cursor in the field
    m.press(key::f9);
    EXPECT_EQ(position(), at(3, 1));
    EXPECT_EQ(m.cursor().row, 4) << "the find puts the cursor into the data area";
    to_field();
    m.press(key::shift_f9);
    EXPECT_EQ(position(), at(1, 1));
}

TEST_F(Find, F9BeforeAnySearchStringSaysSo) {
    open("abc\r\n");
    m.press(key::enter);
    // Only the difference in alarms is checked, so sounds made earlier in the test do not matter.
    const int alarms = m.alarms();
    m.press(key::f9);
    EXPECT_EQ(message_area(m), message_text(Message::no_search_string));
    EXPECT_EQ(m.alarms(), alarms + 1);
    EXPECT_EQ(position(), at(1, 1));
}

// --- not found ---

TEST_F(Find, NotFoundShowsTheSearchTextCutTo27CharactersAndSoundsTheAlarm) {
    open("abc\r\ndef\r\n");
    m.press(key::down);
    const int alarms = m.alarms();
    // The search text has 30 characters, the 26 letters and 0123. The first 27 end with the 0,
    // which is where the message cuts it.
    command("f 'abcdefghijklmnopqrstuvwxyz0123'");
    EXPECT_NE(message_area(m).find("\"abcdefghijklmnopqrstuvwxyz0\" not found"), std::string::npos) << message_area(m);
    EXPECT_EQ(m.alarms(), alarms + 1);
    EXPECT_EQ(position(), at(2, 1));
    EXPECT_EQ(m.cursor().row, 1) << "the cursor stays in the command field";
    EXPECT_EQ(colours(3, 7, 3), "nnn");
}

TEST_F(Find, FAfterLoadingSkipsAnOccurrenceAtTheCursorAndFfFindsIt) {
    open("abc\r\n");
    command("f abc");
    EXPECT_NE(message_area(m).find("\"abc\" not found"), std::string::npos);
    m.press(key::esc);
    // ff searches from the very start of the text, so it includes the column that f skipped.
    command("ff abc");
    EXPECT_EQ(position(), at(1, 1));
}

// --- the highlight and the F10 hint ---

TEST_F(Find, TheNextKeyRemovesTheHighlightAndTheHint) {
    open("one two three\r\n");
    // The second word is the replacement string, and having one is what brings up the F10 hint.
    command("ff two 2");
    EXPECT_EQ(colours(2, 10, 5), "nHHHn");
    EXPECT_EQ(hint(), "F10");
    EXPECT_EQ(colours(24, 12, 3), "HHH");
    m.press(key::ins);  // keeps them: Ins skips the acknowledge step
    EXPECT_EQ(colours(2, 10, 5), "nHHHn");
    EXPECT_EQ(hint(), "F10");
    m.press(key::left);
    EXPECT_EQ(colours(2, 10, 5), "nnnnn");
    EXPECT_EQ(hint(), "   ");
    EXPECT_EQ(m.text(2, 7, 13), "one two three");
    const int alarms = m.alarms();
    // F10 acts only on a find that is still highlighted. Left has ended that, so the key is
    // refused although the replacement string was given.
    m.press(key::f10);
    EXPECT_EQ(message_area(m), message_text(Message::not_available));
    EXPECT_EQ(m.alarms(), alarms + 1);
}

TEST_F(Find, AFindPastTheWindowScrollsSoItsLastCharacterIsInTheLastColumn) {
    // The window shows 73 text columns in cells 7 to 79. Columns 101 to 106 lie beyond it, so the
    // find has to scroll.
    open(repeated('.', 100) + "needle\r\n");
    command("ff needle");
    // Found on column 101, ending on 106: offset 106 - 73 = 33, the cursor on window column 68.
    EXPECT_EQ(position(), "1    /101 *");
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{2, 7 + 67}));
    EXPECT_EQ(m.text(2, 74, 6), "needle");
    EXPECT_EQ(colours(2, 73, 7), "nHHHHHH");
    // Home goes back to column 1, which also scrolls the window back to the start of the line.
    m.press(key::home);
    EXPECT_EQ(m.text(2, 7, 5), ".....");
}

// --- F10 ---

TEST_F(Find, F10ChangesTheFoundTextAndFindsTheNextOne) {
    open("ab ab\r\n");
    command("ff ab xyz");
    // The replacement is one character longer, so the second ab moves from column 4 to column 5
    // before the search goes on.
    m.press(key::f10);
    EXPECT_EQ(m.text(2, 7, 8), "xyz ab  ");
    EXPECT_EQ(position(), at(1, 5)) << "the search after the change finds the second occurrence";
    EXPECT_EQ(colours(2, 11, 2), "HH");
    EXPECT_EQ(hint(), "F10");
    m.press(key::f10);
    EXPECT_EQ(m.text(2, 7, 8), "xyz xyz ");
    EXPECT_NE(message_area(m).find("\"ab\" not found"), std::string::npos);
    m.press(key::f8);
    EXPECT_EQ(m.file("notes.txt"), "xyz xyz\r\n");
}

TEST_F(Find, F10GrowingTheTextAtTheRightEdgeScrollsTheWindow) {
    // The text ends on column 72, so the find itself needs no scrolling; only the change does.
    open(repeated('.', 70) + "ab\r\n");
    command("ff ab abcde");
    EXPECT_EQ(position(), at(1, 71));
    m.press(key::f10);
    // The cursor would pass column 73: the window scrolls by one instead.
    EXPECT_EQ(position(), "1    /74  *");
    // Column 74 is 71 plus the three characters added. With the window scrolled by one it stands
    // in window column 73, which is cell 79.
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{2, 7 + 72}));
    EXPECT_EQ(m.text(2, 74, 6), "..abcd") << "text column 2 on the first window column";
    m.press(key::f8);
    // The e on column 75 lies outside the window; the saved file shows that it is still in the
    // line.
    EXPECT_EQ(m.file("notes.txt"), repeated('.', 70) + "abcde\r\n");
}

TEST_F(Find, ALineStoredBelowTheLastFindIsSearchedBeforeWrapping) {
    open("ab\r\nx\r\ny\r\n");
    command("ff ab");
    m.press(key::f9);
    EXPECT_NE(message_area(m).find("not found"), std::string::npos);
    m.press(key::down, 2);
    m.type("ab");  // line 3 now holds one too; leaving it stores it
    m.press(key::up);
    m.press(key::home);
    m.press(key::f9);
    EXPECT_EQ(position(), at(3, 1)) << "not wrapped to line 1: line 3 was stored after the last find";
}

TEST_F(Find, F10WithAShorterOrEmptyReplacementClosesTheLineUp) {
    open("one, two, three\r\n");
    // An empty replacement string is allowed and deletes the found text, whereas an empty search
    // string is refused. The second ", " moves from column 9 to column 7.
    command("ff ', ' ''");
    m.press(key::f10);
    EXPECT_EQ(m.text(2, 7, 16), "onetwo, three   ");
    EXPECT_EQ(position(), at(1, 7));
    m.press(key::f10);
    EXPECT_EQ(m.text(2, 7, 16), "onetwothree     ");
    m.press(key::f8);
    EXPECT_EQ(m.file("notes.txt"), "onetwothree\r\n");
}

TEST_F(Find, F10WithEqualStringsLeavesTheTextUnchangedButSearchesOn) {
    open("ab ab\r\n");
    command("ff ab ab");
    m.press(key::f10);
    EXPECT_EQ(position(), at(1, 4));
    // A replacement by the same text must not count as a change, or the user would seem to have
    // something to save.
    EXPECT_EQ(m.attr(0, 11), highlight) << "the name still shows an unchanged text";
}

TEST_F(Find, F10ThatWouldMakeTheLineTooLongIsRefused) {
    open("ab" + repeated('x', 1022) + "\r\nab\r\n");
    command("ff ab abc");
    const int alarms = m.alarms();
    m.press(key::f10);
    EXPECT_EQ(message_area(m), message_text(Message::too_long));
    EXPECT_EQ(m.alarms(), alarms + 1);
    EXPECT_EQ(hint(), "   ");
    EXPECT_EQ(colours(2, 7, 2), "nn");
    EXPECT_EQ(position(), at(1, 1)) << "no search follows";
    EXPECT_EQ(m.text(2, 7, 4), "abxx");
    m.press(key::f10);
    EXPECT_EQ(message_area(m), message_text(Message::not_available)) << "the found text is no longer highlighted";
}

// Leaving out the replacement string differs from giving an empty one: here F10 is refused, while
// '' would delete the found text.
TEST_F(Find, F10WithoutAReplacementStringIsNotAvailable) {
    open("ab\r\n");
    command("ff ab");
    m.press(key::f10);
    EXPECT_EQ(message_area(m), message_text(Message::not_available));
    EXPECT_EQ(m.text(2, 7, 2), "ab");
}

// --- change all ---

struct ChangeAllCase {
    const char* command;
    // Part of the message row is enough for message; saved is the whole file expected after F8.
    const char* message;
    const char* saved;
};

std::ostream& operator<<(std::ostream& out, const ChangeAllCase& c) { return out << c.command; }

class ChangeAll : public Find, public testing::WithParamInterface<ChangeAllCase> {};

TEST_P(ChangeAll, ReplacesEveryOccurrenceAndCountsThem) {
    open("cat Cat\r\nno\r\ncatcat CAT\r\n");
    m.press(key::down);
    m.press(key::down);  // change all works from line 1 wherever the cursor is
    const ChangeAllCase& c = GetParam();
    const int alarms = m.alarms();
    command(c.command);
    EXPECT_NE(message_area(m).find(c.message), std::string::npos) << message_area(m);
    // A change all that could do everything it was asked to ends without an alarm, even though it
    // shows a message.
    EXPECT_EQ(m.alarms(), alarms);
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 9})) << "the cursor stays in the cleared field";
    EXPECT_EQ(m.text(1, 9, 10), repeated(' ', 10));
    m.press(key::f8);
    EXPECT_EQ(m.file("notes.txt"), std::string(c.saved));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ChangeAll,
    testing::Values(ChangeAllCase{"f cat dog a", "Substitutions: 3", "dog Cat\r\nno\r\ndogdog CAT\r\n"},
                    ChangeAllCase{"fl cat dog all", "Substitutions: 3", "dog Cat\r\nno\r\ndogdog CAT\r\n"},
                    ChangeAllCase{"ffi cat dog A", "Substitutions: 5", "dog dog\r\nno\r\ndogdog dog\r\n"},
                    ChangeAllCase{"fi cat '' all", "Substitutions: 5", "\r\nno\r\n\r\n"},
                    ChangeAllCase{"f cat concat a", "Substitutions: 3", "concat Cat\r\nno\r\nconcatconcat CAT\r\n"}));

TEST_F(Find, ChangeAllRedisplaysAndTheChangedLinesShowAsChanged) {
    open("a-b\r\nb\r\n");
    command("f b 'bb' a");
    EXPECT_EQ(m.text(2, 7, 5), "a-bb ");
    EXPECT_EQ(m.text(3, 7, 5), "bb   ");
    EXPECT_NE(m.attr(0, 11), highlight) << "the name shows the text as changed";
}

TEST_F(Find, ChangeAllWithEqualStringsCountsButLeavesTheTextUnchanged) {
    open("ab ab\r\n");
    command("f ab ab all");
    EXPECT_NE(message_area(m).find("Substitutions: 2"), std::string::npos);
    // The count tells how many occurrences were replaced, not whether the text differs, so the
    // name keeps its highlight.
    EXPECT_EQ(m.attr(0, 11), highlight) << "nothing to save";
}

TEST_F(Find, ChangeAllNeverCutsALine) {
    // The first line would grow to 1,025 characters: it keeps its text and is reported.
    open(repeated('x', 1000) + repeated('a', 24) + "\r\naa\r\n");
    const int alarms = m.alarms();
    command("f a bb all");
    EXPECT_NE(message_area(m).find("Substitutions: 2 Too long: 1"), std::string::npos) << message_area(m);
    EXPECT_EQ(m.alarms(), alarms + 1);
    m.press(key::f8);
    EXPECT_EQ(m.file("notes.txt"), repeated('x', 1000) + repeated('a', 24) + "\r\nbbbb\r\n");
}

TEST_F(Find, ChangeAllUpToTheLongestLineIsMade) {
    // 1,012 characters with 12 occurrences that grow by one each make exactly 1,024, the longest
    // line allowed.
    open(repeated('x', 1000) + repeated('a', 12) + "\r\n");
    command("f a bb all");
    EXPECT_NE(message_area(m).find("Substitutions: 12"), std::string::npos) << message_area(m);
    m.press(key::f8);
    EXPECT_EQ(m.file("notes.txt"), repeated('x', 1000) + repeated('b', 24) + "\r\n");
}

TEST_F(Find, AFindCommandGoesToTheRecallBuffer) {
    open("abc\r\n");
    command("ff abc");
    to_field();
    command("f b x all");
    m.press(key::f3);
    EXPECT_EQ(m.text(1, 9, 12), "f b x all   ");
    m.press(key::esc);
    // Esc ended the first recall, so F3 starts again at the newest command instead of stepping
    // back to "ff abc".
    m.press(key::f3);
    EXPECT_EQ(m.text(1, 9, 12), "f b x all   ");
}

// --- the command field after a find ---

// What the field holds after a find command and where the cursor stands: a find that ran (found
// or not) leaves the field empty; a command the parser refused keeps its text with the cursor on
// the fault.
struct FieldAfterCase {
    const char* command;
    // Must be exactly 16 characters, padded with blanks, because it is compared with all 16 cells.
    const char* field;  // the first 16 cells of the field afterwards
    // Screen row and column counted from 0; the command field starts at row 1, cell 9.
    platform::CursorPosition cursor;
    const char* message;  // part of the message row ("" for none)
};

std::ostream& operator<<(std::ostream& out, const FieldAfterCase& c) { return out << c.command; }

class FieldAfterFind : public Find, public testing::WithParamInterface<FieldAfterCase> {};

TEST_P(FieldAfterFind, IsEmptyAfterAFindThatRanAndKeptAfterARefusal) {
    open("abc xyz\r\nABC abc\r\n");
    const FieldAfterCase& c = GetParam();
    command(c.command);
    EXPECT_EQ(m.text(1, 9, 16), c.field);
    EXPECT_EQ(m.cursor(), c.cursor);
    // An empty message is found at position 0 of whatever the row holds, so cases with "" do not
    // check the message.
    EXPECT_NE(message_area(m).find(c.message), std::string::npos) << message_area(m);
}

constexpr const char* empty_field = "                ";

// Cells for the refusals count from 9. In "f qq rr b" the b is the ninth character, so the cursor
// goes to cell 17. A lone "f" puts it on cell 11, where the missing string would start, and the
// unclosed 'qq on its opening quote. For '' it stands just behind the closing quote, on cell 14.
INSTANTIATE_TEST_SUITE_P(
    Commands, FieldAfterFind,
    testing::Values(
        // found: the cursor goes to the occurrence in the data area
        FieldAfterCase{"f abc", empty_field, {3, 11}, ""}, FieldAfterCase{"ff ABC", empty_field, {3, 7}, ""},
        FieldAfterCase{"fl abc", empty_field, {3, 11}, ""}, FieldAfterCase{"fi ABC", empty_field, {3, 7}, ""},
        FieldAfterCase{"ffi xyz XY", empty_field, {2, 11}, ""}, FieldAfterCase{"fli ABC", empty_field, {3, 11}, ""},
        // not found: the cursor stays in the empty field
        FieldAfterCase{"f qq", empty_field, {1, 9}, "\"qq\" not found"},
        FieldAfterCase{"ff 'q q'", empty_field, {1, 9}, "\"q q\" not found"},
        FieldAfterCase{"fl qq rr", empty_field, {1, 9}, "\"qq\" not found"},
        FieldAfterCase{"fi QQ", empty_field, {1, 9}, "\"QQ\" not found"},
        FieldAfterCase{"ffi qq ''", empty_field, {1, 9}, "\"qq\" not found"},
        FieldAfterCase{"fli qq", empty_field, {1, 9}, "\"qq\" not found"},
        FieldAfterCase{"f qq rr all", empty_field, {1, 9}, "Substitutions: 0"},
        // refused by the parser: the text stays, the cursor on the fault
        FieldAfterCase{"f", "f               ", {1, 11}, ""},
        FieldAfterCase{"f 'qq", "f 'qq           ", {1, 11}, ""},
        FieldAfterCase{"ff ''", "ff ''           ", {1, 14}, ""},
        FieldAfterCase{"f qq rr b", "f qq rr b       ", {1, 17}, ""},
        FieldAfterCase{"fl qq rr all x", "fl qq rr all x  ", {1, 22}, ""}));

TEST_F(Find, TheParserRefusalsShowTheirMessages) {
    open("abc\r\n");
    const std::vector<std::pair<const char*, Message>> refusals{{"f", Message::incomplete_command},
                                                                {"f 'qq", Message::open_string},
                                                                {"ff ''", Message::empty_search_string},
                                                                {"f qq rr b", Message::invalid_word},
                                                                {"fl qq rr all x", Message::trailing_text}};
    for (const auto& [text, message] : refusals) {
        command(text);
        EXPECT_EQ(message_area(m), message_text(message)) << text;
        // A refused command keeps its text in the field, so the field must be emptied before the
        // next one is typed.
        to_field();
    }
}

TEST_F(Find, AfterANotFoundFindTheNextCommandIsTypedAfreshAndF3RecallsTheFind) {
    open("abc xyz\r\nint\r\n");
    const int alarms = m.alarms();
    command("f qq");
    EXPECT_EQ(m.alarms(), alarms + 1) << "not found sounds the alarm";
    // Typed without Esc first: the failed find left the field empty, so nothing is put in front of
    // this command.
    command("f 'int' 'long' all");
    EXPECT_NE(message_area(m).find("Substitutions: 1"), std::string::npos) << message_area(m);
    command("ff qq");
    m.press(key::f3);
    EXPECT_EQ(m.text(1, 9, 16), "ff qq           ");
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 9}));
    m.press(key::end);
    // Takes away "qq" and leaves "ff ", so typing xyz makes the command "ff xyz".
    m.press(key::backspace, 2);
    m.type("xyz");
    m.press(key::enter);
    EXPECT_EQ(position(), at(1, 5)) << "the corrected find ran";
}

// --- stored text with long blank runs ---

struct BlankRunCase {
    // The blanks follow a q in column 1, so they fill columns 2 to blanks_before + 1 and the text
    // in after starts at blanks_before + 2.
    int blanks_before;  // blanks stored as runs of at most 127
    const char* after;
    const char* search;
    int column;
};

std::ostream& operator<<(std::ostream& out, const BlankRunCase& c) {
    return out << c.blanks_before << " blanks, search '" << c.search << "'";
}

class BlankRuns : public Find, public testing::WithParamInterface<BlankRunCase> {};

TEST_P(BlankRuns, AnOccurrenceInsideOrAcrossARunIsFound) {
    const BlankRunCase& c = GetParam();
    open("start\r\nq" + repeated(' ', c.blanks_before) + c.after + "\r\nend\r\n");
    // The quotes keep the leading and trailing blanks in the search string.
    command(std::string("f '") + c.search + "'");
    // (The window scrolls to columns past 73; the column field then ends in "*".)
    EXPECT_EQ(position().substr(0, 10), at(2, c.column).substr(0, 10)) << message_area(m);
}

// With 129 blanks the first run of 127 fills columns 2 to 128 and the second columns 129 and 130,
// with x on 131. The search text "   x" then starts on column 128, the last blank of the first
// run, and crosses into the second. With 254 blanks, two full runs, the match starts on the last
// blank, column 255.
INSTANTIATE_TEST_SUITE_P(Lines, BlankRuns,
                         testing::Values(BlankRunCase{129, "x", "   x", 128}, BlankRunCase{128, "x", "   x", 127},
                                         BlankRunCase{200, "x", "q ", 1}, BlankRunCase{254, "yz", " yz", 255},
                                         BlankRunCase{300, "\x82", "  \x82", 300}));

// --- raw view ---

TEST_F(Find, RawViewAllowsOnlyFindsAndKeepsTheCursorInTheField) {
    // The bytes before needle number 5 + 1 + 7 + 60 = 73, so it starts at byte 73 counted from 0.
    // With records of 72 bytes that is record 2, column 2.
    std::string bytes = "first\x05record " + repeated('r', 60) + "needle" + repeated('s', 80);
    open(bytes);
    command("f needle");
    EXPECT_EQ(position(), at(2, 2)) << "record 2 starts at byte 72";
    // In the normal view a find moves the cursor into the data area; here it stays in the field,
    // while the position and the highlight still show the find.
    EXPECT_EQ(m.cursor().row, 1);
    EXPECT_EQ(colours(3, 7, 8), "nHHHHHHn");
    EXPECT_EQ(hint(), "   ");
    m.press(key::esc);
    // The replacement string makes this a change, so it is refused although the same search
    // without it has just run.
    m.type("f needle pin");
    const int alarms = m.alarms();
    m.press(key::enter);
    EXPECT_EQ(message_area(m), message_text(Message::raw_view_refusal));
    EXPECT_EQ(m.alarms(), alarms + 1);
    m.press(key::esc);
    command("d");
    EXPECT_EQ(message_area(m), message_text(Message::raw_view_refusal));
    m.press(key::esc);
    command("ff record");
    EXPECT_EQ(position(), at(1, 7)) << "the control byte before it is a character of the record";
    m.press(key::esc);
    m.press(key::f9);
    EXPECT_NE(message_area(m).find("\"record\" not found"), std::string::npos);
    m.press(key::esc);
    m.press(key::f9);
    EXPECT_EQ(position(), at(1, 7)) << "wrapped to the first record";
}


// A store with one text block: the text nearly fills it, so that change all runs out of memory
// part of the way through.
class FindInSmallMemory : public ::testing::Test {
protected:
    static test::MachineOptions small_memory() {
        test::MachineOptions options;
        // The size has to let the 500 lines load but not let them all double in length. If storage
        // needs change, adjust it until some lines, but not all, are changed.
        options.memory = 1538 + 4064 + 16;
        return options;
    }
    test::HeadlessMachine m{small_memory()};
};

TEST_F(FindInSmallMemory, ChangeAllRunningOutOfMemoryKeepsEveryLineWholeAndSaysHowFarItGot) {
    std::string text;
    // Changing a to bb doubles a line from 100 to 200 characters, so the store runs out part of
    // the way down.
    for (int i = 0; i < 500; ++i) text += std::string(100, 'a') + "\r\n";
    m.write_file("big.txt", text);
    m.start("big.txt");
    ASSERT_EQ(m.text(0, 75, 5), "500  ");
    const int alarms = m.alarms();
    m.type("f a bb all");
    m.press(key::enter);
    const std::string message = m.text(24, 20, 40);
    const auto at = message.find("Out of memory. Substitutions: ");
    // Has to be an ASSERT: the lines below cut the message at this position, which would be
    // meaningless without a match.
    ASSERT_NE(at, std::string::npos) << message;
    EXPECT_EQ(m.alarms(), alarms + 1);
    // The text searched for is 30 characters long, so the number starts right behind it; stoi
    // stops at the first character that is not a digit.
    const int substitutions = std::stoi(message.substr(at + 30));
    ASSERT_GT(substitutions, 0);
    // A line adds 100 substitutions or none, so a remainder would mean that a line was changed in
    // part.
    ASSERT_EQ(substitutions % 100, 0) << "whole lines only";
    const int changed_lines = substitutions / 100;
    ASSERT_LT(changed_lines, 500);
    EXPECT_NE(m.attr(0, 11), 0x4F) << "the changes made are unsaved changes";

    // Another change all that needs more room is refused at once.
    m.press(key::f3);
    m.press(key::enter);
    EXPECT_EQ(m.text(24, 20, 40).find("Memory is full") != std::string::npos, true) << m.text(24, 20, 40);

    m.press(key::esc);
    m.press(key::f8);
    std::string expected;
    // Lines are changed from the top down, so the changed ones come first and the rest keep their
    // 100 a's. Saving has to work even with the memory full.
    for (int i = 0; i < 500; ++i)
        expected += (i < changed_lines ? std::string(200, 'b') : std::string(100, 'a')) + "\r\n";
    EXPECT_EQ(m.file("big.txt"), expected);
}


class RangeFind : public ::testing::Test {
protected:
    test::HeadlessMachine m;
    // The first four cells of a row: the line number, with the range command and the end mark
    // while a range is pending.
    std::string prefix(int row) const { return m.text(row, 0, 4); }
};

// F9 on a range command in the field moves the current line, and the end of the range with
// it, to the next occurrence; Shift+F9 to the one before. The cursor stays in the field.
TEST_F(RangeFind, F9OnARangeCommandExtendsTheRangeToTheNextOccurrence) {
    std::string text;
    for (int i = 1; i <= 9; ++i) text += "line " + std::to_string(i) + (i == 4 || i == 7 ? " key" : "") + "\r\n";
    m.write_file("notes.txt", text);
    m.start("notes.txt");
    // Sets the search string and also a replacement, so that the missing hint and the refused F10
    // further down are due to the pending range command and not to a missing replacement.
    m.type("f key x");
    m.press(key::enter);
    m.press(key::esc);
    m.press(key::up, 3);
    ASSERT_EQ(m.text(24, 67, 5), "1    ");
    m.type("d");
    m.press(key::f9);
    EXPECT_EQ(m.text(24, 67, 5), "4    ");
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 11})) << "the cursor stays in the field, after the word";
    EXPECT_EQ(m.text(1, 9, 3), "d  ");
    EXPECT_EQ(prefix(2), "1d  ");
    EXPECT_EQ(prefix(5), "4d← ");
    EXPECT_EQ(prefix(6), "5   ");
    EXPECT_EQ(m.attr(5, 14), 0x4F) << "the found text is highlighted";
    EXPECT_EQ(m.text(24, 12, 3), "   ") << "no F10 hint while a range command is pending";
    m.press(key::f9);
    EXPECT_EQ(m.text(24, 67, 5), "7    ");
    EXPECT_EQ(m.attr(5, 14), 0x1B) << "the earlier highlight is gone";
    EXPECT_EQ(prefix(8), "7d← ");
    m.press(key::shift_f9);
    EXPECT_EQ(m.text(24, 67, 5), "4    ");
    EXPECT_EQ(prefix(5), "4d← ");
    EXPECT_EQ(prefix(8), "7   ");
    m.press(key::f10);
    EXPECT_NE(m.text(24, 20, 40).find("Not available"), std::string::npos) << "F10 changes only in the data area";
}

}  // namespace
}  // namespace talvek
