/*
 * Runs a tape calculator drawn over the right half of the screen. run() works in rounds: open()
 * draws the screen and zeroes the accumulators, operator_prompt() gathers an operator and an
 * amount, and enter() applies them to TOTAL and prints them on the tape. Function keys act on the
 * accumulators from within the operator prompt. Sums are left to the arithmetic functions, which
 * report an overflow. The number of decimals and the last amount are kept in the editor and
 * outlast an opening, while the accumulators, tape position and undo copy do not.
 */
#include "tools/calculator.hpp"

#include <array>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>

#include "console/console.hpp"
#include "console/templates.hpp"
#include "editor/editor.hpp"
#include "tools/calculator_arithmetic.hpp"
#include "platform/scan_codes.hpp"

namespace talvek {
namespace {

using calculator::Digits;
using calculator::Operator;
using calculator::Outcome;
using calculator::Signed;
using platform::KeyWord;

// Bright white on black: the calculator's frame, labels and tape.
constexpr std::uint8_t bright_attribute = 0x0F;

// Where things are on the calculator's screen.
constexpr int frame_left = 39;
constexpr int input_row = 1;
// The template's "Function: +" starts at column 44, which puts its sign in this column.
constexpr int operator_column = 54;
constexpr int amount_column = 68;
constexpr int amount_end = 78;  // one past the amount field's ten cells
constexpr int tape_first_row = 3;
constexpr int tape_full_row = 18;  // the tape rows 3 to 17 are all used
constexpr int tape_left = 41;
constexpr int tape_right = 57;
constexpr int subtotal_row = 19;
constexpr int total_row = 21;
constexpr int value_column = 49;
// Room for the longest number: a minus or blank, 18 digits, five commas and a point make 25 cells,
// reached with one or two decimals.
constexpr int value_width = 25;
constexpr int decimals_row = 23;
// The blank cell left for the digit in the "Decimals" text of the template, just before its
// closing bar in column 51.
constexpr int decimals_column = 50;


// Box-drawing characters of code page 437.
namespace box {
constexpr std::uint8_t double_horizontal = 0xCD, double_vertical = 0xBA;
constexpr std::uint8_t single_horizontal = 0xC4, single_vertical = 0xB3;
constexpr std::uint8_t top_left = 0xC9, top_right = 0xBB, bottom_left = 0xC8, bottom_right = 0xBC;
constexpr std::uint8_t top_tee = 0xD1, bottom_tee = 0xCF, left_tee = 0xCC, right_tee = 0xB9;
constexpr std::uint8_t thin_left_tee = 0xC7, thin_right_tee = 0xB6, cross = 0xC5, up_tee = 0xC1;
}  // namespace box

// A horizontal frame line from column 39 made of runs of one character each.
struct Run {
    int count;
    std::uint8_t character;
};

// The first run sets the position and each later one goes on where the one before it ended. The
// counts must add up to 41 to reach column 79; in row 22 they are 1 + 11 + 1 + 19 + 1 + 7 + 1.
template <std::size_t N>
constexpr void frame_line(TemplateBuilder<N>& b, int row, std::initializer_list<Run> runs) {
    bool first = true;
    for (const Run& run : runs) {
        if (first)
            b.horizontal(row, frame_left, tpl::bright, run.count, run.character);
        else
            b.then().run(tpl::horizontal, tpl::bright, run.count, run.character);
        first = false;
    }
}

constexpr auto screen_template = [] {
    using namespace box;
    TemplateBuilder<512> b;
    b.region(0, frame_left, tpl::scroll_up, tpl::bright, 40, 25, 0);
    b.vertical(1, 39, tpl::bright, 23, double_vertical);
    b.vertical(1, 79, tpl::bright, 23, double_vertical);
    b.vertical(1, 59, tpl::bright, 17, single_vertical);
    // The frame lines with tees and crosses follow the verticals because they replace some of
    // their cells: the cross of row 2 lands on the divider in column 59.
    frame_line(b, 0, {{1, top_left}, {19, double_horizontal}, {1, top_tee}, {19, double_horizontal}, {1, top_right}});
    b.text(1, 44, tpl::bright, "Function: +");
    b.text(1, 61, tpl::bright, "Amount:");
    frame_line(b, 2, {{1, thin_left_tee}, {19, single_horizontal}, {1, cross}, {19, single_horizontal}, {1, thin_right_tee}});
    b.text(3, 63, tpl::highlight, "FUNCTION KEYS");
    b.text(5, 61, tpl::bright, "F1 - No. decimals");
    b.text(6, 61, tpl::bright, "F2 - Toggle sign");
    b.text(7, 61, tpl::bright, "F3 - Delete last");
    b.text(8, 61, tpl::bright, "F4 - Repeat last");
    b.text(9, 61, tpl::bright, "F5 - SUB=SUB+TOT");
    b.text(10, 61, tpl::bright, "F6 - TOT=TOT+SUB");
    b.text(11, 61, tpl::bright, "F7 - TOT\xCD\x10" "SUBTOT");
    b.text(12, 61, tpl::bright, "F8 - SUBTOT\xCD\x10" "TOT");
    b.text(13, 61, tpl::bright, "F9 - Zero TOTAL");
    frame_line(b, 18, {{1, thin_left_tee}, {19, single_horizontal}, {1, up_tee}, {19, single_horizontal}, {1, thin_right_tee}});
    b.text(19, 40, tpl::bright, "SUBTOT\xCD\x10");
    frame_line(b, 20, {{1, thin_left_tee}, {39, single_horizontal}, {1, thin_right_tee}});
    b.text(21, 40, tpl::bright, "TOTAL\xCD\xCD\x10");
    // The two top tees fall in columns 51 and 71, right above the bars that divide row 23.
    frame_line(b, 22, {{1, left_tee}, {11, double_horizontal}, {1, top_tee}, {19, double_horizontal}, {1, top_tee},
                       {7, double_horizontal}, {1, right_tee}});
    // The string is split after BAh because "Dec" would otherwise be read as more digits of the
    // hexadecimal escape.
    b.text(23, 39, tpl::bright, "\xBA" "Decimals\xCD\x10 \xB3");
    b.text(23, 53, tpl::highlight, "Press ESC to exit");
    b.text(23, 71, tpl::bright, "\xB3");
    frame_line(b, 24, {{1, bottom_left}, {11, double_horizontal}, {1, bottom_tee}, {19, double_horizontal},
                       {1, bottom_tee}, {7, double_horizontal}, {1, bottom_right}});
    b.finish();
    return b;
}();

// The tape rows 3 to 17 move up by one; the freed bottom line is blank.
constexpr auto tape_scroll_template = [] {
    TemplateBuilder<8> b;
    // The region is 17 columns wide (41 to 57) and 15 rows high (3 to 17), so the divider and the
    // rule in row 18 stay put.
    b.region(tape_first_row, tape_left, tpl::scroll_up, tpl::bright, tape_right - tape_left + 1,
             tape_full_row - tape_first_row, 1);
    b.finish();
    return b;
}();

// The calculator's message area: row 23, columns 52 to 69.
constexpr auto message_blank_template = [] {
    TemplateBuilder<8> b;
    b.horizontal(23, 52, tpl::bright, 18, ' ');
    b.finish();
    return b;
}();

// The calculator's messages, each within the message area.
enum class CalcMessage : std::uint8_t { overflow, invalid_key, not_numeric, no_decimal_point, second_point, not_available };

constexpr PackedLine overflow_line[] = {{23, 53, true, "Result too large"}};
constexpr PackedLine invalid_key_line[] = {{23, 53, true, "Invalid key"}};
// Starts a column before the others, since its 18 characters fill the whole area from 52 to 69.
constexpr PackedLine not_numeric_line[] = {{23, 52, true, "Digits only please"}};
constexpr PackedLine no_decimal_point_line[] = {{23, 53, true, "Decimals set to 0"}};
constexpr PackedLine second_point_line[] = {{23, 53, true, "Only one point"}};
constexpr PackedLine not_available_line[] = {{23, 53, true, "F3 not available"}};

// Each line is measured first, because the size of the packed record is a template argument.
constexpr auto overflow_record = pack_lines<packed_size(overflow_line)>(overflow_line);
constexpr auto invalid_key_record = pack_lines<packed_size(invalid_key_line)>(invalid_key_line);
constexpr auto not_numeric_record = pack_lines<packed_size(not_numeric_line)>(not_numeric_line);
constexpr auto no_decimal_point_record = pack_lines<packed_size(no_decimal_point_line)>(no_decimal_point_line);
constexpr auto second_point_record = pack_lines<packed_size(second_point_line)>(second_point_line);
constexpr auto not_available_record = pack_lines<packed_size(not_available_line)>(not_available_line);

// The not-available record names its key: the digit after "F" is a character-plus-blank code.
constexpr std::size_t key_digit_offset = 3;
// show_not_available() overwrites this byte, so the build stops if a change of text or packing
// moves the digit.
static_assert(not_available_record.bytes[key_digit_offset] == 0x80 + '3');

// The order must be that of CalcMessage, whose values index this table in show_message().
constexpr std::array<std::span<const std::uint8_t>, 6> message_records = {
    overflow_record.span(),         invalid_key_record.span(),  not_numeric_record.span(),
    no_decimal_point_record.span(), second_point_record.span(), not_available_record.span(),
};

bool is_operator(std::uint8_t c) { return c == '+' || c == '-' || c == '*' || c == '/'; }
// Keys without a character carry 0 here, or E0h for the extra keys of an enhanced keyboard.
bool is_extended(KeyWord key) { return platform::key_char(key) == 0 || platform::key_char(key) == 0xE0; }

// One opening of the calculator: the accumulators, the tape and the undo state live here.
class Calculator {
public:
    explicit Calculator(Editor& editor) : editor_(editor), video_(editor.machine.video) {}

    // Esc on a used tape clears it and begins a new round, so leaving then takes a second Esc.
    // Once F3 has removed the sole entry, the tape counts as empty again.
    void run() {
        for (;;) {
            open();
            while (const auto amount = operator_prompt()) enter(*amount);
            // Esc: on an empty tape it leaves, otherwise it starts afresh.
            if (tape_row_ == tape_first_row) return;
        }
    }

private:
    // `next` sends the prompt back for another key; `repeat` makes the last amount the entry
    // without any typing.
    enum class KeyResult : std::uint8_t { next, repeat };

    int decimals() const { return editor_.calculator.decimals; }
    std::uint8_t normal() const { return editor_.settings.normal_colour; }
    std::uint8_t highlight() const { return editor_.settings.highlight_colour; }

    // The template comes before the decimals and the values, as it would blank them. It shows a
    // plus sign, so the operator has to start as add.
    void open() {
        operator_ = Operator::add;
        render_template(editor_, screen_template.bytes());
        total_ = subtotal_ = undo_ = {};
        can_undo_ = can_repeat_ = false;
        message_shown_ = true;  // the hint "Press ESC to exit" goes at the first key
        show_decimals();
        show_values();
        tape_row_ = tape_first_row;
    }

    // An amount applied to TOTAL with the current operator: on the tape, or refused.
    void enter(const Digits& amount) {
        // The sum is made on a copy, so that the old TOTAL is still there for undo_. Only an
        // overflow is refused: 5.00 minus 5.00 cancels to zero, yet it goes on the tape and F3 can
        // take it back.
        Signed result = total_;
        if (calculator::apply_entry(result, operator_, amount, decimals()) == Outcome::overflow) {
            // The undo copy still belongs to the last entry on the tape.
            show_message(CalcMessage::overflow);
            return;
        }
        undo_ = total_;
        total_ = result;
        can_undo_ = can_repeat_ = true;
        // Row 18 is the rule below the tape. When the next free row gets there, the tape scrolls,
        // the entry goes on row 17 and tape_row_ returns to 18. The line pushed off the top is
        // gone; a later F3 does not bring it back.
        if (tape_row_ == tape_full_row) {
            render_template(editor_, tape_scroll_template.bytes());
            tape_row_ = tape_full_row - 1;
        }
        draw_tape_line(amount);
        ++tape_row_;
        show_values();
    }

    // Returns the amount of the next entry, or none for Esc.
    std::optional<Digits> operator_prompt() {
        // Comes round again when the amount was given up with Esc or was zero, so Esc in the
        // amount field leads back to the operator and not out of the calculator.
        for (;;) {
            blank_amount_field(bright_attribute);
            show_operator();
            for (;;) {
                const KeyWord key = read_key_at(operator_column);
                const std::uint8_t c = platform::key_char(key);
                if (c == platform::key_character::esc) return std::nullopt;
                // Enter accepts the operator on show, which is still that of the previous entry.
                if (c == platform::key_character::enter) break;
                if (is_operator(c)) {
                    // The cast needs the values of Operator to be the characters themselves;
                    // show_operator() and the tape draw them back the same way.
                    operator_ = static_cast<Operator>(c);
                    break;
                }
                // F4 hands the last amount to enter() with the operator now on show.
                if (function_key(key) == KeyResult::repeat) return editor_.calculator.last_amount;
            }
            show_operator();
            // The normal colour marks the field as open for typing; while the operator is awaited
            // it is bright on black.
            blank_amount_field(normal());
            if (const auto amount = amount_prompt()) return amount;
        }
    }

    // The amount as typed; none for Esc, or when every digit is zero.
    std::optional<Digits> amount_prompt() {
        std::array<std::uint8_t, amount_end - amount_column> typed{};
        int column = amount_column;
        bool point_typed = false;
        int decimals_typed = 0;
        // Maps a screen column to its place in the array: column 68 is index 0 and column 77 is
        // index 9.
        const auto at = [&](int c) -> std::uint8_t& { return typed[static_cast<std::size_t>(c - amount_column)]; };
        while (column < amount_end) {
            const KeyWord key = read_key_at(column);
            // Extended keys become 0 and end up refused as not numeric, so the function keys do
            // nothing while an amount is being typed.
            const std::uint8_t c = is_extended(key) ? 0 : platform::key_char(key);
            if (c == platform::key_character::enter) break;
            if (c == platform::key_character::esc) return std::nullopt;
            if (c == platform::key_character::backspace) {
                if (column == amount_column) continue;
                --column;
                // The removed character decides what is taken back: a point may then be typed
                // again, and a digit after the point no longer counts as a decimal.
                if (at(column) == '.')
                    point_typed = false;
                else if (point_typed)
                    --decimals_typed;
                video_.put(input_row, column, ' ', normal());
                continue;
            }
            if (c == '.') {
                if (decimals() == 0) {
                    show_message(CalcMessage::no_decimal_point);
                    continue;
                }
                if (point_typed) {
                    show_message(CalcMessage::second_point);
                    continue;
                }
                point_typed = true;
                at(column) = c;
                echo(column++, c);
                continue;
            }
            if (c < '0' || c > '9') {
                show_message(CalcMessage::not_numeric);
                continue;
            }
            // The zero is dropped without a message. Typing 0.5 leaves .5 in the field, which with
            // two decimals still becomes the digits 5 and 0, that is 0.50.
            if (c == '0' && column == amount_column) continue;  // no leading zero
            at(column) = c;
            echo(column++, c);
            // The last decimal ends the amount without Enter: with two decimals, 1.25 is complete
            // at the 5. Digits before the point are not counted, as the test stops at point_typed.
            if (point_typed && ++decimals_typed == decimals()) break;
        }
        // Cuts the array at the cursor, since characters removed with Backspace are still stored
        // beyond it.
        return finished_amount(std::span(typed).first(static_cast<std::size_t>(column - amount_column)),
                               decimals_typed);
    }

    // The typed digits with the missing decimals as zeros, moved to the end of the amount.
    std::optional<Digits> finished_amount(std::span<const std::uint8_t> typed, int decimals_typed) {
        // Ten digits can be typed without a point and a zero is added for each decimal, so
        // amount_room must be at least 10 + max_decimals.
        std::array<std::uint8_t, calculator::amount_room> digits{};
        std::size_t count = 0;
        for (const std::uint8_t c : typed)
            if (c != '.') digits[count++] = static_cast<std::uint8_t>(c - '0');
        for (int i = decimals_typed; i < decimals(); ++i) digits[count++] = 0;
        Digits amount{};
        // The digits are aligned to the end of the array, where the last ones are the decimals.
        // With two decimals, 1.5 becomes 1, 5, 0 and reads 1.50, while 12 becomes 1, 2, 0, 0 and
        // reads 12.00.
        for (std::size_t i = 0; i < count; ++i) amount[amount.size() - count + i] = digits[i];
        // An empty field counts as zero too. The test comes before the store, so F4 keeps the
        // earlier amount.
        if (calculator::is_zero(amount)) return std::nullopt;
        editor_.calculator.last_amount = amount;
        return amount;
    }

    // Handles a key that is neither Esc, Enter nor an operator. A key with a character, or a scan
    // code outside F1 to F9, is refused. Cases that leave with `return` skip the redrawing of the
    // values at the end.
    KeyResult function_key(KeyWord key) {
        const std::uint8_t scan = platform::key_scan(key);
        if (platform::key_char(key) != 0 || scan < platform::scan::f1 || scan > platform::scan::f9) {
            show_message(CalcMessage::invalid_key);
            return KeyResult::next;
        }
        const int d = decimals();
        switch (scan - platform::scan::f1 + 1) {
            case 1:
                // The stored digits stay; they read with the point in its new place.
                editor_.calculator.decimals = (d + 1) % (calculator::max_decimals + 1);
                show_decimals();
                break;
            case 2:
                // Zero has no sign to toggle.
                if (calculator::is_zero(total_.digits)) return KeyResult::next;
                total_.negative = !total_.negative;
                break;
            case 3:
                if (!can_undo_) {
                    show_not_available(3);
                    return KeyResult::next;
                }
                // tape_row_ is the next free row, so it steps back first to reach the last entry.
                blank_tape_line(--tape_row_);
                // This is TOTAL as it was before the entry, so whatever F2, F6 or F8 did to it
                // since is dropped as well. There is one copy, hence one step back until the next
                // entry.
                total_ = undo_;
                can_undo_ = false;
                break;
            case 4:
                // The last amount may come from an earlier opening, but F4 waits until this round
                // has an entry of its own.
                if (!can_repeat_) {
                    show_not_available(4);
                    return KeyResult::next;
                }
                return KeyResult::repeat;
            case 5:
                // A refused sum leaves SUBTOT as it was.
                if (calculator::add_signed(subtotal_, total_.digits, total_.negative, d) == Outcome::overflow)
                    show_message(CalcMessage::overflow);
                break;
            case 6:
                // A refused sum leaves TOTAL as it was. TOTAL 5.00 with SUBTOT -5.00 cancels, and
                // F3 is then closed until the next entry.
                switch (calculator::add_signed(total_, subtotal_.digits, subtotal_.negative, d)) {
                    case Outcome::overflow:
                        show_message(CalcMessage::overflow);
                        break;
                    case Outcome::cancelled:  // zero, as F9 leaves it
                        can_undo_ = false;
                        break;
                    case Outcome::done:
                        break;
                }
                break;
            case 7:
                subtotal_ = total_;
                break;
            case 8:
                total_ = subtotal_;
                break;
            case 9:
                total_ = {};
                can_undo_ = false;
                break;
        }
        // Writes in rows 19 and 21 only, so an overflow message just put in row 23 stays. After F1
        // this shows the same digits with the point moved: 150 reads 1.50 with two decimals and
        // 15.0 with one.
        show_values();
        return KeyResult::next;
    }

    // Every key is read with the cursor at the input position; the first key after a message
    // blanks it.
    KeyWord read_key_at(int column) {
        set_cursor(editor_, input_row, column);
        const KeyWord key = read_key(editor_);
        // The old message goes before the caller acts on the key, so a message caused by this very
        // key is not wiped.
        if (message_shown_) {
            render_template(editor_, message_blank_template.bytes());
            message_shown_ = false;
        }
        return key;
    }

    void show_message(CalcMessage message) {
        render_packed(editor_, message_records[static_cast<std::size_t>(message)]);
        sound_alarm(editor_);
        message_shown_ = true;
    }

    void show_not_available(int key_number) {
        // The digit is changed in a copy, as the record itself is a constant: key 4 turns "F3 not
        // available" into "F4 not available".
        std::array<std::uint8_t, not_available_record.bytes.size()> record = not_available_record.bytes;
        record[key_digit_offset] = static_cast<std::uint8_t>(0x80 + '0' + key_number);
        render_packed(editor_, record);
        sound_alarm(editor_);
        message_shown_ = true;
    }

    void show_values() {
        show_value(subtotal_row, subtotal_);
        show_value(total_row, total_);
    }

    // A blank or "-", then the number, in the highlight colour; zero never shows a minus.
    void show_value(int row, Signed& value) {
        for (int i = 0; i < value_width; ++i) video_.put(row, value_column + i, ' ', bright_attribute);
        // Rounding can leave a negative zero: -0.01 divided by 3.00 gives zero with the sign still
        // set. The sign is cleared in the accumulator itself, which is why `value` is not const.
        if (calculator::is_zero(value.digits)) value.negative = false;
        const std::string text = (value.negative ? "-" : " ") + calculator::format_number(value.digits, decimals());
        write(row, value_column, text, highlight());
    }

    void show_decimals() {
        video_.put(decimals_row, decimals_column, static_cast<std::uint8_t>('0' + decimals()), bright_attribute);
    }

    void show_operator() {
        video_.put(input_row, operator_column, static_cast<std::uint8_t>(operator_), normal());
    }

    void blank_amount_field(std::uint8_t attribute) {
        for (int c = amount_column; c < amount_end; ++c) video_.put(input_row, c, ' ', attribute);
    }

    void echo(int column, std::uint8_t character) { video_.put(input_row, column, character, normal()); }

    // The amount right-aligned to column 57 with the operator just left of it.
    void draw_tape_line(const Digits& amount) {
        blank_tape_line(tape_row_);
        const std::string text = static_cast<char>(operator_) + calculator::format_number(amount, decimals());
        const int width = tape_right - tape_left + 1;
        // "+1,234,567,890.00" fills the 17 cells exactly. A longer text loses characters at its
        // left end, the operator first, and keeps its decimals.
        const std::string shown = text.size() > static_cast<std::size_t>(width) ? text.substr(text.size() - width) : text;
        // The start is counted back from column 58, so "+1.50" takes columns 53 to 57.
        write(tape_row_, tape_right + 1 - static_cast<int>(shown.size()), shown, bright_attribute);
    }

    void blank_tape_line(int row) {
        for (int c = tape_left; c <= tape_right; ++c) video_.put(row, c, ' ', bright_attribute);
    }

    void write(int row, int column, const std::string& text, std::uint8_t attribute) {
        for (const char c : text) video_.put(row, column++, static_cast<std::uint8_t>(c), attribute);
    }

    Editor& editor_;
    platform::Video& video_;
    Signed total_{};
    Signed subtotal_{};
    Signed undo_{};  // TOTAL and its sign before the last entry on the tape
    Operator operator_ = Operator::add;
    int tape_row_ = tape_first_row;
    bool can_undo_ = false;
    bool can_repeat_ = false;
    bool message_shown_ = false;
};

}  // namespace

void run_calculator(Editor& editor) {
    const KeptFlags kept(editor.flags);
    save_screen(editor);
    // The calculator lives for this one call, so its accumulators and tape position are gone
    // before the screen is restored.
    Calculator(editor).run();
    restore_screen(editor);
}

}  // namespace talvek
