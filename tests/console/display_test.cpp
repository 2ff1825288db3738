// The data area, its prefix, the header fields and the status fields, read off the screen.
#include <string>

#include "console/current_line.hpp"
#include "console/display.hpp"
#include "console/display_fixture.hpp"

namespace talvek::test {
namespace {

// Gives a test a complete screen to start from; tests that need another top line or a marked range
// set the window fields themselves and call the drawing functions again.
class DisplayScreen : public DisplayTest {
protected:
    // What start-up does once a file is loaded.
    void open(const std::vector<std::string>& lines, std::string_view name = "C:\\NOTES.TXT") {
        add_lines(lines);
        set_file_name(name);
        set_text_layout(editor);
        render_header(editor);
        // The cursor row is drawn from the working copy, so the current line has to be fetched
        // before the data area is shown. Otherwise the row would show what the copy held before.
        fetch_current_line(editor);
        show_data_area(editor);
        show_position(editor);
    }
};

TEST_F(DisplayScreen, SmallTextAsLoaded) {
    open({"first line", "  indented by two", "", "last"});

    EXPECT_EQ(machine.row(0), padded("FILE NAME: C:\\NOTES.TXT" + std::string(39, ' ') + "TOTAL LINES: 4"));
    EXPECT_EQ(machine.row(1), padded("COMMAND:"));
    EXPECT_EQ(machine.row(2), data_row("1" + arrow, "first line"));
    EXPECT_EQ(machine.row(3), data_row("2", "  indented by two"));
    EXPECT_EQ(machine.row(4), data_row("3", ""));
    EXPECT_EQ(machine.row(5), data_row("4", "last"));
    EXPECT_EQ(machine.row(6), bottom_of_data);
    for (int r = 7; r <= 23; ++r) EXPECT_EQ(machine.row(r), padded("")) << "row " << r;
    EXPECT_EQ(machine.row(24), padded(std::string(65, ' ') + "L 1     C 1"));

    // The header and the message row in the highlight colour, the file name too while the
    // text is unchanged; the data area in the normal colour but for the cursor row's prefix.
    EXPECT_TRUE(colours(0, 0, 79, highlight()));
    EXPECT_TRUE(colours(1, 0, 7, highlight()));
    EXPECT_TRUE(colours(24, 65, 79, highlight()));
    EXPECT_TRUE(colours(2, 0, 1, highlight()));
    EXPECT_TRUE(colours(2, 2, 79, normal()));
    for (int r = 3; r <= 23; ++r) EXPECT_TRUE(colours(r, 0, 79, normal())) << "row " << r;
    EXPECT_EQ(machine.cursor(), (platform::CursorPosition{2, 7}));
}

// With no lines there is no current line either, so current_line is 0 and the marker takes row 2
// without a prefix or highlighted cells.
TEST_F(DisplayScreen, EmptyTextShowsOnlyTheBottomOfData) {
    open({});
    EXPECT_EQ(editor.window.current_line, 0);
    EXPECT_EQ(machine.row(2), bottom_of_data);
    EXPECT_TRUE(colours(2, 0, 79, normal()));
    for (int r = 3; r <= 23; ++r) EXPECT_EQ(machine.row(r), padded("")) << "row " << r;
    EXPECT_EQ(machine.text(0, 62, 18), "TOTAL LINES: 0    ");
}

// The marker comes right after the last line: n lines from row 2 put it in row n + 2. 21 lines
// give row 23, the last data row; 22 lines fill the whole area and leave it no room.
struct MarkerCase {
    int lines;
    int marker_row;  // 0: not on screen
};

class BottomOfDataPlacement : public DisplayScreen, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(BottomOfDataPlacement, FollowsTheLastLine) {
    const MarkerCase c = GetParam();
    open(std::vector<std::string>(static_cast<std::size_t>(c.lines), "x"));
    for (int r = data_first_row; r <= data_last_row; ++r) {
        if (r == c.marker_row) {
            EXPECT_EQ(machine.row(r), bottom_of_data);
        } else if (r - 1 <= c.lines) {
            EXPECT_EQ(machine.text(r, 7, 2), "x ") << "row " << r;
        } else {
            EXPECT_EQ(machine.row(r), padded("")) << "row " << r;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DisplayScreen, BottomOfDataPlacement,
                         ::testing::Values(MarkerCase{1, 3}, MarkerCase{20, 22}, MarkerCase{21, 23},
                                           MarkerCase{22, 0}, MarkerCase{40, 0}));

TEST_F(DisplayScreen, ShowDataAreaComputesTheBottomLineAndTheCursorRow) {
    add_empty_lines(100);
    editor.window.top_line = 40;
    editor.window.current_line = 45;
    show_data_area(editor);
    EXPECT_EQ(editor.window.bottom_line, 61);
    EXPECT_EQ(editor.window.cursor_row, 7);
    EXPECT_EQ(machine.text(7, 0, 3), "45" + arrow);
    EXPECT_EQ(machine.text(2, 0, 3), "40 ");
    EXPECT_EQ(machine.text(23, 0, 3), "61 ");
}

TEST_F(DisplayScreen, CursorRowComesFromTheWorkingCopy) {
    open({"stored text", "second"});
    const std::string typed = "typed, not stored";
    // Only the working copy changes; the store still holds "stored text". The typed text is
    // longer, 17 characters to 11, so it covers the old text completely.
    std::copy(typed.begin(), typed.end(), editor.working.chars.begin());
    redraw_data_rows(editor);
    EXPECT_EQ(machine.row(2), data_row("1" + arrow, typed));
    EXPECT_EQ(machine.row(3), data_row("2", "second"));
}

TEST_F(DisplayScreen, CursorRowTextAloneKeepsTheRowsColours) {
    open({"abc"});
    machine.video().put(2, 8, 'b', 0x70);  // e.g. a found text's highlight
    // The new first character proves that the row was drawn again, while the 70h at cell 8 shows
    // that attributes were left alone.
    editor.working.chars[0] = 'X';
    redraw_cursor_row_text(editor);
    EXPECT_EQ(machine.text(2, 7, 3), "Xbc");
    EXPECT_EQ(machine.attr(2, 8), 0x70);
}

// ----- horizontal offset -----

std::string columns_text(int length) {
    // The letters repeat every 26 columns, so a window off by one column shows a different text.
    // Column 101 is 'w', as 100 % 26 is 22.
    std::string text;
    for (int i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
    return text;
}

TEST_F(DisplayScreen, HorizontalOffsetScrollsEveryRow) {
    const std::string long_line = columns_text(300);
    open({long_line, long_line, "short"});
    set_horizontal_offset(editor, 100);
    EXPECT_EQ(editor.window.horizontal_offset, 100);
    // The cursor row (from the working copy) and a stored row alike start at column 101.
    EXPECT_EQ(machine.row(2), data_row("1" + arrow, long_line.substr(100, 73)));
    EXPECT_EQ(machine.row(3), data_row("2", long_line.substr(100, 73)));
    // "short" ends left of column 101, so its text area is blank while its number stays.
    EXPECT_EQ(machine.row(4), data_row("3", ""));
    show_position(editor);
    // The field shows the true column, offset plus cursor column, here 100 + 1. The asterisk in
    // the last cell says that the window is scrolled sideways.
    EXPECT_EQ(machine.text(24, 75, 5), "101 *");
}

TEST_F(DisplayScreen, HorizontalOffsetIsClampedKeepingTheTrueColumn) {
    open({columns_text(1024)});
    editor.window.cursor_column = 10;
    // A 73-column window over 1024 columns can start at offset 951 at most. The 49 columns cut
    // from the request go to the cursor column, 10 + 49 = 59, so the true column stays 951 + 59 =
    // 1010.
    set_horizontal_offset(editor, 1000);  // the window can show at most columns 952 to 1024
    EXPECT_EQ(editor.window.horizontal_offset, 1024 - 73);
    EXPECT_EQ(editor.window.cursor_column, 10 + 1000 - 951);
    EXPECT_EQ(machine.text(2, 7, 73), columns_text(1024).substr(951));
}

TEST_F(DisplayScreen, UnchangedOffsetDrawsNothing) {
    open({"abc"});
    // The stray 'Z' in the first text cell survives only if the row is not drawn again.
    machine.video().put(2, 7, 'Z', normal());
    set_horizontal_offset(editor, 0);
    EXPECT_EQ(machine.character(2, 7), 'Z');
}

TEST_F(DisplayScreen, TrueColumn1024ShowsWithTheAsterisk) {
    open({columns_text(1024)});
    // Column 73 of the window is screen cell 7 + 73 - 1 = 79, and the true column is 951 + 73 =
    // 1024. Four digits and the asterisk fill the five cells exactly.
    editor.window.cursor_column = 73;
    set_horizontal_offset(editor, 951);
    show_position(editor);
    EXPECT_EQ(machine.text(24, 75, 5), "1024*");
    EXPECT_EQ(machine.cursor(), (platform::CursorPosition{2, 79}));
    // An offset within range leaves the cursor column as it is, so the true column falls from 1024
    // to 73. The field's blanks erase the old digits and the asterisk.
    set_horizontal_offset(editor, 0);
    show_position(editor);
    EXPECT_EQ(machine.text(24, 75, 5), "73   ");
}

// A blank run that starts left of the window shows exactly its blanks inside the window, on a
// stored row as on the cursor row; long runs are stored as several run bytes.
TEST_F(DisplayScreen, BlankRunsThatStartLeftOfTheWindow) {
    struct Case {
        int offset;
        std::string expected;  // the window's first characters
    };
    // Counted from 0, "xyz" starts at 202 and "end" at 208, and the line is 211 long. Offset 150
    // therefore leaves 202 - 150 = 52 blanks, and offset 211 leaves nothing.
    const std::string line = "ab" + std::string(200, ' ') + "xyz" + std::string(3, ' ') + "end";
    const Case cases[] = {
        {0, "ab" + std::string(71, ' ')},
        {1, "b" + std::string(72, ' ')},
        {150, std::string(52, ' ') + "xyz   end"},
        {201, " xyz   end"},
        {202, "xyz   end"},
        {204, "z   end"},
        {206, "  end"},
        {211, ""},
    };
    // The long line comes second so that row 3 is drawn from the store and not from the working
    // copy.
    open({"cursor stays here", line});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        set_horizontal_offset(editor, c.offset);
        EXPECT_EQ(machine.row(3), data_row("2", c.expected));
    }
}

TEST_F(DisplayScreen, CharactersAbove7FhShowAsTheirGlyphs) {
    open({"first", "caf\x82 \xC9\xCD\xBB \x99 \xE1!"});
    EXPECT_EQ(machine.text(3, 7, 13), "café ╔═╗ Ö ß!");
    // The offset counts stored bytes, one to a cell, so 3 skips "caf" and the window starts at the
    // é.
    set_horizontal_offset(editor, 3);
    EXPECT_EQ(machine.text(3, 7, 10), "é ╔═╗ Ö ß!");
}

// ----- layout and prefix -----

TEST_F(DisplayScreen, TextLayoutFollowsTheLineNumberSetting) {
    set_text_layout(editor);
    EXPECT_EQ(editor.window.window_width, 73);
    EXPECT_EQ(editor.window.first_text_column, 7);
    editor.settings.hide_line_numbers = 1;
    set_text_layout(editor);
    EXPECT_EQ(editor.window.window_width, 78);
    EXPECT_EQ(editor.window.first_text_column, 2);
}

TEST_F(DisplayScreen, HiddenLineNumbersWidenTheWindow) {
    editor.settings.hide_line_numbers = 1;
    const std::string long_line = columns_text(100);
    open({long_line, long_line});
    EXPECT_EQ(machine.row(2), padded(arrow + " " + long_line.substr(0, 78)));
    EXPECT_EQ(machine.row(3), padded("  " + long_line.substr(0, 78)));
    EXPECT_TRUE(colours(2, 0, 0, highlight()));
    EXPECT_TRUE(colours(2, 1, 79, normal()));
    EXPECT_EQ(machine.cursor(), (platform::CursorPosition{2, 2}));

    // Both ends of the range belong to it. With hidden numbers the letter takes cell 0 and pushes
    // the arrow of the cursor row to cell 1.
    editor.window.range = MarkedRange{true, 1, 2, 'm'};
    redraw_prefix(editor);
    EXPECT_EQ(machine.text(2, 0, 2), "m" + arrow);
    EXPECT_EQ(machine.text(3, 0, 2), "m ");
    EXPECT_TRUE(colours(3, 0, 0, highlight()));
    EXPECT_TRUE(colours(3, 1, 1, normal()));
}

TEST_F(DisplayScreen, MarkedRangeInThePrefix) {
    open({"one", "two", "three", "four", "five"});
    editor.window.current_line = 3;
    editor.window.range = MarkedRange{true, 2, 4, 'd'};
    // The current line moved from 1 to 3, so the working copy has to be fetched again, or row 4
    // would show "one".
    fetch_current_line(editor);
    show_data_area(editor);
    EXPECT_EQ(machine.text(4, 7, 6), "three ");
    EXPECT_EQ(machine.text(2, 0, 7), "1      ");
    EXPECT_EQ(machine.text(3, 0, 7), "2d     ");
    EXPECT_EQ(machine.text(4, 0, 7), "3d" + arrow + "    ");
    EXPECT_EQ(machine.text(5, 0, 7), "4d     ");
    EXPECT_EQ(machine.text(6, 0, 7), "5      ");
    EXPECT_TRUE(colours(2, 0, 6, normal()));
    for (const int r : {3, 5}) {
        EXPECT_TRUE(colours(r, 0, 1, highlight())) << r;
        EXPECT_TRUE(colours(r, 2, 6, normal())) << r;
    }
    // On the cursor row the highlight runs over number, letter and arrow; on the other marked rows
    // it ends at the letter.
    EXPECT_TRUE(colours(4, 0, 2, highlight()));
    EXPECT_TRUE(colours(4, 3, 6, normal()));

    // Dropping the range redraws the prefix only.
    editor.window.range = MarkedRange{};
    redraw_prefix(editor);
    EXPECT_EQ(machine.text(3, 0, 7), "2      ");
    EXPECT_EQ(machine.text(4, 0, 7), "3" + arrow + "     ");
    EXPECT_TRUE(colours(3, 0, 6, normal()));
}

TEST_F(DisplayScreen, FiveDigitLineMarkedOnTheCursorRow) {
    add_empty_lines(10005);
    editor.window.top_line = 9984;
    editor.window.current_line = 10000;
    editor.window.range = MarkedRange{true, 10000, 10001, 'c'};
    set_text_layout(editor);
    show_data_area(editor);
    EXPECT_EQ(editor.window.cursor_row, 18);
    EXPECT_EQ(machine.text(18, 0, 7), "10000c" + arrow);
    EXPECT_TRUE(colours(18, 0, 6, highlight()));
    EXPECT_EQ(machine.text(19, 0, 7), "10001c ");
    EXPECT_TRUE(colours(19, 5, 5, highlight()));
    EXPECT_TRUE(colours(19, 6, 6, normal()));
}

TEST_F(DisplayScreen, ArrowFollowsTheCursorRow) {
    open({"a", "b", "c"});
    editor.window.current_line = 2;
    // show_data_area would compute this row; here only the prefix is redrawn, so the field is set
    // together with current_line.
    editor.window.cursor_row = 3;
    redraw_prefix(editor);
    EXPECT_EQ(machine.text(2, 0, 3), "1  ");
    EXPECT_EQ(machine.text(3, 0, 3), "2" + arrow + " ");
    EXPECT_TRUE(colours(2, 0, 1, normal()));
    EXPECT_TRUE(colours(3, 0, 1, highlight()));
}

// ----- raw view -----

TEST_F(DisplayScreen, RawRecordsShowByteForByte) {
    editor.store.set_raw_view(true);
    editor.file.max_line_length = 72;
    std::vector<std::uint8_t> record(72, 'r');
    record[0] = 0x0D;
    record[1] = 0x00;
    record[71] = 'E';
    ASSERT_EQ(editor.store.store_raw_record(record, 0), StoreFailure::none);
    ASSERT_EQ(editor.store.store_raw_record(record, 0), StoreFailure::none);
    const std::vector<std::uint8_t> last{'x', 0x01, 'y'};
    ASSERT_EQ(editor.store.store_raw_record(last, 0), StoreFailure::none);
    // The last record is shorter than the 72 bytes of the others, so its length is given to the
    // store separately. The 70 blank cells after "y" show that drawing stops there.
    editor.store.set_last_record_length(3);
    editor.store.add_lines(3);
    set_text_layout(editor);
    editor.window.current_line = 1;
    fetch_current_line(editor);
    show_data_area(editor);
    for (const int r : {2, 3}) {
        EXPECT_EQ(machine.character(r, 7), 0x0D);
        EXPECT_EQ(machine.character(r, 8), 0x00);
        EXPECT_EQ(machine.character(r, 78), 'E');
        EXPECT_EQ(machine.character(r, 79), ' ');
    }
    EXPECT_EQ(machine.character(4, 7), 'x');
    EXPECT_EQ(machine.character(4, 8), 0x01);
    EXPECT_EQ(machine.character(4, 9), 'y');
    EXPECT_EQ(machine.text(4, 10, 70), std::string(70, ' '));
    EXPECT_EQ(machine.row(5), bottom_of_data);
}

// ----- status fields -----

TEST_F(DisplayScreen, ModeNamesAreDrawnOnlyWhenTheyChange) {
    struct Case {
        Mode mode;
        std::string name;
    };
    // Names are padded to eight cells so that each covers the one before it. The name for command
    // mode is all blanks and so clears the field.
    const Case cases[] = {{Mode::edit, "EDIT    "},   {Mode::del, "DELETE  "}, {Mode::move, "MOVE    "},
                          {Mode::copy, "COPY    "},   {Mode::edit_add, "EDIT-ADD"}, {Mode::command, "        "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show_mode(editor, c.mode);
        EXPECT_EQ(machine.text(24, 0, 9), c.name + " ");
        EXPECT_TRUE(colours(24, 0, 7, highlight()));
        EXPECT_EQ(editor.window.mode_shown, static_cast<int>(c.mode));
    }
    show_mode(editor, Mode::edit);
    machine.video().put(24, 0, '#', 0x07);
    show_mode(editor, Mode::edit);
    EXPECT_EQ(machine.character(24, 0), '#');
}

TEST_F(DisplayScreen, LineNumberField) {
    add_empty_lines(60);
    for (const int line : {1, 7, 59}) {
        editor.window.current_line = static_cast<std::uint16_t>(line);
        show_line_number(editor);
        std::string expected = std::to_string(line);
        // The number stands at the left of five cells, enough for the largest 16-bit line number,
        // 65535, and the blanks after it erase what a longer number left.
        expected.resize(5, ' ');
        EXPECT_EQ(machine.text(24, 67, 5), expected);
        EXPECT_TRUE(colours(24, 67, 71, highlight()));
    }
}

TEST_F(DisplayScreen, PositionPutsTheCursorInTheWindow) {
    open({"a", "b", "c"});
    editor.window.cursor_row = 4;
    editor.window.cursor_column = 12;
    show_position(editor);
    EXPECT_EQ(machine.text(24, 75, 5), "12   ");
    // Cursor columns count from 1 and screen cells from 0, hence 7 + 12 - 1 = 18.
    EXPECT_EQ(machine.cursor(), (platform::CursorPosition{4, 18}));
}

TEST_F(DisplayScreen, NameColourShowsUnsavedChanges) {
    open({"a"});
    EXPECT_TRUE(colours(0, 11, 22, highlight()));
    mark_text_changed(editor);
    EXPECT_TRUE(editor.flags.has(Flag::TEXT_MODIFIED));
    EXPECT_TRUE(editor.window.name_changed);
    EXPECT_EQ(machine.text(0, 11, 12), "C:\\NOTES.TXT");
    EXPECT_TRUE(colours(0, 11, 22, normal()));
    EXPECT_TRUE(colours(0, 0, 10, highlight()));

    // Unchanged colour state: nothing is drawn.
    machine.video().put(0, 11, '#', 0x07);
    set_name_colour(editor, NameColour::changed);
    EXPECT_EQ(machine.character(0, 11), '#');

    set_name_colour(editor, NameColour::unchanged);
    EXPECT_EQ(machine.text(0, 11, 12), "C:\\NOTES.TXT");
    EXPECT_TRUE(colours(0, 11, 22, highlight()));
    EXPECT_TRUE(editor.flags.has(Flag::TEXT_MODIFIED));  // only a save clears it
}

TEST_F(DisplayScreen, HeaderTakesTheNameStateItFinds) {
    // Set before open, so render_header has to draw the name in the normal colour and not reset
    // the state.
    editor.window.name_changed = true;
    open({"a"});
    EXPECT_TRUE(colours(0, 11, 22, normal()));
}

TEST_F(DisplayScreen, FileNamesOfEveryCharacterAndLength) {
    // 99h cannot stand in a template's text run; the name still shows it.
    const std::string name = "C:\\\x99LAND\\\x99.TXT";
    open({"a"}, name);
    EXPECT_EQ(machine.text(0, 11, 14), "C:\\ÖLAND\\Ö.TXT");
    EXPECT_TRUE(colours(0, 11, 24, highlight()));
    mark_text_changed(editor);
    EXPECT_TRUE(colours(0, 11, 24, normal()));

    // The longest name: 68 cells, the total drawn over its end.
    blank_screen();
    const std::string longest = "C:\\" + std::string(65, 'N');
    set_file_name(longest);
    render_header(editor);
    // The order matters: the name runs from cell 11 to 78, over the "TOTAL LINES:" label at 62,
    // and the number then goes into cells 75 to 79. The first 64 characters of the name stay in
    // view.
    show_total_lines(editor);
    EXPECT_EQ(machine.text(0, 11, 64), longest.substr(0, 64));
    EXPECT_EQ(machine.text(0, 75, 5), "1    ");
}

}  // namespace
}  // namespace talvek::test
