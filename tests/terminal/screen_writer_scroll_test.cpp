// Rows that move: the screen writer moves them with the terminal's own line scrolling and draws
// only what is new. Whatever it sends, the terminal must then show exactly what drawing every
// cell afresh shows: checked on a small model of the terminal, over random frames and shifts,
// on terminals with and without each way of scrolling, and larger than 80 x 25.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "terminal/screen_writer.hpp"
#include "terminal/terminal_model.hpp"

namespace talvek::terminal {
namespace {

using platform::screen_columns;
using platform::screen_rows;
using test::TerminalModel;

struct Terminal {
    const char* name;
    codes::Capabilities codes;
    int rows;
    int columns;
    bool scrolls;
    bool slides;  // deletes and inserts characters
};

std::vector<Terminal> setups() {
    const auto full = test::xterm_256color_scrolling();
    auto no_bce = full;  // as tmux's entry
    no_bce.bce = false;
    auto lines_only = full;
    lines_only.csr.clear();
    auto region_only = full;
    region_only.il.clear();
    region_only.il1.clear();
    region_only.dl.clear();
    region_only.dl1.clear();
    region_only.indn.clear();
    region_only.rin.clear();
    auto no_wrap_delay = full;
    no_wrap_delay.xenl = false;
    auto single_characters = full;  // one character at a time, by repeating the one-cell strings
    single_characters.dch.clear();
    single_characters.ich1 = "\x1b[@";
    single_characters.ich.clear();
    return {
        {"xterm", full, 25, 80, true, true},
        {"xterm, larger", full, 28, 86, true, true},
        {"no background erase", no_bce, 25, 80, true, true},
        {"no background erase, larger", no_bce, 27, 83, true, true},
        {"lines only", lines_only, 25, 80, true, true},
        {"lines only, larger", lines_only, 26, 81, true, true},
        {"scroll region only", region_only, 25, 80, true, true},
        {"scroll region only, larger", region_only, 27, 90, true, true},
        {"writing the last column wraps at once", no_wrap_delay, 25, 80, true, true},
        {"characters one at a time", single_characters, 25, 80, true, true},
        {"no scrolling at all", test::xterm_256color(), 25, 80, false, false},
    };
}

// Whether the bytes scroll lines: delete or insert lines, scroll, set a scroll region, reverse
// index.
// Whether the bytes hold a control sequence ending in one of `finals`.
bool sent_control(std::string_view bytes, std::string_view finals) {
    for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos; at = bytes.find("\x1b[", at + 1)) {
        std::size_t end = at + 2;
        while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) ++end;
        if (end < bytes.size() && finals.find(bytes[end]) != std::string_view::npos) return true;
    }
    return false;
}

bool sent_scrolling(std::string_view bytes) { return bytes.find("\x1bM") != std::string_view::npos || sent_control(bytes, "STLMr"); }

// Whether the bytes delete or insert characters.
bool sent_slide(std::string_view bytes) { return sent_control(bytes, "P@"); }

// Editor-like frames: data rows of text beside line numbers, blanks in a few colours, the odd
// box-drawing or accented character, and a message row in another colour.
class Frames {
public:
    explicit Frames(unsigned seed) : random_(seed) {
        for (int row = 0; row < screen_rows; ++row) fill_row(row);
        video_.set_cursor({5, 10});
    }

    void fill_row(int row) {
        const std::uint8_t text_colour = pick(4) == 0 ? 0x1E : 0x1B;
        const int length = pick(60);
        for (int column = 0; column < screen_columns; ++column) {
            std::uint8_t code = ' ';
            std::uint8_t attribute = row == 24 ? 0x4F : text_colour;
            if (column < 6) {
                code = column < 5 ? static_cast<std::uint8_t>('0' + pick(10)) : ' ';
                attribute = 0x30;
            } else if (column < 6 + length && pick(5) != 0) {
                static constexpr std::uint8_t codes[] = {'a', 'b', 'x', '{', ';', 0xC4, 0xB3, 0x82, 0x01, 'Q'};
                code = codes[pick(sizeof codes)];
                if (pick(30) == 0) attribute = 0x4F;
            }
            video_.put(row, column, code, attribute);
        }
    }

    // Rows `top` to `bottom` moved by `rows` (up when positive), the rows that come in new.
    void shift(int top, int bottom, int rows) {
        std::vector<std::uint8_t> copy(video_.memory().begin(), video_.memory().end());
        const auto row_at = [&](int row) { return copy.begin() + row * screen_columns * 2; };
        for (int row = top; row <= bottom; ++row) {
            const int from = row + rows;
            if (from >= top && from <= bottom) {
                std::copy(row_at(from), row_at(from) + screen_columns * 2, video_.memory().begin() + row * screen_columns * 2);
            } else {
                fill_row(row);
            }
        }
    }

        // The cells of `row` from `first` on moved along it by `cells` (left when negative), those
    // that come in new.
    void slide(int row, int first, int cells) {
        std::vector<std::uint8_t> copy(video_.memory().begin(), video_.memory().end());
        for (int column = first; column < screen_columns; ++column) {
            const int from = column - cells;
            const auto at = static_cast<std::size_t>(row * screen_columns + from) * 2;
            if (from >= first && from < screen_columns) video_.put(row, column, copy[at], copy[at + 1]);
            else video_.put(row, column, static_cast<std::uint8_t>(pick(3) == 0 ? ' ' : 'a' + pick(26)), 0x1B);
        }
    }

    // One step of random change: mostly the data area scrolled by a line or a page, with the
    // status digits changing; sometimes any band, rows slid sideways, a few cells, the cursor,
    // the border.
    void step() {
        switch (pick(9)) {
        case 0: case 1: shift(2, 23, pick(2) == 0 ? 1 : -1); break;
        case 2: shift(2, 23, pick(2) == 0 ? 21 : -21); break;
        case 3: {
            const int top = pick(24);
            const int bottom = top + 1 + pick(24 - top);
            const int rows = 1 + pick(bottom - top);
            shift(top, bottom, pick(2) == 0 ? rows : -rows);
            break;
        }
        case 4: fill_row(pick(25)); break;
        case 5: copy_row(pick(25), pick(25)); break;
        case 6: {
            const int cells = (1 + pick(4)) * (pick(2) == 0 ? 1 : -1);
            for (int row = 2 + pick(4); row <= 23; row += 1 + pick(5)) slide(row, 6 + pick(40), cells);
            break;
        }
        default: break;
        }
        for (int i = pick(4); i > 0; --i) video_.put(24, 70 + pick(10), static_cast<std::uint8_t>('0' + pick(10)), 0x4F);
        if (pick(3) == 0) video_.put(pick(25), pick(80), static_cast<std::uint8_t>('a' + pick(26)), 0x1B);
        if (pick(10) == 0) video_.set_cursor({platform::hidden_cursor_row, 0});
        else if (pick(2) == 0) video_.set_cursor({pick(25), pick(80)});
        if (pick(25) == 0) video_.set_border(static_cast<std::uint8_t>(pick(8)));
    }

    void copy_row(int to, int from) {
        for (int column = 0; column < screen_columns; ++column)
            video_.put(to, column, video_.character(from, column), video_.attribute(from, column));
    }

    Frame frame() const { return Frame{video_.memory(), video_.cursor(), video_.cursor_visible(), video_.border()}; }

private:
    int pick(std::size_t n) { return static_cast<int>(random_() % n); }

    std::mt19937 random_;
    platform::Video video_{3, 8};
};

// What drawing every cell of the frame afresh shows: a writer that forgets what the terminal
// shows before each frame, on a terminal of its own.
class Afresh {
public:
    explicit Afresh(const Terminal& setup)
        : writer_(setup.codes, ColourDepth::colours256, Charset::utf8, setup.rows, setup.columns),
          model_(setup.rows, setup.columns, setup.codes.bce) {}
    const TerminalModel& drawn(const Frame& frame) {
        writer_.forget();
        model_.feed(writer_.update(frame));
        return model_;
    }

private:
    ScreenWriter writer_;
    TerminalModel model_;
};

// On a terminal that wraps as soon as the last column is written, the bottom right cell is never
// drawn: what it shows depends on what rows moved through it, so it is not compared.
void expect_same_screen(const TerminalModel& shown, const TerminalModel& expected, const Frame& frame,
                        bool bottom_right_drawn = true) {
    int differences = 0;
    for (int row = 0; row < shown.rows() && differences < 5; ++row) {
        for (int column = 0; column < shown.columns() && differences < 5; ++column) {
            if (!bottom_right_drawn && row == shown.rows() - 1 && column == shown.columns() - 1) continue;
            if (!shown.same_look(expected, row, column)) {
                ADD_FAILURE() << "cell " << row << "," << column << " shows " << shown.look(row, column) << " instead of "
                              << expected.look(row, column);
                ++differences;
            }
        }
    }
    if (frame.cursor_visible) {
        EXPECT_EQ(shown.cursor_row(), frame.cursor.row);
        EXPECT_EQ(shown.cursor_column(), frame.cursor.column);
    }
    EXPECT_EQ(shown.cursor_shown(), frame.cursor_visible);
}

TEST(ScreenWriterScrolling, RandomFramesAndShiftsShowExactlyWhatDrawingEveryCellShows) {
    for (const auto& setup : setups()) {
        SCOPED_TRACE(setup.name);
        for (unsigned seed = 1; seed <= 2; ++seed) {
            SCOPED_TRACE(testing::Message() << "seed " << seed);
            Frames frames(seed);
            ScreenWriter writer(setup.codes, ColourDepth::colours256, Charset::utf8, setup.rows, setup.columns);
            TerminalModel terminal(setup.rows, setup.columns, setup.codes.bce);
            Afresh afresh(setup);
            int scrolled = 0;
            int slid = 0;
            for (int step = 0; step < 60 && !HasFailure(); ++step) {
                SCOPED_TRACE(testing::Message() << "step " << step);
                const auto bytes = writer.update(frames.frame());
                scrolled += step > 0 && sent_scrolling(bytes);
                slid += sent_slide(bytes);
                terminal.feed(bytes);
                expect_same_screen(terminal, afresh.drawn(frames.frame()), frames.frame(), !setup.codes.am || setup.codes.xenl);
                EXPECT_EQ(writer.update(frames.frame()), "");
                frames.step();
            }
            if (setup.scrolls) EXPECT_GT(scrolled, 8);
            else EXPECT_EQ(scrolled, 0);
            if (setup.slides) EXPECT_GT(slid, 2);
            else EXPECT_EQ(slid, 0);
        }
    }
}

// Cells are compared four at a time; a change of any one bit of a character or an attribute, in
// any cell of the four, is drawn.
TEST(ScreenWriterChanges, AChangeOfAnyBitOfACharacterOrAttributeInAnyCellIsDrawn) {
    const Terminal setup{"xterm", test::xterm_256color_scrolling(), 25, 80, true, true};
    platform::Video video{3, 8};
    for (int column = 0; column < screen_columns; ++column) video.put(5, column, 'a', 0x17);
    const auto frame = [&] { return Frame{video.memory(), video.cursor(), video.cursor_visible(), video.border()}; };
    for (int cell = 40; cell < 44; ++cell) {
        for (int bit = 0; bit < 16; ++bit) {
            SCOPED_TRACE(testing::Message() << "cell " << cell << ", bit " << bit);
            ScreenWriter writer(setup.codes, ColourDepth::colours256, Charset::utf8, 25, 80);
            TerminalModel terminal(25, 80, true);
            Afresh afresh(setup);
            video.put(5, cell, 'a', 0x17);
            terminal.feed(writer.update(frame()));
            const auto flip = static_cast<std::uint8_t>(1u << (bit % 8));
            if (bit < 8) video.put(5, cell, static_cast<std::uint8_t>('a' ^ flip), 0x17);
            else video.put(5, cell, 'a', static_cast<std::uint8_t>(0x17 ^ flip));
            terminal.feed(writer.update(frame()));
            expect_same_screen(terminal, afresh.drawn(frame()), frame());
            EXPECT_EQ(writer.update(frame()), "");
            video.put(5, cell, 'a', 0x17);
        }
    }
}

// The editing screen after Down at the bottom of the data area: the data rows move up by one
// and the message row's line number changes.
class ScrollingDownTest : public ::testing::Test {
protected:
    ScrollingDownTest() {
        for (int row = 0; row < screen_rows; ++row) fill(row, row);
        video.set_cursor({23, 6});
    }
    void fill(int row, int line) {
        const auto number = std::to_string(line + 100);
        for (int column = 0; column < screen_columns; ++column) {
            std::uint8_t code = ' ';
            if (column < 5) code = static_cast<std::uint8_t>(number[static_cast<std::size_t>(column % 3)]);
            else if (column >= 7 && column < 7 + (line * 7) % 40) code = static_cast<std::uint8_t>('a' + (line + column) % 26);
            video.put(row, column, code, row == 24 ? 0x4F : column < 6 ? 0x30 : 0x1B);
        }
    }
    void down(int lines) {
        for (int row = 2; row <= 23; ++row) {
            const int from = row + lines;
            if (from <= 23) {
                for (int column = 0; column < screen_columns; ++column)
                    video.put(row, column, video.character(from, column), video.attribute(from, column));
            } else {
                fill(row, ++last_line);
            }
        }
        video.put(24, 75, static_cast<std::uint8_t>('0' + last_line % 10), 0x4F);
    }
    Frame frame() const { return Frame{video.memory(), video.cursor(), video.cursor_visible(), video.border()}; }

    platform::Video video{3, 8};
    int last_line = 23;
};

TEST_F(ScrollingDownTest, ADownDeletesTheTopDataRowInsertsOneAboveTheMessageRowAndDrawsOnlyTheNewRow) {
    const Terminal setup{"xterm", test::xterm_256color_scrolling(), 25, 80, true, true};
    ScreenWriter writer(setup.codes, ColourDepth::colours256, Charset::utf8, 25, 80);
    TerminalModel terminal(25, 80, true);
    Afresh afresh(setup);
    terminal.feed(writer.update(frame()));
    for (int i = 0; i < 3; ++i) {
        down(1);
        const auto bytes = writer.update(frame());
        terminal.feed(bytes);
        expect_same_screen(terminal, afresh.drawn(frame()), frame());
        EXPECT_EQ(bytes.find("\x1b[3;1H\x1b[M\x1b[24;1H\x1b[L"), 0u) << bytes.substr(0, 30);
        // The moves, the new row's number and text, the status digit: far from 80 cells.
        EXPECT_LT(bytes.size(), 110u) << testing::PrintToString(bytes);
    }
    // A page: nothing to move, every data row is drawn.
    down(22);
    const auto page = writer.update(frame());
    terminal.feed(page);
    expect_same_screen(terminal, afresh.drawn(frame()), frame());
    EXPECT_FALSE(sent_scrolling(page));
}

TEST_F(ScrollingDownTest, AWiderTerminalGetsTheBorderBesideTheNewRowsBack) {
    const Terminal setup{"xterm", test::xterm_256color_scrolling(), 25, 84, true, true};
    video.set_border(2);
    ScreenWriter writer(setup.codes, ColourDepth::colours256, Charset::utf8, 25, 84);
    TerminalModel terminal(25, 84, true);
    Afresh afresh(setup);
    terminal.feed(writer.update(frame()));
    for (const int lines : {1, 1, 3}) {
        down(lines);
        const auto bytes = writer.update(frame());
        EXPECT_TRUE(sent_scrolling(bytes));
        terminal.feed(bytes);
        expect_same_screen(terminal, afresh.drawn(frame()), frame());
    }
}

}  // namespace
}  // namespace talvek::terminal

namespace talvek::terminal {
namespace {

// A data area of text rows; typing in insert mode moves the rest of a row right, scrolling the
// window sideways moves every row's text left.
class SlidingTest : public ::testing::Test {
protected:
    SlidingTest() {
        for (int row = 0; row < screen_rows; ++row) {
            for (int column = 0; column < screen_columns; ++column) {
                std::uint8_t code = ' ';
                if (row >= 2 && row <= 23 && column >= 7 && column < 7 + 10 + row * 2)
                    code = static_cast<std::uint8_t>('a' + (row + column) % 26);
                video.put(row, column, code, row == 24 ? 0x4F : 0x1B);
            }
        }
        video.set_cursor({10, 12});
    }
    void insert(int row, int column, std::uint8_t code) {
        for (int c = screen_columns - 1; c > column; --c) video.put(row, c, video.character(row, c - 1), 0x1B);
        video.put(row, column, code, 0x1B);
    }
    void scroll_sideways() {
        for (int row = 2; row <= 23; ++row) {
            for (int c = 7; c < screen_columns; ++c)
                video.put(row, c, c + 1 < screen_columns ? video.character(row, c + 1) : 'z', 0x1B);
        }
    }
    Frame frame() const { return Frame{video.memory(), video.cursor(), video.cursor_visible(), video.border()}; }

    const Terminal setup{"xterm", test::xterm_256color_scrolling(), 25, 80, true, true};
    ScreenWriter writer{setup.codes, ColourDepth::colours256, Charset::utf8, 25, 80};
    TerminalModel terminal{25, 80, true};
    Afresh afresh{setup};
    platform::Video video{3, 8};
};

TEST_F(SlidingTest, ACharacterTypedInInsertModeInsertsACellAndDrawsOnlyIt) {
    terminal.feed(writer.update(frame()));
    for (int i = 0; i < 3; ++i) {
        insert(10, 12 + i, static_cast<std::uint8_t>('A' + i));
        video.put(24, 76, static_cast<std::uint8_t>('6' + i), 0x4F);
        video.set_cursor({10, 13 + i});
        const auto bytes = writer.update(frame());
        terminal.feed(bytes);
        expect_same_screen(terminal, afresh.drawn(frame()), frame());
        EXPECT_EQ(bytes.find("\x1b[1@"), 0u) << testing::PrintToString(bytes);
        // The insertion, the letter and the column indicator: not the rest of the row.
        EXPECT_LT(bytes.size(), 40u) << testing::PrintToString(bytes);
    }
}

TEST_F(SlidingTest, TheWindowScrolledSidewaysDeletesACellOfEachRow) {
    ScreenWriter drawing(test::xterm_256color(), ColourDepth::colours256, Charset::utf8, 25, 80);
    terminal.feed(writer.update(frame()));
    drawing.update(frame());
    for (int i = 0; i < 3; ++i) {
        scroll_sideways();
        const auto bytes = writer.update(frame());
        terminal.feed(bytes);
        expect_same_screen(terminal, afresh.drawn(frame()), frame());
        EXPECT_TRUE(sent_slide(bytes));
        // Against drawing the rows' cells again: a deletion and the new last cell a row.
        EXPECT_LT(bytes.size() * 2, drawing.update(frame()).size()) << testing::PrintToString(bytes);
    }
}

TEST_F(SlidingTest, ATerminalWithoutCharacterDeletionGetsTheCellsDrawn) {
    ScreenWriter plain(test::xterm_256color(), ColourDepth::colours256, Charset::utf8, 25, 80);
    TerminalModel shown(25, 80, false);
    shown.feed(plain.update(frame()));
    scroll_sideways();
    insert(10, 12, 'A');
    const auto bytes = plain.update(frame());
    shown.feed(bytes);
    expect_same_screen(shown, afresh.drawn(frame()), frame());
    EXPECT_FALSE(sent_slide(bytes));
}

}  // namespace
}  // namespace talvek::terminal
