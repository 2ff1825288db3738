#include "tools/calculator_arithmetic.hpp"

#include <algorithm>

namespace talvek::calculator {
namespace {

constexpr int last = accumulator_digits - 1;

std::size_t at(int position) { return static_cast<std::size_t>(position); }

// The first position an accumulator may use with this many decimals.
int window_start(int decimals) { return decimals; }

// value * digit over 18 positions; false when a carry leaves the 18th digit.
bool times_digit(const Digits& value, std::uint8_t digit, Digits& product) {
    int carry = 0;
    for (int i = last; i >= 0; --i) {
        const int v = value[at(i)] * digit + carry;
        product[at(i)] = static_cast<std::uint8_t>(v % 10);
        carry = v / 10;
    }
    return carry == 0;
}

// Adds `addend` into `target` with the addend's last digit at `end`, carrying leftwards. Any digit
// or carry that would land before `first` is an overflow (target may then be partly changed).
bool add_shifted(Digits& target, const Digits& addend, int end, int first) {
    int carry = 0;
    for (int j = last; j >= 0; --j) {
        const int position = end - (last - j);
        if (position < first) {
            if (addend[at(j)] != 0 || carry != 0) return false;
            continue;
        }
        const int v = target[at(position)] + addend[at(j)] + carry;
        target[at(position)] = static_cast<std::uint8_t>(v % 10);
        carry = v / 10;
    }
    for (int position = end - accumulator_digits; carry != 0; --position) {
        if (position < first) return false;
        const int v = target[at(position)] + carry;
        target[at(position)] = static_cast<std::uint8_t>(v % 10);
        carry = v / 10;
    }
    return true;
}

// The value moved `count` positions towards the end; the last digits drop out.
Digits shifted_right(const Digits& value, int count) {
    Digits out{};
    for (int i = last; i >= count; --i) out[at(i)] = value[at(i - count)];
    return out;
}

// Adds 1 to the last digit of a digit run, carrying into the digits before it.
template <std::size_t N>
void increment(std::array<std::uint8_t, N>& digits) {
    for (std::size_t i = N; i-- > 0;) {
        if (digits[i] < 9) {
            ++digits[i];
            return;
        }
        digits[i] = 0;
    }
}

// remainder * 10 + digit; the remainder is below a 12-digit divisor, so this never spills.
void bring_down(Digits& remainder, std::uint8_t digit) {
    for (int i = 0; i < last; ++i) remainder[at(i)] = remainder[at(i + 1)];
    remainder[at(last)] = digit;
}

}  // namespace

bool is_zero(const Digits& value) {
    for (const auto digit : value)
        if (digit != 0) return false;
    return true;
}

int significant_digits(const Digits& value) {
    for (int i = 0; i < accumulator_digits; ++i)
        if (value[at(i)] != 0) return accumulator_digits - i;
    return 0;
}

int compare(const Digits& a, const Digits& b) {
    for (int i = 0; i < accumulator_digits; ++i)
        if (a[at(i)] != b[at(i)]) return a[at(i)] < b[at(i)] ? -1 : 1;
    return 0;
}

Digits difference(const Digits& larger, const Digits& smaller) {
    Digits out{};
    int borrow = 0;
    for (int i = last; i >= 0; --i) {
        int v = larger[at(i)] - smaller[at(i)] - borrow;
        borrow = v < 0 ? 1 : 0;
        if (v < 0) v += 10;
        out[at(i)] = static_cast<std::uint8_t>(v);
    }
    return out;
}

bool add_in_window(Digits& target, const Digits& addend, int decimals) {
    Digits sum = target;
    if (!add_shifted(sum, addend, last, window_start(decimals))) return false;
    target = sum;
    return true;
}

Outcome add_signed(Signed& target, const Digits& magnitude, bool negative, int decimals) {
    if (target.negative == negative) {
        if (!add_in_window(target.digits, magnitude, decimals)) return Outcome::overflow;
        return Outcome::done;
    }
    const int order = compare(magnitude, target.digits);
    if (order < 0) {
        target.digits = difference(target.digits, magnitude);
        return Outcome::done;
    }
    if (order == 0) {
        target = {};
        return Outcome::cancelled;
    }
    target.digits = difference(magnitude, target.digits);
    target.negative = !target.negative;
    return Outcome::done;
}

bool multiply(Digits& total, const Digits& amount, int decimals) {
    // The product is collected in 18 positions: a partial product, a digit or a carry that would
    // reach above them makes a product that TOTAL could not hold even after rounding away the
    // extra decimals, so it is an overflow there and then.
    Digits product{};
    for (int shift = 0; shift < accumulator_digits; ++shift) {
        const std::uint8_t digit = amount[at(last - shift)];
        if (digit == 0) continue;
        Digits partial{};
        if (!times_digit(total, digit, partial)) return false;
        if (!add_shifted(product, partial, last - shift, 0)) return false;
    }
    if (decimals > 0) {
        // Half up: 5 in the first dropped place; a carry out of all 18 digits means the rounded
        // result has 19 - decimals digits.
        Digits half{};
        half[at(accumulator_digits - decimals)] = 5;
        if (!add_shifted(product, half, last, 0)) return false;
        product = shifted_right(product, decimals);
    }
    total = product;
    return true;
}

bool divide(Digits& total, const Digits& amount, int decimals) {
    // The running remainder stays below the divisor and takes one more digit at each step, so a
    // divisor wider than any amount could spill it: such a division, and one by zero, is refused.
    if (is_zero(amount) || significant_digits(amount) > amount_room) return false;
    // The dividend is TOTAL followed by `decimals` zeros, kept whole: TOTAL's leading digits are
    // never shifted out, even when F1 has made it longer than its window.
    constexpr int widest = accumulator_digits + max_decimals;
    std::array<std::uint8_t, widest> dividend{};
    const int length = accumulator_digits + decimals;
    for (int i = 0; i < accumulator_digits; ++i) dividend[at(i)] = total[at(i)];

    std::array<std::uint8_t, widest> quotient{};
    Digits remainder{};
    for (int i = 0; i < length; ++i) {
        bring_down(remainder, dividend[at(i)]);
        std::uint8_t digit = 0;
        while (compare(remainder, amount) >= 0) {
            remainder = difference(remainder, amount);
            ++digit;
        }
        quotient[at(widest - length + i)] = digit;
    }
    // Half up: twice the remainder at least the divisor, that is remainder >= divisor - remainder.
    // The carry runs through the whole quotient.
    if (compare(remainder, difference(amount, remainder)) >= 0) increment(quotient);

    // TOTAL's window holds the last 18 - decimals digits.
    const int room = accumulator_digits - decimals;
    for (int i = 0; i < widest - room; ++i)
        if (quotient[at(i)] != 0) return false;
    for (int i = 0; i < accumulator_digits; ++i) total[at(i)] = quotient[at(i + max_decimals)];
    return true;
}

Outcome apply_entry(Signed& total, Operator op, const Digits& amount, int decimals) {
    Signed result = total;
    Outcome outcome = Outcome::done;
    switch (op) {
        case Operator::add:
            outcome = add_signed(result, amount, false, decimals);
            break;
        case Operator::subtract:
            outcome = add_signed(result, amount, true, decimals);
            break;
        case Operator::multiply:
            if (!multiply(result.digits, amount, decimals)) outcome = Outcome::overflow;
            break;
        case Operator::divide:
            if (!divide(result.digits, amount, decimals)) outcome = Outcome::overflow;
            break;
    }
    if (outcome != Outcome::overflow) total = result;
    return outcome;
}

std::string format_number(const Digits& value, int decimals) {
    const int shown = std::max(significant_digits(value), decimals + 1);
    const int whole = shown - decimals;
    std::string text;
    for (int i = 0; i < shown; ++i) {
        const int whole_left = whole - i;  // whole digits from this one to the point
        if (i > 0 && whole_left > 0 && whole_left % 3 == 0) text += ',';
        if (i == whole) text += '.';
        text += static_cast<char>('0' + value[at(accumulator_digits - shown + i)]);
    }
    return text;
}

}  // namespace talvek::calculator
