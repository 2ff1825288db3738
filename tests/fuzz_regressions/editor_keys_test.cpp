// Key sequences the editor fuzz target found faults with, replayed on the headless machine.
#include <gtest/gtest.h>

#include <string>

#include "support/headless.hpp"

namespace talvek {
namespace {

namespace key = test::key;

// A new file, Shift+F6 opens a line and F8 drops it again: the cursor stays in the data area of
// a text without lines. Tab and Shift+Tab walked past empty lines until a move was refused, but
// an empty text refuses nothing, so they never came back.
class EmptyTextTab : public ::testing::TestWithParam<platform::KeyWord> {
protected:
    // The same keys without the Tab, for comparison.
    test::HeadlessMachine& added_without_tab() {
        reference_.start("new.txt");
        for (const auto k : {key::shift_f6, key::f8, key::shift_f6}) reference_.press(k);
        reference_.type("x");
        reference_.press(key::f8);
        return reference_;
    }

private:
    test::HeadlessMachine reference_;
};

TEST_P(EmptyTextTab, ReturnsWithoutMoving) {
    test::HeadlessMachine m;
    m.start("new.txt");
    m.press(key::shift_f6);
    m.press(key::f8);
    ASSERT_EQ(m.row(0).substr(62), "TOTAL LINES: 0    ");
    ASSERT_EQ(m.row(24).substr(0, 4), "EDIT");
    const std::string header = m.row(0);
    const std::string bottom_of_data = m.row(2);

    m.press(GetParam());
    ASSERT_FALSE(m.ended());
    EXPECT_EQ(m.row(0), header);
    EXPECT_EQ(m.row(2), bottom_of_data);

    // The editor goes on taking keys: a line can be added as usual.
    m.press(key::shift_f6);
    m.type("x");
    m.press(key::f8);
    EXPECT_EQ(m.row(0).substr(62), "TOTAL LINES: 1    ");
    EXPECT_EQ(m.row(2), added_without_tab().row(2));
}

INSTANTIATE_TEST_SUITE_P(FuzzRegressionEditor, EmptyTextTab, ::testing::Values(key::tab, key::shift_tab));

}  // namespace
}  // namespace talvek
