#pragma once
// What the ASCII chart keeps from one opening to the next.
#include <cstdint>

namespace talvek {

// Where the chart stands: the code of the top entry of its left column, 0 to 109. It lasts for
// the whole run of the program, across files, so the chart opens where it was left.
struct AsciiChartState {
    std::uint8_t first_code = 0;
};

}  // namespace talvek
