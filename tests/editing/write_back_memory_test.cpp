// Leaving or saving a changed line when the line store has no room for its new text: the screen
// and the messages must tell what the store really holds.
#include <gtest/gtest.h>

#include <string>

#include "console/messages.hpp"
#include "editor/editor.hpp"
#include "support/headless.hpp"

namespace talvek {
namespace {

namespace key = test::key;

// Memory for the line table and one text block that the file below nearly fills.
class WriteBackWithFullMemory : public ::testing::Test {
protected:
    static test::MachineOptions little() {
        test::MachineOptions options;
        options.memory = 4064 + 1538 + 100;
        return options;
    }
    WriteBackWithFullMemory() : m(little()) {
        m.write_file("notes.txt", text);
        m.start("notes.txt");
        m.press(key::enter);
        m.press(key::ctrl_pgup);
    }

    // Lines of 100 characters.
    static std::string long_lines(int count) {
        std::string lines;
        for (int i = 0; i < count; ++i) {
            const std::string number = std::to_string(i + 1);
            lines += number + std::string(100 - number.size(), 'x') + "\r\n";
        }
        return lines;
    }
    // Typing over the start of line 1 and then far past its end needs more room than is left;
    // Home brings the start of the line back into view.
    void grow_first_line() {
        m.type("EDIT");
        m.press(key::end);
        m.press(platform::key_word(0, 0x82), 140);
        m.press(key::home);
    }

    std::string text = long_lines(616);
    test::HeadlessMachine m;

    std::string row(int r) const { return m.text(r, 7, 12); }
    static std::string message_text(Message message) {
        test::HeadlessMachine other;
        Editor shown{other.machine()};
        show_message(shown, message);
        return other.text(24, 20, 40);
    }
};

TEST_F(WriteBackWithFullMemory, TheLeftRowShowsTheStoredTextAfterAFailedWriteBack) {
    const std::string before = row(2);
    grow_first_line();
    ASSERT_NE(row(2), before) << "the typed text shows while on the line";
    m.press(key::down);
    EXPECT_EQ(message_area(m), message_text(Message::memory_full));
    EXPECT_EQ(row(2), before) << "the row left shows what the store holds";
    m.press(key::up);
    EXPECT_EQ(row(2), before);
}

TEST_F(WriteBackWithFullMemory, F8AfterAFailedWriteBackReportsMemoryFullAndDoesNotClose) {
    grow_first_line();
    m.press(key::f8);
    EXPECT_EQ(message_area(m), message_text(Message::memory_full)) << "not reported as saved";
    EXPECT_TRUE(m.file("notes.txt") == text) << "the rest is saved from the intact store";
    EXPECT_NE(m.attr(0, 11), m.attr(0, 0)) << "the name still shows unsaved changes";
    // The line now shows the stored text, so F8 again saves it as it is and only then arms the close.
    EXPECT_EQ(m.text(2, 7, 4), "1xxx");
    m.press(key::f8);
    EXPECT_FALSE(m.ended());
    EXPECT_EQ(message_area(m), message_text(Message::saved));
}

TEST_F(WriteBackWithFullMemory, F8AfterAnEditThatFitsStillSavesAndArmsTheClose) {
    m.type("EDIT");
    m.press(key::f8);
    EXPECT_EQ(message_area(m), message_text(Message::saved));
    EXPECT_EQ(m.file("notes.txt").substr(0, 6), "EDITxx");
}

}  // namespace
}  // namespace talvek
