#pragma once
// The texts of the help: the menu, its prompt, the fifteen pages and the footer under a page.
// All of them are packed text blocks (render them with render_packed).
#include <cstddef>
#include <cstdint>
#include <span>

namespace talvek::help {

inline constexpr int page_count = 15;

// The title, the two groups of entries naming the page keys, and the heading between them.
std::span<const std::uint8_t> menu();
// The prompt on row 3: in the normal colour when the menu is drawn, highlighted after a wrong key.
std::span<const std::uint8_t> menu_prompt(bool highlighted);
// Page 0 to 14: a title on row 1 and the text from row 3 down.
std::span<const std::uint8_t> page(int number);
// Row 23, under every page (and under the system information screen).
std::span<const std::uint8_t> page_footer();

}  // namespace talvek::help
