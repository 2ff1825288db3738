/*
 * Exercises the console layer on a headless machine: messages on row 24, screen save and restore,
 * cursor shapes, screen and border colours, and the keyboard rate. The message tests first draw or
 * fill the row, then compose a text or name a record, show it, and read back characters,
 * attributes and the alarm count. Composing leaves a message pending in the editor, and the next
 * show call draws it. The fixture holds one machine and one editor, built afresh for each test, so
 * alarm counts start at zero and add up within a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/messages.hpp"
#include "console/templates.hpp"
#include "editor/editor.hpp"
#include "support/headless.hpp"

namespace talvek {
namespace {

// A keyboard that records what the typematic service was asked.
class RateKeyboard final : public platform::Keyboard {
public:
    std::optional<platform::KeyWord> key_status(platform::KeyService) override { return std::nullopt; }
    platform::KeyWord read_key(platform::KeyService) override { return 0; }
    bool store_keystroke(platform::KeyWord) override { return false; }
    void set_typematic(std::uint8_t delay, std::uint8_t rate) override {
        delay_code = delay;
        rate_code = rate;
    }
    void restore_typematic() override {}
    // Starting at -1, which no uint8_t argument can produce, a missing call to set_typematic can't
    // pass for a call with code 0.
    int delay_code = -1, rate_code = -1;
};

class Console : public ::testing::Test {
protected:
    // The message row as the frame leaves it, with a mode name and the indicator beside the area.
    void draw_message_row() {
        // The cells outside columns 20 to 59 get known contents, so a message that spills over or
        // a clear that goes too far shows up as a changed mode name or indicator.
        for (int c = 0; c < 80; ++c) machine.video().put(24, c, ' ', 0x4F);
        const std::string mode = "EDIT";
        for (int c = 0; c < 4; ++c) machine.video().put_character(24, c, static_cast<std::uint8_t>(mode[c]));
        for (int c = 60; c < 63; ++c) machine.video().put_character(24, c, static_cast<std::uint8_t>("INS"[c - 60]));
    }
    // Builds the 40 cells of columns 20 to 59 as they should read. The division rounds down, so an
    // odd space goes to the right: "Unknown command" has 15 characters and starts at column 32,
    // with 12 blanks before it and 13 after. The text must not exceed 40 characters, or column -
    // 20 wraps round as an unsigned value.
    static std::string centred(std::string_view text) {
        const std::size_t column = (80 - text.size()) / 2;
        return std::string(column - 20, ' ') + std::string(text) + std::string(60 - column - text.size(), ' ');
    }

    test::HeadlessMachine machine;
    // Must stay below machine: members are built in declaration order, and this initialiser
    // already uses the machine.
    Editor editor{machine.machine()};
};

TEST(NumberField, DigitsLeftAlignedInFiveCells) {
    const std::pair<std::uint16_t, std::string> cases[] = {{0, "0    "}, {7, "7    "}, {10, "10   "}, {1024, "1024 "},
                                                           {60001, "60001"}, {65535, "65535"}};
    for (const auto& [value, field] : cases) {
        const auto got = number_field(value);
        EXPECT_EQ(std::string(got.begin(), got.end()), field);
        // number_text is the same number without the padding. With five digits there is no blank
        // to find, and substr with npos yields the whole field.
        EXPECT_EQ(number_text(value).view(), field.substr(0, field.find(' ')));
    }
}

TEST_F(Console, ErrorRecordsSoundTheAlarmInformationalOnesDoNot) {
    draw_message_row();
    show_message(editor, Message::unknown_command);
    EXPECT_EQ(machine.alarms(), 1);
    EXPECT_EQ(message_area(machine), centred("Unknown command"));
    EXPECT_TRUE(editor.flags.has(Flag::MESSAGE_SHOWN));
    show_message(editor, Message::end_of_data);
    EXPECT_EQ(machine.alarms(), 1);
    show_message(editor, Message::read_only);
    EXPECT_EQ(machine.alarms(), 2);
    show_message_with_alarm(editor, Message::top_of_data);
    // The count is cumulative: the end_of_data record left it at 1, read_only made it 2, and the
    // explicit alarm variant makes it 3.
    EXPECT_EQ(machine.alarms(), 3);
}

TEST_F(Console, StartingNewFileIsInformational) {
    draw_message_row();
    show_message(editor, Message::starting_new_file);
    EXPECT_EQ(message_area(machine), centred("STARTING NEW FILE"));
    EXPECT_EQ(machine.alarms(), 0);
}

TEST_F(Console, AlarmLengthZeroIsSilent) {
    editor.settings.alarm_length = 0;
    show_message(editor, Message::memory_full);
    // The truncation message sounds the alarm when the length is not zero, as the composed-message
    // test shows, so the count of 0 here comes from the setting. The message itself must still be
    // flagged as shown.
    compose_truncated_message(editor, 3);
    show_pending_message(editor);
    EXPECT_EQ(machine.alarms(), 0);
    EXPECT_TRUE(editor.flags.has(Flag::MESSAGE_SHOWN));
}

TEST_F(Console, EveryRecordLiesInTheMessageAreaInTheHighlightColour) {
    for (int m = 0; m < message_count; ++m) {
        const auto record = message_record(static_cast<Message>(m));
        // Row, column and the closing zero take three bytes; stopping here keeps the reads below
        // inside the record.
        ASSERT_GE(record.size(), 3u);
        EXPECT_EQ(record[0], 24);
        EXPECT_TRUE(record[1] & 0x80);
        // The second byte carries the column in its low seven bits; its top bit is set in every
        // record and has to be masked off before the range check.
        const int column = record[1] & 0x7F;
        EXPECT_GE(column, 21) << "record " << m;
        EXPECT_LE(column, 37) << "record " << m;
        EXPECT_EQ(record.back(), 0);
        // Drawn on a row of dots, nothing may appear outside columns 20..59.
        for (int c = 0; c < 80; ++c) machine.video().put(24, c, '.', 0x07);
        render_packed(editor, record);
        EXPECT_EQ(machine.text(24, 0, 20), std::string(20, '.')) << "record " << m;
        EXPECT_EQ(machine.text(24, 60, 20), std::string(20, '.')) << "record " << m;
        // The row was filled with attribute 0x07, so 0x4F at the starting column proves that
        // drawing the record set the colour too.
        EXPECT_EQ(machine.attr(24, column), 0x4F);
    }
}

TEST_F(Console, ComposedMessagesAreCentredAndKeepTheRowColours) {
    draw_message_row();
    machine.video().put(24, 20, ' ', 0x1B);  // a cell of another colour stays as it is
    compose_not_found_message(editor, std::vector<std::uint8_t>(40, 'x'));
    EXPECT_TRUE(composed_message_pending(editor));
    show_message(editor, Message::memory_full);  // the composed one wins
    EXPECT_FALSE(composed_message_pending(editor));
    // The 40 characters searched for are cut to 27. With the two quotes and " not found" that
    // makes 39, which starts at column 20 and leaves column 59 blank.
    const std::string expected = "\"" + std::string(27, 'x') + "\" not found";
    ASSERT_EQ(expected.size(), 39u);
    EXPECT_EQ(machine.text(24, 20, 40), expected + " ");
    // Column 20 now holds the opening quote, yet keeps the colour put there beforehand: a composed
    // message writes characters and leaves attributes alone, unlike a packed record.
    EXPECT_EQ(machine.attr(24, 20), 0x1B);
    EXPECT_EQ(machine.attr(24, 40), 0x4F);
    EXPECT_EQ(machine.alarms(), 1);

    draw_message_row();
    compose_truncated_message(editor, 12345);
    show_pending_message(editor);
    // This text has 38 characters, so it starts at column 21 and leaves one blank on either side.
    EXPECT_EQ(machine.text(24, 21, 38), "Lines kept whole, cannot change: 12345");
    EXPECT_EQ(machine.text(24, 20, 1), " ");
    EXPECT_EQ(machine.alarms(), 2);
}

TEST_F(Console, ShortSearchTextIsQuotedWhole) {
    draw_message_row();
    const std::string search = "abc";
    compose_not_found_message(editor, std::span(reinterpret_cast<const std::uint8_t*>(search.data()), search.size()));
    show_pending_message(editor);
    EXPECT_EQ(message_area(machine), centred("\"abc\" not found"));
}

TEST_F(Console, MarksMessageIsSilent) {
    draw_message_row();
    compose_marks_message(editor, "added/changed");
    show_pending_message(editor);
    EXPECT_EQ(message_area(machine), centred("Line added/changed"));
    EXPECT_EQ(machine.alarms(), 0);
}

TEST_F(Console, CountMessageWithAndWithoutTruncation) {
    struct Case {
        ResultWord word;
        std::uint16_t count, truncated;
        std::string shown;
        int alarms;
    };
    // The last case is the longest the two 16-bit counts can give for substitutions: 37
    // characters, still within the 40 cells. A truncated count other than zero adds its own part
    // to the text and makes the message sound the alarm.
    const Case cases[] = {
        {ResultWord::lines_deleted, 1, 0, "Lines deleted: 1", 0},
        {ResultWord::lines_restored, 12, 0, "Lines restored: 12", 0},
        {ResultWord::lines_moved, 300, 0, "Lines moved: 300", 0},
        {ResultWord::lines_copied, 4000, 0, "Lines copied: 4000", 0},
        {ResultWord::lines_inserted, 60000, 2, "Lines inserted: 60000 Truncated: 2", 1},
        {ResultWord::substitutions, 65535, 65535, "Substitutions: 65535 Truncated: 65535", 1},
    };
    int alarms = 0;
    for (const auto& c : cases) {
        draw_message_row();
        editor.file.truncated_lines = c.truncated;
        compose_count_message(editor, c.word, c.count);
        // Composing takes the truncated count over and resets it, so that a later count message
        // doesn't report the same lines again.
        EXPECT_EQ(editor.file.truncated_lines, 0);
        show_pending_message(editor);
        alarms += c.alarms;
        EXPECT_EQ(message_area(machine), centred(c.shown));
        EXPECT_EQ(machine.alarms(), alarms) << c.shown;
    }
}

TEST_F(Console, ClearMessageBlanksOnlyTheMessageArea) {
    draw_message_row();
    show_message(editor, Message::no_line_above);
    clear_message(editor);
    EXPECT_FALSE(editor.flags.has(Flag::MESSAGE_SHOWN));
    // The 56 blanks are columns 4 to 59: the 16 that were blank between the mode name and the
    // area, and the 40 of the area itself.
    EXPECT_EQ(machine.row(24), "EDIT" + std::string(56, ' ') + "INS" + std::string(17, ' '));
    for (int c = 20; c < 60; ++c) EXPECT_EQ(machine.attr(24, c), 0x4F);
}

TEST_F(Console, ShowingARecordDropsThePendingMessage) {
    editor.file.pending_message = Message::file_not_found;
    show_message(editor, Message::path_not_found);
    EXPECT_FALSE(editor.file.pending_message.has_value());
}

// Restoring maps each saved cell to one of two current colours instead of its old attribute. Cells
// saved as 0x1B come back as 0x2E; those saved as 0x4F, or as the odd 0x0F, come back as 0x5A. The
// screen and cursor are overwritten in between, so cells that were merely left untouched would
// fail the checks.
TEST_F(Console, RestoreScreenUsesTheColoursInForceThen) {
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c)
            machine.video().put(r, c, static_cast<std::uint8_t>('a' + (r + c) % 26), r == 24 ? 0x4F : 0x1B);
    machine.video().put(5, 5, 'Z', 0x0F);  // another colour comes back highlighted
    set_cursor(editor, 7, 9);
    save_screen(editor);
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) machine.video().put(r, c, ' ', 0x70);
    set_cursor(editor, 0, 0);
    editor.settings.normal_colour = 0x2E;
    editor.settings.highlight_colour = 0x5A;
    restore_screen(editor);
    EXPECT_EQ(machine.row(3).substr(0, 5), "defgh");
    EXPECT_EQ(machine.attr(3, 0), 0x2E);
    EXPECT_EQ(machine.attr(24, 79), 0x5A);
    EXPECT_EQ(machine.character(5, 5), 'Z');
    EXPECT_EQ(machine.attr(5, 5), 0x5A);
    EXPECT_EQ(machine.cursor(), (platform::CursorPosition{7, 9}));
}

TEST_F(Console, CursorShapesChangeOnlyInInsertMode) {
    editor.env.startup_cursor_shape = {6, 7};
    machine.video().set_cursor_shape({6, 7});
    insert_cursor_shape(editor);
    EXPECT_FALSE(machine.video().block_cursor());
    editor.console.insert_mode = true;
    insert_cursor_shape(editor);
    EXPECT_EQ(machine.video().cursor_shape(), (platform::CursorShape{0, 7}));
    normal_cursor_shape(editor);
    EXPECT_EQ(machine.video().cursor_shape(), (platform::CursorShape{6, 7}));
    // A tool shows the ordinary cursor; leaving it brings the block back.
    insert_cursor_shape(editor);
    save_screen(editor);
    EXPECT_FALSE(machine.video().block_cursor());
    // insert_mode stayed set while the screen was saved, which is why restoring can choose the
    // block again.
    restore_screen(editor);
    EXPECT_TRUE(machine.video().block_cursor());
}

TEST_F(Console, HideCursorPutsItBelowTheLastRow) {
    hide_cursor(editor);
    // Row 30 lies past the last screen row, 24. Setting any position on the screen is enough to
    // make the cursor visible again.
    EXPECT_EQ(machine.cursor(), (platform::CursorPosition{30, 0}));
    EXPECT_FALSE(machine.video().cursor_visible());
    set_cursor(editor, 1, 9);
    EXPECT_TRUE(machine.video().cursor_visible());
}

TEST_F(Console, ClearScreenAndBorder) {
    editor.settings.normal_colour = 0x3A;
    editor.settings.border_colour = 0x0B;
    clear_screen(editor);
    set_border_colour(editor);
    EXPECT_EQ(machine.row(12), std::string(80, ' '));
    EXPECT_EQ(machine.attr(0, 0), 0x3A);
    EXPECT_EQ(machine.attr(24, 79), 0x3A);
    EXPECT_EQ(machine.video().border(), 0x0B);
}

TEST_F(Console, KeyboardRateByChoice) {
    RateKeyboard keyboard;
    auto& m = machine.machine();
    // The headless devices are reused except for the keyboard, which is replaced by the recording
    // one. The fixture's editor is bound to the original machine, so a second editor is needed.
    platform::Machine with_rate{m.video, keyboard, m.memory, m.files, m.settings_file, m.clock, m.printer, m.speaker, m.dos};
    Editor rate_editor(with_rate);
    // Indexed by the choice: choice 0 gives code 0x00, and choices 1 to 8 give falling codes from
    // 0x17 to 0x02. The delay code is 1 for all nine.
    const int codes[] = {0x00, 0x17, 0x12, 0x0F, 0x0C, 0x0A, 0x07, 0x04, 0x02};
    for (int choice = 0; choice < 9; ++choice) {
        rate_editor.settings.keyboard_rate_choice = static_cast<std::uint8_t>(choice);
        set_keyboard_rate(rate_editor);
        EXPECT_EQ(keyboard.delay_code, 1);
        EXPECT_EQ(keyboard.rate_code, codes[choice]) << "choice " << choice;
    }
}

}  // namespace
}  // namespace talvek
