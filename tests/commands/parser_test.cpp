// The command parser as the user meets it: a command in the field, a key that submits it, and
// what follows: the current line, the command left for the main loop, the marked range, the
// message on row 24 and where the cursor stands in the field.
#include <gtest/gtest.h>

#include <string>

#include "commands/parser.hpp"
#include "console/current_line.hpp"
#include "editor/editor.hpp"
#include "support/headless.hpp"

namespace talvek {
namespace {

enum class Submit { enter, down, f9 };

class Parser : public testing::Test {
protected:
    Parser() : editor(headless.machine()) {
        // What start-up does: shrink the program's block, then give the rest to the store.
        headless.memory().resize_program(headless.memory().program_image() + 0x11);
        editor.store.set_memory_available(73264);
        editor.file.file_open = true;
        set_lines(30);
        editor.window.current_line = 5;
        show_line(editor);  // the screen as it stands while a file is open
    }

    void set_lines(int count) {
        editor.store.release_store();
        for (int i = 1; i <= count; ++i) {
            const std::string line = "line " + std::to_string(i);
            ASSERT_EQ(editor.store.store_new_line(
                          std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()), 0),
                      StoreFailure::none);
        }
        editor.store.add_lines(static_cast<std::uint16_t>(count));
    }

    bool submit(std::string_view text, Submit how = Submit::enter) {
        editor.command.text = CommandField::blank_text();
        std::copy(text.begin(), text.end(), editor.command.text.begin());
        editor.command.end = static_cast<int>(text.size());
        editor.command.cursor = editor.command.end;
        submission = {SubmitKind::enter, 0x1C};
        if (how == Submit::down)
            submission = {SubmitKind::vertical, 0x50};
        else if (how == Submit::f9)
            submission = {SubmitKind::find, 0x43};
        parsed = execute_command_field(editor, submission);
        return parsed.accepted;
    }
    // The command the main loop runs after the last submission.
    CommandToRun accepted_command() const { return {parsed.code, submission}; }

    std::string field() const {
        std::string text(editor.command.text.begin(), editor.command.text.end());
        return text.substr(0, static_cast<std::size_t>(editor.command.end));
    }
    std::string mode_name() const { return headless.text(24, 0, 8); }
    const MarkedRange& range() const { return editor.window.range; }

    test::HeadlessMachine headless;
    Editor editor;
    Submission submission{};
    ParsedCommand parsed{};  // what the parser made of the last submission
};

struct CommandCase {
    const char* text;
    Submit how;
    bool accepted;    // success in the parser's sense
    int code;         // the command code the parser hands back
    int cursor;       // the field's cursor position afterwards
    const char* message;  // the message on row 24 (a part of it); "" for none
};

std::ostream& operator<<(std::ostream& out, const CommandCase& c) { return out << '"' << c.text << '"'; }

class Commands : public Parser, public testing::WithParamInterface<CommandCase> {};

TEST_P(Commands, AreCheckedInOrderWithTheCursorOnTheOffendingCharacter) {
    const CommandCase& c = GetParam();
    const int alarms_before = headless.alarms();
    EXPECT_EQ(submit(c.text, c.how), c.accepted);
    EXPECT_EQ(parsed.code, c.code);
    EXPECT_EQ(editor.command.cursor, c.cursor);
    if (std::string_view(c.message).empty()) {
        EXPECT_FALSE(editor.flags.has(Flag::MESSAGE_SHOWN));
        EXPECT_EQ(headless.alarms(), alarms_before);
    } else {
        EXPECT_TRUE(editor.flags.has(Flag::MESSAGE_SHOWN));
        EXPECT_NE(message_area(headless).find(c.message), std::string::npos) << message_area(headless);
        EXPECT_EQ(headless.alarms(), alarms_before + 1);  // every refusal is an error record
        EXPECT_EQ(field(), std::string(c.text).substr(std::string(c.text).find_first_not_of(' ')));
    }
    EXPECT_EQ(editor.window.current_line, 5);  // no command here moves the current line
}

constexpr const char* trailing = "Unexpected text after command";
constexpr const char* unknown = "Unknown command";
constexpr const char* incomplete = "Command is incomplete";
constexpr const char* invalid = "Invalid word in command";
constexpr const char* wrong = "Not valid in this context";

INSTANTIATE_TEST_SUITE_P(
    Table, Commands,
    testing::Values(
        CommandCase{"", Submit::enter, true, 0, 0, ""},
        CommandCase{"12x", Submit::enter, false, 0, 2, trailing},
        CommandCase{"12 x", Submit::enter, false, 0, 3, trailing},
        CommandCase{"  12 x", Submit::down, false, 0, 3, trailing},
        CommandCase{"xyz", Submit::enter, false, 0, 0, unknown},
        CommandCase{"dddd", Submit::enter, false, 0, 0, unknown},
        CommandCase{"d5", Submit::enter, false, 0, 0, unknown},
        CommandCase{"fix abc", Submit::enter, false, 0, 0, unknown},
        CommandCase{"d", Submit::enter, true, 3, 1, ""},
        CommandCase{"  D  ", Submit::enter, true, 3, 1, ""},
        CommandCase{"d", Submit::down, true, 3, 2, ""},
        CommandCase{"d", Submit::f9, true, 3, 2, ""},
        CommandCase{"d a", Submit::enter, false, 0, 2, trailing},
        CommandCase{"m", Submit::enter, false, 0, 2, incomplete},
        CommandCase{"c", Submit::enter, false, 0, 2, incomplete},
        CommandCase{"m", Submit::down, true, 4, 2, ""},
        CommandCase{"m x", Submit::enter, false, 0, 2, invalid},
        CommandCase{"c   ab", Submit::enter, false, 0, 4, invalid},
        CommandCase{"m a", Submit::enter, true, 4, 1, ""},
        CommandCase{"C B", Submit::down, true, 5, 1, ""},
        CommandCase{"m a x", Submit::enter, false, 0, 4, trailing},
        CommandCase{"t", Submit::enter, true, 6, 1, ""},
        CommandCase{"t", Submit::down, true, 6, 1, ""},
        CommandCase{"t", Submit::f9, false, 0, 1, wrong},
        CommandCase{"t x", Submit::enter, false, 0, 2, trailing},
        CommandCase{"p1", Submit::f9, false, 0, 2, wrong},
        CommandCase{"pf1 x", Submit::enter, false, 0, 4, trailing},
        CommandCase{"f", Submit::enter, false, 0, 2, incomplete},
        CommandCase{"ffi", Submit::down, false, 0, 4, incomplete},
        CommandCase{"f \"abc", Submit::enter, false, 0, 2, "Closing quote missing"},
        CommandCase{"f \"\"", Submit::enter, false, 0, 4, "Search text is empty"},
        CommandCase{"f abc def xyz", Submit::enter, false, 0, 10, invalid},
        CommandCase{"f abc def all x", Submit::enter, false, 0, 14, trailing},
        CommandCase{"f abc", Submit::down, true, 0, 1, ""},  // only the movement happens
        CommandCase{"f \"open", Submit::down, true, 0, 1, ""},
        CommandCase{"i name more", Submit::enter, false, 0, 7, trailing},
        CommandCase{"f abc", Submit::enter, true, 7, 5, ""},
        CommandCase{"ffi 'a b' c", Submit::enter, true, 8, 11, ""},
        CommandCase{"fl abc", Submit::enter, true, 9, 6, ""},
        // Printing is carried out at once and clears the field; Down after p2 does not move.
        CommandCase{"p2", Submit::enter, false, 0, 0, ""},
        CommandCase{"p2", Submit::down, false, 0, 0, ""},
        CommandCase{"pf3", Submit::enter, false, 0, 0, ""},
        // An insert that fails keeps the command for a correction.
        CommandCase{"i nofile.txt", Submit::enter, false, 0, 1, "File not found"},
        CommandCase{"ia notes.txt", Submit::enter, false, 0, 2, "File not found"}));

TEST_F(Parser, ALineNumberGoesToTheLineAndClearsTheField) {
    struct Case {
        const char* text;
        int line;
    };
    for (const Case c : {Case{"12", 12}, Case{"  7  ", 7}, Case{"0", 1}, Case{"30", 30}, Case{"31", 30},
                         Case{"00012", 12}, Case{"60000", 30}, Case{"000012", 30}}) {
        SCOPED_TRACE(c.text);
        editor.window.current_line = 5;
        for (const Submit how : {Submit::enter, Submit::down}) {
            EXPECT_FALSE(submit(c.text, how));
            EXPECT_EQ(editor.window.current_line, c.line);
            EXPECT_EQ(editor.command.end, 0);
            EXPECT_EQ(parsed.code, 0);
            EXPECT_FALSE(editor.flags.has(Flag::MESSAGE_SHOWN));
        }
    }
}

TEST_F(Parser, ALineNumberShowsTheLineOnTheEleventhRow) {
    set_lines(1000);
    EXPECT_FALSE(submit("500"));
    EXPECT_EQ(editor.window.top_line, 490);
    EXPECT_EQ(headless.text(12, 0, 3), "500");
    EXPECT_EQ(headless.character(12, 3), 0x1B);  // the arrow of the cursor row
    EXPECT_EQ(headless.text(12, 7, 8), "line 500");
    EXPECT_EQ(headless.text(2, 7, 8), "line 490");
}

TEST_F(Parser, WithAnEmptyTextALineNumberMakesTheCurrentLineZero) {
    set_lines(0);
    EXPECT_FALSE(submit("12"));
    EXPECT_EQ(editor.window.current_line, 0);
}

TEST_F(Parser, CommandsThatNeedTextAreRefusedOnAnEmptyText) {
    set_lines(0);
    editor.window.current_line = 0;
    for (const char* text : {"d", "m", "c a", "t", "p1", "f abc", "FLI x"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(submit(text));
        EXPECT_EQ(editor.command.cursor, 0);
        EXPECT_NE(message_area(headless).find("No lines in the text"), std::string::npos);
    }
    // Trailing text is checked before the text.
    EXPECT_FALSE(submit("t x"));
    EXPECT_EQ(editor.command.cursor, 2);
    EXPECT_NE(message_area(headless).find(trailing), std::string::npos);
    // The page eject needs no text.
    EXPECT_FALSE(submit("pf1"));
    EXPECT_EQ(message_area(headless).find("No lines in the text"), std::string::npos);
    EXPECT_EQ(headless.print_jobs(0), std::vector<std::string>{"\f"});
}

TEST_F(Parser, InRawViewOnlyTheFindsAreAllowed) {
    editor.store.set_raw_view(true);
    for (const char* text : {"d", "d x", "m a", "t", "p1", "pf2", "i", "ia name"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(submit(text));
        EXPECT_EQ(editor.command.cursor, 0);
        EXPECT_NE(message_area(headless).find("Raw view"), std::string::npos);
    }
    EXPECT_FALSE(submit("f abc def"));  // a replacement string is refused after the search string
    EXPECT_EQ(editor.command.cursor, 6);
    EXPECT_NE(message_area(headless).find("Raw view"), std::string::npos);
    EXPECT_TRUE(submit("fi abc"));
    EXPECT_EQ(parsed.code, 7);
}

TEST_F(Parser, ARangeCommandStartsMarkingAtTheCurrentLine) {
    editor.window.top_line = 3;
    EXPECT_TRUE(submit("m", Submit::down));
    EXPECT_TRUE(editor.flags.has(Flag::RANGE_MARKING));
    EXPECT_FALSE(editor.flags.has(Flag::RANGE_TARGET));
    EXPECT_EQ(range().anchor, 5);
    EXPECT_EQ(range().first, 5);
    EXPECT_EQ(range().last, 5);
    EXPECT_EQ(range().mark, 'm');
    EXPECT_EQ(range().top_at_marking, 3);
    EXPECT_EQ(mode_name(), "MOVE    ");

    // The cursor moved the current line on while marking (the movement extends the range);
    // submitting again keeps the anchor, so the same range grows.
    editor.window.current_line = 8;
    editor.window.range.last = 8;
    EXPECT_TRUE(submit("m", Submit::down));
    EXPECT_EQ(range().anchor, 5);
    EXPECT_EQ(range().last, 8);

    // A target word fixes the range: from now on the cursor chooses the target.
    EXPECT_TRUE(submit("m b", Submit::down));
    EXPECT_FALSE(editor.flags.has(Flag::RANGE_MARKING));
    EXPECT_TRUE(editor.flags.has(Flag::RANGE_TARGET));
    EXPECT_EQ(range().target_offset, 1);
    EXPECT_EQ(range().first, 5);
    EXPECT_EQ(range().last, 8);

    // Every submission clears both flags before parsing again.
    EXPECT_TRUE(submit("m", Submit::down));
    EXPECT_TRUE(editor.flags.has(Flag::RANGE_MARKING));
    EXPECT_FALSE(editor.flags.has(Flag::RANGE_TARGET));
}

TEST_F(Parser, TheMarkedLineShowsTheMarkBesideItsNumber) {
    EXPECT_TRUE(submit("c", Submit::down));
    EXPECT_EQ(headless.character(6, 0), '5');
    EXPECT_EQ(headless.character(6, 1), 'c');
    EXPECT_EQ(headless.character(6, 2), 0x1B);
    EXPECT_EQ(mode_name(), "COPY    ");
}

TEST_F(Parser, RefusalsOfRangeCommandsKeepTheRangeAndOtherCommandsDropIt) {
    // Refused before any range was marked: none is marked afterwards.
    for (const char* refused : {"m", "c xyz", "m a b", "d 4"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(submit(refused));
        EXPECT_EQ(range().anchor, 0);
        EXPECT_FALSE(range().active);
        EXPECT_FALSE(editor.flags.has(Flag::RANGE_MARKING));
        EXPECT_EQ(headless.character(6, 1), 0x1B);  // the arrow follows the number: no mark
    }

    EXPECT_TRUE(submit("d", Submit::down));
    ASSERT_EQ(range().anchor, 5);
    EXPECT_FALSE(submit("m xyz"));
    EXPECT_EQ(range().anchor, 5);
    EXPECT_EQ(range().mark, 'd');
    EXPECT_FALSE(submit("d 4"));
    EXPECT_EQ(range().anchor, 5);

    EXPECT_FALSE(submit("qq"));  // an unknown word drops it
    EXPECT_EQ(range().anchor, 0);
    EXPECT_EQ(mode_name(), std::string(8, ' '));

    for (const char* other : {"t", "p1", "f", "12", ""}) {
        SCOPED_TRACE(other);
        EXPECT_TRUE(submit("d", Submit::down));
        ASSERT_EQ(range().anchor, editor.window.current_line);
        submit(other);
        EXPECT_EQ(range().anchor, 0);
        EXPECT_FALSE(range().active);
    }
}

TEST_F(Parser, F9WithAFindCommandIsTheWrongContextAndLeavesNoFindFlag) {
    EXPECT_FALSE(submit("f abc", Submit::f9));
    EXPECT_FALSE(editor.flags.has(Flag::FIND_HIGHLIGHT));
    EXPECT_EQ(editor.command.cursor, 1);
    // With a range command the main loop runs the find that extends the range.
    EXPECT_TRUE(submit("d", Submit::f9));
    EXPECT_TRUE(parsed.extends_range);
    EXPECT_TRUE(editor.flags.has(Flag::RANGE_MARKING));
}

TEST_F(Parser, TheFindForARangeSubmittedWithF9ExtendsTheRangeToTheNextOccurrence) {
    ASSERT_TRUE(submit("f 'line 1'"));
    ASSERT_TRUE(submit("d", Submit::f9));
    run_range_find(editor, submission);
    EXPECT_TRUE(editor.flags.has(Flag::FIND_HIGHLIGHT));
    EXPECT_EQ(editor.window.current_line, 10);
    EXPECT_EQ(range().anchor, 5);
    EXPECT_EQ(range().first, 5);
    EXPECT_EQ(range().last, 10);
    EXPECT_EQ(field(), "d");
}

TEST_F(Parser, TheFindForARangeWithoutASearchStringSaysSoAndKeepsTheRange) {
    ASSERT_TRUE(submit("d", Submit::f9));
    run_range_find(editor, submission);
    EXPECT_FALSE(editor.flags.has(Flag::FIND_HIGHLIGHT));
    EXPECT_NE(message_area(headless).find("No search text"), std::string::npos) << message_area(headless);
    EXPECT_EQ(range().anchor, 5);
    EXPECT_EQ(field(), "d");
}

TEST_F(Parser, DispatchingDeleteRemovesTheMarkedLinesAndClearsTheField) {
    ASSERT_TRUE(submit("d", Submit::down));
    editor.window.range.last = 6;  // what the Down key's move makes of the range
    ASSERT_TRUE(submit("d"));
    dispatch_command(editor, accepted_command());
    EXPECT_EQ(editor.store.total_lines(), 28);
    EXPECT_EQ(editor.window.current_line, 5);
    EXPECT_EQ(field(), "");
    EXPECT_NE(message_area(headless).find("Lines deleted: 2"), std::string::npos) << message_area(headless);
}

}  // namespace
}  // namespace talvek

namespace talvek {
namespace {

// The whole program on the headless machine: keys in, screen out.
class CommandScreen : public testing::Test {
protected:
    CommandScreen() {
        std::string text;
        for (int i = 1; i <= 40; ++i) text += "line " + std::to_string(i) + "\r\n";
        machine.write_file("NOTES.TXT", text);
        machine.start("NOTES.TXT");
    }
    void enter_command(std::string_view text) {
        machine.type(text);
        machine.press(test::key::enter);
    }
    test::HeadlessMachine machine;
};

TEST_F(CommandScreen, ALineNumberMovesTheCursorRowAndClearsTheField) {
    enter_command("12");
    EXPECT_EQ(machine.text(13, 0, 2), "12");
    EXPECT_EQ(machine.character(13, 2), 0x1B);
    EXPECT_EQ(machine.text(13, 7, 7), "line 12");
    EXPECT_EQ(machine.text(24, 65, 7), "L 12   ");
    EXPECT_EQ(machine.text(1, 9, 5), "     ");
    EXPECT_EQ(machine.cursor().row, 1);
}

TEST_F(CommandScreen, MarkingFollowsTheDownKeyWhileTheCursorStaysInTheField) {
    machine.type("m");
    machine.press(test::key::down, 3);
    for (int row = 2; row <= 5; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(machine.character(row, 1), 'm');  // lines 1 to 4: one digit, then the mark
    }
    EXPECT_NE(machine.character(6, 1), 'm');
    EXPECT_EQ(machine.text(24, 0, 8), "MOVE    ");
    EXPECT_EQ(machine.text(1, 9, 1), "m");
    EXPECT_EQ(machine.cursor().row, 1);
}

TEST_F(CommandScreen, ARefusalKeepsTheTextAndPutsTheCursorOnTheOffendingCharacter) {
    const int alarms = machine.alarms();
    enter_command("12 x");
    EXPECT_NE(message_area(machine).find("Unexpected text after command"), std::string::npos);
    EXPECT_EQ(machine.text(1, 9, 4), "12 x");
    EXPECT_EQ(machine.cursor().column, 9 + 3);
    EXPECT_EQ(machine.alarms(), alarms + 1);
    // The next key blanks the message.
    machine.press(test::key::left);
    EXPECT_EQ(message_area(machine), std::string(40, ' '));
}

TEST_F(CommandScreen, DWithoutAMarkedRangeDeletesTheCurrentLineAndClearsTheField) {
    enter_command("d");
    EXPECT_NE(message_area(machine).find("Lines deleted: 1"), std::string::npos);
    EXPECT_EQ(machine.text(0, 62, 18), "TOTAL LINES: 39   ");
    EXPECT_EQ(machine.text(2, 7, 6), "line 2");
    EXPECT_EQ(machine.text(1, 9, 1), " ");
}

}  // namespace
}  // namespace talvek
