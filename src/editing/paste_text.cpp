/*
 * Turns raw pasted bytes into lines in a single pass, keeping a running 0-based column so that a
 * tab can be replaced by blanks.
 */
#include "editing/paste_text.hpp"

#include "text/tab_stops.hpp"
#include "text/text_bytes.hpp"

namespace talvek::editing {
namespace {

constexpr std::uint8_t first_character = 0x20;

}  // namespace

std::vector<PastedLine> paste_lines(std::span<const std::uint8_t> bytes, int first_column) {
    std::vector<PastedLine> lines(1);
    std::int64_t column = first_column;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const std::uint8_t byte = bytes[at];
        if (byte == carriage_return || byte == line_feed) {
            // Steps over the LF of a CR LF pair, so the pair ends one line, while LF CR ends two.
            if (byte == carriage_return && at + 1 < bytes.size() && bytes[at + 1] == line_feed) ++at;
            lines.emplace_back();
            column = 0;
        } else if (byte == tab) {
            // A tab at column 3 with its stop at 8 adds five blanks.
            const std::int64_t stop = next_tab_stop(column);
            lines.back().insert(lines.back().end(), static_cast<std::size_t>(stop - column), ' ');
            column = stop;
        } else if (byte >= first_character) {
            lines.back().push_back(byte);
            ++column;
        }
    }
    return lines;
}

}  // namespace talvek::editing
