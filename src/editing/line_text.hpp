#pragma once
// Edits of the working copy that need nothing but the line itself: typing, blanking, closing up,
// erasing, and finding word starts. Columns are 1-based, as the user sees them.
#include <cstdint>
#include <optional>
#include <span>

#include "editor/working_copy.hpp"

namespace talvek::editing {

enum class TypeResult : std::uint8_t { unchanged, changed, line_full };

// Sets the text end just after the last non-blank character.
void trim_text_end(WorkingCopy& line);

// Types one character at `column` (insert or overtype). Typing past the end pads with blanks; a
// blank typed past the end, or a character overtyped by itself, changes nothing.
TypeResult put_character(WorkingCopy& line, int column, std::uint8_t character, bool insert, int max_length);

// Replaces the character at `column` with a blank when it lies inside the text.
bool blank_character(WorkingCopy& line, int column);
// Removes the character at `column`, closing up the rest; false at or after the text end.
bool delete_character(WorkingCopy& line, int column);
// Blanks everything from `column` on; false at or after the text end.
bool erase_from(WorkingCopy& line, int column);

// Column of the first non-blank character, 1 for an empty line.
int first_non_blank(const WorkingCopy& line);
// The start of the next word to the right of `column`, if there is one.
std::optional<int> next_word_start(const WorkingCopy& line, int column);
// The start of the word that `column` is in, or of the previous word when `column` is on the first
// character of a word or on blanks; none when only blanks lie to the left.
std::optional<int> word_start_left(const WorkingCopy& line, int column);
// The start of the line's last word; none for an empty line.
std::optional<int> last_word_start(const WorkingCopy& line);

// The tab stops used while lines are added: word starts of the lines above, nearest line first,
// each line further up adding only starts right of everything recorded so far.
class TabStopRecorder {
public:
    static constexpr int most_stops = 30;
    explicit TabStopRecorder(std::span<std::uint16_t> table);
    // Records the word starts of one line; false once the table is full.
    bool add_line(std::span<const std::uint8_t> characters);

private:
    std::span<std::uint16_t> table_;
    int count_ = 0;
    int last_ = 0;
};

}  // namespace talvek::editing
