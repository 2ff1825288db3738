#pragma once
// Finding text and changing it: the find commands f, ff, fl (fi, ffi, fli ignoring case), F9 and
// Shift+F9 searching again, F10 changing the found text, and change all.
#include <cstdint>
#include <optional>
#include <span>

#include "commands/command_table.hpp"
#include "editor/search_state.hpp"
#include "text/stored_form.hpp"
#include "text/stored_scan.hpp"

namespace talvek {

struct Editor;

// A find command whose operands parsed: takes its strings into the search state, then either
// changes every occurrence at once (the change-all word: false, the command is complete) or
// prepares the search that the main loop runs (true).
bool take_find_command(Editor& editor, const CommandEntry& entry, const FindOperands& operands);

// Searches from the current line and the cursor's true column, forward or backward, wrapping
// around the ends of the text as the wrap states say. A find makes the found line current,
// puts the cursor on the found text and highlights it (FIND_HIGHLIGHT); otherwise the not-found
// message is shown and the cursor stays.
void find_forward(Editor& editor);
void find_backward(Editor& editor);
// The find of an accepted command code: backward for fl and fli, forward for every other code.
void find_for_command(Editor& editor, int code);
// F9 or Shift+F9 submitted a range command: the find moves the current line, and the marked
// range with it; the cursor stays in the command field.
void find_extending_range(Editor& editor, bool backward);

// F10 on a found text in the data area.
enum class FoundChange : std::uint8_t {
    not_available,  // raw view, no replacement string, or no found text at the cursor
    too_long,       // the line would grow past the maximum line length (highlight removed)
    kept_whole,     // the line was loaded longer than the longest line and cannot be changed
    changed,        // replaced (or equal strings left as they were): search on as F9 does
};
FoundChange change_found_text(Editor& editor);

// The find does not ignore case and the replacement equals the search string.
bool same_strings(const SearchState& search);

// --- the matching rules, on expanded text (column 1 is text[0]) ---

// The case-swapped form of a search string: A-Z and a-z exchanged, every other byte kept.
std::uint8_t swap_letter_case(std::uint8_t character);
// Whether the search string matches `text` starting at `column`, wholly within the text.
bool matches_at(std::span<const std::uint8_t> text, int column, const SearchState& search);
// The first occurrence starting at `from_column` or later.
std::optional<int> first_occurrence(std::span<const std::uint8_t> text, int from_column, const SearchState& search);
// The occurrence starting furthest right, at `latest_column` or before.
std::optional<int> last_occurrence(std::span<const std::uint8_t> text, int latest_column, const SearchState& search);
// The quick scan over lines' stored text for the search string (in both cases when the find
// ignores case): a line it passes over holds no occurrence. The characters it looks for are
// chosen by how often they occur in `sample` (the text blocks), or in English text.
StoredSearchScan quick_scan(const SearchState& search, const ReadOnlyTextBlocks* sample = nullptr);

// Change all on one line: every occurrence replaced from column 1, the scan going on after each
// replacement. A line that would grow past `longest` is left as it was (`too_long`).
struct LineSubstitution {
    int substitutions = 0;
    bool too_long = false;
    int length = 0;  // of the changed text in `out`
};
LineSubstitution substitute_line(std::span<const std::uint8_t> text, const SearchState& search, int longest,
                                 std::span<std::uint8_t> out);
// Room `out` needs for substitute_line on lines of at most `longest` characters.
constexpr int substitution_room(int longest) { return longest + longest_replacement + 1; }

}  // namespace talvek
