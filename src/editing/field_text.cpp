/*
 * Changes a CommandField in place: its characters, the cursor, and `end`, the 0-based place just
 * after the text. Typing and left_trim adjust `end` themselves, while the blanking edits leave it
 * standing, so set_end_after_text is the step that draws it back to the last non-blank character.
 * Of these edits only backspace moves the cursor; after typing, the caller has to advance it.
 */
#include "editing/field_text.hpp"

#include <algorithm>

namespace talvek {

namespace field_text {

void set_end_after_text(CommandField& field) {
    // Clamped first, because the loop uses `end` as an index; a field of nothing but blanks ends
    // at 0.
    int end = std::clamp(field.end, 0, command_field_size);
    while (end > 0 && field.text[static_cast<std::size_t>(end - 1)] == ' ') --end;
    field.end = end;
}

bool type_character(CommandField& field, std::uint8_t character, bool insert) {
    const int p = field.cursor;
    // A cursor beyond the text turns the gap into blanks: with end 3 and cursor 6, places 3 to 5
    // are filled and end becomes 6.
    if (p > field.end) {
        std::fill(field.text.begin() + field.end, field.text.begin() + p, ' ');
        field.end = p;
    }
    if (insert) {
        if (field.end >= command_field_size) return false;
        std::copy_backward(field.text.begin() + p, field.text.begin() + field.end, field.text.begin() + field.end + 1);
        ++field.end;
    } else if (p == field.end) {
        // Overtyping lengthens the text only when the cursor stands right at its end.
        ++field.end;
    }
    field.text[static_cast<std::size_t>(p)] = character;
    return true;
}

bool backspace(CommandField& field) {
    if (field.cursor <= 0) return false;
    --field.cursor;
    field.text[static_cast<std::size_t>(field.cursor)] = ' ';
    return true;
}

bool delete_character(CommandField& field) {
    const int p = field.cursor;
    if (p >= field.end) return false;
    std::copy(field.text.begin() + p + 1, field.text.begin() + field.end, field.text.begin() + p);
    field.text[static_cast<std::size_t>(field.end - 1)] = ' ';
    return true;
}

bool erase_to_end(CommandField& field) {
    if (field.cursor >= field.end) return false;
    std::fill(field.text.begin() + field.cursor, field.text.end(), ' ');
    return true;
}

int home_position(const CommandField& field) {
    int p = 0;
    while (p < field.end && p < last_position && field.text[static_cast<std::size_t>(p)] == ' ') ++p;
    return p;
}

int end_position(const CommandField& field) { return field.end >= last_position ? field.end - 1 : field.end; }

// With "  ab" and end 4, first becomes 2, "ab" is copied to the front, places 2 and 3 are blanked
// and end becomes 2. An all-blank field ends at 0.
void left_trim(CommandField& field) {
    if (field.end == 0 || field.text[0] != ' ') return;
    int first = 0;
    while (first < field.end && field.text[static_cast<std::size_t>(first)] == ' ') ++first;
    std::copy(field.text.begin() + first, field.text.begin() + field.end, field.text.begin());
    std::fill(field.text.begin() + (field.end - first), field.text.begin() + field.end, ' ');
    field.end -= first;
}

}  // namespace field_text

}  // namespace talvek
