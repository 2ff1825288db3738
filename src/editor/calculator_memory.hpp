#pragma once
// What the desk calculator keeps from one use to the next during a run, and the digit strings
// its arithmetic works on.
#include <array>
#include <cstdint>

namespace talvek::calculator {

inline constexpr int accumulator_digits = 18;

// One digit value (0..9) a position, most significant first.
using Digits = std::array<std::uint8_t, accumulator_digits>;

}  // namespace talvek::calculator

namespace talvek {

struct CalculatorMemory {
    int decimals = 0;                    // 0..2, 0 when the program starts
    calculator::Digits last_amount{};    // the amount F4 repeats (once a new entry allows it)
};

}  // namespace talvek
