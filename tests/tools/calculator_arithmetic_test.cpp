// The calculator's arithmetic against exact decimal arithmetic: a table of entries worked out by
// hand, and random entries compared with 128-bit integer arithmetic done here.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <string_view>

#include "tools/calculator_arithmetic.hpp"

namespace talvek::calculator {
namespace {

// A compiler extension, wide enough to check every product exactly.
__extension__ typedef unsigned __int128 Wide;

// Exact up to 10 to the 38th, the largest power of ten that 128 bits hold; the tests need at most
// 18.
Wide power_of_ten(int n) {
    Wide p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// Fills the digits from the last position to the first, so the number stands at the right with
// zeros before it and index 0 holds the highest digit. Anything left in value did not fit; the
// check reports that but still returns the cut digits.
Digits digits_of(Wide value) {
    Digits out{};
    for (int i = accumulator_digits - 1; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value % 10);
        value /= 10;
    }
    EXPECT_EQ(value, 0u) << "more than 18 digits";
    return out;
}

// The inverse of digits_of: leading zeros add nothing, so it needs no length.
Wide value_of(const Digits& digits) {
    Wide v = 0;
    for (const auto d : digits) v = v * 10 + d;
    return v;
}

// "-1,234.50" with 2 decimals: the stored digits 123450 and the sign.
Signed parse(std::string_view text, int decimals) {
    // A fraction of -1 means no point has been seen yet; from the point on it counts digits.
    // "1.00" gives the digits 100 and a count of 2, "10" stays at -1 and counts as 0. Commas are
    // skipped. The check against decimals catches a table entry written with the wrong number of
    // places, which would otherwise stand for another value.
    Signed out;
    Wide v = 0;
    int fraction = -1;
    for (const char c : text) {
        if (c == '-') out.negative = true;
        if (c == '.') fraction = 0;
        if (c < '0' || c > '9') continue;
        v = v * 10 + static_cast<unsigned>(c - '0');
        if (fraction >= 0) ++fraction;
    }
    EXPECT_EQ(std::max(fraction, 0), decimals) << text;
    out.digits = digits_of(v);
    return out;
}

// Zero is shown without a minus whatever its sign says, so a table result of "0" or "0.00" does
// not depend on the sign left behind.
std::string shown(const Signed& value, int decimals) {
    const bool minus = value.negative && !is_zero(value.digits);
    return (minus ? "-" : "") + format_number(value.digits, decimals);
}

struct Entry {
    int decimals;
    const char* total;
    char op;
    const char* amount;
    const char* result;  // "overflow": refused, TOTAL unchanged
};

// GoogleTest finds this by its name and the argument's type, and uses it to describe the entry in
// failure messages.
void PrintTo(const Entry& e, std::ostream* os) {
    *os << e.total << ' ' << e.op << ' ' << e.amount << " (" << e.decimals << " decimals)";
}

// Worked out by hand.
constexpr Entry entries[] = {
    {0, "10", '-', "25", "-15"},
    {0, "-15", '+', "15", "0"},
    {0, "-5", '-', "7", "-12"},
    {0, "-5", '+', "7", "2"},
    {0, "5", '-', "5", "0"},
    {0, "0", '-', "3", "-3"},
    {2, "1.00", '/', "3.00", "0.33"},
    {2, "2.00", '/', "3.00", "0.67"},
    {2, "0.05", '*', "0.10", "0.01"},
    {2, "0.04", '*', "0.10", "0.00"},
    {2, "-0.05", '*', "0.10", "-0.01"},
    {1, "-7.5", '*', "2.0", "-15.0"},
    {1, "0.5", '*', "0.5", "0.3"},
    {1, "0.4", '*', "0.5", "0.2"},
    {0, "7", '/', "2", "4"},
    {0, "-7", '/', "2", "-4"},
    {0, "1", '/', "3", "0"},
    {0, "2", '/', "3", "1"},
    {0, "0", '/', "9", "0"},
    {2, "10.00", '/', "0.04", "250.00"},
    {0, "1,999", '/', "2", "1,000"},          // the rounding carry runs through the nines
    {1, "2,099.9", '/', "2.1", "1,000.0"},
    {0, "123,456,789", '*', "1,000,000,000", "123,456,789,000,000,000"},
    {0, "999,999,999", '*', "999,999,999", "999,999,998,000,000,001"},
    {0, "1,000,000,000", '*', "1,000,000,000", "overflow"},
    {0, "999,999,999,999,999,998", '+', "1", "999,999,999,999,999,999"},
    {0, "999,999,999,999,999,999", '+', "1", "overflow"},
    {0, "-999,999,999,999,999,999", '-', "1", "overflow"},
    {0, "-999,999,999,999,999,999", '+', "1", "-999,999,999,999,999,998"},
    {1, "9,999,999,999,999,999.9", '+', "0.1", "overflow"},
    {2, "99,999,999,999,999.99", '+', "0.01", "overflow"},
    {2, "99,999,999,999,999.98", '+', "0.01", "99,999,999,999,999.99"},
    {2, "99,999,999,999,999.99", '*', "1.00", "99,999,999,999,999.99"},
    {2, "99,999,999,999,999.99", '*', "1.01", "overflow"},
    {2, "99,999,999,999,999.99", '/', "0.99", "overflow"},
    {2, "49,999,999,999,999.99", '/', "0.50", "99,999,999,999,999.98"},
    // Products that fit TOTAL although a partial product or the unrounded product is longer
    // than TOTAL's window.
    {2, "90,000,000,000,000.00", '*', "0.02", "1,800,000,000,000.00"},
    {2, "12,345,678,901,234.56", '*', "0.99", "12,222,222,112,222.21"},
    {2, "99,999,999,999,999.99", '*', "0.99", "98,999,999,999,999.99"},
    // TOTAL longer than its window, as F1 leaves it: its leading digits take part.
    {1, "10,000,000,000,000,000.0", '+', "0.1", "10,000,000,000,000,000.1"},
    {1, "99,999,999,999,999,999.9", '+', "0.1", "overflow"},
    {1, "20,999,999,999,999,999.9", '/', "2.1", "overflow"},  // rounds up to 18 digits
    {2, "9,999,999,999,999,999.99", '/', "1,000.00", "10,000,000,000,000.00"},
    {2, "9,999,999,999,999,999.99", '/', "100.00", "overflow"},  // rounds up to 17 digits
    {2, "1,999,999,999,999,999.99", '*', "0.01", "20,000,000,000,000.00"},
    {2, "9,999,999,999,999,999.99", '*', "0.01", "overflow"},
};

class CalculatorArithmeticTable : public ::testing::TestWithParam<Entry> {};

TEST_P(CalculatorArithmeticTable, EntryGivesTheExactResultOrIsRefused) {
    const Entry& e = GetParam();
    const Signed before = parse(e.total, e.decimals);
    Signed total = before;
    const Signed amount = parse(e.amount, e.decimals);
    // The cast relies on each Operator value being the operator's own character. Only the digits
    // of the amount are passed: its direction comes from the operator, so a minus written in the
    // amount column would have no effect.
    const Outcome outcome = apply_entry(total, static_cast<Operator>(e.op), amount.digits, e.decimals);
    if (std::string_view(e.result) == "overflow") {
        EXPECT_EQ(outcome, Outcome::overflow);
        EXPECT_EQ(total, before) << "TOTAL keeps its value and sign";
    } else {
        // Not compared with done, because a sum that comes to exactly zero reports cancelled,
        // which is a success as well.
        EXPECT_NE(outcome, Outcome::overflow);
        EXPECT_EQ(shown(total, e.decimals), e.result);
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, CalculatorArithmeticTable, ::testing::ValuesIn(entries));

// --- random entries against 128-bit arithmetic ---

struct Reference {
    // When overflow is set, the other two fields mean nothing: the caller then expects TOTAL as it
    // was before.
    bool overflow = false;
    Wide magnitude = 0;
    bool negative = false;
};

// TOTAL may hold more digits than its window after F1 moved the point; those digits are kept
// by a sum, which is refused only when it carries out of the window.
Reference expected_entry(Wide total, bool negative, char op, Wide amount, int decimals) {
    // The first value too long for the window: with 18 digits and two decimals it is 10 to the
    // 16th.
    const Wide limit = power_of_ten(accumulator_digits - decimals);
    Reference r;
    r.negative = negative;
    if (op == '+' || op == '-') {
        const bool amount_negative = op == '-';
        if (amount_negative == negative) {
            r.magnitude = total + amount;
            // Only the part inside the window counts. With one decimal the limit is 10 to the
            // 17th: a total of exactly that plus 1 leaves 0 + 1 and is accepted, while 18 nines
            // plus 1 leave the limit itself and are refused.
            r.overflow = total % limit + amount >= limit;
        } else if (amount < total) {
            r.magnitude = total - amount;
        } else {
            // The amount is at least as large, so the result takes its sign. Equal values give
            // zero here with that sign, which the caller leaves unchecked.
            r.magnitude = amount - total;
            r.negative = amount_negative;
        }
        return r;
    }
    if (op == '*') {
        const Wide scale = power_of_ten(decimals);
        // Both factors carry the decimals, so the product has them twice and is divided by the
        // scale once. Adding half the scale first rounds halves up: 0.05 * 0.10 is 5 * 10 + 50 =
        // 100 and gives 1, while 0.04 * 0.10 reaches only 90 and gives 0. Without decimals the
        // half is 0 and nothing is rounded.
        r.magnitude = (total * amount + scale / 2) / scale;
    } else {
        // The dividend is scaled up first, because dividing two numbers with the same decimals
        // would cancel them. The amount must not be zero.
        const Wide dividend = total * power_of_ten(decimals);
        r.magnitude = dividend / amount;
        // Doubling the remainder avoids halving an odd amount. 7 / 2 leaves 1, and 2 >= 2 rounds 3
        // up to 4; 1 / 3 leaves 1, and 2 < 3 keeps 0.
        if (2 * (dividend % amount) >= amount) ++r.magnitude;
    }
    // Unlike a sum, a product or quotient must fit the window as a whole, and it is judged after
    // rounding, which can itself add a digit.
    r.overflow = r.magnitude >= limit;
    return r;
}

// A number of `length` random digits, now and then all nines or a single 1 and zeros, which
// find the edges of carries and windows.
Wide random_number(std::mt19937_64& random, int length) {
    Wide v = 0;
    // Drawn once for the whole number, so that nines or zeros run through all of it. Ordinary
    // numbers may begin with zeros and so be shorter than length; a length of 0 gives 0.
    const auto style = random() % 8;
    for (int i = 0; i < length; ++i) {
        unsigned digit = static_cast<unsigned>(random() % 10);
        if (style == 0) digit = 9;
        if (style == 1) digit = i == 0 ? 1 : 0;
        v = v * 10 + digit;
    }
    return v;
}

TEST(CalculatorArithmeticRandom, EntriesMatchExactArithmetic) {
    // The fixed seed repeats the same entries on each run, so a failure can be reproduced.
    std::mt19937_64 random(20261222);
    constexpr char operators[] = {'+', '-', '*', '/'};
    int refused = 0;
    for (int n = 0; n < 60000; ++n) {
        const int decimals = static_cast<int>(random() % 3);
        // Mostly within TOTAL's window; now and then as long as F1 can leave it.
        const int room = random() % 8 == 0 ? accumulator_digits : accumulator_digits - decimals;
        const Wide total = random_number(random, static_cast<int>(random() % (room + 1)));
        Wide amount = random_number(random, 1 + static_cast<int>(random() % amount_room));
        // Zero is replaced because the reference divides by the amount; division by zero has its
        // own test below.
        if (amount == 0) amount = 1;
        const bool negative = random() % 2 == 0;
        const char op = operators[random() % 4];

        Signed value{digits_of(total), negative};
        const Signed before = value;
        const Outcome outcome = apply_entry(value, static_cast<Operator>(op), digits_of(amount), decimals);
        const Reference want = expected_entry(total, negative, op, amount, decimals);
        // Called only when an assertion fails. std::to_string takes no 128-bit value, so the total
        // is split into two parts of at most nine digits each.
        const auto what = [&] {
            return std::to_string(static_cast<unsigned long long>(total / 1000000000)) + "e9+" +
                   std::to_string(static_cast<unsigned long long>(total % 1000000000)) + " " + op + " " +
                   std::to_string(static_cast<unsigned long long>(amount)) + " d=" + std::to_string(decimals);
        };
        if (want.overflow) {
            ++refused;
            ASSERT_EQ(outcome, Outcome::overflow) << what();
            ASSERT_EQ(value, before) << what();
            continue;
        }
        ASSERT_NE(outcome, Outcome::overflow) << what();
        ASSERT_TRUE(value_of(value.digits) == want.magnitude) << what();
        // A zero has no meaningful sign: the reference may call it negative where the calculator
        // makes it positive.
        if (want.magnitude != 0) {
            ASSERT_EQ(value.negative, want.negative) << what();
        }
    }
    // Guards the test itself: if the generator stopped producing overflows, the refusal branch
    // would pass without being tried.
    EXPECT_GT(refused, 1000) << "the random entries reach the overflows too";
}

// --- the pieces F5 and F6 use ---

TEST(CalculatorArithmetic, AdditionRefusesADigitOrCarryOutsideTheWindow) {
    // With one decimal the window is the last 17 positions.
    Digits target = digits_of(5);
    // With one decimal this digit lies outside the window and the sum is refused; without decimals
    // all 18 positions belong to it and the same sum succeeds.
    const Digits wide = digits_of(power_of_ten(17));  // a digit in the first position
    EXPECT_FALSE(add_in_window(target, wide, 1));
    EXPECT_TRUE(value_of(target) == 5) << "unchanged";
    EXPECT_TRUE(add_in_window(target, wide, 0));
    EXPECT_TRUE(value_of(target) == power_of_ten(17) + 5);

    // Seventeen nines fill the window exactly, so adding 1 carries into the position before it.
    // The target must come back whole, not with the zeros the carry left on its way.
    Digits nines = digits_of(power_of_ten(17) - 1);
    EXPECT_FALSE(add_in_window(nines, digits_of(1), 1));
    EXPECT_TRUE(value_of(nines) == power_of_ten(17) - 1);
}

TEST(CalculatorArithmetic, SignedSumsOfOppositeSigns) {
    // One value runs through all the steps: 40 - 100 takes the sign of the larger part, -60 + 60
    // cancels, and 7 - 2 then starts from that zero. A minus left over from the cancelled sum
    // would spoil the later steps.
    Signed s{digits_of(40), false};
    EXPECT_EQ(add_signed(s, digits_of(100), true, 0), Outcome::done);
    EXPECT_EQ(shown(s, 0), "-60");
    EXPECT_EQ(add_signed(s, digits_of(60), false, 0), Outcome::cancelled);
    EXPECT_EQ(s, Signed{}) << "zero and positive";
    EXPECT_EQ(add_signed(s, digits_of(7), false, 0), Outcome::done);
    EXPECT_EQ(add_signed(s, digits_of(2), true, 0), Outcome::done);
    EXPECT_EQ(shown(s, 0), "5");
}

TEST(CalculatorArithmetic, DivisionByZeroIsRefused) {
    Digits total = digits_of(10);
    // The refusal is a plain false, and the dividend keeps its digits.
    EXPECT_FALSE(divide(total, Digits{}, 0));
    EXPECT_TRUE(value_of(total) == 10);
}

TEST(CalculatorArithmetic, NumberFormat) {
    struct Case {
        // The digits without their point, which decimals then places: 12345 reads "12,345" with
        // none and "123.45" with two. Small values are filled up with zeros to one digit before
        // the point, so 5 with two decimals is "0.05".
        Wide value;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "0"},
        {0, 2, "0.00"},
        {5, 2, "0.05"},
        {50, 1, "5.0"},
        {999, 0, "999"},
        {1000, 0, "1,000"},
        {12345, 0, "12,345"},
        {12345, 2, "123.45"},
        {123456, 2, "1,234.56"},
        {power_of_ten(18) - 1, 0, "999,999,999,999,999,999"},
        {power_of_ten(18) - 1, 1, "99,999,999,999,999,999.9"},
        {power_of_ten(18) - 1, 2, "9,999,999,999,999,999.99"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_number(digits_of(c.value), c.decimals), c.text);
}

}  // namespace
}  // namespace talvek::calculator
