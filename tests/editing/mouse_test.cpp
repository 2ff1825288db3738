// The mouse as a user meets it: a click places the cursor as the keys would, the wheel moves
// the current line, the file list takes clicks, and the setting leaves the mouse to the terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/settings_record.hpp"
#include "support/headless.hpp"

namespace talvek {
namespace {

namespace key = test::key;
using platform::CursorPosition;

std::string lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + " text\r\n";
    return text;
}

class Mouse : public ::testing::Test {
protected:
    test::HeadlessMachine m;

    void open(const std::string& bytes) {
        m.write_file("notes.txt", bytes);
        m.start("notes.txt");
    }
    std::string mode() const { return m.text(24, 0, 8); }
    // The line and column indicators.
    std::string position() const { return m.text(24, 64, 16); }
    std::string saved() {
        m.press(key::f8);
        return m.file("notes.txt");
    }
};

TEST_F(Mouse, AClickInTheTextMakesTheLineCurrentWithTheCursorOnTheColumn) {
    open(lines(30));
    m.press(key::enter);
    m.type("X");  // changed, not stored yet
    m.click(6, 7 + 9);
    EXPECT_EQ(m.cursor(), (CursorPosition{6, 16}));
    EXPECT_EQ(m.text(6, 0, 2), "5\xE2\x86\x90");
    EXPECT_EQ(m.text(2, 0, 2), "1 ") << "the arrow has left line 1";
    EXPECT_EQ(mode(), "EDIT    ");
    // The window stays where it was; the line left was stored first.
    EXPECT_EQ(m.text(2, 7, 6), "Xine 1");
    m.type("Y");
    EXPECT_EQ(m.text(6, 7, 12), "line 5 teYt ");
    const std::string file = saved();
    EXPECT_EQ(file.substr(0, 13), "Xine 1 text\r\n");
    EXPECT_NE(file.find("line 5 teYt\r\n"), std::string::npos);
}

TEST_F(Mouse, AClickOnTheLineNumberGoesToColumnOneAndBeyondTheTextNothingHappens) {
    open(lines(3));
    m.press(key::enter);
    m.press(key::right, 4);
    m.click(4, 2);
    EXPECT_EQ(m.cursor(), (CursorPosition{4, 7}));
    EXPECT_EQ(m.text(4, 0, 2), "3\xE2\x86\x90");
    m.click(8, 20);  // below the bottom of data
    m.click(0, 20);  // the header
    m.click(24, 70);  // the message row
    EXPECT_EQ(m.cursor(), (CursorPosition{4, 7}));
    EXPECT_EQ(mode(), "EDIT    ");
}

TEST_F(Mouse, FromTheCommandFieldAClickOnALineEntersTheDataAreaThere) {
    open(lines(5));
    EXPECT_EQ(m.cursor(), (CursorPosition{1, 9}));
    m.click(4, 7 + 3);
    EXPECT_EQ(mode(), "EDIT    ");
    EXPECT_EQ(m.cursor(), (CursorPosition{4, 10}));
    EXPECT_EQ(m.text(4, 0, 2), "3\xE2\x86\x90");
    m.type("Z");
    EXPECT_EQ(m.text(4, 7, 12), "linZ 3 text ");
}

TEST_F(Mouse, AClickOnTheCommandFieldPutsTheCursorThereFromTheDataAreaToo) {
    open(lines(5));
    m.type("12");
    m.click(1, 9 + 1);
    EXPECT_EQ(m.cursor(), (CursorPosition{1, 10}));
    m.type("x");  // over the "2", as Ins is off
    EXPECT_EQ(m.text(1, 9, 4), "1x  ");
    m.press(key::esc);  // clears the field
    m.press(key::enter);
    m.type("Q");  // the line is changed
    m.click(1, 9 + 5);
    EXPECT_EQ(m.cursor(), (CursorPosition{1, 14}));
    EXPECT_EQ(mode(), "        ") << "the command field has the keyboard";
    m.type("3");
    EXPECT_EQ(m.text(1, 9, 8), "     3  ");
    EXPECT_EQ(m.text(2, 7, 6), "Qine 1") << "the line was stored when it was left";
}

TEST_F(Mouse, TheWheelMovesTheCurrentLineByThreeAsUpAndDownDo) {
    open(lines(30));
    m.press(key::enter);
    m.wheel(false);
    EXPECT_EQ(m.cursor().row, 5);
    EXPECT_EQ(m.text(5, 0, 2), "4\xE2\x86\x90");
    m.wheel(true);
    EXPECT_EQ(m.cursor().row, 2);
    // Past the bottom row the window scrolls as Down scrolls it.
    m.press(key::pgdn);
    const std::string top = m.text(2, 0, 3);
    m.click(23, 10);
    m.wheel(false);
    EXPECT_EQ(m.cursor().row, 23);
    EXPECT_NE(m.text(2, 0, 3), top);
    // In the command field the wheel moves the current line there.
    m.press(key::esc);
    m.press(key::ctrl_pgup);
    m.wheel(false);
    EXPECT_EQ(m.cursor(), (CursorPosition{1, 9}));
    EXPECT_EQ(m.text(5, 0, 2), "4\xE2\x86\x90");
}

TEST_F(Mouse, AClickWhileAddingLeavesTheNewLineAsAVerticalKeyWould) {
    open(lines(5));
    m.press(key::enter);
    m.press(key::f6);  // a new line before line 1, never typed into
    EXPECT_EQ(mode(), "EDIT-ADD");
    m.click(5, 7);  // "line 3 text" is shown there, below the new line
    EXPECT_EQ(mode(), "EDIT    ");
    EXPECT_EQ(m.text(0, 75, 5), "5    ") << "the untouched new line is gone";
    EXPECT_EQ(m.text(4, 0, 2), "3\xE2\x86\x90") << "the clicked line is current, now on the row above";
    EXPECT_EQ(m.text(4, 7, 11), "line 3 text");
}

TEST(MouseSetting, OffLeavesTheMouseToTheTerminalAndTheSettingsScreenTurnsItBackOn) {
    auto image = empty_settings_image();
    image[0] = 1;
    image[1] = 1;
    SettingsRecord record;
    record.profile_name = {'N', 'O', 'M', 'O', 'U', 'S', 'E', ' ', ' ', ' '};
    record.mouse_off = 1;
    const auto bytes = encode_settings(record);
    std::copy(bytes.begin(), bytes.end(), image.begin() + 2);
    test::MachineOptions options;
    options.settings_file = std::vector<std::uint8_t>(image.begin(), image.end());
    test::HeadlessMachine m(options);
    m.write_file("notes.txt", lines(5));
    m.start("notes.txt");
    EXPECT_FALSE(m.mouse_reported());
    m.click(4, 10);
    EXPECT_EQ(m.cursor(), (CursorPosition{1, 9}));

    m.press(key::shift_f3);
    m.type("3");
    for (int row = 3; row < 20; ++row) m.press(key::down);
    EXPECT_EQ(m.text(20, 5, 35), "Use the mouse                   NO ");
    m.press(key::right);
    EXPECT_EQ(m.text(20, 37, 3), "YES");
    m.press(key::f1);
    m.press(key::esc);
    EXPECT_TRUE(m.mouse_reported());
    m.click(4, 10);
    EXPECT_EQ(m.cursor(), (CursorPosition{4, 10}));
    // The setting is written into the profile's slot at offset 30.
    const std::string file = m.file("../.config/talvek.dat");
    EXPECT_EQ(static_cast<unsigned char>(file.at(2 + 30)), 0);
}

TEST(MouseInTheFileList, AClickMovesTheBarAndADoubleClickChooses) {
    test::HeadlessMachine m;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) m.write_file(name, std::string(name) + "\r\n");
    m.start("*.TXT");
    EXPECT_EQ(m.attr(5, 3), 0x4F);
    m.click(7, 10);  // the third entry
    EXPECT_EQ(m.attr(5, 3), 0x1B);
    EXPECT_EQ(m.attr(7, 3), 0x4F);
    m.click(9, 10);   // no entry there
    m.click(7, 70);   // beside the box
    m.wheel(false);
    EXPECT_EQ(m.attr(7, 3), 0x4F);
    m.click(6, 10);
    m.click(6, 10, 2);
    EXPECT_EQ(m.text(0, 11, 12), "C:\\B.TXT    ");
    EXPECT_EQ(m.text(2, 7, 5), "b.txt");
}

}  // namespace
}  // namespace talvek
