#include "terminal/terminal_codes.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace talvek::terminal::codes {
namespace {

struct PaddingCase {
    std::string_view capability;
    std::string_view sent;
};

// Terminfo delays are for tputs; the screen writer sends capabilities as they are, so a delay
// left in would show on the screen (vt100's cup is "\E[%i%p1%d;%p2%dH$<5>").
TEST(TerminalCodes, DelaysAreTakenOutOfCapabilities) {
    constexpr PaddingCase cases[] = {
        {"\x1b[3;4H$<5>", "\x1b[3;4H"},
        {"\x1b[J$<50>", "\x1b[J"},
        {"$<2*>\x1b[K", "\x1b[K"},
        {"\x1b[m$<2/>x$<1.5>", "\x1b[mx"},
        {"\x1b(B\x1b)0", "\x1b(B\x1b)0"},
        {"costs $5 <not a delay>", "costs $5 <not a delay>"},
        {"$<>", "$<>"},
        {"$<12", "$<12"},
    };
    for (const auto& c : cases) EXPECT_EQ(without_padding(c.capability), c.sent) << c.capability;
}

}  // namespace
}  // namespace talvek::terminal::codes
