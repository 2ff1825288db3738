#pragma once
// Keeping and indexing the file as read (editor/source_text.hpp), and the form of new files.
#include <cstdint>

#include "editor/source_text.hpp"
#include "text/line_store.hpp"

namespace talvek {

struct SettingsRecord;
// The form the settings give new files (and files without a form of their own).
TextForm new_file_form(const SettingsRecord& settings);

// Whether line `line` (1-based) holds a line of the file that was longer than the longest line
// the store holds: it is written back whole, so nothing may store new text in it.
bool is_kept_whole(const SourceText& source, const LineStore& store, std::uint16_t line);

// Forgets the file as read (a new text, raw view).
void clear_source(SourceText& source);

// Indexing finds the spans of the first `lines` lines of source.bytes after its prefix exactly as the line
// builder splits them (a line ends at CR, LF or CR LF; Ctrl-Z and the LF of a CR LF are skipped
// at a line start), the lines longer than `max_line_length` columns (characters of UTF-8 when
// form.utf8 is set), and the file's form: its first line end (`fallback`'s when it has none),
// tabs when it holds one. The bytes after the last line close the file as they did.
// The file's first `lines` lines were loaded: they are indexed when first needed.
void keep_source_lines(SourceText& source, std::uint16_t lines, int max_line_length, const TextForm& fallback);
// The source with its spans, cut lines and form found (once).
const SourceText& indexed_source(SourceText& source);

}  // namespace talvek
