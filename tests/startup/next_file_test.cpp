// A second file opened after the first was closed starts from a clean state: nothing of the
// first file's edits may leak into how the second one is treated.
#include <gtest/gtest.h>

#include <string>

#include "console/messages.hpp"
#include "editor/editor.hpp"
#include "support/headless.hpp"

namespace talvek {
namespace {

namespace key = test::key;

class NextFile : public ::testing::Test {
protected:
    test::HeadlessMachine m;

    static std::string message_text(Message message) {
        test::HeadlessMachine other;
        Editor shown{other.machine()};
        show_message(shown, message);
        return other.text(24, 20, 40);
    }
    // Opens the first file, changes it and drops the change with Shift+F8, Shift+F10.
    void drop_changes_of_a_first_file() {
        m.write_file("first.txt", "abc\r\n");
        m.write_file("second.txt", "def\r\n");
        m.start("first.txt");
        m.press(key::enter);
        m.type("Q");
        m.press(key::shift_f8);
        m.press(key::shift_f10);
        ASSERT_EQ(message_area(m), message_text(Message::changes_dropped));
        m.type("second.txt");
        m.press(key::enter);
    }
};

TEST_F(NextFile, ShiftF8ClosesAnUntouchedSecondFileAtOnce) {
    drop_changes_of_a_first_file();
    m.press(key::shift_f8);
    EXPECT_EQ(message_area(m), message_text(Message::ended_unchanged));
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 0})) << "back at the file prompt";
}

TEST_F(NextFile, F8OnAnUntouchedSecondFileReportsNoChangesAndWritesNothing) {
    drop_changes_of_a_first_file();
    m.press(key::f8);
    EXPECT_EQ(message_area(m), message_text(Message::no_changes));
    EXPECT_EQ(m.file("second.txt"), "def\r\n");
}

}  // namespace
}  // namespace talvek
