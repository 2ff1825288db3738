#pragma once
// The edits of the command field on its text alone, without drawing.
#include <cstdint>

#include "editor/command_field.hpp"

namespace talvek {

// The same edits on the field's text alone, without drawing (positions are 0-based).
namespace field_text {
inline constexpr int last_position = command_field_size - 1;
void set_end_after_text(CommandField& field);
// False when insert mode finds the field full (nothing changes then).
bool type_character(CommandField& field, std::uint8_t character, bool insert);
bool backspace(CommandField& field);
bool delete_character(CommandField& field);
bool erase_to_end(CommandField& field);
int home_position(const CommandField& field);
int end_position(const CommandField& field);
void left_trim(CommandField& field);
}  // namespace field_text

}  // namespace talvek
