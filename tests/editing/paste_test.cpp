// A paste as a user meets it: typed at the cursor in the data area with its line breaks making
// new lines, its first line in the command field and at the file prompt, refused whole when it
// cannot fit, and ignored on the tool screens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/messages.hpp"
#include "editor/editor.hpp"
#include "support/headless.hpp"

namespace talvek {
namespace {

namespace key = test::key;

class Paste : public ::testing::Test {
protected:
    test::HeadlessMachine m;

    void open(const std::string& bytes, test::MachineOptions options = {}) {
        if (options.memory != test::MachineOptions{}.memory) m_small.emplace(options);
        machine().write_file("notes.txt", bytes);
        machine().start("notes.txt");
    }
    test::HeadlessMachine& machine() { return m_small ? *m_small : m; }
    // The text columns of data row r (line r - 1 while the window starts at line 1).
    std::string text_row(int r, int length = 20) const { return m.text(r, 7, length); }
    static std::string message_text(Message message) {
        test::HeadlessMachine other;
        Editor shown{other.machine()};
        show_message(shown, message);
        return other.text(24, 20, 40);
    }
    std::string saved() {
        m.press(key::f8);
        return m.file("notes.txt");
    }

    std::optional<test::HeadlessMachine> m_small;
};

struct InLineCase {
    std::string name;
    int rights;          // Right presses from column 1 of "abcdef"
    std::string pasted;
    std::string line;    // the line afterwards
    int cursor_column;   // the column of the cursor afterwards
};

TEST_F(Paste, WithinALineItIsTypedInInsertModeWhateverTheInsState) {
    const std::vector<InLineCase> cases = {
        {"in the middle", 2, "XY", "abXYcdef", 5},
        {"at the start", 0, "12", "12abcdef", 3},
        {"past the end the gap is blank", 8, "Z", "abcdef  Z", 10},
        {"a tab goes to the next stop of 8 columns", 2, "\tQ", "ab      Qcdef", 10},
        {"control bytes are dropped", 1, "a\x01\x1b" "b\x1f", "aabbcdef", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::HeadlessMachine fresh;
        fresh.write_file("notes.txt", "abcdef\r\nnext\r\n");
        fresh.start("notes.txt");
        fresh.press(key::enter);
        fresh.press(key::right, c.rights);
        fresh.paste(c.pasted);
        EXPECT_EQ(fresh.text(2, 7, 16), (c.line + std::string(16, ' ')).substr(0, 16));
        EXPECT_EQ(fresh.cursor(), (platform::CursorPosition{2, 6 + c.cursor_column}));
        EXPECT_EQ(fresh.text(3, 7, 4), "next");
        EXPECT_EQ(fresh.text(0, 75, 5), "2    ") << "no line was added";
        fresh.press(key::f8);
        EXPECT_EQ(fresh.file("notes.txt").substr(0, c.line.size() + 2), c.line + "\r\n");
    }
}

TEST_F(Paste, LineBreaksSplitTheLineSoNothingBelowIsOverwritten) {
    open("abcdef\r\nnext\r\nlast\r\n");
    m.press(key::enter);
    m.press(key::right, 2);
    m.paste("one\r\ntwo\nthree\rfour");
    // "ab" keeps the first pasted line; the rest of the line follows the last pasted one.
    EXPECT_EQ(text_row(2), "abone               ");
    EXPECT_EQ(text_row(3), "two                 ");
    EXPECT_EQ(text_row(4), "three               ");
    EXPECT_EQ(text_row(5), "fourcdef            ");
    EXPECT_EQ(text_row(6), "next                ");
    EXPECT_EQ(text_row(7), "last                ");
    EXPECT_EQ(m.text(5, 0, 2), "4\xE2\x86\x90") << "the last pasted line is current";
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{5, 7 + 4}));
    EXPECT_EQ(m.text(0, 75, 5), "6    ");
    m.press(key::shift_f1);
    EXPECT_EQ(m.text(17, 8, 38), "Lines added         ...............  3");
    m.press(key::esc);
    EXPECT_EQ(saved(), "abone\r\ntwo\r\nthree\r\nfourcdef\r\nnext\r\nlast\r\n");
}

TEST_F(Paste, ALineBreakAtTheEndLeavesTheCursorOnAFreshLineBeforeTheRest) {
    open("abc\r\nzzz\r\n");
    m.press(key::enter);
    m.press(key::end);
    m.paste("1\n2\n");
    EXPECT_EQ(text_row(2, 4), "abc1");
    EXPECT_EQ(text_row(3, 4), "2   ");
    EXPECT_EQ(text_row(4, 4), "    ");
    EXPECT_EQ(text_row(5, 4), "zzz ");
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{4, 7}));
    m.type("x");
    EXPECT_EQ(saved(), "abc1\r\n2\r\nx\r\nzzz\r\n");
}

TEST_F(Paste, PastedLinesAreAddedLinesAndKeepUnstoredTyping) {
    open("abc\r\nzzz\r\n");
    m.press(key::enter);
    m.type("Q");  // overtyping "a", not stored yet
    m.paste("1\n2");
    EXPECT_EQ(text_row(2, 6), "Q1    ");
    EXPECT_EQ(text_row(3, 6), "2bc   ");
    // The system information screen counts the lines added.
    m.press(key::shift_f1);
    EXPECT_EQ(m.text(17, 8, 38), "Lines added         ...............  1");
    m.press(key::esc);
    EXPECT_EQ(saved(), "Q1\r\n2bc\r\nzzz\r\n");
}

TEST_F(Paste, APasteThatWouldMakeALineTooLongChangesNothing) {
    const std::string long_line(1020, 'x');
    open(long_line + "\r\nnext\r\n");
    m.press(key::enter);
    m.press(key::right, 3);
    const std::string before = m.screen();
    const auto rows_above_messages = [&](const std::string& screen) { return screen.substr(0, screen.rfind('\n', screen.size() - 2)); };
    m.paste("12345");
    EXPECT_EQ(message_area(m), message_text(Message::line_full));
    m.paste("1\n2\n12345678");  // the last line with the 1,017 characters after the cursor
    EXPECT_EQ(message_area(m), message_text(Message::too_long));
    EXPECT_EQ(rows_above_messages(m.screen()), rows_above_messages(before));
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{2, 10}));
    EXPECT_EQ(m.text(0, 75, 5), "2    ");
    EXPECT_EQ(text_row(3, 4), "next");
    EXPECT_EQ(saved(), long_line + "\r\nnext\r\n") << "nothing changed, so nothing was saved";
}

TEST_F(Paste, APasteThatFindsNoMemoryChangesNothing) {
    test::MachineOptions small;
    small.memory = 1538 + 4064;  // one table block and one text block of about 65 KB
    test::HeadlessMachine tight(small);
    tight.write_file("notes.txt", "abc\r\nzzz\r\n");
    tight.start("notes.txt");
    tight.press(key::enter);
    tight.press(key::right);
    std::string big;
    for (int i = 0; i < 100; ++i) big += std::string(1000, static_cast<char>('a' + i % 26)) + "\n";
    tight.paste(big);
    EXPECT_EQ(tight.text(0, 75, 5), "2    ");
    EXPECT_EQ(tight.text(2, 7, 4), "abc ");
    EXPECT_EQ(tight.text(3, 7, 4), "zzz ");
    EXPECT_EQ(tight.cursor(), (platform::CursorPosition{2, 8}));
    EXPECT_NE(tight.text(24, 20, 40), std::string(40, ' ')) << "a message says why";
    // The line still takes a paste within it.
    tight.paste("Q");
    EXPECT_EQ(tight.text(2, 7, 4), "aQbc");
}

TEST_F(Paste, WhileAddingThePastedLinesComeBeforeTheNewLineWhichGoesOnBeingAdded) {
    open("abc\r\nzzz\r\n");
    m.press(key::enter);
    m.press(key::shift_f6);  // a new line after "abc"
    EXPECT_EQ(m.text(24, 0, 8), "EDIT-ADD");
    m.paste("p\r\nq\r\nr");
    EXPECT_EQ(text_row(3, 4), "p   ");
    EXPECT_EQ(text_row(4, 4), "q   ");
    EXPECT_EQ(text_row(5, 4), "r   ");
    EXPECT_EQ(text_row(6, 4), "zzz ");
    EXPECT_EQ(m.text(24, 0, 8), "EDIT-ADD");
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{5, 8}));
    m.press(key::enter);  // stores "r" and opens the next new line
    m.type("s");
    m.press(key::esc);
    EXPECT_EQ(saved(), "abc\r\np\r\nq\r\nr\r\ns\r\nzzz\r\n");
}

TEST_F(Paste, TheCommandFieldAndTheFilePromptTakeTheFirstLineOnly) {
    open("abc\r\n");
    m.paste("12\tx\r\nsecond line");
    EXPECT_EQ(m.text(1, 9, 12), "12      x   ");
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 9 + 9}));
    EXPECT_EQ(m.text(2, 7, 3), "abc") << "the text is untouched";

    test::HeadlessMachine prompt;
    prompt.write_file("other.txt", "other\r\n");
    prompt.start();
    prompt.paste("other.txt\r\nignored");
    EXPECT_EQ(prompt.text(1, 0, 12), "other.txt   ") << "typed, not yet opened";
    prompt.press(key::enter);
    EXPECT_EQ(prompt.text(2, 7, 5), "other");
}

TEST_F(Paste, ToolScreensTheSettingsAndTheFileListIgnoreIt) {
    open("abc\r\n");
    m.press(key::enter);
    // Each tool with the key that leaves it.
    const std::vector<std::pair<platform::KeyWord, platform::KeyWord>> tools = {
        {key::f1, key::f1}, {key::ctrl_f1, key::esc}, {key::shift_f2, key::esc}, {key::shift_f3, key::esc}};
    for (const auto& [tool, leave] : tools) {
        m.press(tool);
        const std::string shown = m.screen();
        m.paste("x\ny");
        EXPECT_EQ(m.screen(), shown);
        m.press(leave);
    }
    EXPECT_EQ(text_row(2, 4), "abc ");
    EXPECT_EQ(m.text(0, 75, 5), "1    ");

    test::HeadlessMachine list;
    list.write_file("a.txt", "a\r\n");
    list.start("*.TXT");
    const std::string shown = list.screen();
    list.paste("b.txt\r\n");
    EXPECT_EQ(list.screen(), shown);
}

}  // namespace
}  // namespace talvek
