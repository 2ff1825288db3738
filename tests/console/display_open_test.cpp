// A file opened through the program, as the user sees it on the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/settings_record.hpp"
#include "support/headless.hpp"

namespace talvek::test {
namespace {

// Only the first byte of a UTF-8 character counts, as the bytes after it have 10 as their top
// bits: "╔═╗" is nine bytes but three cells. At 80 cells or more nothing is appended, which also
// keeps the unsigned 80 - cells from wrapping.
std::string padded(std::string text) {
    std::size_t cells = 0;
    for (const unsigned char c : text) cells += (c & 0xC0) != 0x80;
    text.append(cells < 80 ? 80 - cells : 0, ' ');
    return text;
}

const std::string arrow = "\u2190";
const std::string bottom_of_data = std::string(32, '*') + " BOTTOM OF DATA " + std::string(32, '*');

TEST(DisplayOpened, FileShowsWithNumbersArrowAndBottomOfData) {
    HeadlessMachine machine;
    machine.write_file("notes.txt", "int main()\r\n{\r\n\treturn 0;\r\n}\r\n\r\nbox \xC9\xCD\xBB end\r\n");
    machine.start("notes.txt");

    // The tab in front of "return" shows as eight blanks after the 7-cell prefix. The name takes
    // cells 11 to 22, so 39 blanks put "TOTAL LINES:" at cell 62.
    const std::vector<std::string> expected = {
        padded("FILE NAME: C:\\NOTES.TXT" + std::string(39, ' ') + "TOTAL LINES: 6"),
        padded("COMMAND:"),
        padded("1" + arrow + "     int main()"),
        padded("2      {"),
        padded("3              return 0;"),
        padded("4      }"),
        padded("5"),
        padded("6      box ╔═╗ end"),
        bottom_of_data,
    };
    for (std::size_t r = 0; r < expected.size(); ++r) EXPECT_EQ(machine.row(static_cast<int>(r)), expected[r]) << r;
    for (int r = 9; r <= 23; ++r) EXPECT_EQ(machine.row(r), padded("")) << r;
    EXPECT_EQ(machine.text(24, 65, 15), "L 1     C 1    ");

    // Default colours: the bars in the highlight colour, the text in the normal colour, the
    // prefix of the cursor row highlighted.
    EXPECT_EQ(machine.attr(0, 11), 0x4F);
    EXPECT_EQ(machine.attr(2, 0), 0x4F);
    EXPECT_EQ(machine.attr(2, 1), 0x4F);
    EXPECT_EQ(machine.attr(2, 2), 0x1B);
    EXPECT_EQ(machine.attr(3, 0), 0x1B);
    EXPECT_EQ(machine.attr(7, 12), 0x1B);
    EXPECT_EQ(machine.attr(8, 40), 0x1B);
}

TEST(DisplayOpened, HiddenLineNumbersFromTheSettingsProfile) {
    auto image = empty_settings_image();
    image[0] = 1;
    image[1] = 1;
    SettingsRecord record;
    record.hide_line_numbers = 1;
    const auto bytes = encode_settings(record);
    // The encoded record starts at byte 2, after the two bytes set above. The image has to be
    // complete before the machine is built, because the options go to its constructor.
    std::copy(bytes.begin(), bytes.end(), image.begin() + 2);
    MachineOptions options;
    options.settings_file = std::vector<std::uint8_t>(image.begin(), image.end());
    HeadlessMachine machine(options);

    const std::string long_line(90, 'w');
    machine.write_file("wide.txt", long_line + "\r\nnext\r\n");
    machine.start("wide.txt");
    // Hiding the numbers leaves a 2-cell prefix, so 78 of the 90 characters fit and the last 12
    // stay off the screen.
    EXPECT_EQ(machine.row(2), arrow + " " + long_line.substr(0, 78));
    EXPECT_EQ(machine.row(3), padded("  next"));
    EXPECT_EQ(machine.row(4), bottom_of_data);
}

}  // namespace
}  // namespace talvek::test
