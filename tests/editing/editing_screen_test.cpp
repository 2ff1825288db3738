// The editing keys as a user meets them: the program started on a file, keys pressed, and the
// screen and the file on disk looked at afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/messages.hpp"
#include "editor/editor.hpp"
#include "support/faulty_files.hpp"
#include "support/headless.hpp"

namespace talvek {
namespace {

namespace key = test::key;

// Runs the whole program and judges it from outside, by cells, attributes, cursor, alarms and the
// file on disk. A test calls open() or starts the machine itself, then presses keys. The command
// field begins at column 9 of row 1, the file prompt at column 0 of the same row, and the text at
// column 7 from row 2 on.
class EditingScreen : public ::testing::Test {
protected:
    test::HeadlessMachine m;

    // The file has to exist before the program starts, since its name is given at the start.
    void open(const std::string& bytes) {
        m.write_file("notes.txt", bytes);
        m.start("notes.txt");
    }
    static std::string message_text(Message message) {
        test::HeadlessMachine other;
        Editor shown{other.machine()};
        show_message(shown, message);
        return other.text(24, 20, 40);
    }
    static std::string blank(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
};

TEST_F(EditingScreen, EnterOnTheEmptyFieldGoesIntoTheDataAreaAndEscBack) {
    open("abc\r\ndef\r\n");
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 9}));
    m.press(key::enter);
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{2, 7}));
    EXPECT_EQ(m.text(24, 0, 8), "EDIT    ");
    m.press(key::down);
    // The widths count screen cells, not bytes: the arrow is one cell although it takes three
    // bytes in the string.
    EXPECT_EQ(m.text(3, 0, 10), "2←     def");
    m.press(key::esc);
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 9}));
    EXPECT_EQ(m.text(24, 0, 8), blank(8));
}

TEST_F(EditingScreen, TypedTextIsSavedByF8) {
    open("abc\r\ndef\r\n");
    m.press(key::enter);
    m.type("X");
    EXPECT_EQ(m.text(2, 0, 12), "1←     Xbc  ");
    EXPECT_NE(m.attr(0, 11), m.attr(0, 0)) << "the name shows the text as changed";
    // Pressed with the cursor still in the changed line, so F8 must also take in the line being
    // edited, not just those already stored. The editor stays in the data area afterwards.
    m.press(key::f8);
    EXPECT_EQ(m.file("notes.txt"), "Xbc\r\ndef\r\n");
    EXPECT_EQ(message_area(m), message_text(Message::saved));
    EXPECT_EQ(m.attr(0, 11), m.attr(0, 0)) << "saved: the name in the highlight colour again";
    EXPECT_EQ(m.text(24, 0, 8), "EDIT    ");
}

TEST_F(EditingScreen, AFailedSaveKeepsTheTextUnsavedAndF8DoesNotClose) {
    test::FaultyFiles faulty(m.files());
    // The faulty service has to be in place before the program opens the file. The commit is made
    // to fail only later, so the opening itself works.
    m.use_files(faulty);
    open("abc\r\n");
    faulty.fail_commit = true;
    m.press(key::enter);
    m.type("Z");
    const int alarms = m.alarms();
    m.press(key::f8);
    EXPECT_EQ(message_area(m), message_text(Message::save_failure));
    EXPECT_EQ(m.alarms(), alarms + 1);
    // The failed commit leaves the old contents on disk, while the edited text stays in the editor
    // for another try.
    EXPECT_EQ(m.file("notes.txt"), "abc\r\n");
    EXPECT_NE(m.attr(0, 11), m.attr(0, 0)) << "still unsaved";
    m.press(key::f8);  // not armed: it tries again instead of closing
    EXPECT_EQ(m.cursor().row, 2);
    faulty.fail_commit = false;
    m.press(key::f8);
    EXPECT_EQ(message_area(m), message_text(Message::saved));
    EXPECT_EQ(m.file("notes.txt"), "Zbc\r\n");
    // The save that worked has armed F8, so this one closes the file. Esc then ends the program at
    // the file prompt.
    m.press(key::f8);
    m.press(key::esc);  // end the program while the file service still exists
    EXPECT_TRUE(m.ended());
}

// With nothing to save, the first F8 only reports that and arms the next one. The second closes
// the file and the third, at the prompt, ends the program.
TEST_F(EditingScreen, F8ThreeTimesSavesClosesAndEnds) {
    open("abc\r\n");
    m.press(key::f8);
    EXPECT_EQ(message_area(m), message_text(Message::no_changes));
    m.press(key::f8);
    EXPECT_FALSE(m.ended());
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 0})) << "the file prompt";
    EXPECT_EQ(message_area(m), blank(40)) << "closing with F8 leaves no message";
    m.press(key::f8);
    EXPECT_TRUE(m.ended());
    EXPECT_EQ(m.exit_code(), 0);
}

TEST_F(EditingScreen, AThirdF8AlreadyWaitingEndsWithoutThePrompt) {
    open("abc\r\n");
    // All three keys are queued before the program runs on, so the third is already waiting when
    // the second closes the file.
    m.queue(key::f8);
    m.queue(key::f8);
    m.queue(key::f8);
    m.run();
    EXPECT_TRUE(m.ended());
}

TEST_F(EditingScreen, OnlyKeysThatSkipTheAcknowledgeStepKeepF8Armed) {
    open("abc\r\n");
    m.press(key::f8);
    m.press(key::ins);
    m.press(key::f8);
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 0})) << "F8, Ins, F8 closes";

    m.press(key::f3);  // the last name back at the prompt
    EXPECT_EQ(m.text(1, 0, 12), "C:\\NOTES.TXT");
    m.press(key::enter);
    // The same sequence with Left in place of Ins. Left disarms F8, so the last F8 counts as a
    // first one again: it reports no changes and the cursor stays in the command field.
    m.press(key::f8);
    m.press(key::left);
    m.press(key::f8);
    EXPECT_EQ(m.cursor().row, 1);
    EXPECT_EQ(m.cursor().column, 9) << "F8, Left, F8 does not close";
    EXPECT_EQ(message_area(m), message_text(Message::no_changes));
}

TEST_F(EditingScreen, ShiftF8ClosesAnUnchangedTextAtOnce) {
    open("abc\r\n");
    m.press(key::shift_f8);
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 0}));
    EXPECT_EQ(message_area(m), message_text(Message::ended_unchanged));
}

TEST_F(EditingScreen, ShiftF8WarnsAndShiftF10DropsTheChanges) {
    open("abc\r\n");
    m.press(key::enter);
    m.type("Q");
    const int alarms = m.alarms();
    m.press(key::shift_f8);
    EXPECT_EQ(message_area(m), message_text(Message::unsaved_changes));
    // The warning is silent, unlike the refusal of Shift-F10 when no warning came before it.
    EXPECT_EQ(m.alarms(), alarms);
    EXPECT_EQ(m.cursor().row, 2) << "still editing";
    m.press(key::shift_f10);
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 0}));
    EXPECT_EQ(message_area(m), message_text(Message::changes_dropped));
    EXPECT_EQ(m.file("notes.txt"), "abc\r\n");
}

TEST_F(EditingScreen, ShiftF10WithoutTheWarningIsNotAvailable) {
    open("abc\r\n");
    const int alarms = m.alarms();
    m.press(key::shift_f10);
    EXPECT_EQ(message_area(m), message_text(Message::not_available));
    EXPECT_EQ(m.alarms(), alarms + 1);
    m.press(key::enter);
    m.type("Q");
    m.press(key::shift_f8);
    m.press(key::left);  // any acknowledged key disarms the confirmation
    m.press(key::shift_f10);
    EXPECT_EQ(message_area(m), message_text(Message::not_available));
    EXPECT_EQ(m.cursor().row, 2);
}

TEST_F(EditingScreen, InsertModeCarriesOverToTheNextFile) {
    open("abc\r\n");
    m.press(key::ins);
    EXPECT_EQ(m.text(24, 60, 3), "INS");
    EXPECT_TRUE(m.video().block_cursor());
    // The first F8 arms and the second closes, so the name is typed at the prompt with insert mode
    // still on.
    m.press(key::f8);
    m.press(key::f8);
    m.type("notes.txt");
    m.press(key::enter);
    EXPECT_EQ(m.text(24, 60, 3), "INS");
    m.press(key::enter);
    m.type("12");
    m.press(key::f8);
    // In overtype mode "12" would have given "12c". The full "12abc" proves that insert mode was
    // in force and not just displayed.
    EXPECT_EQ(m.file("notes.txt"), "12abc\r\n");
}

TEST_F(EditingScreen, CommandFieldTypingPadsAndEscClears) {
    open("abc\r\n");
    m.type("d");
    // The d leaves the cursor on column 10, and four steps to the right bring it to 14. The x goes
    // there, the gap is filled with four blanks, and the cursor ends on 15.
    m.press(key::right, 4);
    m.type("x");
    EXPECT_EQ(m.text(1, 9, 8), "d    x  ");
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 15}));
    m.press(key::home);
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 9}));
    m.press(key::end);
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 15}));
    m.press(key::ctrl_left);
    // Del on the first position removes the d and closes up, so the x moves one cell to the left.
    m.press(key::del);
    EXPECT_EQ(m.text(1, 9, 8), "    x   ");
    m.press(key::esc);
    EXPECT_EQ(m.text(1, 9, 8), blank(8));
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 9}));
}

TEST_F(EditingScreen, CtrlEnterClearsTheFieldInsteadOfRunningIt) {
    open("abc\r\n");
    m.type("12");
    m.press(key::ctrl_enter);
    EXPECT_EQ(m.text(1, 9, 4), blank(4));
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 9}));
}

TEST_F(EditingScreen, VerticalKeysInTheEmptyFieldMoveTheCurrentLine) {
    open("one\r\ntwo\r\nthree\r\n");
    m.press(key::down);
    m.press(key::down);
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 9}));
    EXPECT_EQ(m.text(4, 0, 12), "3←     three");
    EXPECT_EQ(m.text(24, 67, 5), "3    ");
    m.press(key::enter);
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{4, 7}));
}

TEST_F(EditingScreen, EveryVerticalKeyWorksFromTheEmptyField) {
    std::string text;
    for (int i = 1; i <= 60; ++i) text += "line " + std::to_string(i) + "\r\n";
    open(text);
    m.press(key::pgdn);
    EXPECT_EQ(m.text(24, 67, 5), "12   ");
    EXPECT_EQ(m.text(2, 0, 2), "12");
    m.press(key::up);
    EXPECT_EQ(m.text(24, 67, 5), "11   ");
    m.press(key::ctrl_pgdn);
    EXPECT_EQ(m.text(24, 67, 5), "60   ");
    EXPECT_EQ(m.text(23, 0, 3), "60" "\xE2\x86\x90");
    m.press(key::pgup);
    EXPECT_EQ(m.text(24, 67, 5), "49   ");
    m.press(key::ctrl_pgup);
    EXPECT_EQ(m.text(24, 67, 5), "1    ");
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 9}));
}

TEST_F(EditingScreen, AMarkedRangeFollowsTheVerticalKeysOfTheCommandField) {
    open("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n");
    m.type("m");
    m.press(key::down, 3);
    EXPECT_EQ(m.cursor().row, 1) << "the cursor stays in the command field";
    EXPECT_EQ(m.text(2, 0, 3), "1m ");
    EXPECT_EQ(m.text(5, 0, 3), "4m" "\xE2\x86\x90");
    EXPECT_EQ(m.text(6, 0, 3), "5  ");
    m.press(key::up, 2);
    EXPECT_EQ(m.text(3, 0, 3), "2m" "\xE2\x86\x90");
    EXPECT_EQ(m.text(4, 0, 3), "3  ");
}

TEST_F(EditingScreen, F3AtTheFirstPromptGivesAnEmptyField) {
    m.start();
    m.press(key::f3);
    EXPECT_EQ(m.text(1, 0, 20), blank(20));
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 0}));
}

TEST_F(EditingScreen, HomeAndTabInTheEmptyFieldHandOverToTheDataArea) {
    open("   indented word\r\n");
    m.press(key::home);
    // Home goes to the first character that is not blank, in text column 4, and so on screen
    // column 7 + 3.
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{2, 7 + 3}));
    m.press(key::esc);
    m.press(key::tab);
    // Tab goes on from column 4, where Home had left the data area, to "word" in text column 13.
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{2, 7 + 12}));
}

TEST_F(EditingScreen, TheFieldRefusesToTypePastPosition70) {
    open("abc\r\n");
    // The field has 70 positions, from screen column 9 plus 1 to column 79 at the right edge.
    // Ctrl-Right goes to the last one, where the z is still accepted but the cursor cannot
    // advance.
    m.press(key::ctrl_right);
    m.type("z");
    EXPECT_EQ(m.text(1, 79, 1), "z");
    EXPECT_EQ(message_area(m), message_text(Message::right_limit));
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 79}));
}

TEST_F(EditingScreen, LineKeysAreRefusedWhileTheFieldHoldsText) {
    open("abc\r\n");
    m.type("x");
    for (auto k : {key::f4, key::f5, key::shift_f4, key::f6, key::shift_f6, key::f7, key::shift_f7}) {
        // Read anew for each key, so that every single one must sound the alarm exactly once.
        const int alarms = m.alarms();
        m.press(k);
        EXPECT_EQ(message_area(m), message_text(Message::wrong_context)) << k;
        EXPECT_EQ(m.alarms(), alarms + 1);
    }
}

TEST_F(EditingScreen, TheFilePromptIgnoresKeysThatNeedAText) {
    m.start();
    const std::string before = m.screen();
    const int alarms = m.alarms();
    for (auto k : {key::f6, key::f7, key::f10, key::shift_f5, key::shift_f8, key::shift_f10, key::f11, key::up,
                   key::f4, key::f5, key::shift_f4})
        m.press(k);
    // Comparing the whole screen shows that not even a message appears. An unassigned key such as
    // F11 is silent here too, although it sounds the alarm once a file is open.
    EXPECT_EQ(m.screen(), before);
    EXPECT_EQ(m.alarms(), alarms);
    m.press(key::esc);
    EXPECT_TRUE(m.ended());
}

TEST_F(EditingScreen, EnterOnAnEmptyTextShowsTheEndOfDataMessage) {
    open("");
    m.press(key::enter);
    // There is no line to edit, so the cursor does not leave the command field.
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 9}));
    EXPECT_EQ(message_area(m), message_text(Message::end_of_data));
}

TEST_F(EditingScreen, AnUnassignedKeyBeepsOnlyWhileAFileIsOpen) {
    open("abc\r\n");
    const int alarms = m.alarms();
    m.press(key::f12);
    EXPECT_EQ(m.alarms(), alarms + 1);
    EXPECT_EQ(message_area(m), message_text(Message::unassigned_key));
    m.press(key::enter);
    EXPECT_EQ(message_area(m), blank(40));
    m.press(platform::KeyWord{0x00E0});  // Alt with keypad 224: no character, no function
    // Two in total, counted from the start of the test: one for F12 and one for this key. Enter
    // between them added none and cleared the message.
    EXPECT_EQ(m.alarms(), alarms + 2);
    EXPECT_EQ(message_area(m), message_text(Message::unassigned_key));
}

TEST_F(EditingScreen, CtrlBackspaceIsTypedAsACharacter) {
    open("ab\r\n");
    m.press(key::enter);
    m.press(platform::KeyWord{0x0E7F});
    EXPECT_EQ(m.text(2, 7, 2), "⌂b");
    m.press(key::f8);
    // The literal is split because a hex escape takes in all hex digits that follow, and the b
    // would be read as one of them.
    EXPECT_EQ(m.file("notes.txt"), "\x7f" "b\r\n");
}

// The terminal sends only the cells that changed, so a typed character must change few cells:
// the character itself and the column number.
TEST_F(EditingScreen, ATypedCharacterChangesOnlyItsCellAndTheColumnField) {
    open("hello world\r\n");
    m.press(key::enter);
    m.type("J");  // the first change also recolours the file name
    // The e replaces an equal e, so only the column number changes; each L changes its own cell as
    // well. The column runs from 2 to 5 here, a single digit, so it costs one cell per key.
    for (const char* typed : {"e", "L", "L"}) {
        // A copy, because the video memory itself changes with the next key.
        const auto before = std::vector<std::uint8_t>(m.video().memory().begin(), m.video().memory().end());
        m.type(typed);
        int changed = 0;
        // A cell is two bytes, the character and its attribute. Both are compared, so a cell that
        // only changes colour counts too.
        for (int cell = 0; cell < platform::screen_cells; ++cell)
            if (before[2 * cell] != m.video().memory()[2 * cell] || before[2 * cell + 1] != m.video().memory()[2 * cell + 1])
                ++changed;
        EXPECT_LE(changed, 2) << typed;
    }
    EXPECT_EQ(m.text(2, 7, 11), "JeLLo world");
}

}  // namespace
}  // namespace talvek
