#pragma once
// The line builder: turns bytes (a file, or one line followed by CR LF) into stored lines.
#include <cstdint>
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
    not_utf8,       // read as UTF-8, a sequence that is not UTF-8 of a code page 437 character:
                    // the lines stored so far are left for the caller's roll-back, no message
};

// How the text form reads the bytes from 80h up.
enum class HighBytes : std::uint8_t {
    code_page,  // each byte is a code page 437 character
    utf8,       // each UTF-8 sequence is the code page 437 character it stands for
};

// Stores the lines held in `bytes` as new lines at the end of the line table with the origin
// mark. The text form expands tabs to stops every 8 columns, cuts lines at the maximum line
// length (counting them in the truncated-lines count), drops trailing blanks and skips LF and
// Ctrl-Z at a line's start; in the store's raw view the bytes become 72-byte records.
// After a full read, or an early stop of the opening form, the lines stored are added to total
// lines; an early stop of the inserting form leaves total lines alone for the caller's roll-back.
// An early stop leaves its message pending (none for the switch to raw view).
BuildStop build_lines(Editor& editor, std::span<const std::uint8_t> bytes, std::uint8_t origin, LoadForm form);

// The same with the bytes from 80h up read as asked; reading UTF-8, the result also tells whether
// the bytes read held a character from 80h up (a build that stopped early has not read them all).
struct TextBuild {
    BuildStop stop = BuildStop::complete;
    bool met_utf8_characters = false;
};
TextBuild build_lines(Editor& editor, std::span<const std::uint8_t> bytes, std::uint8_t origin, LoadForm form,
                      HighBytes high_bytes);

}  // namespace talvek
