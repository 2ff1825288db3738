// The line builder writes each line's stored form straight into the text block. Whatever the
// text, the store it leaves must be byte for byte the one that storing the same lines one by
// one with store_new_line gives: the same text blocks, entries, fill point and memory taken,
// and the same stop when memory or the line table runs out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/line_builder.hpp"
#include "files/load_fixture.hpp"
#include "files/reference_lines.hpp"

namespace talvek::test {
namespace {

using Lines = std::vector<std::string>;

std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}


// Everything the store holds, as the builder and store_new_line must both leave it.
struct StoreImage {
    std::vector<std::vector<std::uint8_t>> blocks;
    std::vector<std::uint32_t> entries;
    std::uint32_t fill_offset = 0;
    std::uint32_t fill_limit = 0;
    int table_blocks = 0;
    platform::Paragraphs not_allocated = 0;
    bool memory_full = false;
    friend bool operator==(const StoreImage&, const StoreImage&) = default;
};

StoreImage image_of(const Editor& editor) {
    const LineStore& store = editor.store;
    StoreImage image;
    for (int b = 1; b <= store.text_blocks(); ++b) {
        const auto bytes = store.text_block(static_cast<std::uint8_t>(b));
        image.blocks.emplace_back(bytes.begin(), bytes.end());
    }
    for (std::uint16_t i = 0; i < store.entry_count(); ++i) {
        const LineEntry entry = store.entry(i);
        image.entries.push_back(static_cast<std::uint32_t>(entry.marks.origin << 28 | entry.marks.alteration << 24 |
                                                           entry.block << 16 | entry.offset));
    }
    image.fill_offset = store.fill_offset();
    image.fill_limit = store.fill_limit();
    image.table_blocks = store.table_blocks();
    image.not_allocated = store.memory_not_allocated();
    image.memory_full = editor.store.memory_full();
    return image;
}

// A text of every kind of byte a text line holds: letters, single blanks and runs around 127,
// tabs, the three line ends, Ctrl-Z, VT, FF and characters from 80h up; some lines run past
// the maximum length, some take more than the 1,030 bytes kept free at a block's end.
std::string random_text(std::uint32_t& seed, std::size_t size) {
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
    static const std::string pieces[] = {"ab", "count", " ", " ", "  ", "\t", "\r\n", "\r\n", "\r", "\n",
                                         "\x1a", "\x0b", "\x0c", "\x80", "\xe9", "\xff", "x = y;", "\x0e\x7f"};
    std::string text;
    while (text.size() < size) {
        const std::uint32_t pick = next() % 40;
        if (pick < 18) text += pieces[pick];
        else if (pick == 18) text.append(120 + next() % 140, ' ');
        else if (pick == 19) text.append(900 + next() % 400, 'L');
        else if (pick == 20) text.append(300 + next() % 800, '\xe9');  // two bytes each when stored
        else text += static_cast<char>('a' + pick);
    }
    return text;
}

class BuilderAgainstStoreNewLine : public testing::Test {
protected:
    // Builds `text` with the builder, and stores its lines with store_new_line, on two stores
    // of `memory` paragraphs; both must end alike.
    void expect_same_store(const std::string& text, platform::Paragraphs memory, int max = 1024) {
        Loader built(memory);
        built.editor->file.max_line_length = max;
        const BuildStop stop = build_lines(*built.editor, bytes_of(text), 0, LoadForm::opening);

        Loader stored(memory);
        int truncated = 0;
        BuildStop expected_stop = BuildStop::complete;
        std::uint16_t lines = 0;
        for (const std::string& line : lines_by_the_rules(text, static_cast<std::size_t>(max), truncated)) {
            const StoreFailure failure = stored.editor->store.store_new_line(bytes_of(line), 0);
            if (failure == StoreFailure::table_full) expected_stop = BuildStop::table_full;
            if (failure == StoreFailure::out_of_memory) expected_stop = BuildStop::out_of_memory;
            if (failure != StoreFailure::none) break;
            ++lines;
        }
        ASSERT_EQ(stop, expected_stop);
        EXPECT_EQ(built.editor->store.total_lines(), lines);
        if (expected_stop == BuildStop::complete) {
            EXPECT_EQ(built.editor->file.truncated_lines, truncated);
        }
        EXPECT_TRUE(image_of(*built.editor) == image_of(*stored.editor));

        // Read from a file in chunks of 8,192 bytes, the same store again.
        Loader loaded(memory);
        loaded.files.add("C:\\T.TXT", text);
        loaded.editor->flags.clear_all();
        loaded.editor->file.max_line_length = max;
        set_name_to_load(*loaded.editor, "t.txt");
        load_file(*loaded.editor);
        EXPECT_TRUE(image_of(*loaded.editor) == image_of(*built.editor));
    }
};

TEST_F(BuilderAgainstStoreNewLine, OnMixedTexts) {
    std::uint32_t seed = 7;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        expect_same_store(random_text(seed, 20000 + round * 9000), MachineOptions{}.memory);
    }
}

TEST_F(BuilderAgainstStoreNewLine, WithShortMaximumLineLengths) {
    std::uint32_t seed = 99;
    for (const int max : {1, 7, 8, 72, 127, 128, 1023}) {
        SCOPED_TRACE(max);
        expect_same_store(random_text(seed, 30000), MachineOptions{}.memory, max);
    }
}

// Memory for one table block and a few text blocks, the last one smaller: texts fill every
// block to its edge and then run out of memory.
TEST_F(BuilderAgainstStoreNewLine, UpToTheEdgesOfSmallMemories) {
    std::uint32_t seed = 3;
    for (const platform::Paragraphs memory : {1538u + 4064u + 200u, 1538u + 2 * 4064u + 1000u, 1538u + 3 * 4064u}) {
        SCOPED_TRACE(memory);
        expect_same_store(random_text(seed, 250000), memory);
    }
}

TEST_F(BuilderAgainstStoreNewLine, WhenTheLineTableFills) {
    std::string text;
    for (int n = 0; n < 60010; ++n) text += n % 3 == 0 ? "\r\n" : "\t\xe9 line  x\r\n";
    expect_same_store(text, MachineOptions{}.memory);
}

// Short lines only, as most of a source text is: across the table blocks' edges up to the full
// table, and across the text blocks' edges until memory runs out.
TEST_F(BuilderAgainstStoreNewLine, ShortLinesOnly) {
    std::string text;
    for (int n = 0; n < 60010; ++n) text += n % 4 == 0 ? "\r\n" : n % 4 == 1 ? "\tx = y;\r\n" : "\t\tcount(i)\n";
    expect_same_store(text, MachineOptions{}.memory);
    expect_same_store(text, 1538u + 2 * 4064u + 1000u);
}

// Short lines of every shape tabs and blanks give them, as C-like text has: tabs before, among
// and after the words, blank runs (some beside tabs, some trailing), lines of tabs alone, more
// tabs than one run byte holds; up to about 70 bytes, so that some pass the 64 bytes the
// builder looks at in one go.
std::string tab_and_blank_lines(std::uint32_t seed, int count) {
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
    static const std::string pieces[] = {"\t", "\t", "\t\t", " ", " ", "  ", "       ", "ab", "count;", "x", "/* see */",
                                         "int", std::string(17, '\t'), std::string(16, ' ') + "\t",
                                         "caf\x82", "\xc4\xc4\xc4", " \xff ", std::string(40, '\x82')};
    std::string text;
    for (int n = 0; n < count; ++n) {
        const std::size_t length = next() % 70;
        std::string line;
        while (line.size() < length) line += pieces[next() % std::size(pieces)];
        text += line + (next() % 4 == 0 ? "\n" : "\r\n");
    }
    return text;
}

TEST_F(BuilderAgainstStoreNewLine, ShortLinesOfTabsAndBlankRuns) {
    for (const std::uint32_t seed : {11u, 12u, 13u}) {
        SCOPED_TRACE(seed);
        const std::string text = tab_and_blank_lines(seed, 20000);
        expect_same_store(text, MachineOptions{}.memory);
        expect_same_store(text, MachineOptions{}.memory, 30);  // many of them cut
    }
}

}  // namespace
}  // namespace talvek::test
