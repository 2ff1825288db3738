// Key sequences the editor fuzz target found faults with, replayed on the headless machine.
#include <gtest/gtest.h>

#include <string>

#include "support/headless.hpp"

namespace talvek {
namespace {

namespace key = test::key;

// A new file, Shift+F6 opens a line and F8 drops it again: the cursor used to stay in the data
// area of a text without lines, where Tab and Shift+Tab walked past empty lines until a move was
// refused; an empty text refuses nothing, so they never came back.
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

// F8 dropping the only line being added used to leave the cursor in the data area on line 0,
// where F6 opened a line outside the window and typed text was lost. The command field takes
// over instead, with F8's message, and a second F8 closes the file as usual.
TEST(FuzzRegressionEditor, F8DroppingTheOnlyNewLineHandsOverToTheCommandField) {
    test::HeadlessMachine m;
    m.start("new.txt");
    m.press(key::shift_f6);
    m.press(key::f8);
    EXPECT_EQ(m.row(0).substr(62), "TOTAL LINES: 0    ");
    EXPECT_EQ(m.cursor().row, 1);
    EXPECT_NE(m.row(24).find("No changes to save: F8 to close"), std::string::npos) << m.row(24);

    m.press(key::f6);  // opens line 1 from the command field, as in any empty text
    m.type("kept");
    m.press(key::enter);
    m.press(key::esc);
    EXPECT_EQ(m.row(0).substr(62), "TOTAL LINES: 1    ");
    EXPECT_NE(m.row(2).find("kept"), std::string::npos) << m.row(2);
}

TEST(FuzzRegressionEditor, SecondF8AfterDroppingTheOnlyNewLineClosesTheFile) {
    test::HeadlessMachine m;
    m.start("new.txt");
    m.press(key::shift_f6);
    m.press(key::f8);
    m.press(key::f8);
    EXPECT_NE(m.screen().find("Type the name of the file to edit"), std::string::npos) << m.screen();
}

}  // namespace
}  // namespace talvek
