#pragma once
// The desk calculator's arithmetic. Numbers are unsigned strings of decimal digit values with a
// separate sign; the point is implied: the last `decimals` digits are the fraction. Every result
// is exact, or the operation is refused as an overflow and its target is left as it was.
#include <array>
#include <cstdint>
#include <string>

#include "editor/calculator_memory.hpp"

namespace talvek::calculator {

inline constexpr int amount_room = 12;  // typed amounts occupy only the last 12 positions
inline constexpr int max_decimals = 2;

struct Signed {
    Digits digits{};
    bool negative = false;
    friend bool operator==(const Signed&, const Signed&) = default;
};

enum class Operator : char { add = '+', subtract = '-', multiply = '*', divide = '/' };

enum class Outcome : std::uint8_t {
    done,
    cancelled,  // a signed sum of two equal magnitudes of opposite signs: the result is zero
    overflow,   // the result does not fit; the target is unchanged
};

bool is_zero(const Digits& value);
int significant_digits(const Digits& value);
// Negative, zero or positive as a is smaller than, equal to or larger than b.
int compare(const Digits& a, const Digits& b);
// larger - smaller, where larger >= smaller.
Digits difference(const Digits& larger, const Digits& smaller);

// Adds addend to target within the window an accumulator may use, its last 18 - decimals
// positions. A carry out of the window, or a digit of the addend outside it, is an overflow;
// target's own digits outside the window are kept. False (target unchanged) on overflow.
[[nodiscard]] bool add_in_window(Digits& target, const Digits& addend, int decimals);

// target := target + (negative ? -magnitude : magnitude). A zero result is positive.
Outcome add_signed(Signed& target, const Digits& magnitude, bool negative, int decimals);

// total := total * amount, rounded half up to `decimals` places. Refused when the rounded
// product needs more than 18 - decimals digits.
[[nodiscard]] bool multiply(Digits& total, const Digits& amount, int decimals);

// total := total / amount, rounded half up to `decimals` places. Refused when the rounded
// quotient needs more than 18 - decimals digits, and for a zero amount or one of more than 12
// digits (no typed amount is either).
[[nodiscard]] bool divide(Digits& total, const Digits& amount, int decimals);

// One entry of the tape: the operator with an amount applied to TOTAL. The sign of TOTAL is
// kept by * and /. On overflow total is unchanged.
Outcome apply_entry(Signed& total, Operator op, const Digits& amount, int decimals);

// The number as the calculator shows it: no leading zeros, the last `decimals` digits after a
// point with at least one digit before it, and the whole part grouped by commas ("12,345.60").
std::string format_number(const Digits& value, int decimals);

}  // namespace talvek::calculator
