#pragma once
// The quick scan of find and change all: whether a line's stored text can hold an occurrence of
// a search string, read straight from its text block sixteen bytes at a time instead of unit by
// unit. It reads the definitions and the byte classes of stored_form.hpp, as StoredTextReader
// does, and answers for the same text: false only where the text the reader yields holds no
// occurrence.
#include <cstddef>
#include <cstdint>
#include <span>

#include "text/line_store.hpp"
#include "text/stored_form.hpp"

namespace talvek {

class StoredSearchScan {
public:
    // A piece of the search string, in its two forms of the same length (a text character
    // matches position k when it equals either form's character k): every occurrence of the
    // string holds the piece, so a text without it holds none. The scan looks for the piece's
    // character at `sought`. It refers to the strings: they must outlive it.
    StoredSearchScan(std::span<const std::uint8_t> text, std::span<const std::uint8_t> other, std::size_t sought);

    // False only when the text stored from `offset` in `block` holds no occurrence of the piece. A text that
    // goes on through a continuation link may hold one (the part there is not scanned).
    bool may_hold(const ReadOnlyTextBlocks& blocks, std::uint8_t block, std::uint16_t offset) const;

    // The same for line `line` of the store in its normal (not raw) view.
    bool line_may_hold(const LineStore& store, const ReadOnlyTextBlocks& blocks, std::uint16_t line) const;

    // The first of lines `first` to `last` that may hold the piece; 0 when none does. Where lines
    // lie one after the other in a text block, the block is scanned in one sweep across their
    // ends, and only a line in which the sweep stops is scanned on its own.
    std::uint16_t first_line_that_may_hold(const LineStore& store, const ReadOnlyTextBlocks& blocks, std::uint16_t first,
                                           std::uint16_t last) const;

private:
    // The first byte from `at` on at which a scan of one line stops, or (`across_lines`) the
    // sweep over many.
    std::size_t next_stop(std::span<const std::uint8_t> bytes, std::size_t at, bool across_lines) const;
    // The first byte from `at` on at which the sweep across lines stops.
    std::size_t sweep_stop(std::span<const std::uint8_t> bytes, std::size_t at) const;
    // At a byte of the sought character: whether the whole piece stands there as it is.
    enum class Here { no, yes, cannot_tell };
    Here stands_at(std::span<const std::uint8_t> bytes, std::size_t line_start, std::size_t at) const;

    std::span<const std::uint8_t> text_;
    std::span<const std::uint8_t> other_;
    std::size_t sought_;
    // Every character of the piece stands for itself in stored text and none is a blank: an
    // occurrence is then the piece's bytes one after the other, and is checked there.
    bool as_stored_;
    // The stored byte every occurrence of the sought character leaves: itself, or the escape byte
    // for a character that needs one. A blank leaves itself or a run byte.
    std::uint8_t first_;
    std::uint8_t second_;
    bool runs_;
};

}  // namespace talvek
