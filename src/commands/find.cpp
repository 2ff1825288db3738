#include "commands/find.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/command_row.hpp"
#include "console/current_line.hpp"
#include "console/display.hpp"
#include "console/messages.hpp"
#include "console/status_row.hpp"
#include "editing/line_editing.hpp"
#include "editing/movement.hpp"
#include "editor/editor.hpp"
#include "files/source_text.hpp"
#include "text/stored_substitution.hpp"

namespace talvek {
namespace {

// One line's characters, expanded from the store.
using LineText = std::array<std::uint8_t, longest_text_line>;

struct Found {
    std::uint16_t line = 0;
    int column = 0;
};

bool raw_view(const Editor& editor) { return editor.store.raw_view(); }

// The first index from `at` on holding `one` or `other` (the two cases of a letter, or the same
// character twice); the text's size when none does. Sixteen characters at a time where the
// processor compares them so.
std::size_t next_of_either(std::span<const std::uint8_t> text, std::size_t at, std::uint8_t one, std::uint8_t other) {
    const std::uint8_t* data = text.data();
    const std::size_t size = text.size();
#if defined(__SSE2__)
    const __m128i ones = _mm_set1_epi8(static_cast<char>(one));
    const __m128i others = _mm_set1_epi8(static_cast<char>(other));
    const auto found = [&](std::size_t from) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(sixteen, ones), _mm_cmpeq_epi8(sixteen, others))));
    };
    if (size >= 16) {
        for (; at + 16 <= size; at += 16) {
            if (const unsigned mask = found(at); mask != 0) return at + static_cast<std::size_t>(std::countr_zero(mask));
        }
        // The last sixteen, without the places already looked at.
        if (at < size) {
            const unsigned mask = found(size - 16) >> (16 - (size - at));
            return mask != 0 ? at + static_cast<std::size_t>(std::countr_zero(mask)) : size;
        }
        return size;
    }
#endif
    for (; at < size; ++at) {
        if (data[at] == one || data[at] == other) return at;
    }
    return size;
}

constexpr std::array<std::uint8_t, 16> sixteen_blanks = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                                         ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

}  // namespace
// In a namespace of its own, not the anonymous one: the profile-guided build (scripts/build-release)
// finds the record of StoredTextReader::walk's instance for a sink only when the sink's name is
// not local to this file.
namespace find_sink {

// Fills a line buffer from stored text in stretches (StoredTextReader::walk).
class LineTextSink {
public:
    explicit LineTextSink(LineText& buffer) : buffer_(buffer) {}
    // Most stretches and runs are a few characters: copied and filled inline, not by a call.
    void characters(const std::uint8_t* from, std::size_t count) {
        count = std::min(count, buffer_.size() - length_);
        copy_short(buffer_.data() + length_, from, count);
        length_ += count;
    }
    void character(std::uint8_t c) { buffer_[length_++] = c; }
    void blanks(int n) {
        const auto count = std::min(static_cast<std::size_t>(n), buffer_.size() - length_);
        std::uint8_t* const to = buffer_.data() + length_;
        if (count <= sixteen_blanks.size()) {
            copy_short(to, sixteen_blanks.data(), count);
        } else {
            std::fill_n(to, count, stored::blank);
        }
        length_ += count;
    }
    bool full() const { return length_ == buffer_.size(); }
    std::size_t length() const { return length_; }

private:
    LineText& buffer_;
    std::size_t length_ = 0;
};

}  // namespace find_sink
using find_sink::LineTextSink;
namespace {

// The line's characters as fetch_line gives them, read with the store's text blocks `blocks`.
std::span<const std::uint8_t> fetch(const Editor& editor, const ReadOnlyTextBlocks& blocks, std::uint16_t line,
                                    LineText& buffer) {
    if (raw_view(editor) || line == 0 || line > editor.store.entry_count()) {
        const int length = editor.store.fetch_line(line, buffer);
        return {buffer.data(), static_cast<std::size_t>(length)};
    }
    const LineEntry found = editor.store.entry(static_cast<std::uint16_t>(line - 1));
    LineTextSink sink(buffer);
    StoredTextReader(blocks, found.block, found.offset).walk(sink);
    return {buffer.data(), sink.length()};
}

std::span<const std::uint8_t> fetch(const Editor& editor, std::uint16_t line, LineText& buffer) {
    return fetch(editor, editor.store.readable_blocks(), line, buffer);
}

// Line `line` searched for the first occurrence from `from_column` on.
std::optional<int> search_line_forward(const Editor& editor, std::uint16_t line, int from_column) {
    LineText buffer;
    return first_occurrence(fetch(editor, line, buffer), from_column, editor.search);
}

// Lines searched from their first column: outside raw view they are scanned in their stored
// form first and expanded only where an occurrence may be.
class LinesFromFirstColumn {
public:
    explicit LinesFromFirstColumn(const Editor& editor)
        : editor_(editor), blocks_(editor.store.readable_blocks()), scan_(quick_scan(editor.search, &blocks_)),
          quick_(!raw_view(editor)) {}

    // The first of lines `first` to `last` worth expanding; 0 when none is.
    int next_worth_expanding(int first, int last) const {
        if (!quick_) return first <= last ? first : 0;
        if (first > last) return 0;
        return scan_.first_line_that_may_hold(editor_.store, blocks_, static_cast<std::uint16_t>(first),
                                              static_cast<std::uint16_t>(last));
    }

private:
    const Editor& editor_;
    ReadOnlyTextBlocks blocks_;
    StoredSearchScan scan_;
    bool quick_;
};

std::optional<int> search_line_backward(const Editor& editor, std::uint16_t line, int latest_column) {
    LineText buffer;
    return last_occurrence(fetch(editor, line, buffer), latest_column, editor.search);
}

std::optional<Found> forward_through(const Editor& editor, int first_line) {
    const int total = editor.store.total_lines();
    const LinesFromFirstColumn lines(editor);
    for (int line = std::max(first_line, 1); (line = lines.next_worth_expanding(line, total)) != 0; ++line) {
        if (auto column = search_line_forward(editor, static_cast<std::uint16_t>(line), 1))
            return Found{static_cast<std::uint16_t>(line), *column};
    }
    return std::nullopt;
}

std::optional<Found> backward_through(const Editor& editor, int first_line) {
    for (int line = std::min<int>(first_line, editor.store.total_lines()); line >= 1; --line) {
        if (auto column = search_line_backward(editor, static_cast<std::uint16_t>(line), longest_text_line))
            return Found{static_cast<std::uint16_t>(line), *column};
    }
    return std::nullopt;
}

bool at_or_after_stop(const Editor& editor, int line, int column) {
    const FileState& file = editor.file;
    return line > file.stop_line || (line == file.stop_line && column >= file.stop_column);
}

bool at_or_before_stop(const Editor& editor, int line, int column) {
    const FileState& file = editor.file;
    return line < file.stop_line || (line == file.stop_line && column <= file.stop_column);
}

// Running off the end of the text in one direction: the next search that way from the same
// place starts again at the far end; the other direction starts afresh.
std::optional<Found> ran_off(Wrap& this_way, Wrap& other_way) {
    this_way = Wrap::ran_off;
    other_way = Wrap::normal;
    return std::nullopt;
}

std::optional<Found> search_forward(Editor& editor) {
    SearchState& search = editor.search;
    const int line = editor.window.current_line;
    const int column = true_column(editor);
    auto from_first_line = [&]() -> std::optional<Found> {
        if (auto found = forward_through(editor, 1)) return found;
        return ran_off(search.forward, search.backward);
    };
    if (search.forward != Wrap::normal && at_or_after_stop(editor, line, column)) {
        search.forward = Wrap::from_far_end;
        return from_first_line();
    }
    if (line >= 1) {
        if (auto found = search_line_forward(editor, static_cast<std::uint16_t>(line), column + 1))
            return Found{static_cast<std::uint16_t>(line), *found};
    }
    if (auto found = forward_through(editor, line + 1)) return found;
    if (search.forward == Wrap::ran_off) {
        search.forward = Wrap::from_far_end;
        return from_first_line();
    }
    return ran_off(search.forward, search.backward);
}

std::optional<Found> search_backward(Editor& editor) {
    SearchState& search = editor.search;
    const int line = editor.window.current_line;
    const int column = true_column(editor);
    auto from_last_line = [&]() -> std::optional<Found> {
        if (auto found = backward_through(editor, editor.store.total_lines())) return found;
        return ran_off(search.backward, search.forward);
    };
    if (search.backward != Wrap::normal && at_or_before_stop(editor, line, column)) return from_last_line();
    if (line >= 1 && line <= editor.store.total_lines()) {
        if (auto found = search_line_backward(editor, static_cast<std::uint16_t>(line), column - 1))
            return Found{static_cast<std::uint16_t>(line), *found};
    }
    if (auto found = backward_through(editor, line - 1)) return found;
    if (search.backward == Wrap::ran_off) {
        search.backward = Wrap::from_far_end;
        return from_last_line();
    }
    return ran_off(search.backward, search.forward);
}

// The reminder that F10 can change the found text; the next key's acknowledge step blanks it.
void show_hint(Editor& editor) {
    draw_status_field(editor, status_row::hint, "F10");
}

// The found text's cells on the cursor row take the highlight colour; the acknowledge step of
// the next key gives them back their colour.
void highlight_found_text(Editor& editor, int column) {
    WindowState& window = editor.window;
    const int start = window.first_text_column + column - window.horizontal_offset - 1;
    const int window_end = window.first_text_column + window.window_width;
    const int cells = std::min(editor.search.length, std::min(window_end, platform::screen_columns) - start);
    if (cells <= 0) return;
    for (int i = 0; i < cells; ++i)
        editor.machine.video.put(window.cursor_row, start + i, editor.machine.video.character(window.cursor_row, start + i),
                                 editor.settings.highlight_colour);
    window.found = {true, window.cursor_row, start, cells};
}

void show_found(Editor& editor, Found found) {
    editor.file.stop_line = found.line;
    editor.file.stop_column = static_cast<std::uint16_t>(found.column);
    editor.search.forward = Wrap::normal;
    editor.search.backward = Wrap::normal;

    WindowState& window = editor.window;
    window.current_line = found.line;
    follow_marked_range(editor);
    show_line(editor);
    // The found text's last character stays within the window.
    const int last = found.column + editor.search.length - 1;
    const int offset = raw_view(editor) || last <= window.window_width ? 0 : last - window.window_width;
    set_horizontal_offset(editor, offset);
    window.cursor_column = found.column - window.horizontal_offset;
    show_position(editor);
    highlight_found_text(editor, found.column);
    editor.flags.set(Flag::FIND_HIGHLIGHT);

    const bool range_pending = editor.flags.has(Flag::RANGE_MARKING) || editor.flags.has(Flag::RANGE_TARGET);
    if (editor.search.replacement_given && !raw_view(editor) && !range_pending) show_hint(editor);
}

void show_not_found(Editor& editor) {
    fetch_current_line(editor);
    show_data_area(editor);
    compose_not_found_message(editor, editor.search.search_text());
    show_pending_message(editor);
    editor.flags.clear(Flag::FIND_HIGHLIGHT);
}

void find(Editor& editor, bool backward) {
    if (editor.search.length == 0) {
        show_message(editor, Message::no_search_string);
        return;
    }
    const auto found = backward ? search_backward(editor) : search_forward(editor);
    if (found)
        show_found(editor, *found);
    else
        show_not_found(editor);
}

void take_search_strings(SearchState& search, std::span<const std::uint8_t> field, const CommandEntry& entry,
                         const FindOperands& operands) {
    auto part = [&](StringOperand string, int longest) {
        return field.subspan(static_cast<std::size_t>(string.start),
                             static_cast<std::size_t>(std::min(string.length, longest)));
    };
    const auto text = part(operands.search, longest_search_string);
    std::copy(text.begin(), text.end(), search.text.begin());
    search.length = static_cast<int>(text.size());
    search.ignores_case = entry.ignores_case;
    for (int i = 0; i < search.length; ++i) {
        const std::uint8_t character = search.text[static_cast<std::size_t>(i)];
        search.swapped[static_cast<std::size_t>(i)] = entry.ignores_case ? swap_letter_case(character) : character;
    }
    search.replacement_given = operands.replacement_given;
    if (operands.replacement_given) {
        const auto replacement = part(operands.replacement, longest_replacement);
        std::copy(replacement.begin(), replacement.end(), search.replacement.begin());
        search.replacement_length = static_cast<int>(replacement.size());
    }
}

void keep_for_recall(Editor& editor) { editor.command.recall = editor.command.text; }

std::uint16_t add_counted(std::uint16_t count, int more) {
    return static_cast<std::uint16_t>(std::min(count + more, 0xFFFF));
}

// One line of change all: its text with every occurrence replaced, as characters or (where the
// line and the strings allow it) straight in its stored form.
struct ChangedLine {
    int substitutions = 0;
    bool too_long = false;
    bool stored_form = false;
    std::span<const std::uint8_t> text;
};

ChangedLine change_line(const Editor& editor, const ReadOnlyTextBlocks& blocks, std::uint16_t line,
                        StoredSubstitute& in_stored_form, std::span<std::uint8_t> characters,
                        std::span<std::uint8_t> stored) {
    const int longest = editor.file.max_line_length;
    if (in_stored_form.usable() && !raw_view(editor)) {
        const LineEntry entry = editor.store.entry(static_cast<std::uint16_t>(line - 1));
        if (entry.block != 0) {
            if (const auto result = in_stored_form.apply(blocks[entry.block], entry.offset, longest, stored))
                return {result->substitutions, result->columns > longest, true, stored.first(result->length)};
        }
    }
    LineText buffer;
    const LineSubstitution result = substitute_line(fetch(editor, blocks, line, buffer), editor.search, longest, characters);
    return {result.substitutions, result.too_long, false, characters.first(static_cast<std::size_t>(result.length))};
}

// Every occurrence in the whole text replaced, line by line. A line that the change would make
// longer than the maximum line length keeps its text and is reported; nothing is ever cut.
void change_all(Editor& editor) {
    const SearchState& search = editor.search;
    if (editor.store.memory_full() && search.replacement_length > search.length) {
        show_message(editor, Message::memory_full);
        return;
    }
    drop_marked_range(editor);
    const bool unchanged_text = same_strings(search);
    std::uint16_t substitutions = 0;
    std::uint16_t too_long = 0;
    bool stored = false;
    bool out_of_memory = false;
    std::array<std::uint8_t, substitution_room(longest_text_line)> changed;
    const int total = editor.store.total_lines();
    ReadOnlyTextBlocks blocks = editor.store.readable_blocks();
    int text_blocks = editor.store.text_blocks();
    const StoredSearchScan scan = quick_scan(search, &blocks);
    StoredSubstitute in_stored_form(std::span(search.text).first(static_cast<std::size_t>(search.length)),
                                    std::span(search.swapped).first(static_cast<std::size_t>(search.length)),
                                    search.replacement_text());
    std::array<std::uint8_t, longest_encoding> changed_stored;
    for (int line = 1; line <= total; ++line) {
        line = scan.first_line_that_may_hold(editor.store, blocks, static_cast<std::uint16_t>(line),
                                             static_cast<std::uint16_t>(total));
        if (line == 0) break;
        const auto number = static_cast<std::uint16_t>(line);
        const ChangedLine result = change_line(editor, blocks, number, in_stored_form, changed, changed_stored);
        if (result.substitutions == 0) continue;
        // A line kept whole is counted with the lines that would grow too long, and skipped.
        if (result.too_long || is_kept_whole(editor.source, editor.store, number)) {
            too_long = add_counted(too_long, 1);
            continue;
        }
        if (!unchanged_text) {
            const StoreFailure failure = result.stored_form ? editor.store.replace_line_encoded(number, result.text)
                                                            : editor.store.replace_line(number, result.text);
            if (failure != StoreFailure::none) {
                out_of_memory = true;
                break;
            }
            // Storing may have taken a new text block.
            if (editor.store.text_blocks() != text_blocks) {
                blocks = editor.store.readable_blocks();
                text_blocks = editor.store.text_blocks();
            }
            stored = true;
        }
        substitutions = add_counted(substitutions, result.substitutions);
    }
    if (stored) {
        mark_text_changed(editor);
        fetch_current_line(editor);
        show_data_area(editor);
    }
    keep_for_recall(editor);
    clear_command_field(editor);
    compose_change_all_message(editor, substitutions, too_long, out_of_memory);
    show_pending_message(editor);
}

// Where the cursor goes after a change that made the found text longer: `columns` to the right,
// the window scrolling sideways when the cursor would pass its right edge.
void move_cursor_right_by(Editor& editor, int columns) {
    WindowState& window = editor.window;
    const int target = true_column(editor) + columns;
    if (window.cursor_column + columns <= window.window_width) {
        window.cursor_column += columns;
        return;
    }
    set_horizontal_offset(editor, target - window.window_width);
    window.cursor_column = target - window.horizontal_offset;
}

}  // namespace

std::uint8_t swap_letter_case(std::uint8_t character) {
    if (character >= 'A' && character <= 'Z') return static_cast<std::uint8_t>(character + ('a' - 'A'));
    if (character >= 'a' && character <= 'z') return static_cast<std::uint8_t>(character - ('a' - 'A'));
    return character;
}

bool matches_at(std::span<const std::uint8_t> text, int column, const SearchState& search) {
    if (column < 1 || search.length == 0) return false;
    const auto start = static_cast<std::size_t>(column - 1);
    const auto length = static_cast<std::size_t>(search.length);
    if (start + length > text.size()) return false;
    for (std::size_t k = 0; k < length; ++k) {
        const std::uint8_t character = text[start + k];
        if (character != search.text[k] && character != search.swapped[k]) return false;
    }
    return true;
}

std::optional<int> first_occurrence(std::span<const std::uint8_t> text, int from_column, const SearchState& search) {
    const int last_start = static_cast<int>(text.size()) - search.length + 1;
    if (search.length == 0) return std::nullopt;
    const std::uint8_t first = search.text[0];
    const std::uint8_t other = search.swapped[0];
    const auto starts = text.first(static_cast<std::size_t>(std::max(last_start, 0)));
    for (int column = std::max(from_column, 1); column <= last_start; ++column) {
        column = 1 + static_cast<int>(next_of_either(starts, static_cast<std::size_t>(column - 1), first, other));
        if (column > last_start) break;
        if (matches_at(text, column, search)) return column;
    }
    return std::nullopt;
}

std::optional<int> last_occurrence(std::span<const std::uint8_t> text, int latest_column, const SearchState& search) {
    const int last_start = static_cast<int>(text.size()) - search.length + 1;
    for (int column = std::min(latest_column, last_start); column >= 1; --column) {
        if (matches_at(text, column, search)) return column;
    }
    return std::nullopt;
}

// Every occurrence holds every piece of the search string, so the scan may look for any one.
// Best is the longest stretch of characters stored as they are (no blank, nothing escaped): it
// is checked whole where it stands, so only lines that hold it are expanded. The scan looks for
// its least common character, so that it stops the fewest times: counted in a sample of the text
// when one is given, else as in English text; a blank is the worst (runs of them are everywhere
// in indented text); letters that ignore case count in both cases. A string without such a
// stretch is scanned for its least common character alone.
StoredSearchScan quick_scan(const SearchState& search, const ReadOnlyTextBlocks* sample) {
    std::array<int, 256> counts{};
    if (sample != nullptr) {
        constexpr std::size_t sample_bytes = 1024;
        for (const auto& block : *sample) {
            for (const std::uint8_t byte : block.first(std::min(block.size(), sample_bytes))) ++counts[byte];
        }
    }
    const auto commonness = [&counts](std::uint8_t c) {
        // Letters per thousand in English text, a to z.
        constexpr std::array<int, 26> letters = {80, 15, 28, 43, 120, 22, 20, 61, 73, 2, 8, 40, 24,
                                                 70, 75, 19, 1, 60, 63, 90, 28, 10, 24, 2, 20, 1};
        constexpr std::string_view program_marks = "();,.=_{}*\"'-+&|<>[]/#:0123456789";
        int guess = 2;
        if (c == ' ') guess = 1000;
        else if (c >= 'a' && c <= 'z') guess = letters[static_cast<std::size_t>(c - 'a')];
        else if (c >= 'A' && c <= 'Z') guess = letters[static_cast<std::size_t>(c - 'A')] / 4;
        else if (program_marks.find(static_cast<char>(c)) != std::string_view::npos) guess = 30;
        return counts[c] * 1000 + guess;
    };
    const auto stored_as_itself = [](std::uint8_t c) { return c != ' ' && !needs_escape(c); };
    const auto length = static_cast<std::size_t>(search.length);
    std::size_t piece = 0;
    std::size_t piece_length = 0;
    for (std::size_t start = 0; start < length;) {
        std::size_t end = start;
        while (end < length && stored_as_itself(search.text[end]) && stored_as_itself(search.swapped[end])) ++end;
        if (end - start > piece_length) {
            piece = start;
            piece_length = end - start;
        }
        start = end + 1;
    }
    const bool stretch = piece_length != 0;
    if (!stretch) piece_length = length;
    std::size_t best = 0;
    long best_commonness = 0;
    for (std::size_t k = 0; k < piece_length; ++k) {
        const std::uint8_t c = search.text[piece + k];
        const std::uint8_t other = search.swapped[piece + k];
        const long how_common = commonness(c) + (other != c ? commonness(other) : 0);
        if (k == 0 || how_common < best_commonness) {
            best = k;
            best_commonness = how_common;
        }
    }
    if (!stretch) {
        piece += best;
        piece_length = 1;
        best = 0;
    }
    return StoredSearchScan(std::span(search.text).subspan(piece, piece_length),
                            std::span(search.swapped).subspan(piece, piece_length), best);
}

LineSubstitution substitute_line(std::span<const std::uint8_t> text, const SearchState& search, int longest,
                                 std::span<std::uint8_t> out) {
    LineSubstitution result;
    const auto replacement = search.replacement_text();
    const int length = static_cast<int>(text.size());
    int column = 1;
    int written = 0;
    auto put = [&](std::span<const std::uint8_t> bytes) {
        copy_short(out.subspan(static_cast<std::size_t>(written), bytes.size()).data(), bytes.data(), bytes.size());
        written += static_cast<int>(bytes.size());
    };
    // The next occurrence at the column or after it.
    int next = first_occurrence(text, column, search).value_or(length + 1);
    while (column <= length) {
        // Written text only grows: past the longest line the change cannot be kept.
        if (written > longest) {
            result.too_long = true;
            return result;
        }
        if (next == column) {
            ++result.substitutions;
            put(replacement);
            column += search.length;
            next = first_occurrence(text, column, search).value_or(length + 1);
            continue;
        }
        // The characters up to the next occurrence as they are, in one piece, but no further
        // than one past the longest line.
        const int plain = std::min(next - column, longest + 1 - written);
        put(text.subspan(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(plain)));
        column += plain;
    }
    result.too_long = written > longest;
    result.length = written;
    return result;
}

bool same_strings(const SearchState& search) {
    return !search.ignores_case && search.replacement_length == search.length &&
           std::equal(search.text.begin(), search.text.begin() + search.length, search.replacement.begin());
}

bool take_find_command(Editor& editor, const CommandEntry& entry, const FindOperands& operands) {
    SearchState& search = editor.search;
    take_search_strings(search, editor.command.text, entry, operands);
    if (operands.change_all) {
        change_all(editor);
        return false;
    }
    search.forward = Wrap::normal;
    search.backward = Wrap::normal;
    if (entry.code == command_code::find_first) {
        search.forward = Wrap::from_far_end;
        editor.file.stop_line = 0;
        editor.file.stop_column = 0;
    } else if (entry.code == command_code::find_last) {
        search.backward = Wrap::from_far_end;
        editor.file.stop_line = static_cast<std::uint16_t>(editor.store.total_lines() + 1);
        editor.file.stop_column = static_cast<std::uint16_t>(editor.file.max_line_length);
    }
    keep_for_recall(editor);
    return true;
}

void find_forward(Editor& editor) { find(editor, false); }
void find_backward(Editor& editor) { find(editor, true); }

void find_for_command(Editor& editor, int code) { find(editor, code == command_code::find_last); }

void find_extending_range(Editor& editor, bool backward) {
    editor.flags.clear(Flag::FIND_HIGHLIGHT);
    find(editor, backward);
}

FoundChange change_found_text(Editor& editor) {
    const SearchState& search = editor.search;
    if (raw_view(editor) || !search.replacement_given || !editor.flags.has(Flag::FIND_HIGHLIGHT) ||
        !editor.flags.has(Flag::IN_DATA_AREA))
        return FoundChange::not_available;
    WorkingCopy& copy = editor.working;
    const int column = true_column(editor);
    const std::span<const std::uint8_t> line(copy.chars.data(), static_cast<std::size_t>(copy.text_end));
    if (!matches_at(line, column, search)) return FoundChange::not_available;
    if (is_kept_whole(editor.source, editor.store, editor.window.current_line)) return FoundChange::kept_whole;

    const int growth = search.replacement_length - search.length;
    if (copy.text_end + growth > editor.file.max_line_length) return FoundChange::too_long;
    if (growth == 0 && same_strings(search)) return FoundChange::changed;

    const auto at = copy.chars.begin() + (column - 1);
    const auto rest_begin = at + search.length;
    const auto text_end = copy.chars.begin() + copy.text_end;
    if (growth > 0) {
        std::copy_backward(rest_begin, text_end, text_end + growth);
    } else if (growth < 0) {
        std::copy(rest_begin, text_end, rest_begin + growth);
        std::fill(text_end + growth, text_end, ' ');
    }
    std::copy(search.replacement.begin(), search.replacement.begin() + search.replacement_length, at);
    copy.text_end += growth;
    mark_line_changed(editor);
    if (growth > 0) move_cursor_right_by(editor, growth);
    return FoundChange::changed;
}

}  // namespace talvek
