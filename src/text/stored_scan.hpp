#pragma once
// The quick scan of find and change all: whether a line's stored text can hold a character,
// read straight from its text block sixteen bytes at a time instead of unit by unit. It reads
// the definitions of stored_form.hpp, like StoredTextReader, and answers for the same text:
// false only where the reader would yield no unit with the character.
#include <cstdint>

#include "text/stored_expand.hpp"

namespace talvek {

class StoredCharacterScan {
public:
    // Either of two characters (the same one twice for one).
    StoredCharacterScan(std::uint8_t character, std::uint8_t other);

    // False only when the text stored from `offset` in `block` holds neither character. A text
    // that goes on through a continuation link may hold one (the part there is not scanned).
    bool may_hold(const ReadOnlyTextBlocks& blocks, std::uint8_t block, std::uint16_t offset) const;

    // The same for line `line` of the store in its normal (not raw) view.
    bool line_may_hold(const LineStore& store, const ReadOnlyTextBlocks& blocks, std::uint16_t line) const;

private:
    // The stored byte every occurrence of the character leaves: itself, or the escape byte for
    // a character that needs one. A blank leaves itself or a run byte.
    std::uint8_t first_;
    std::uint8_t second_;
    bool blanks_;
};

}  // namespace talvek
