#pragma once
// A plain reading of the loader's rules for a text without control bytes, to check the line
// builder against: Ctrl-Z, and the LF of a CR LF, skipped at a line's start; CR or LF ends a
// line; tabs to stops every 8 columns; trailing blanks dropped; columns past `max` cut and the
// cut lines counted in `truncated`.
#include <cstddef>
#include <string>
#include <vector>

namespace talvek::test {

inline std::vector<std::string> lines_by_the_rules(const std::string& bytes, std::size_t max, int& truncated) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t column = 0;
    bool at_line_start = true;
    bool after_cr = false;
    const auto end_line = [&] {
        if (column > max) ++truncated;
        if (line.size() > max) line.resize(max);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
        line.clear();
        column = 0;
        at_line_start = true;
    };
    for (const char c : bytes) {
        if (at_line_start && c == '\x1a') continue;
        if (at_line_start && c == '\n' && after_cr) {
            after_cr = false;
            continue;
        }
        at_line_start = false;
        if (c == '\r' || c == '\n') {
            end_line();
            after_cr = c == '\r';
        } else if (c == '\t') {
            const std::size_t stop = column + 8 - column % 8;
            line.append(stop - column, ' ');
            column = stop;
        } else {
            line.push_back(c);
            ++column;
        }
    }
    if (!at_line_start) end_line();
    return lines;
}

}  // namespace talvek::test
