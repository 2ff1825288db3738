#pragma once
// The line builder: turns bytes (a file, or one line followed by CR LF) into stored lines.
#include <cstdint>
#include <functional>
#include <span>

#include "editor/load_state.hpp"
#include "platform/files.hpp"

namespace talvek {

struct Editor;

// Why the line builder stopped.
enum class BuildStop : std::uint8_t {
    complete,       // every byte was read and every line stored
    control_bytes,  // a byte 00h-08h in text: in the opening form the store is now in raw view
    table_full,     // the line table holds its 60,001 entries
    out_of_memory,  // no text block or table block could be had
    read_failed,    // the file could not be read to the size found when it was opened
};

// Stores the lines held in `bytes` as new lines at the end of the line table with the origin
// mark. The text form expands tabs to stops every 8 columns, cuts lines at the maximum line
// length (counting them in the truncated-lines count), drops trailing blanks and skips LF and
// Ctrl-Z at a line's start; in the store's raw view the bytes become 72-byte records.
// After a full read, or an early stop of the opening form, the lines stored are added to total
// lines; an early stop of the inserting form leaves total lines alone for the caller's roll-back.
// An early stop leaves its message pending (none for the switch to raw view).
BuildStop build_lines(Editor& editor, std::span<const std::uint8_t> bytes, std::uint8_t origin, LoadForm form);

// The same for bytes that come in pieces: `next_piece` gives each piece in turn, then an empty one.
using PieceSource = std::function<std::span<const std::uint8_t>()>;
BuildStop build_lines(Editor& editor, const PieceSource& next_piece, std::uint8_t origin, LoadForm form);

}  // namespace talvek
