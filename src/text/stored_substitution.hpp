#pragma once
// Change all straight on a line's stored text. Where a search string and its replacement hold
// only characters stored as themselves (no blank, nothing escaped) and the line's text is stored
// exactly as the encoder writes its characters, replacing the occurrences' bytes in the stored
// form gives the very bytes that encoding the changed characters would: the blank runs and the
// escaped characters around them stay as they are. A line stored any other way (a filler, a
// link, blanks in more units than needed) is left to the long way: expand, replace, encode.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "text/stored_form.hpp"

namespace talvek {

// What change all makes of one line, as substitute_line counts it: every occurrence, except that
// for a text too wide (past the widest) only whether any occurrence starts at the widest or
// before it (0 if none does).
struct StoredSubstitution {
    int substitutions = 0;
    int columns = 0;          // of the changed text
    std::size_t length = 0;   // of its stored form in `out`; 0 when it would be too wide
};

class StoredSubstitute {
public:
    // The search string in its two forms (a character matches place k when it equals either
    // form's character k) and the replacement. They must outlive the substitute.
    StoredSubstitute(std::span<const std::uint8_t> text, std::span<const std::uint8_t> other,
                     std::span<const std::uint8_t> replacement);

    // Whether the strings allow it: all three stored as themselves, neither string empty.
    bool usable() const { return usable_; }

    // The text stored from `offset` of `bytes` (a text block), with every occurrence replaced
    // from the first column on, the scan going on after each replacement: the count, the width
    // and, unless it would be wider than `widest`, the changed stored form in `out` (which holds
    // longest_encoding bytes). Nothing when the text is not stored as the encoder writes it, runs
    // off the block or is wider than the longest line.
    std::optional<StoredSubstitution> apply(std::span<const std::uint8_t> bytes, std::size_t offset, int widest,
                                            std::span<std::uint8_t> out);

private:
    // Notes the occurrences in a stretch of characters stored as themselves, from `from` to
    // `to` of the text starting at `data` (of which `readable` bytes may be read); false when
    // there are more than a line can hold.
    bool note_occurrences(const std::uint8_t* data, std::size_t from, std::size_t to, std::size_t readable);

    std::span<const std::uint8_t> text_;
    std::span<const std::uint8_t> other_;
    std::span<const std::uint8_t> replacement_;
    bool usable_;
    // Where the occurrences of the text at hand start, from its offset.
    std::array<std::uint16_t, longest_text_line> found_{};
    std::size_t found_count_ = 0;
};

}  // namespace talvek
