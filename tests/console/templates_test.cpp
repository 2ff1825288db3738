/*
 * Draws byte strings through render_template and render_packed and reads back the characters and
 * attributes they leave on the screen. The template tests cover text, repeated characters, records
 * that continue from the one before, and scrolled or blanked regions; the packed tests cover the
 * fragment and blank codes. The fixture fills the screen with dots first, and many tests also look
 * at cells next to the drawn ones. At the end the encoders are tied in: packed output must render
 * as its source text, and a built template must equal the hand-written bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/templates.hpp"
#include "editor/editor.hpp"
#include "support/headless.hpp"

namespace talvek {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the characters of a text to a byte list.
Bytes operator+(Bytes bytes, std::string_view text) {
    // A literal turns into a string_view without its closing 0, so no stray byte gets into the
    // record.
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}
Bytes operator+(Bytes bytes, const Bytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return bytes;
}

class Renderer : public ::testing::Test {
protected:
    Renderer() {
        // Every cell starts as a dot in attribute 07h, so untouched cells stand out.
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c) machine.video().put(r, c, '.', 0x07);
    }
    void draw(const Bytes& bytes) { render_template(editor, bytes); }
    void pack(const Bytes& bytes) { render_packed(editor, bytes); }
    std::string text(int row, int column, int length) const { return machine.text(row, column, length); }
    // The attributes of a stretch of a row, as one string of hex pairs for readable failures.
    std::vector<int> attrs(int row, int column, int length) const {
        std::vector<int> out;
        for (int c = column; c < column + length; ++c) out.push_back(machine.attr(row, c));
        return out;
    }
    static std::vector<int> repeat(int value, int count) { return std::vector<int>(static_cast<std::size_t>(count), value); }

    // The machine is declared before the editor because members are initialised in that order and
    // the editor is built on it.
    test::HeadlessMachine machine;
    Editor editor{machine.machine()};
};

const Bytes frame_template = {0x01, 0x00, 0x42, 0x50, 0x20, 0x18, 0x00, 0x42, 0x50, 0x20, 0x00, 0x00,
                              0x42, 0x50, 0x20, 0x02, 0x00, 0x20, 0x50, 0x16, 0x00, 0x9A};

TEST_F(Renderer, FrameTemplateFillsBarsAndClearsTheDataArea) {
    draw(frame_template);
    const std::string blank_row(80, ' ');
    for (int r = 0; r < 25; ++r) {
        EXPECT_EQ(machine.row(r), blank_row) << "row " << r;
        const int expected = (r == 0 || r == 1 || r == 24) ? 0x4F : 0x1B;
        EXPECT_EQ(attrs(r, 0, 80), repeat(expected, 80)) << "row " << r;
    }
}

TEST_F(Renderer, HeaderTemplateWithFileNameRecord) {
    draw(frame_template);
    const Bytes header = Bytes{0x00, 0x00, 0x02} + "FILE NAME: " + Bytes{0x99} + Bytes{0x00, 0x3E, 0x02} +
                         "TOTAL LINES:" + Bytes{0x99} + Bytes{0x01, 0x00, 0x02} + "COMMAND:" + Bytes{0x99} +
                         Bytes{0x18, 0x41, 0x02} + "L       C" + Bytes{0x99} + Bytes{0x00, 0x0B, 0x00} +
                         "C:\\NOTES.TXT" + Bytes{0x99, 0x9A};
    draw(header);
    EXPECT_EQ(machine.row(0), "FILE NAME: C:\\NOTES.TXT" + std::string(39, ' ') + "TOTAL LINES:      ");
    EXPECT_EQ(machine.row(1), "COMMAND:" + std::string(72, ' '));
    EXPECT_EQ(text(24, 60, 20), "     L       C      ");
    EXPECT_EQ(attrs(0, 0, 11), repeat(0x4F, 11));
    EXPECT_EQ(attrs(0, 11, 12), repeat(0x1B, 12));  // the name after a change: normal colour
    EXPECT_EQ(attrs(0, 62, 12), repeat(0x4F, 12));
}

TEST_F(Renderer, BottomOfDataTemplateUsesTwoContinuations) {
    const Bytes bottom = Bytes{0x0C, 0x00, 0x40, 0x20, 0x2A, 0x58, 0x00} + " BOTTOM OF DATA " +
                         Bytes{0x99, 0x58, 0x40, 0x20, 0x2A, 0x9A};
    // Each continuation starts in the cell after the previous run: 32 stars, 16 characters of text
    // and 32 stars make the full 80.
    draw(bottom);
    EXPECT_EQ(machine.row(12), std::string(32, '*') + " BOTTOM OF DATA " + std::string(32, '*'));
    EXPECT_EQ(attrs(12, 0, 80), repeat(0x1B, 80));
}

TEST_F(Renderer, TextRunAlwaysWritesItsFirstByte) {
    // 99h ends a text run only from its second byte on. The first 99h is therefore drawn, the
    // second ends the run and 9Ah ends the template.
    draw({0x05, 0x00, 0x00, 0x99, 0x99, 0x9A});
    EXPECT_EQ(machine.character(5, 0), 0x99);
    EXPECT_EQ(text(5, 1, 2), "..");
}

TEST_F(Renderer, ContinuationFollowsTextRunsAfterTheirEndAndRunsDirectly) {
    // A text run has to be closed by 99h before 58h can continue it. A run of one repeated
    // character has its length in the record, so 58h comes straight after it.
    draw(Bytes{0x03, 0x00, 0x00} + "AB" + Bytes{0x99, 0x58, 0x02} + "C" +
         Bytes{0x99, 0x58, 0x40, 0x03, '-', 0x58, 0x01} + "X" + Bytes{0x99, 0x9A});
    EXPECT_EQ(text(3, 0, 7), "ABC---X");
    EXPECT_EQ(attrs(3, 0, 7), (std::vector<int>{0x1B, 0x1B, 0x4F, 0x1B, 0x1B, 0x1B, 0xB1}));
}

TEST_F(Renderer, ContinuationAfterVerticalRunIsBelowItsLastCell) {
    // Two bars in rows 3 and 4 put the continuation in row 5 of the same column, not in the cell
    // to the right, which keeps its dot.
    draw(Bytes{0x03, 0x05, 0x80, 0x02, '|', 0x58, 0x00} + "v" + Bytes{0x99, 0x9A});
    EXPECT_EQ(machine.character(3, 5), '|');
    EXPECT_EQ(machine.character(4, 5), '|');
    EXPECT_EQ(machine.character(5, 5), 'v');
    EXPECT_EQ(text(3, 6, 1), ".");
}

TEST_F(Renderer, ExtraPaddingBetweenRecordsIsIgnored) {
    // A 99h where a record would start cannot be a row of the 25-row screen, so it is skipped and
    // 04h is read as the row.
    draw(Bytes{0x03, 0x00, 0x00} + "A" + Bytes{0x99, 0x99, 0x99, 0x04, 0x00, 0x00} + "B" + Bytes{0x99, 0x99, 0x9A});
    EXPECT_EQ(text(3, 0, 2), "A.");
    EXPECT_EQ(text(4, 0, 2), "B.");
}

TEST_F(Renderer, ColourChoiceByLowNibble) {
    struct Case {
        std::uint8_t code;
        int attribute;
    };
    // Highlight wins when bit 1 is set, so 3 and 0Eh give 4Fh in spite of their other bits.
    // Without it, bit 0 gives B1h, the normal 1Bh with its halves swapped, and 4, 8 and 0Ch give
    // 0Fh.
    const Case cases[] = {{0x00, 0x1B}, {0x02, 0x4F}, {0x03, 0x4F}, {0x0E, 0x4F}, {0x01, 0xB1},
                          {0x05, 0xB1}, {0x04, 0x0F}, {0x08, 0x0F}, {0x0C, 0x0F}};
    for (const auto& c : cases) {
        draw(Bytes{0x07, 0x00, c.code} + "x" + Bytes{0x99, 0x9A});
        EXPECT_EQ(machine.attr(7, 0), c.attribute) << "code " << int(c.code);
    }
}

// Rows 10..13, columns 4..7 hold "aaaa", "bbbb", "cccc", "dddd".
void fill_region(test::HeadlessMachine& machine) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) machine.video().put(10 + r, 4 + c, static_cast<std::uint8_t>('a' + r), 0x07);
}

std::vector<std::string> region_rows(const test::HeadlessMachine& machine) {
    std::vector<std::string> rows;
    // One cell more on each side than the region, so a scroll that spills over its edge replaces a
    // dot.
    for (int r = 9; r < 15; ++r) rows.push_back(machine.text(r, 3, 6));
    return rows;
}

TEST_F(Renderer, ScrollUpMovesRowsAndBlanksTheFreedOnes) {
    fill_region(machine);
    draw({0x0A, 0x04, 0x20, 4, 4, 1, 0x9A});
    EXPECT_EQ(region_rows(machine), (std::vector<std::string>{"......", ".bbbb.", ".cccc.", ".dddd.", ".    .", "......"}));
    EXPECT_EQ(machine.attr(10, 4), 0x07);  // characters and attributes move together
    EXPECT_EQ(machine.attr(13, 4), 0x1B);
}

TEST_F(Renderer, ScrollDownMovesRowsAndBlanksTheTop) {
    fill_region(machine);
    // Down by 2 moves "aaaa" from row 10 to row 12 and pushes "cccc" and "dddd" out. The freed
    // rows take the record's highlight colour.
    draw({0x0A, 0x04, 0x12, 4, 4, 2, 0x9A});
    EXPECT_EQ(region_rows(machine), (std::vector<std::string>{"......", ".    .", ".    .", ".aaaa.", ".bbbb.", "......"}));
    EXPECT_EQ(machine.attr(10, 4), 0x4F);
}

TEST_F(Renderer, ScrollByHeightOrMoreOrZeroBlanksTheRegion) {
    const std::uint8_t kinds_and_amounts[][2] = {{0x20, 0}, {0x20, 4}, {0x20, 9}, {0x10, 4}, {0x10, 200}};
    for (const auto& k : kinds_and_amounts) {
        // Filled again for each case, as the one before left the region blank and the check would
        // pass without any drawing.
        fill_region(machine);
        draw({0x0A, 0x04, k[0], 4, 4, k[1], 0x9A});
        EXPECT_EQ(region_rows(machine), (std::vector<std::string>{"......", ".    .", ".    .", ".    .", ".    .", "......"}))
            << "kind " << int(k[0]) << " amount " << int(k[1]);
    }
}

TEST_F(Renderer, RegionReachingPastTheScreenIsClipped) {
    // From row 23, cell 78, only 2 rows and 2 cells of the 10 by 10 region are on the screen.
    draw({0x17, 0x4E, 0x20, 10, 10, 0, 0x9A});
    EXPECT_EQ(text(22, 77, 3), "...");
    EXPECT_EQ(text(23, 77, 3), ".  ");
    EXPECT_EQ(text(24, 77, 3), ".  ");
}

TEST_F(Renderer, PackedContentCodes) {
    struct Case {
        Bytes content;
        std::string shown;
    };
    // From 80h up a code is a fragment, with or without a blank, or a character with a blank. 41h
    // + 80h is C1h, which is taken by fragment 0 with a blank, so "A" and a blank need two bytes.
    // 19h can be a character because the rows end at 18h.
    const Case cases[] = {
        {{0x41}, "A"},                     // an upper-case letter stands for itself
        {{0xC1}, "the "},                  // fragment 0 and a blank, not "A" and a blank
        {{0x80}, "the"},                   // fragment 0
        {{0x80 + 25}, "TALVEK"},           // fragment 25
        {{0xC1 + 29}, "lines "},           // fragment 29 and a blank
        {{0xA1}, "! "},                    // character 21h and a blank
        {{0xC0}, "@ "},                    // character 40h and a blank
        {{0xE1}, "a "},                    // character 61h and a blank
        {{0xFF}, "\u2302 "},               // character 7Fh and a blank
        {{0x19, 0x7E}, "\u2193~"},         // 19h is already a character
    };
    for (const auto& c : cases) {
        for (int col = 0; col < 20; ++col) machine.video().put(6, col, '.', 0x07);
        pack(Bytes{0x06, 0x00} + c.content + Bytes{0x00});
        const std::string row = machine.row(6);
        EXPECT_EQ(row.substr(0, c.shown.size()), c.shown);
    }
}

TEST_F(Renderer, PackedRecordsMayStartMidWordAndChooseTheirColour) {
    // The 03h after "Hel" is below 19h and so starts a new record in row 3. 83h is column 3 plus
    // 80h for the highlight colour, which joins "lo" to the word.
    pack(Bytes{0x03, 0x00} + "Hel" + Bytes{0x03, 0x83} + "lo" + Bytes{0x04, 0x02} + "x" + Bytes{0x00, 0x05, 0x00} + "y");
    EXPECT_EQ(text(3, 0, 6), "Hello.");
    EXPECT_EQ(attrs(3, 0, 5), (std::vector<int>{0x1B, 0x1B, 0x1B, 0x4F, 0x4F}));
    EXPECT_EQ(text(4, 0, 4), "..x.");
    EXPECT_EQ(text(5, 0, 1), ".");  // the block ended at the 0
}

TEST_F(Renderer, PackedBlockMayStartOnRowZero) {
    // A 0 ends the block only after some content; as the first byte of the block it is row 0. A
    // later record therefore cannot be placed in row 0.
    pack(Bytes{0x00, 0x80} + "Top" + Bytes{0x01, 0x00} + "Next" + Bytes{0x00});
    EXPECT_EQ(text(0, 0, 4), "Top.");
    EXPECT_EQ(machine.attr(0, 0), 0x4F);
    EXPECT_EQ(text(1, 0, 5), "Next.");
}

TEST_F(Renderer, EncoderOutputRendersAsItsSource) {
    static constexpr PackedLine lines[] = {{2, 4, false, "Press ESC to leave the file list"},
                                           {3, 10, true, "[A] ^B_ `c` {d} ~ 1 + 2 = 3"}};
    static constexpr auto block = pack_lines<packed_size(lines)>(lines);
    // Stored plainly, the lines would take a row, a column and 32 or 27 characters each, plus one
    // closing 0.
    static_assert(block.bytes.size() < 2 + 32 + 2 + 27 + 1);  // fragments and blank codes save room
    pack(Bytes(block.span().begin(), block.span().end()));
    EXPECT_EQ(text(2, 4, 33), "Press ESC to leave the file list.");
    EXPECT_EQ(text(3, 10, 28), "[A] ^B_ `c` {d} ~ 1 + 2 = 3.");
    EXPECT_EQ(machine.attr(3, 10), 0x4F);
}

TEST_F(Renderer, TemplateBuilderMatchesHandWrittenBytes) {
    // The lambda builds the template at compile time. It fills 29 of the 40 bytes, and bytes()
    // gives back only the part written, or the comparison would fail.
    constexpr auto built = [] {
        TemplateBuilder<40> b;
        b.horizontal(12, 0, tpl::normal, 32, '*').then().continue_text(tpl::normal, " BOTTOM OF DATA ");
        b.then().run(tpl::horizontal, tpl::normal, 32, '*').finish();
        return b;
    }();
    const Bytes expected = Bytes{0x0C, 0x00, 0x40, 0x20, 0x2A, 0x58, 0x00} + " BOTTOM OF DATA " +
                           Bytes{0x99, 0x58, 0x40, 0x20, 0x2A, 0x9A};
    EXPECT_EQ(Bytes(built.bytes().begin(), built.bytes().end()), expected);
}

}  // namespace
}  // namespace talvek
