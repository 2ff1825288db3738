/*
 * Shows messages on row 24 from two sources: fixed texts packed into records at compile time and
 * indexed by `Message`, and texts composed at run time from words, names and counts. A compose
 * function fills one of four buffers and makes it the pending one; nothing appears until
 * show_message or show_pending_message draws it, which also ends the pending state. One composed
 * message can wait at a time, so a later compose call displaces an earlier one. The byte that ends
 * a composed text also decides whether the alarm sounds.
 */
#include "console/messages.hpp"

#include <algorithm>

#include "console/console.hpp"
#include "console/status_row.hpp"
#include "console/templates.hpp"
#include "editor/editor.hpp"

namespace talvek {
namespace {

// A message record: row 24, centred in the message area, in the highlight colour.
struct MessageRecord {
    // Room for the longest text: 2 position bytes, at most 38 codes and the closing 0 make 41.
    std::array<std::uint8_t, 44> bytes{};
    std::size_t size = 0;
};

constexpr int message_area_column = status_row::message.column;
constexpr int message_area_width = status_row::message.width;

// Runs at compile time only, so each throw stops the build and a bad text cannot reach the table.
consteval MessageRecord pack_message(std::string_view text) {
    // Centred, every record starts between columns 21 and 37 and ends by column 59.
    if (text.size() < 6 || text.size() > 38) throw "a message record holds 6 to 38 characters";
    // Centres by the characters shown, not by the packed size: the 12 of "Line is full" give (80 -
    // 12) / 2 = 34.
    const int column = (80 - static_cast<int>(text.size())) / 2;
    MessageRecord record{};
    const PackedLine line{24, column, true, text};
    const auto put = [&](std::uint8_t byte) {
        if (record.size >= record.bytes.size()) throw "message record too large";
        record.bytes[record.size++] = byte;
    };
    put(static_cast<std::uint8_t>(line.row));
    // Bit 7 of the column byte selects the highlight colour; columns up to 37 leave that bit free.
    put(static_cast<std::uint8_t>(line.column | 0x80));
    for (std::size_t at = 0; at < text.size();) {
        // Each pass stores one byte but moves on by code.length characters, so the record's size
        // can differ from the text's.
        const auto code = packing::next_code(text, at);
        if (!code.valid) throw "character that packed text cannot hold";
        put(code.byte);
        at += code.length;
    }
    put(0);
    return record;
}

// The message table in the order of `Message`: the error records, then the informational ones.
constexpr std::array<MessageRecord, message_count> message_table = {
    // error records
    pack_message("Line is full"),
    pack_message("Not valid in this context"),
    pack_message("Invalid file name"),
    pack_message("Path not found"),
    pack_message("File not found"),
    pack_message("File cannot be opened"),
    pack_message("File is empty"),
    pack_message("File holds control characters"),
    pack_message("Too many lines: part shown, rest kept"),
    pack_message("Out of memory: part shown, rest kept"),
    pack_message("Line limit reached: no more lines"),
    pack_message("Out of memory: no more lines"),
    pack_message("File could not be saved"),
    pack_message("Printer not responding"),
    pack_message("Printer error"),
    pack_message("Unexpected text after command"),
    pack_message("Unknown command"),
    pack_message("Raw view: file is read-only"),
    pack_message("No lines in the text"),
    pack_message("Invalid word in command"),
    pack_message("Command is incomplete"),
    pack_message("Cannot move lines into themselves"),
    pack_message("Cannot copy lines into themselves"),
    pack_message("Memory is full"),
    pack_message("Nothing to restore"),
    pack_message("Closing quote missing"),
    pack_message("Search text is empty"),
    pack_message("No search text given yet"),
    pack_message("Out of memory: command cancelled"),
    pack_message("Key has no function"),
    pack_message("Not available now"),
    pack_message("Not possible while adding lines"),
    pack_message("Line would be too long"),
    pack_message("No line above to join"),
    pack_message("Long line kept whole: cannot change"),
    pack_message("File changed on disk: F8 saves over it"),
    // informational records
    pack_message("Cannot move further right"),
    pack_message("Saving file..."),
    pack_message("File saved: F8 again to close"),
    pack_message("No changes to save: F8 to close"),
    pack_message("Printing..."),
    pack_message("Top of data"),
    pack_message("End of data"),
    pack_message("Unsaved changes: Shift+F10 quits"),
    pack_message("No file chosen"),
    pack_message("No files found"),
    pack_message("STARTING NEW FILE"),
    pack_message("Loading file..."),
    pack_message("File closed unchanged"),
    pack_message("File closed, changes dropped"),
    pack_message("Kept as bytes, shown in code page 437"),
};

// Row 24, column 20: a horizontal run of 40 blanks in the highlight colour.
constexpr std::array<std::uint8_t, 6> message_area_blank = {message_row, message_area_column, tpl::horizontal | tpl::highlight,
                                                            message_area_width, ' ', tpl::end};

// The end bytes of the composed buffers.
constexpr std::uint8_t end_with_alarm = 0;
constexpr std::uint8_t end_silent = 1;

// Values from 1 up select buffer value - 1, so `none` must never be used as an index. The rescue
// text shares `marks`, and the change-all result shares `count`.
enum Composed : int { none = 0, not_found = 1, truncated = 2, marks = 3, count = 4 };

// The result words, stored one after another; each is named by its offset and length.
constexpr std::string_view result_words = "Lines deletedLines restoredLines movedLines copiedLines insertedSubstitutions";
struct WordPlace {
    std::size_t offset, length;
};
// Each offset is the previous offset plus its length, as in 13 + 14 = 27, so changing one word
// moves all the places after it. The order must match ResultWord.
constexpr std::array<WordPlace, 6> result_word_places = {{{0, 13}, {13, 14}, {27, 11}, {38, 12}, {50, 14}, {64, 13}}};
static_assert(result_words.substr(64, 13) == "Substitutions" && result_words.size() == 77);

// Builds a composed message in its buffer, keeping room for the end byte.
class ComposedText {
public:
    explicit ComposedText(std::array<std::uint8_t, 48>& buffer) : buffer_(buffer) {}
    ComposedText& add(std::string_view text) {
        for (const char c : text) add_byte(static_cast<std::uint8_t>(c));
        return *this;
    }
    ComposedText& add(std::uint16_t number) { return add(number_text(number).view()); }
    ComposedText& add_byte(std::uint8_t byte) {
        // Characters past the limit are dropped silently. A full text of 39 is centred from column
        // 20 to 58, which stays inside the message area.
        if (length_ < max_composed_length) buffer_[length_++] = byte;
        return *this;
    }
    // Every composed text needs this call: the buffers are reused without clearing, so without an
    // end byte the display would run on into older text. The index is at most 39, within the 48
    // bytes.
    void end(std::uint8_t end_byte) { buffer_[length_] = end_byte; }

private:
    static constexpr std::size_t max_composed_length = 39;
    std::array<std::uint8_t, 48>& buffer_;
    std::size_t length_ = 0;
};

ComposedText start_composed(Editor& editor, Composed which) {
    // The message counts as pending from here on, before its text is written, so the caller must
    // finish it before anything is shown.
    editor.console.pending_composed = which;
    return ComposedText(editor.console.composed[static_cast<std::size_t>(which - 1)]);
}

// The composed message is written over the row's characters only: the cells keep their colours.
void show_composed(Editor& editor) {
    // Requires a pending message, since `none` would give index -1. Cells beside the text are not
    // touched; clear_message is what blanks them.
    const auto& buffer = editor.console.composed[static_cast<std::size_t>(editor.console.pending_composed - 1)];
    editor.console.pending_composed = none;
    // The first byte from 0 to 2 ends the text, so such values cannot be displayed as characters
    // here.
    const auto end = std::find_if(buffer.begin(), buffer.end(), [](std::uint8_t b) { return b <= 2; });
    const int length = static_cast<int>(end - buffer.begin());
    const int column = (platform::screen_columns - length) / 2;
    for (int i = 0; i < length; ++i) {
        editor.machine.video.put_character(message_row, column + i, buffer[static_cast<std::size_t>(i)]);
    }
    // A buffer without an end byte counts as an alarm message; testing that first keeps the end
    // iterator from being dereferenced.
    if (end == buffer.end() || *end == end_with_alarm) sound_alarm(editor);
}

}  // namespace

// The enumerator's value is the table index, so a new message needs its text at the same position
// in the table as in `Message`.
std::span<const std::uint8_t> message_record(Message message) {
    const auto& record = message_table[static_cast<std::size_t>(message)];
    return {record.bytes.data(), record.size};
}

// A composed message wins over `message`, which is then not drawn. Only the record branch resets
// the file state's pending message; the composed branch leaves it as it was.
void show_message(Editor& editor, Message message) {
    if (editor.console.pending_composed != none) {
        show_composed(editor);
    } else {
        render_packed(editor, message_record(message));
        editor.file.pending_message.reset();
        if (is_error_message(message)) sound_alarm(editor);
    }
    editor.flags.set(Flag::MESSAGE_SHOWN);
}

void show_pending_message(Editor& editor) {
    if (editor.console.pending_composed != none) show_composed(editor);
    editor.flags.set(Flag::MESSAGE_SHOWN);
}

// Goes past the composed mechanism: a composed message that is waiting stays pending and is drawn
// by a later call.
void show_message_with_alarm(Editor& editor, Message message) {
    render_packed(editor, message_record(message));
    sound_alarm(editor);
    editor.flags.set(Flag::MESSAGE_SHOWN);
}

// Leaves the pending composed message alone, so the area can be blanked between composing and
// showing.
void clear_message(Editor& editor) {
    render_template(editor, message_area_blank);
    editor.flags.clear(Flag::MESSAGE_SHOWN);
}

void compose_not_found_message(Editor& editor, std::span<const std::uint8_t> search_text) {
    auto text = start_composed(editor, not_found);
    text.add_byte('"');
    // 27 characters plus two quotes and the 10 of " not found" fill the limit of 39 exactly. An
    // empty search text leaves just the two quotes before the words.
    for (const auto byte : search_text.first(std::min<std::size_t>(search_text.size(), 27))) text.add_byte(byte);
    text.add_byte('"').add(" not found").end(end_with_alarm);
}

void compose_truncated_message(Editor& editor, std::uint16_t count) {
    // The words take 33 characters and the count at most 5, so the number is not cut.
    start_composed(editor, truncated).add("Lines kept whole, cannot change: ").add(count).end(end_with_alarm);
}

void compose_marks_message(Editor& editor, std::string_view change_words) {
    start_composed(editor, marks).add("Line ").add(change_words).end(end_silent);
}

void compose_rescue_message(Editor& editor, std::string_view rescue_name) {
    // The fixed words take 21 characters, which leaves 18 for the name; the rest of a longer name
    // is lost from its end.
    start_composed(editor, marks).add("Unsaved text kept in ").add(rescue_name).end(end_silent);
}

std::string_view result_word_text(ResultWord word) {
    const auto place = result_word_places[static_cast<std::size_t>(word)];
    return result_words.substr(place.offset, place.length);
}

void compose_count_message(Editor& editor, ResultWord word, std::uint16_t count) {
    auto text = start_composed(editor, Composed::count);
    text.add(result_word_text(word)).add(": ").add(count);
    // The truncated count is reported once and then zeroed, so the next count message does not
    // repeat it. The longest case, "Lines restored" with two 5-digit counts, takes 38 characters.
    if (editor.file.truncated_lines != 0) {
        text.add(" Truncated: ").add(editor.file.truncated_lines).end(end_with_alarm);
        editor.file.truncated_lines = 0;
    } else {
        text.end(end_silent);
    }
}

// Running out of memory takes precedence, and the number of lines too long is then left out. All
// the parts together could take 51 characters, more than the 39 that fit.
void compose_change_all_message(Editor& editor, std::uint16_t substitutions, std::uint16_t lines_too_long,
                                bool out_of_memory) {
    auto text = start_composed(editor, Composed::count);
    if (out_of_memory) text.add("Out of memory. ");
    text.add(result_word_text(ResultWord::substitutions)).add(": ").add(substitutions);
    if (out_of_memory) {
        text.end(end_with_alarm);
    } else if (lines_too_long != 0) {
        text.add(" Too long: ").add(lines_too_long).end(end_with_alarm);
    } else {
        text.end(end_silent);
    }
}

bool composed_message_pending(const Editor& editor) { return editor.console.pending_composed != none; }

}  // namespace talvek
