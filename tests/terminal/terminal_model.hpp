/*
 * Bytes enter through feed, which hands them to step one unit at a time: a printable character
 * goes to put, a control byte moves the cursor, and an ESC goes on to escape and, for "ESC [", to
 * control. All of them work on the same cursor, pen, pending wrap and scroll region, so the
 * outcome of a sequence depends on those sent before it. Tests read the outcome back with look,
 * same_look and the cursor getters. Rows and columns count from 0 inside, while the sequences
 * count from 1.
 */
#pragma once
// A small terminal for the screen writer's tests: it takes the xterm-style sequences the
// writer sends (cursor moves, renditions, the line-drawing set, saving the cursor, scroll
// regions, inserting and deleting lines and characters, scrolling, clearing) and keeps the cells they leave,
// so that what an update sends can be checked by what it shows rather than by its bytes.
// A sequence it does not know fails the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/terminal_codes.hpp"
#include "terminal/xterm_codes.hpp"

namespace talvek::terminal::test {

class TerminalModel {
public:
    // The scroll region starts as the whole screen; bottom_ is its last row, inclusive, so 25 rows
    // give 24.
    TerminalModel(int rows, int columns, bool erases_in_background)
        : rows_(rows), columns_(columns), bce_(erases_in_background),
          cells_(static_cast<std::size_t>(rows * columns)), bottom_(rows - 1) {}

    // Nothing is carried over between calls: a sequence split across two feeds is reported as cut
    // short. Each step moves past at least one byte, so the loop ends even on bad input.
    void feed(std::string_view bytes) {
        for (std::size_t at = 0; at < bytes.size();) at = step(bytes, at);
    }

    // What a cell shows: a blank shows only its background (and the foreground in reverse
    // video, and an underline).
    std::string look(int row, int column) const {
        const Cell& c = cells_[index(row, column)];
        // In reverse video the foreground fills the cell: a space with foreground 7 on background
        // 1 reads "blank bg7".
        if (c.text == " ") {
            return "blank bg" + std::to_string(c.pen.reverse ? c.pen.fg : c.pen.bg) + (c.pen.underline ? " ul" : "");
        }
        return c.text + (c.pen.acs ? " acs" : "") + " fg" + std::to_string(c.pen.fg) + " bg" + std::to_string(c.pen.bg) +
               (c.pen.bold ? " b" : "") + (c.pen.underline ? " ul" : "") + (c.pen.reverse ? " rev" : "");
    }
    // Whether a cell shows the same here as in `other` (quicker than comparing their looks).
    bool same_look(const TerminalModel& other, int row, int column) const {
        const Cell& a = cells_[index(row, column)];
        // Both cells are found with this model's column count, so the two models need the same
        // size.
        const Cell& b = other.cells_[index(row, column)];
        if (a.text != b.text || a.pen.underline != b.pen.underline || a.pen.reverse != b.pen.reverse) return false;
        // Bold and the line-drawing flag do not show on a blank, so they are not compared.
        if (a.text == " ") return (a.pen.reverse ? a.pen.fg == b.pen.fg : a.pen.bg == b.pen.bg);
        return a.pen.fg == b.pen.fg && a.pen.bg == b.pen.bg && a.pen.bold == b.pen.bold && a.pen.acs == b.pen.acs;
    }
    int cursor_row() const { return row_; }
    int cursor_column() const { return column_; }
    bool cursor_shown() const { return cursor_shown_; }
    int rows() const { return rows_; }
    int columns() const { return columns_; }

private:
    // -1 is the terminal's default colour; 0 to 7 are the basic colours, 8 to 15 the bright ones,
    // and 38;5;n or 48;5;n stores n itself.
    struct Pen {
        int fg = -1;
        int bg = -1;
        bool bold = false, underline = false, reverse = false, acs = false;
    };
    struct Cell {
        std::string text = " ";
        Pen pen;
    };

    std::size_t index(int row, int column) const { return static_cast<std::size_t>(row * columns_ + column); }

    // What clearing and shifting leave behind: a default blank, which takes the pen's background
    // if the terminal erases in background colour.
    Cell erased() const {
        Cell c;
        if (bce_) c.pen.bg = pen_.bg;
        return c;
    }

    std::size_t step(std::string_view bytes, std::size_t at) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte == 0x1B) return escape(bytes, at);
        // A line feed keeps the column; only a carriage return goes back to column 0.
        if (byte == '\n') {
            wrap_ = false;
            index_down();
            return at + 1;
        }
        if (byte == '\r') {
            wrap_ = false;
            column_ = 0;
            return at + 1;
        }
        if (byte == '\b') {
            wrap_ = false;
            if (column_ > 0) --column_;
            return at + 1;
        }
        if (byte < 0x20 || byte == 0x7F) {
            ADD_FAILURE() << "a control byte reached the terminal: " << static_cast<int>(byte);
            return at + 1;
        }
        // The lead byte of a UTF-8 character gives its length, so E2h takes 3 bytes. Whatever the
        // character, it fills one cell.
        std::size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        put(std::string(bytes.substr(at, length)));
        return at + length;
    }

    void put(std::string text) {
        // The wrap is put off until the next character. In 80 columns a character at column 79
        // leaves the cursor there with wrap_ set, so filling the bottom right cell does not scroll
        // by itself.
        if (wrap_) {
            wrap_ = false;
            column_ = 0;
            index_down();
        }
        Cell& c = cells_[index(row_, column_)];
        c.text = text;
        c.pen = pen_;
        if (text == " ") c.pen.acs = false;
        if (column_ + 1 < columns_) ++column_;
        else wrap_ = true;
    }

    // Only the region's last row scrolls; a cursor below the region stops at the screen's last
    // row.
    void index_down() {
        if (row_ == bottom_) scroll_up(top_, bottom_, 1);
        else if (row_ + 1 < rows_) ++row_;
    }

    void scroll_up(int top, int bottom, int count) {
        // Going from the top down reads each row before it is overwritten. With top 2, bottom 5
        // and count 1, rows 2 to 4 take 3 to 5 and row 5 is erased.
        for (int row = top; row <= bottom; ++row) {
            for (int column = 0; column < columns_; ++column) {
                cells_[index(row, column)] = row + count <= bottom ? cells_[index(row + count, column)] : erased();
            }
        }
    }
    void scroll_down(int top, int bottom, int count) {
        // The reverse order of scroll_up, for the same reason: the source rows lie above.
        for (int row = bottom; row >= top; --row) {
            for (int column = 0; column < columns_; ++column) {
                cells_[index(row, column)] = row - count >= top ? cells_[index(row - count, column)] : erased();
            }
        }
    }

    std::size_t escape(std::string_view bytes, std::size_t at) {
        if (at + 1 >= bytes.size()) {
            ADD_FAILURE() << "a lone ESC at the end of an update";
            return bytes.size();
        }
        const char next = bytes[at + 1];
        // Any escape, even a change of colour, drops the pending wrap; a character after it then
        // goes over the last column.
        wrap_ = false;
        switch (next) {
        case '7': saved_ = {row_, column_, pen_}; return at + 2;
        case '8':
            row_ = saved_.row;
            column_ = saved_.column;
            pen_ = saved_.pen;
            return at + 2;
        case 'M':
            // Reverse index: the mirror of index_down, scrolling only at the region's first row.
            if (row_ == top_) scroll_down(top_, bottom_, 1);
            else if (row_ > 0) --row_;
            return at + 2;
        case '(':
            pen_.acs = at + 2 < bytes.size() && bytes[at + 2] == '0';
            return at + 3;
        case '[': return control(bytes, at + 2);
        default: ADD_FAILURE() << "unknown escape " << next; return at + 2;
        }
    }

    std::size_t control(std::string_view bytes, std::size_t at) {
        std::string private_mark;
        if (at < bytes.size() && (bytes[at] == '?' || bytes[at] == '>')) private_mark = bytes[at++];
        // The list is never empty, so numbers[0] can be read without a check. "1;31" gives {1,
        // 31}, and no parameters give {0}.
        std::vector<int> numbers{0};
        bool given = false;
        while (at < bytes.size() && ((bytes[at] >= '0' && bytes[at] <= '9') || bytes[at] == ';')) {
            if (bytes[at] == ';') numbers.push_back(0);
            else numbers.back() = numbers.back() * 10 + (bytes[at] - '0'), given = true;
            ++at;
        }
        std::string intermediate;
        while (at < bytes.size() && bytes[at] >= 0x20 && bytes[at] <= 0x2F) intermediate += bytes[at++];
        if (at >= bytes.size()) {
            ADD_FAILURE() << "a control sequence cut short";
            return at;
        }
        const char final = bytes[at];
        // A parameter left out or 0 takes the default: "ESC [ H" goes to row 0, column 0, and "ESC
        // [ 6;10 H" to row 5, column 9.
        const auto n = [&](std::size_t i, int otherwise) {
            return i < numbers.size() && numbers[i] != 0 ? numbers[i] : otherwise;
        };
        // Of the sequences with a private mark or an intermediate byte only the cursor's ?25 has
        // an effect; the others pass without a failure.
        if (!private_mark.empty() || !intermediate.empty()) {
            if (private_mark == "?" && numbers[0] == 25) cursor_shown_ = final == 'h';
            return at + 1;
        }
        switch (final) {
        case 'H':
            row_ = std::min(n(0, 1), rows_) - 1;
            column_ = std::min(n(1, 1), columns_) - 1;
            break;
        case 'G': column_ = std::min(n(0, 1), columns_) - 1; break;
        case 'C': column_ = std::min(column_ + n(0, 1), columns_ - 1); break;
        case 'D': column_ = std::max(column_ - n(0, 1), 0); break;
        case 'A': row_ = std::max(row_ - n(0, 1), 0); break;
        case 'B': row_ = std::min(row_ + n(0, 1), rows_ - 1); break;
        case 'm': rendition(numbers, given); break;
        case 'r':
            // "ESC [ 3;20 r" sets rows 2 to 19, and without numbers the region is the whole screen
            // again. The cursor goes to the top left either way.
            top_ = n(0, 1) - 1;
            bottom_ = n(1, rows_) - 1;
            row_ = 0;
            column_ = 0;
            break;
        case 'S': scroll_up(top_, bottom_, n(0, 1)); break;
        case 'T': scroll_down(top_, bottom_, n(0, 1)); break;
        case 'L':
            // Lines are inserted by scrolling only the part of the region from the cursor down;
            // outside the region no row moves.
            if (row_ >= top_ && row_ <= bottom_) scroll_down(row_, bottom_, n(0, 1));
            column_ = 0;
            break;
        case 'M':
            if (row_ >= top_ && row_ <= bottom_) scroll_up(row_, bottom_, n(0, 1));
            column_ = 0;
            break;
        case 'P':
            // Left to right, as the source cells lie to the right. With 8 columns, the cursor at 2
            // and a count of 2, cells 2 to 5 take 4 to 7, and 6 and 7 are erased.
            for (int column = column_; column < columns_; ++column) {
                cells_[index(row_, column)] = column + n(0, 1) < columns_ ? cells_[index(row_, column + n(0, 1))] : erased();
            }
            break;
        case '@':
            // Right to left here, so that a cell is copied before it is overwritten.
            for (int column = columns_ - 1; column >= column_; --column) {
                cells_[index(row_, column)] = column - n(0, 1) >= column_ ? cells_[index(row_, column - n(0, 1))] : erased();
            }
            break;
        case 'J':
            if (numbers[0] != 2) ADD_FAILURE() << "only the whole screen is cleared";
            for (auto& c : cells_) c = erased();
            break;
        default: ADD_FAILURE() << "unknown control sequence ending in " << final;
        }
        return at + 1;
    }

    void rendition(const std::vector<int>& numbers, bool given) {
        if (!given) {
            // A reset leaves the line-drawing set alone, as that is chosen by "ESC (" and not by a
            // rendition.
            pen_ = Pen{-1, -1, false, false, false, pen_.acs};
            return;
        }
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            const int p = numbers[i];
            if (p == 0) pen_ = Pen{-1, -1, false, false, false, pen_.acs};
            else if (p == 1) pen_.bold = true;
            else if (p == 4) pen_.underline = true;
            else if (p == 7) pen_.reverse = true;
            else if (p >= 30 && p <= 37) pen_.fg = p - 30;
            else if (p >= 40 && p <= 47) pen_.bg = p - 40;
            else if (p >= 90 && p <= 97) pen_.fg = p - 90 + 8;
            else if (p >= 100 && p <= 107) pen_.bg = p - 100 + 8;
            else if (p == 39) pen_.fg = -1;
            else if (p == 49) pen_.bg = -1;
            else if ((p == 38 || p == 48) && i + 2 < numbers.size() && numbers[i + 1] == 5) {
                (p == 38 ? pen_.fg : pen_.bg) = numbers[i + 2];
                // Passes over the 5 and the colour number; otherwise 38;5;4 would go on to take
                // the 4 as underline.
                i += 2;
            } else ADD_FAILURE() << "unknown rendition " << p;
        }
    }

    struct Saved {
        int row = 0, column = 0;
        Pen pen;
    };
    int rows_, columns_;
    bool bce_;
    std::vector<Cell> cells_;
    int row_ = 0, column_ = 0;
    bool wrap_ = false;
    bool cursor_shown_ = true;
    Pen pen_;
    Saved saved_;
    int top_ = 0, bottom_;
};

}  // namespace talvek::terminal::test
