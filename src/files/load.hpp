#pragma once
// Loading a file into the line store: the name in the file-name work area becomes a full path,
// the file is opened and its lines are stored.
// files/ loads, saves and prints files and offers the file list, through platform/'s services.
#include <cstdint>
#include <span>
#include <string_view>

#include "editor/load_state.hpp"

namespace talvek {

struct Editor;

// Puts a name as typed into the file-name work area; the name ends at its last non-blank character.
void set_name_to_load(Editor& editor, std::span<const std::uint8_t> name);
void set_name_to_load(Editor& editor, std::string_view name);

// The opening form (origin mark none) starts a new text for a missing file, keeps what fits of a
// file too big for the store and reads a file holding bytes 00h-08h as raw records. The
// inserting form (origin mark "inserted") appends the file's lines to the open text and fails at
// every problem; its caller rolls back to the snapshot taken here. Names that are empty, end in
// "\" or "." or hold a wildcard go through the file selection list first.
// The pending message may be set on success too; the path stays in the path buffer.
bool load_file(Editor& editor, LoadForm form = LoadForm::opening);

// The path of the file just loaded (or being chosen), without its zero byte.
std::string_view load_path(const Editor& editor);

}  // namespace talvek
