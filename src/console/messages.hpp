#pragma once
// The message row: the table of message records, the four composed messages, and blanking.
#include <cstdint>
#include <span>
#include <string_view>

#include "editor/message.hpp"

namespace talvek {

struct Editor;

// The packed bytes of a message record (one record on row 24 in the highlight colour).
std::span<const std::uint8_t> message_record(Message message);

// Shows a message: the pending composed message if there is one (which `message` then does not
// replace), else the record. Error records and composed messages ended for the alarm sound it.
// Sets MESSAGE_SHOWN and sets the pending message of the file state to none.
void show_message(Editor& editor, Message message);
// Shows the pending composed message; does nothing but set MESSAGE_SHOWN when none is pending.
void show_pending_message(Editor& editor);
// Renders the record and sounds the alarm whatever its group.
void show_message_with_alarm(Editor& editor, Message message);
// Blanks columns 20 to 59 of row 24 and clears MESSAGE_SHOWN.
void clear_message(Editor& editor);

// The composed messages, built at run time; each becomes the pending one (it is not shown).
// 1: a double quote, the search text cut to 27 characters, a double quote, " not found" (alarm).
void compose_not_found_message(Editor& editor, std::span<const std::uint8_t> search_text);
// 2: "Lines kept whole, cannot change: " and the count (alarm): lines longer than the longest
// line were loaded cut, and are written back whole.
void compose_truncated_message(Editor& editor, std::uint16_t count);
// 3: "Line " followed by the change words of the line (no alarm).
void compose_marks_message(Editor& editor, std::string_view change_words);

// 3: "Unsaved text kept in " and the name of a rescue file, cut to fit (no alarm).
void compose_rescue_message(Editor& editor, std::string_view rescue_name);

// The result words of the count message, in their stored order.
enum class ResultWord : std::uint8_t {
    lines_deleted,
    lines_restored,
    lines_moved,
    lines_copied,
    lines_inserted,
    substitutions,
};
std::string_view result_word_text(ResultWord word);
// 4: the result word, ": " and the count; when the loader's truncated-lines count is not 0,
// " Truncated: " and that count follow (with the alarm) and the truncated count goes back to 0.
void compose_count_message(Editor& editor, ResultWord word, std::uint16_t count);

// 4, the result of change all: "Substitutions: " and the count. When lines were left as they
// were because the change would make them too long, " Too long: " and their number follow (with
// the alarm); when memory ran out on the way, "Out of memory. " comes first (with the alarm).
void compose_change_all_message(Editor& editor, std::uint16_t substitutions, std::uint16_t lines_too_long,
                                bool out_of_memory);
// Whether a composed message waits to be shown, and its text (for tests and tools).
bool composed_message_pending(const Editor& editor);

}  // namespace talvek
