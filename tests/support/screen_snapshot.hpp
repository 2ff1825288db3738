#pragma once
// Everything a user can see of the headless machine's screen, to check that a tool gives the
// screen back exactly as it found it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/headless.hpp"

namespace talvek::test {

struct ScreenSnapshot {
    std::vector<std::string> rows;
    std::vector<std::uint8_t> attributes;
    platform::CursorPosition cursor;
    bool block_cursor = false;
};

inline ScreenSnapshot snapshot(HeadlessMachine& m) {
    ScreenSnapshot s;
    for (int r = 0; r < platform::screen_rows; ++r) {
        s.rows.push_back(m.row(r));
        for (int c = 0; c < platform::screen_columns; ++c) s.attributes.push_back(m.attr(r, c));
    }
    s.cursor = m.cursor();
    s.block_cursor = m.video().block_cursor();
    return s;
}

inline void expect_same(const ScreenSnapshot& before, const ScreenSnapshot& after) {
    for (std::size_t r = 0; r < before.rows.size(); ++r) EXPECT_EQ(after.rows[r], before.rows[r]) << "row " << r;
    EXPECT_EQ(after.attributes, before.attributes);
    EXPECT_EQ(after.cursor, before.cursor);
    EXPECT_EQ(after.block_cursor, before.block_cursor);
}

}  // namespace talvek::test
