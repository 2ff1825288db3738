// The calculator as a user meets it: Shift+F2 over an open file, keys typed, the screen read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/editor.hpp"
#include "support/headless.hpp"
#include "tools/calculator.hpp"

namespace talvek {
namespace {

namespace key = test::key;

// The count must not be negative: the cast would turn it into a huge size and the string
// constructor would throw. The padding helpers below rely on this, so an expected text wider than
// its field stops the test instead of being cut short.
std::string blank(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// Googletest builds a new fixture for each test, so no tape, total or decimals setting carries
// over from one test to another. The readers below turn fixed screen cells into strings and the
// static helpers build the padded strings they are compared with. Both sides have the full field
// width, so leftovers from an earlier, longer value also fail a comparison.
class CalculatorScreen : public ::testing::Test {
protected:
    test::HeadlessMachine m;

    // The second line is long on purpose. Its text starts at column 7 and runs past column 38, so
    // the calculator covers part of it and the tests can tell covered cells from untouched ones.
    void open_file() {
        m.write_file("notes.txt", "first line\r\nsecond line, long enough to run under the calculator\r\n");
        m.start("notes.txt");
    }
    // Leaves the machine at the operator prompt with an empty tape, which is where each test that
    // calls this begins typing.
    void open_calculator() {
        open_file();
        m.press(key::shift_f2);
    }
    // Columns 39 to 79: the calculator's part of a row.
    std::string right(int r) const { return m.text(r, 39, 41); }
    // Columns 41 to 57 of a row. The tape occupies rows 3 to 17, so the first entry is tape(3),
    // the second tape(4) and so on.
    std::string tape(int r) const { return m.text(r, 41, 17); }
    // Starts at column 49, the sign cell, with the digits from column 50. A positive value or zero
    // therefore begins with a blank in the expected strings.
    std::string subtot() const { return m.text(19, 49, 25); }
    std::string total() const { return m.text(21, 49, 25); }
    // Columns 52 to 69 of row 23, the cells that also hold the ESC hint from column 53.
    std::string message() const { return m.text(23, 52, 18); }
    // Ten cells, columns 68 to 77, matching the ten characters an amount can have before it
    // finishes by itself.
    std::string amount_field() const { return m.text(1, 68, 10); }
    // A value as shown: the sign cell, the number, blanks to 25 cells.
    static std::string shown(const std::string& text) { return text + blank(25 - static_cast<int>(text.size())); }
    // A tape line: right-aligned to column 57.
    static std::string on_tape(const std::string& text) { return blank(17 - static_cast<int>(text.size())) + text; }
    // A message as shown from column 52 or 53.
    static std::string shown_message(const std::string& text, int column = 53) {
        // Pads both sides to the 18 cells that message() reads. "Invalid key" at column 53 gives 1
        // blank, 11 characters and 6 blanks. "Digits only please" is 18 characters long and fills
        // the field only when it starts at column 52.
        return blank(column - 52) + text + blank(18 - (column - 52) - static_cast<int>(text.size()));
    }
};

TEST_F(CalculatorScreen, OpensOverTheRightHalfOfTheEditor) {
    open_file();
    // Has to be read before Shift+F2, as it is the reference for the cells left of the calculator.
    const std::string left_of_row2 = m.text(2, 0, 39);
    m.press(key::shift_f2);
    const std::vector<std::string> expected = {
        "╔═══════════════════╤═══════════════════╗",
        "║    Function: +    │ Amount:           ║",
        "╟───────────────────┼───────────────────╢",
        "║                   │   FUNCTION KEYS   ║",
        "║                   │                   ║",
        "║                   │ F1 - No. decimals ║",
        "║                   │ F2 - Toggle sign  ║",
        "║                   │ F3 - Delete last  ║",
        "║                   │ F4 - Repeat last  ║",
        "║                   │ F5 - SUB=SUB+TOT  ║",
        "║                   │ F6 - TOT=TOT+SUB  ║",
        "║                   │ F7 - TOT═►SUBTOT  ║",
        "║                   │ F8 - SUBTOT═►TOT  ║",
        "║                   │ F9 - Zero TOTAL   ║",
        "║                   │                   ║",
        "║                   │                   ║",
        "║                   │                   ║",
        "║                   │                   ║",
        "╟───────────────────┴───────────────────╢",
        "║SUBTOT═►  0                            ║",
        "╟───────────────────────────────────────╢",
        "║TOTAL══►  0                            ║",
        "╠═══════════╤═══════════════════╤═══════╣",
        "║Decimals═►0│ Press ESC to exit │       ║",
        "╚═══════════╧═══════════════════╧═══════╝",
    };
    for (int r = 0; r < 25; ++r) EXPECT_EQ(right(r), expected[static_cast<std::size_t>(r)]) << "row " << r;
    EXPECT_EQ(m.text(2, 0, 39), left_of_row2) << "the text stays visible on the left";
    EXPECT_EQ(m.text(3, 0, 39), "2      second line, long enough to run ");
    // Column 54 is the cell of the "+" after "Function:", so the cursor stands on the operator
    // that Enter would accept.
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 54}));

    const std::uint8_t highlight = 0x4F, normal = 0x1B;
    EXPECT_EQ(m.attr(0, 39), 0x0F);
    EXPECT_EQ(m.attr(5, 61), 0x0F);
    EXPECT_EQ(m.attr(3, 63), highlight) << "FUNCTION KEYS";
    EXPECT_EQ(m.attr(23, 53), highlight) << "Press ESC to exit";
    EXPECT_EQ(m.attr(21, 50), highlight) << "the value";
    // Together with the check at column 50 this shows that the highlight covers the value itself
    // and not the whole 25-cell field.
    EXPECT_EQ(m.attr(21, 60), 0x0F) << "the blanked value cells";
    EXPECT_EQ(m.attr(1, 54), normal) << "the operator prompt";
    EXPECT_EQ(m.attr(1, 68), 0x0F) << "the amount field";
}

// Follows one chain of entries through all four operators. Each entry works on the TOTAL left by
// the one before, strictly in typing order and without operator precedence.
TEST_F(CalculatorScreen, EntriesGoOnTheTapeAndIntoTotal) {
    open_calculator();
    m.press(key::enter);  // keeps "+"
    m.type("12");
    EXPECT_EQ(m.text(23, 53, 17), blank(17)) << "the first key took the hint away";
    EXPECT_EQ(m.attr(1, 68), 0x1B) << "typed digits in the normal colour";
    // The amount field starts at column 68, so two digits put the cursor on column 70.
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 70}));
    m.press(key::enter);
    // An operator key at the prompt is taken at once and opens the amount field, so no Enter is
    // needed between "-" and "25".
    m.type("-25");
    m.press(key::enter);
    m.type("*3");
    m.press(key::enter);
    m.type("/4");
    m.press(key::enter);
    m.type("+1234567");
    m.press(key::enter);

    EXPECT_EQ(right(1), "║    Function: +    │ Amount:           ║");
    EXPECT_EQ(right(3), "║               +12 │   FUNCTION KEYS   ║");
    EXPECT_EQ(right(4), "║               -25 │                   ║");
    EXPECT_EQ(right(5), "║                *3 │ F1 - No. decimals ║");
    EXPECT_EQ(right(6), "║                /4 │ F2 - Toggle sign  ║");
    EXPECT_EQ(right(7), "║        +1,234,567 │ F3 - Delete last  ║");
    EXPECT_EQ(right(8), "║                   │ F4 - Repeat last  ║");
    // 12 - 25 = -13; * 3 = -39; / 4 = -9.75, which rounds to -10; + 1,234,567.
    EXPECT_EQ(right(21), "║TOTAL══►  1,234,557                    ║");
    // Entries change TOTAL alone; SUBTOT moves only through the function keys.
    EXPECT_EQ(right(19), "║SUBTOT═►  0                            ║");
    EXPECT_EQ(m.attr(7, 50), 0x0F);
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 54}));
}

// The sum passes from -15 to exactly 0, the case where a minus left over from the old value would
// show. Zero must have a blank sign cell, also after F2.
TEST_F(CalculatorScreen, NegativeTotalShowsAMinusAndZeroNever) {
    open_calculator();
    m.type("+10");
    m.press(key::enter);
    m.type("-25");
    m.press(key::enter);
    EXPECT_EQ(total(), shown("-15"));
    m.type("+15");
    m.press(key::enter);
    EXPECT_EQ(total(), shown(" 0"));
    m.press(key::f2);  // a zero TOTAL has no sign to toggle
    EXPECT_EQ(total(), shown(" 0"));
}

// Values are kept as plain digits and the decimals setting only places the point. Changing the
// setting therefore changes what a stored value reads as: 12345 shows as 123.45 with two decimals.
// Tape lines already drawn keep their old form.
TEST_F(CalculatorScreen, DecimalsSettingShapesAmountsAndValues) {
    open_calculator();
    m.type("+12345");
    m.press(key::enter);
    m.press(key::f1);
    EXPECT_EQ(m.text(23, 50, 1), "1");
    m.press(key::f1);
    EXPECT_EQ(m.text(23, 50, 1), "2");
    EXPECT_EQ(total(), shown(" 123.45")) << "the stored digits read with the new point";

    // Zeroes TOTAL but leaves the tape, so the next entry goes to row 4 under "+12,345".
    m.press(key::f9);
    m.type("+12.34");  // finishes after the second decimal, without Enter
    EXPECT_EQ(tape(3), on_tape("+12,345")) << "drawn with no decimals";
    EXPECT_EQ(tape(4), on_tape("+12.34"));
    m.type("7");  // at the operator prompt again: not an operator
    EXPECT_EQ(message(), shown_message("Invalid key"));
    // This Enter accepts the "+" at the prompt; the 7 before it was refused and left nothing in
    // the amount field.
    m.press(key::enter);
    m.type("7");
    m.press(key::enter);
    EXPECT_EQ(tape(5), on_tape("+7.00"));
    m.press(key::enter);
    m.type(".5");
    m.press(key::enter);
    EXPECT_EQ(tape(6), on_tape("+0.50"));
    // 12.34 + 7.00 + 0.50 = 19.84, which shows that amounts typed with fewer decimals were scaled
    // to two before they were added.
    EXPECT_EQ(total(), shown(" 19.84"));

    m.type("*1.5");
    m.press(key::enter);
    // 19.84 * 1.50 = 29.76. In stored digits 1984 * 150 is 297600, so the product has to be scaled
    // back by 100 to keep two decimals.
    EXPECT_EQ(total(), shown(" 29.76"));
    m.type("/3");
    m.press(key::enter);
    EXPECT_EQ(total(), shown(" 9.92"));
    // The setting runs 0, 1, 2 and then 0 again. The stored digits of 9.92 stay as they are and
    // now read as 992.
    m.press(key::f1);  // back to no decimals
    EXPECT_EQ(m.text(23, 50, 1), "0");
    EXPECT_EQ(total(), shown(" 992"));
}

// With two decimals, 1/3 = 0.333 goes down to 0.33 and 2/3 = 0.667 goes up to 0.67. The product
// .05 * .1 = 0.005 lies exactly halfway and must go up to 0.01.
TEST_F(CalculatorScreen, DivisionAndMultiplicationRoundHalfUp) {
    open_calculator();
    m.press(key::f1);
    m.press(key::f1);
    const struct {
        const char* first;
        const char* keys;
        const char* result;
    } cases[] = {
        {"1", "/3", " 0.33"},
        {"2", "/3", " 0.67"},
        {".05", "*.1", " 0.01"},
    };
    for (const auto& c : cases) {
        // Each case starts from a zero TOTAL, so its first amount becomes TOTAL unchanged.
        m.press(key::f9);
        m.type("+");
        m.type(c.first);
        // "1" and "2" need Enter, but ".05" finishes on its second decimal. An extra Enter after
        // it would accept "+" and open the amount field, and the operator in c.keys would then
        // arrive in the wrong place.
        if (std::string(c.first).size() < 3) m.press(key::enter);
        m.type(c.keys);
        m.press(key::enter);
        EXPECT_EQ(total(), shown(c.result)) << c.first << c.keys;
    }
}

// Follows the amount field key by key: refused keys leave the digits typed so far alone, so the
// entries at the end show exactly what was accepted.
TEST_F(CalculatorScreen, AmountFieldKeys) {
    open_calculator();
    m.press(key::enter);
    m.type("0");  // no leading zero
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 68}));
    m.type("12");
    m.press(key::backspace);
    EXPECT_EQ(amount_field(), "1" + blank(9));
    // The 3 is accepted and makes 13; only the x is refused.
    m.type("3x");
    EXPECT_EQ(message(), shown_message("Digits only please", 52));
    m.type(".");
    EXPECT_EQ(message(), shown_message("Decimals set to 0"));
    // Read after two keys have already been refused, so the comparison below counts the alarm of
    // F5 alone.
    const int alarms = m.alarms();
    m.press(key::f5);  // function keys are not amounts
    EXPECT_EQ(message(), shown_message("Digits only please", 52));
    EXPECT_EQ(m.alarms(), alarms + 1);
    m.press(key::enter);
    EXPECT_EQ(tape(3), on_tape("+13"));
    EXPECT_EQ(message(), blank(18)) << "the key after a message blanks it";

    // At the operator prompt F1 works again and sets one decimal, so a point is now allowed.
    m.press(key::f1);
    m.press(key::enter);
    m.type("4.");
    // Backspace must also forget that a point was typed. Otherwise the point in "5." would be
    // refused as a second one.
    m.press(key::backspace);  // takes the point back
    m.type("5.");
    m.type(".");
    EXPECT_EQ(message(), shown_message("Only one point"));
    // The field held "45." and this digit is its one decimal, so the amount finishes without
    // Enter.
    m.type("5");
    EXPECT_EQ(tape(4), on_tape("+45.5"));
}

// Reaches a zero amount in two ways, by Enter in an empty field and by a complete ".0". Both
// return to the operator prompt without a tape line.
TEST_F(CalculatorScreen, EmptyOrZeroAmountMakesNoEntry) {
    open_calculator();
    m.press(key::enter);
    m.press(key::enter);
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 54}));
    m.press(key::f1);
    m.type("+.0");  // one decimal: the amount is complete and zero
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 54}));
    EXPECT_EQ(tape(3), blank(17));
    // With nothing on the tape a single ESC leaves. Column 9 of row 1 is the start of the editor's
    // command field.
    m.press(key::esc);
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 9})) << "left at once: the tape is empty";
}

// Neither amount is followed by Enter; the tenth character ends it. The sum 1,234,567,890 +
// 9,999,999,999 = 11,234,567,889 shows that TOTAL may be longer than any amount that can be typed.
TEST_F(CalculatorScreen, TenCharactersFinishTheAmount) {
    open_calculator();
    m.type("+1234567890");
    EXPECT_EQ(tape(3), on_tape("+1,234,567,890"));
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 54}));
    m.type("+9999999999");
    EXPECT_EQ(total(), shown(" 11,234,567,889"));
}

// Values of 18 digits are accepted, while a result of 19 digits is refused. A refused entry sounds
// the alarm and leaves TOTAL, its sign and the tape unchanged.
TEST_F(CalculatorScreen, OverflowIsRefusedAndTotalKept) {
    open_calculator();
    m.type("+999999999");
    m.press(key::enter);
    m.type("*1000000000");  // ten characters: the amount is complete
    EXPECT_EQ(total(), shown(" 999,999,999,000,000,000"));
    const int alarms = m.alarms();
    // 999,999,999,000,000,000 + 1,000,000,000 is exactly 1 followed by 18 zeros, the smallest
    // number with 19 digits.
    m.type("+1000000000");
    EXPECT_EQ(message(), shown_message("Result too large"));
    EXPECT_EQ(m.alarms(), alarms + 1);
    EXPECT_EQ(total(), shown(" 999,999,999,000,000,000"));
    EXPECT_EQ(tape(5), blank(17)) << "no tape line";
    m.type("-1");
    m.press(key::enter);
    // Takes row 5, the row the refused entry would have had.
    EXPECT_EQ(tape(5), on_tape("-1"));
    EXPECT_EQ(total(), shown(" 999,999,998,999,999,999"));

    m.press(key::f9);
    m.type("-999999999");
    m.press(key::enter);
    m.type("*999999999");
    m.press(key::enter);
    EXPECT_EQ(total(), shown("-999,999,998,000,000,001"));
    // The same limit on the negative side, this time reached by multiplication.
    m.type("*10");
    m.press(key::enter);
    EXPECT_EQ(message(), shown_message("Result too large"));
    EXPECT_EQ(total(), shown("-999,999,998,000,000,001")) << "value and sign kept";
}

// The TOTAL saved for F3 may be replaced only once an entry has been accepted. If the refused
// "*100" had saved it, F3 would remove the "*999999999" line but bring back the product instead of
// 999,999,999.
TEST_F(CalculatorScreen, UndoAfterARefusedEntryTakesBackTheLastTapeLine) {
    open_calculator();
    m.type("+999999999");
    m.press(key::enter);
    m.type("*999999999");
    m.press(key::enter);
    m.type("*100");
    m.press(key::enter);  // refused
    m.press(key::f3);
    EXPECT_EQ(tape(4), blank(17));
    EXPECT_EQ(total(), shown(" 999,999,999")) << "TOTAL as it was before the line taken back";
}

// One long chain in which every step depends on the values left by the one before, so a step
// cannot be moved or dropped without working out the later numbers again.
TEST_F(CalculatorScreen, FunctionKeysMoveValuesBetweenTotalAndSubtot) {
    open_calculator();
    m.type("+10");
    m.press(key::enter);
    m.press(key::f7);
    EXPECT_EQ(subtot(), shown(" 10"));
    // TOTAL goes from 10 to -15, which shows that F7 copied the value and did not empty TOTAL.
    m.type("-25");
    m.press(key::enter);
    EXPECT_EQ(total(), shown("-15"));
    m.press(key::f5);
    EXPECT_EQ(subtot(), shown("-5"));
    EXPECT_EQ(total(), shown("-15"));
    // -15 + -5 = -20; SUBTOT stays at -5, as F8 shows further down.
    m.press(key::f6);
    EXPECT_EQ(total(), shown("-20"));
    m.press(key::f3);  // F5 and F6 leave the undo state: TOTAL before "-25"
    EXPECT_EQ(total(), shown(" 10"));
    EXPECT_EQ(tape(4), blank(17));
    m.press(key::f8);
    EXPECT_EQ(total(), shown("-5"));
    m.press(key::f2);
    EXPECT_EQ(total(), shown(" 5"));
    m.press(key::f5);  // -5 + 5
    EXPECT_EQ(subtot(), shown(" 0"));
    m.press(key::f7);
    m.press(key::f6);  // 5 + 5
    EXPECT_EQ(total(), shown(" 10"));
    m.press(key::f9);
    EXPECT_EQ(total(), shown(" 0"));
    EXPECT_EQ(subtot(), shown(" 5"));
    // The one undo was used earlier and no entry has been made since, so there is nothing left to
    // take back.
    m.press(key::f3);
    EXPECT_EQ(message(), shown_message("F3 not available"));
}

// Unlike the F6 in the test above, which left a TOTAL other than zero, this one brings TOTAL to 0,
// and F3 is then refused although the "+8" entry was never undone.
TEST_F(CalculatorScreen, F6GivingZeroEndsTheUndo) {
    open_calculator();
    m.type("+8");
    m.press(key::enter);
    m.press(key::f7);
    m.press(key::f2);
    m.press(key::f6);  // -8 + 8
    EXPECT_EQ(total(), shown(" 0"));
    m.press(key::f3);
    EXPECT_EQ(message(), shown_message("F3 not available"));
}

// Doubling 999,999,999,000,000,000 would need 19 digits, so F5 and F6 obey the same limit as
// entries and keep the old value.
TEST_F(CalculatorScreen, SubtotOverflowIsRefused) {
    open_calculator();
    m.type("+999999999");
    m.press(key::enter);
    m.type("*1000000000");
    m.press(key::f7);
    m.press(key::f5);
    EXPECT_EQ(message(), shown_message("Result too large"));
    EXPECT_EQ(subtot(), shown(" 999,999,999,000,000,000"));
    m.press(key::f6);
    EXPECT_EQ(message(), shown_message("Result too large"));
    EXPECT_EQ(total(), shown(" 999,999,999,000,000,000"));
}

// F3 goes back a single step, and F4 repeats the last amount with the operator now at the prompt.
// TOTAL runs 7, 14, 98 and, after the undo, 14 again.
TEST_F(CalculatorScreen, UndoAndRepeat) {
    open_calculator();
    m.press(key::f4);
    EXPECT_EQ(message(), shown_message("F4 not available"));
    m.type("+7");
    m.press(key::enter);
    m.press(key::f4);
    EXPECT_EQ(tape(4), on_tape("+7"));
    EXPECT_EQ(total(), shown(" 14"));
    m.type("*");
    // ESC in the amount field gives up only the amount; the tape and TOTAL stay.
    m.press(key::esc);  // back to the operator prompt, with "*"
    EXPECT_EQ(m.text(1, 54, 1), "*");
    m.press(key::f4);
    EXPECT_EQ(tape(5), on_tape("*7"));
    EXPECT_EQ(total(), shown(" 98"));
    m.press(key::f3);
    EXPECT_EQ(tape(5), blank(17));
    EXPECT_EQ(total(), shown(" 14"));
    m.press(key::f3);
    EXPECT_EQ(message(), shown_message("F3 not available"));
    EXPECT_EQ(total(), shown(" 14"));
    m.type("-1");
    m.press(key::enter);
    EXPECT_EQ(tape(5), on_tape("-1")) << "the next line takes the freed row";
}

// The tape has 15 rows, so the sixteenth entry pushes "+1" off the top and row r then shows the
// number r - 1, from "+2" on row 3 to "+16" on row 17.
TEST_F(CalculatorScreen, SixteenthEntryScrollsTheTape) {
    open_calculator();
    for (int i = 1; i <= 16; ++i) {
        m.type("+" + std::to_string(i));
        m.press(key::enter);
    }
    for (int r = 3; r <= 17; ++r) EXPECT_EQ(tape(r), on_tape("+" + std::to_string(r - 1))) << "row " << r;
    // The whole row is compared to see that scrolling moved only the tape and not the key list or
    // the frame.
    EXPECT_EQ(right(17), "║               +16 │                   ║");
    EXPECT_EQ(right(18), "╟───────────────────┴───────────────────╢");
    EXPECT_EQ(total(), shown(" 136"));
    m.press(key::f3);
    EXPECT_EQ(tape(17), blank(17));
    m.type("+100");
    m.press(key::enter);
    EXPECT_EQ(tape(17), on_tape("+100"));
    // 1 to 16 add up to 136; F3 takes back the 16 for 120, and 100 more makes 220.
    EXPECT_EQ(total(), shown(" 220"));
}

TEST_F(CalculatorScreen, FirstEscClearsSecondLeaves) {
    open_calculator();
    m.type("+5");
    m.press(key::enter);
    m.press(key::f7);
    m.press(key::f1);
    // Puts a message over the hint, so the check below shows that clearing brings the hint back.
    m.type("x");
    m.press(key::esc);
    EXPECT_EQ(tape(3), blank(17));
    EXPECT_EQ(total(), shown(" 0.0"));
    EXPECT_EQ(subtot(), shown(" 0.0"));
    EXPECT_EQ(m.text(23, 53, 17), "Press ESC to exit");
    EXPECT_EQ(m.text(23, 50, 1), "1") << "the decimals setting stays";
    m.press(key::f4);
    EXPECT_EQ(message(), shown_message("F4 not available")) << "a fresh start has nothing to repeat";
    m.press(key::esc);
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 9}));
    EXPECT_EQ(m.text(1, 39, 10), blank(10));
}

// Sets up as much editor state as possible first: cursor in the text, insert mode with its block
// cursor, and a message still waiting to be blanked. All of it has to survive the calculator.
TEST_F(CalculatorScreen, LeavingRestoresTheEditorScreenExactly) {
    open_file();
    m.press(key::enter);
    m.press(key::down);
    m.press(key::ins);
    m.press(key::f11);  // a message on row 24 that the next key would blank
    const std::string before = m.screen();
    std::vector<std::uint8_t> attributes;
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) attributes.push_back(m.attr(r, c));
    const auto cursor = m.cursor();
    ASSERT_TRUE(m.video().block_cursor());

    m.press(key::shift_f2);
    EXPECT_FALSE(m.video().block_cursor()) << "the calculator shows the ordinary cursor";
    m.type("+42");
    m.press(key::enter);
    // Two are needed, as the tape holds "+42": the first clears and the second leaves.
    m.press(key::esc);
    m.press(key::esc);

    EXPECT_EQ(m.screen(), before);
    std::vector<std::uint8_t> after;
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) after.push_back(m.attr(r, c));
    EXPECT_EQ(after, attributes);
    EXPECT_EQ(m.cursor(), cursor);
    EXPECT_TRUE(m.video().block_cursor());

    // The editor carries on where it was: the message is still marked as shown.
    m.press(key::right);
    EXPECT_EQ(m.text(24, 20, 40), blank(40));
    m.type("X");
    // The X went in between "s" and "e" of "second". Overwriting would have given "sXc", so insert
    // mode and the cursor position both survived.
    EXPECT_EQ(m.text(3, 0, 10), "2←     sXe");
}

TEST_F(CalculatorScreen, OpensFromTheCommandFieldAndTheFilePrompt) {
    open_file();
    m.type("12");
    m.press(key::shift_f2);
    EXPECT_EQ(right(0), "╔═══════════════════╤═══════════════════╗");
    // Nothing was entered, so one ESC is enough. The "12" in the command field has to come back
    // with the cursor behind it.
    m.press(key::esc);
    EXPECT_EQ(m.text(1, 0, 12), "COMMAND: 12 ");
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 11}));

    test::HeadlessMachine prompt;
    prompt.start();
    const std::string before = prompt.screen();
    prompt.press(key::shift_f2);
    EXPECT_EQ(prompt.text(23, 39, 41), "║Decimals═►0│ Press ESC to exit │       ║");
    prompt.press(key::esc);
    EXPECT_EQ(prompt.screen(), before);
    // The ESC was used up by the calculator and did not reach the file prompt.
    EXPECT_FALSE(prompt.ended());
}

// The setting outlives the calculator's own run, unlike tape and totals. The same machine has to
// be used for both openings.
TEST_F(CalculatorScreen, DecimalsSettingLastsFromOneUseToTheNext) {
    open_calculator();
    m.press(key::f1);
    m.press(key::f1);
    m.press(key::esc);
    m.press(key::shift_f2);
    EXPECT_EQ(m.text(23, 50, 1), "2");
    EXPECT_EQ(total(), shown(" 0.00"));
}

// The state flags are put back exactly, whatever they held.
TEST(Calculator, LeavingPutsBackTheStateFlags) {
    test::HeadlessMachine m;
    Editor editor{m.machine()};
    // All bits clear, all bits set and a mixture, so a flag that is forced on or forced off on the
    // way out shows up in at least one round.
    for (const std::uint16_t word : {std::uint16_t{0}, std::uint16_t{0xFFFF}, std::uint16_t{0x8E05}}) {
        editor.flags.set_word(word);
        // run_calculator reads its keys until it is left, so they are queued beforehand and the
        // list has to end by leaving. F9 does not empty the tape, which is why two ESC keys are
        // needed.
        for (const auto k : {key::typed('+'), key::typed('3'), key::enter, key::f9, key::esc, key::esc})
            m.queue(k);
        run_calculator(editor);
        EXPECT_EQ(editor.flags.word(), word);
    }
}

}  // namespace
}  // namespace talvek
