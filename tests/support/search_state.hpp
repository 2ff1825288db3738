#pragma once
// A find's search state as the command parser would leave it, for tests of the matching rules.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "commands/find.hpp"

namespace talvek {

inline SearchState search_for(std::string_view text, bool ignore_case = false, std::string_view replacement = {}) {
    SearchState search;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        search.text[i] = c;
        search.swapped[i] = ignore_case ? swap_letter_case(c) : c;
    }
    search.length = static_cast<int>(text.size());
    search.ignores_case = ignore_case;
    std::copy(replacement.begin(), replacement.end(), search.replacement.begin());
    search.replacement_length = static_cast<int>(replacement.size());
    search.replacement_given = true;
    return search;
}

}  // namespace talvek
