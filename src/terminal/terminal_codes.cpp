#include "terminal/terminal_codes.hpp"

#include <array>

namespace talvek::terminal::codes {

bool understands_cursor_style(std::string_view term, bool has_style_capability) {
    if (has_style_capability) return true;
    constexpr std::array<std::string_view, 10> families = {"xterm", "tmux", "screen", "vte", "gnome", "konsole",
                                                           "rxvt", "alacritty", "foot", "kitty"};
    for (const auto family : families) {
        if (term.substr(0, family.size()) == family) return true;
    }
    return false;
}

}  // namespace talvek::terminal::codes
