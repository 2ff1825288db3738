// The screen writer: from what the terminal shows and a new frame to the bytes that bring it
// there. The terminal here is xterm-256color, its terminfo strings written out.
#include "terminal/screen_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "terminal/xterm_codes.hpp"

namespace talvek::terminal {
namespace {

using platform::CursorPosition;

using test::xterm_256color;

// The bytes with ESC shown as "\e", for readable failures.
std::string readable(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) {
        if (c == '\x1b') text += "\\e";
        else if (c == '\b') text += "\\b";
        else if (c == '\r') text += "\\r";
        else text += c;
    }
    return text;
}

// An editing screen: the text in 1Bh, the message row in the highlight colour 4Fh with the
// column indicator "C  nn" at its right.
class ScreenWriterTest : public ::testing::Test {
protected:
    ScreenWriterTest() {
        for (int row = 0; row < platform::screen_rows; ++row) {
            for (int column = 0; column < platform::screen_columns; ++column) {
                video.put(row, column, ' ', row == 24 ? 0x4F : 0x1B);
            }
        }
        write(5, 0, "hello world", 0x1B);
        video.set_cursor({2, 40});
    }

    void write(int row, int column, std::string_view text, std::uint8_t attribute) {
        for (const char c : text) video.put(row, column++, static_cast<std::uint8_t>(c), attribute);
    }
    void show_column(int column) {
        const auto digits = std::to_string(column + 1);
        write(24, 70, "C", 0x4F);
        write(24, 77 - static_cast<int>(digits.size()), digits, 0x4F);
    }
    // Types a letter in overtype mode at the cursor, as the editor shows it.
    void type(char letter) {
        const auto at = video.cursor();
        video.put(at.row, at.column, static_cast<std::uint8_t>(letter), 0x1B);
        video.set_cursor({at.row, at.column + 1});
        show_column(at.column + 1);
    }

    std::string update() { return writer.update(Frame{video.memory(), video.cursor(), video.cursor_visible(), video.border()}); }

    platform::Video video{3, 8};
    ScreenWriter writer{xterm_256color(), ColourDepth::colours256, Charset::utf8, 25, 80};
};

TEST_F(ScreenWriterTest, TheFirstUpdateClearsAndDrawsEverythingAndAnUnchangedFrameSendsNothing) {
    show_column(40);
    const auto first = update();
    EXPECT_EQ(first.rfind("\x1b(B\x1b[m\x1b[H\x1b[2J", 0), 0u) << readable(first.substr(0, 40));
    EXPECT_NE(first.find("\x1b[38;5;87;48;5;19m"), std::string::npos);
    EXPECT_NE(first.find("hello world"), std::string::npos);
    EXPECT_NE(first.find("\x1b[38;5;231;48;5;124m"), std::string::npos);
    EXPECT_EQ(update(), "");
    // Shown again (after a resize, say): everything once more; the cursor is still shown.
    writer.forget();
    const auto again = update();
    EXPECT_EQ(again.rfind("\x1b(B\x1b[m\x1b[H\x1b[2J", 0), 0u);
    EXPECT_EQ(again.size(), first.size() - std::string_view("\x1b[?12l\x1b[?25h").size());
}

TEST_F(ScreenWriterTest, ATypedCharacterSendsItselfAndTheColumnDigitAroundTheSavedCursor) {
    show_column(40);
    update();
    type('c');
    // The terminal rests in the text colour at the cursor: the letter needs no move and no
    // colour; the digit goes out between saving and restoring the cursor, which brings back
    // both the position and the text colour.
    EXPECT_EQ(readable(update()), readable("c\x1b" "7\x1b[25;77H\x1b[38;5;231;48;5;124m2\x1b" "8"));
    type('d');
    const auto typed = update();
    EXPECT_EQ(readable(typed), readable("d\x1b" "7\x1b[25;77H\x1b[38;5;231;48;5;124m3\x1b" "8"));
    EXPECT_EQ(typed.size(), 34u);
    EXPECT_EQ(update(), "");
    // Two digits of the column change: one run.
    for (int i = 0; i < 6; ++i) {
        type('e');
        update();
    }
    type('f');
    EXPECT_EQ(readable(update()), readable("f\x1b" "7\x1b[25;76H\x1b[38;5;231;48;5;124m50\x1b" "8"));
}

TEST_F(ScreenWriterTest, TheCursorTakesTheShortestMove) {
    video.set_cursor({5, 0});
    update();
    struct Case {
        CursorPosition to;
        std::string_view bytes;
    };
    const Case cases[] = {
        {{5, 3}, "hel"},             // over unchanged cells in the colour the terminal is in
        {{5, 2}, "\b"},              // one to the left
        {{5, 9}, "\x1b[7C"},         // right
        {{5, 0}, "\r"},              // to the start of the row
        {{5, 40}, "\x1b[40C"},       // right again
        {{5, 5}, "\x1b[6G"},         // to a column
        {{5, 8}, " wo"},
        {{5, 37}, "\x1b[29C"},
        {{5, 34}, "\x1b[3D"},        // left
        {{9, 34}, "\x1b[4B"},        // down in the same column
        {{2, 34}, "\x1b[7A"},        // up
        {{20, 5}, "\x1b[21;6H"},     // anywhere else
        {{20, 5}, ""},               // already there
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to.row << "," << c.to.column);
        video.set_cursor(c.to);
        EXPECT_EQ(readable(update()), readable(c.bytes));
    }
}

TEST_F(ScreenWriterTest, HidingAndShowingTheCursorIsSentOnlyWhenItChanges) {
    update();
    video.set_cursor({platform::hidden_cursor_row, 0});
    EXPECT_EQ(readable(update()), readable("\x1b[?25l"));
    EXPECT_EQ(update(), "");
    video.set_cursor({3, 40});
    EXPECT_EQ(readable(update()), readable("\x1b[1B\x1b[?12l\x1b[?25h"));
    EXPECT_EQ(update(), "");
}

TEST_F(ScreenWriterTest, OnlyTheColourThatChangesIsSet) {
    update();
    video.set_cursor({platform::hidden_cursor_row, 0});
    update();
    video.put(10, 10, 'x', 0x1E);  // yellow on blue: the foreground alone
    video.put(10, 11, 'y', 0x4E);  // yellow on red: the background alone
    EXPECT_EQ(readable(update()), readable("\x1b[11;11H\x1b[38;5;227mx\x1b[48;5;124my"));
}

TEST(ScreenWriter, NoControlByteOfTheTextReachesTheTerminal) {
    platform::Video video(3, 8);
    for (int code = 0; code < 256; ++code) video.put(code / 80, code % 80, static_cast<std::uint8_t>(code), 0x07);
    video.set_cursor({platform::hidden_cursor_row, 0});
    for (const auto charset : {Charset::utf8, Charset::ascii}) {
        ScreenWriter writer(xterm_256color(), ColourDepth::colours256, charset, 25, 80);
        const auto bytes = writer.update(Frame{video.memory(), video.cursor(), false, 0});
        // Only the terminal's own sequences start with ESC; nothing else below 20h, and no DEL.
        const bool control = std::any_of(bytes.begin(), bytes.end(), [](char c) {
            const auto b = static_cast<unsigned char>(c);
            return (b < 0x20 && b != 0x1B) || b == 0x7F;
        });
        EXPECT_FALSE(control);
        EXPECT_NE(bytes.find(charset == Charset::utf8 ? "\u263A" : "?"), std::string::npos);
    }
}

TEST(ScreenWriter, LineDrawingIsEnteredAndLeftAsTheCellsNeed) {
    platform::Video video(3, 8);
    video.put(0, 0, 'A', 0x07);
    video.put(0, 1, 0xC4, 0x07);  // a horizontal line
    video.put(0, 2, 0xC4, 0x07);
    video.put(0, 3, 'B', 0x07);
    ScreenWriter writer(xterm_256color(), ColourDepth::colours16, Charset::ascii, 25, 80);
    const auto bytes = writer.update(Frame{video.memory(), {platform::hidden_cursor_row, 0}, false, 0});
    EXPECT_NE(bytes.find("\x1b[37;40mA\x1b(0qq\x1b(BB"), std::string::npos) << readable(bytes.substr(0, 60));
}

TEST(ScreenWriter, MonochromeAttributesAreTurnedOffWithAReset) {
    platform::Video video(7, 7);
    for (int column = 0; column < 80; ++column) video.put(0, column, ' ', 0x07);
    ScreenWriter writer(xterm_256color(), ColourDepth::monochrome, Charset::utf8, 25, 80);
    writer.update(Frame{video.memory(), {0, 0}, true, 0});
    video.put(0, 0, 'a', 0x0F);  // bright
    video.put(0, 1, 'b', 0x70);  // reverse video
    video.put(0, 2, 'c', 0x01);  // underlined
    video.set_cursor({0, 3});
    const auto bytes = writer.update(Frame{video.memory(), video.cursor(), true, 0});
    EXPECT_EQ(readable(bytes), readable("\x1b[1ma\x1b(B\x1b[0;7mb\x1b(B\x1b[0;4mc"));
}

TEST(ScreenWriter, ALargerTerminalShowsTheBorderColourAroundTheCells) {
    platform::Video video(3, 8);
    video.set_border(1);
    ScreenWriter writer(xterm_256color(), ColourDepth::colours256, Charset::utf8, 26, 82);
    const Frame frame{video.memory(), {platform::hidden_cursor_row, 0}, false, 1};
    const auto first = writer.update(frame);
    // Black cells in the 80 x 25, then the border: only its background differs.
    EXPECT_NE(first.find("\x1b[24A\x1b[48;5;19m  \x1b[2;81H  \x1b[3;81H  "), std::string::npos);
    EXPECT_NE(first.find("\x1b[26;1H" + std::string(82, ' ')), std::string::npos);
    EXPECT_EQ(writer.update(frame), "");
    // A new border colour: the border alone again, 25 x 2 + 82 cells.
    const auto border = writer.update(Frame{video.memory(), {platform::hidden_cursor_row, 0}, false, 4});
    EXPECT_EQ(std::count(border.begin(), border.end(), ' '), 25 * 2 + 82);
}

TEST(TerminalCodes, RenditionsThatFollowEachOtherAreJoined) {
    EXPECT_EQ(codes::join_renditions("\x1b[38;5;87m\x1b[48;5;19m"), "\x1b[38;5;87;48;5;19m");
    EXPECT_EQ(codes::join_renditions("\x1b(B\x1b[m\x1b[1m\x1b[4m"), "\x1b(B\x1b[0;1;4m");
    EXPECT_EQ(codes::join_renditions("\x1b[m"), "\x1b[m");
    EXPECT_EQ(codes::join_renditions("\x1b[1mx\x1b[4m"), "\x1b[1mx\x1b[4m");
    EXPECT_EQ(codes::join_renditions("\x1b[3;4H\x1b[7m"), "\x1b[3;4H\x1b[7m");
}

}  // namespace
}  // namespace talvek::terminal
