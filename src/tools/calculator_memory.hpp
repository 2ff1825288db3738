#pragma once
// What the desk calculator keeps from one use to the next during a run.
#include "tools/calculator_arithmetic.hpp"

namespace talvek {

struct CalculatorMemory {
    int decimals = 0;                    // 0..2, 0 when the program starts
    calculator::Digits last_amount{};    // the amount F4 repeats (once a new entry allows it)
};

}  // namespace talvek
