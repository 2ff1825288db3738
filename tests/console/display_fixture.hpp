#pragma once
// An editor on a headless machine, without the program running: the test fills the line store
// and calls the display directly, then reads the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor.hpp"
#include "support/headless.hpp"

namespace talvek::test {

class DisplayTest : public ::testing::Test {
protected:
    DisplayTest() {
        // As start-up does: the program keeps its image and stack room, the rest is for the store.
        auto& memory = machine.memory();
        memory.resize_program(memory.program_image() + 0x11);
        editor.store.set_memory_available(73264);
        blank_screen();
    }

    // What the frame leaves: rows 0, 1 and 24 blank in the highlight colour, the data area blank
    // in the normal colour.
    void blank_screen() {
        for (int r = 0; r < platform::screen_rows; ++r) {
            const bool data = r >= data_first_row && r <= data_last_row;
            const std::uint8_t colour = data ? editor.settings.normal_colour : editor.settings.highlight_colour;
            for (int c = 0; c < platform::screen_columns; ++c) machine.video().put(r, c, ' ', colour);
        }
    }

    // Appends lines to the text as the loader does: stored new, then counted.
    void add_lines(const std::vector<std::string>& lines) {
        for (const auto& line : lines) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(line.data());
            ASSERT_EQ(editor.store.store_new_line({bytes, line.size()}, 0), StoreFailure::none);
        }
        editor.store.add_lines(static_cast<std::uint16_t>(lines.size()));
    }
    void add_empty_lines(int count) { add_lines(std::vector<std::string>(static_cast<std::size_t>(count))); }

    void set_file_name(std::string_view name) {
        const std::size_t n = std::min<std::size_t>(name.size(), editor.file.header_name.size());
        std::copy_n(name.begin(), n, editor.file.header_name.begin());
        editor.file.header_name_length = static_cast<int>(n);
    }

    std::uint8_t normal() const { return editor.settings.normal_colour; }
    std::uint8_t highlight() const { return editor.settings.highlight_colour; }

    // A screen row as the headless machine shows it: `text` padded with blanks to 80 cells.
    static std::string padded(std::string text) {
        // Count glyphs, not bytes: the arrow and other glyphs take several UTF-8 bytes.
        std::size_t cells = 0;
        for (const unsigned char c : text) cells += (c & 0xC0) != 0x80;
        text.append(cells < 80 ? 80 - cells : 0, ' ');
        return text;
    }
    // The same row starting with `prefix` in the prefix area (7 cells) and then `text`.
    static std::string data_row(std::string prefix, std::string_view text, int prefix_width = 7) {
        std::size_t cells = 0;
        for (const unsigned char c : prefix) cells += (c & 0xC0) != 0x80;
        prefix.append(static_cast<std::size_t>(prefix_width) - std::min<std::size_t>(cells, static_cast<std::size_t>(prefix_width)), ' ');
        return padded(prefix + std::string(text));
    }

    // Attributes of cells [from, to] of a row all equal `colour`.
    ::testing::AssertionResult colours(int row, int from, int to, std::uint8_t colour) const {
        for (int c = from; c <= to; ++c) {
            if (machine.attr(row, c) != colour) {
                return ::testing::AssertionFailure() << "row " << row << " column " << c << ": attribute "
                                                     << std::hex << int(machine.attr(row, c)) << " not "
                                                     << int(colour);
            }
        }
        return ::testing::AssertionSuccess();
    }

    HeadlessMachine machine;
    Editor editor{machine.machine()};
};

// The arrow of the cursor row as the headless machine shows it.
inline const std::string arrow = "\u2190";
inline const std::string bottom_of_data = std::string(32, '*') + " BOTTOM OF DATA " + std::string(32, '*');

}  // namespace talvek::test
