#pragma once
// The two byte formats of all fixed screen text, and their renderers into video memory.
#include <cstdint>
#include <span>

namespace talvek {

struct Editor;

// Draws every record of a screen template (ended by 9Ah), in record order.
void render_template(Editor& editor, std::span<const std::uint8_t> bytes);
// Draws every record of a packed text block (ended by 0), in record order.
void render_packed(Editor& editor, std::span<const std::uint8_t> bytes);

}  // namespace talvek
