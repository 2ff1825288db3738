/*
 * Draws one page of facts about the session over the editor screen and waits for a key.
 * show_system_information saves the screen, calls draw_page, reads the key and restores. draw_page
 * lays down the packed labels and the dotted leaders first and then writes the values through the
 * put_text and show_ helpers. It does not only read the editor: it also brings two of the file's
 * line counts up to date before showing them. The byte count, date and time functions know nothing
 * of the editor and build their texts in arrays of fixed size.
 */
#include "tools/system_info.hpp"

#include <algorithm>
#include <span>
#include <string>

#include "console/console.hpp"
#include "console/templates.hpp"
#include "editor/editor.hpp"
#include "files/source_text.hpp"
#include "tools/help.hpp"

namespace talvek {
namespace {

// Day names by the day of the week DOS gives (0 = Sunday), nine characters each; the trailing
// blanks are dropped when a name is shown.
constexpr std::array<std::string_view, 7> day_names = {
    "Sunday   ", "Monday   ", "Tuesday  ", "Wednesday", "Thursday ", "Friday   ", "Saterday ",
};
// The blank after each name separates it from the day number, so date_text adds none and must not
// trim these names as it trims the day names.
constexpr std::array<std::string_view, 12> month_names = {
    "Jan ", "Feb ", "Mar ", "Apr ", "May ", "Jun ", "Jul ", "Aug ", "Sep ", "Oct ", "Nov ", "Dec ",
};

constexpr int date_column = 11;
constexpr int time_column = 51;
// The rows and columns here must agree with those written as plain numbers in label_lines; moving
// a label means changing both.
constexpr int search_row = 9;
constexpr int replacement_row = 11;
constexpr int string_column = 43;
constexpr int longest_line_row = 13;
constexpr int count_column = 45;
constexpr int first_statistics_row = 16;
constexpr int first_memory_row = 5;
// The field of nine characters fills columns 43 to 51, which leaves one blank before the word
// "bytes" at column 53.
constexpr int byte_count_column = 43;
constexpr int form_row = 22;
constexpr int form_column = 45;

// The three memory labels are padded with a blank or dots to 17 characters, columns 5 to 21, so
// that they join the leaders that begin at column 22.
constexpr PackedLine label_lines[] = {
    {1, 27, true, "SYSTEM INFORMATION SCREEN"},
    {3, 5, true, "Date:"},
    {3, 45, true, "Time:"},
    {5, 5, false, "Memory available "},
    {6, 5, false, "Memory used ....."},
    {7, 5, false, "Memory unused ..."},
    {9, 5, false, "Search text"},
    {11, 5, false, "Replacement text"},
    {13, 5, false, "Longest line loaded"},
    {15, 5, false, "Line statistics of this file"},
    {16, 8, false, "Lines at load"},
    {17, 8, false, "Lines added"},
    {18, 8, false, "Lines changed"},
    {19, 8, false, "Lines deleted"},
    {20, 8, false, "Lines in the text"},
    {22, 5, false, "Form of the file"},
};
constexpr auto labels = pack_lines<packed_size(label_lines)>(label_lines);

// The dotted leaders and the unit of the memory rows.
constexpr auto leaders = [] {
    TemplateBuilder<128> b;
    // A leader of 21 dots from column 22 ends at column 42, just before the byte count field.
    for (int row = 5; row <= 7; ++row) {
        b.horizontal(row, 22, tpl::normal, 21, '.');
        b.text(row, 53, tpl::normal, "bytes");
    }
    b.horizontal(search_row, 21, tpl::normal, 22, '.');
    b.horizontal(replacement_row, 28, tpl::normal, 15, '.');
    b.horizontal(longest_line_row, 28, tpl::normal, 15, '.');
    for (int row = first_statistics_row; row <= 20; ++row) b.horizontal(row, 28, tpl::normal, 15, '.');
    b.horizontal(form_row, 22, tpl::normal, 21, '.');
    b.finish();
    return b;
}();

void put_text(Editor& editor, int row, int column, std::span<const std::uint8_t> text) {
    for (const std::uint8_t c : text) {
        if (column >= platform::screen_columns) return;  // a long string is cut at the right edge
        editor.machine.video.put(row, column++, c, editor.settings.normal_colour);
    }
}

void put_text(Editor& editor, int row, int column, std::string_view text) {
    put_text(editor, row, column,
             std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Two blanks and the string in single quotes, or "  None".
void show_string(Editor& editor, int row, bool exists, std::span<const std::uint8_t> text) {
    // Whether a string exists is told apart from its length: a replacement that was given but is
    // empty shows as two quotes, not as None.
    if (!exists) {
        put_text(editor, row, string_column, "  None");
        return;
    }
    put_text(editor, row, string_column, "  '");
    const int start = string_column + 3;
    put_text(editor, row, start, text);
    // When the text has already reached the right edge, this column lies beyond it and put_text
    // writes no closing quote.
    put_text(editor, row, start + static_cast<int>(text.size()), "'");
}

// Lines whose alteration mark says changed (alone or with moved); the line being edited counts
// too while its change is not yet stored.
std::uint16_t count_changed_lines(const Editor& editor) {
    const std::uint16_t total = editor.store.total_lines();
    std::uint16_t count = 0;
    // The counter is wider than the line numbers: with 65,535 lines a 16-bit counter would wrap to
    // 0 and the loop would not end.
    for (std::uint32_t line = 1; line <= total; ++line)
        if (editor.store.line_marks(static_cast<std::uint16_t>(line)).alteration & alteration_changed) ++count;
    const std::uint16_t current = editor.window.current_line;
    // The range test comes before line_marks is asked about the line, and a line already marked as
    // changed is not counted twice.
    if (editor.flags.has(Flag::LINE_CHANGED) && current >= 1 && current <= total &&
        (editor.store.line_marks(current).alteration & alteration_changed) == 0)
        ++count;
    return count;
}

// Paragraphs the line store holds: whole table blocks and text blocks, and of the newest text
// block only what is filled.
std::uint32_t memory_used(const Editor& editor) {
    const LineStore& store = editor.store;
    std::uint32_t used = static_cast<std::uint32_t>(store.table_blocks()) * store_limits::table_block_cost;
    // Without a text block there is no last one to leave out of the count. The fill offset is
    // rounded up to whole paragraphs of 16 bytes: 33 bytes give (33 + 15) / 16 = 3.
    if (store.text_blocks() > 0)
        used += static_cast<std::uint32_t>(store.text_blocks() - 1) * store_limits::text_block_cost + (store.fill_offset() + 15) / 16;
    return used;
}

void show_number(Editor& editor, int row, std::uint16_t value) {
    const auto field = number_field(value);
    put_text(editor, row, count_column, std::string_view(field.data(), field.size()));
}

void show_byte_count(Editor& editor, int row, std::uint32_t paragraphs) {
    const auto field = format_byte_count(paragraphs * 16);
    put_text(editor, row, byte_count_column, std::string_view(field.data(), field.size()));
}

// How the file's characters and line ends are written: its own form, or the form of new files.
std::string form_text(Editor& editor) {
    if (editor.store.raw_view()) return "bytes, raw view";
    const TextForm form = editor.source.active ? indexed_source(editor.source).form : new_file_form(editor.settings);
    std::string text = form.utf8 ? "UTF-8, " : "code page 437, ";
    for (const std::uint8_t b : form.line_end_bytes()) text += b == 0x0D ? "CR " : "LF ";
    // Each line end name brings a blank after it; the last one is dropped here, giving for example
    // "code page 437, CR LF".
    text.pop_back();
    return text;
}

void draw_page(Editor& editor) {
    show_help_page(editor, labels.span());
    render_template(editor, leaders.bytes());

    // The clock is read once, so that the date and the time belong to the same moment even around
    // midnight.
    const auto now = editor.machine.clock.now();
    const auto date = date_text(now);
    const auto time = time_text(now);
    put_text(editor, 3, date_column, date.view());
    put_text(editor, 3, time_column, time.view());

    const SearchState& search = editor.search;
    show_string(editor, search_row, search.length != 0, search.search_text());
    show_string(editor, replacement_row, search.replacement_given, search.replacement_text());

    show_number(editor, longest_line_row, static_cast<std::uint16_t>(editor.store.longest_line_length()));
    // This is a reference, so the fresh counts stay in the file's statistics after the page is
    // gone. They must be set before the array below copies them.
    FileStatistics& statistics = editor.file.statistics;
    statistics.lines_changed = count_changed_lines(editor);
    statistics.total = editor.store.total_lines();
    // The order must follow the labels on rows 16 to 20, since the index alone picks the row.
    const std::array<std::uint16_t, 5> counts = {statistics.lines_at_load, statistics.lines_added,
                                                 statistics.lines_changed, statistics.lines_deleted, statistics.total};
    for (std::size_t i = 0; i < counts.size(); ++i)
        show_number(editor, first_statistics_row + static_cast<int>(i), counts[i]);

    const std::uint32_t available = editor.env.memory_available;
    // These are paragraphs until show_byte_count multiplies by 16. Without the limit the unsigned
    // subtraction below could wrap: 1,000 available and 1,200 used show as 1,000 used and 0
    // unused.
    const std::uint32_t used = std::min(memory_used(editor), available);
    show_byte_count(editor, first_memory_row, available);
    show_byte_count(editor, first_memory_row + 1, used);
    show_byte_count(editor, first_memory_row + 2, available - used);
    put_text(editor, form_row, form_column, form_text(editor));
}

// Characters beyond the 24 of the array are dropped. A long date such as "Wednesday, Dec 22, 2026"
// takes 23.
void append(DateText& text, std::string_view part) {
    for (const char c : part)
        if (text.length < text.characters.size()) text.characters[text.length++] = c;
}

std::string_view trimmed(std::string_view name) { return name.substr(0, name.find_last_not_of(' ') + 1); }

}  // namespace

// Fills the field from its right end, least digit first. The widest value that fits is 9,999,999;
// of a larger one the leading characters are dropped by put.
ByteCountField format_byte_count(std::uint32_t value) {
    ByteCountField field;
    field.fill(' ');
    int at = static_cast<int>(field.size());
    auto put = [&](char c) {
        if (at > 0) field[static_cast<std::size_t>(--at)] = c;
    };
    if (value >= 65536) {
        // The low three digits are always written in full, since their zeros count: 70,005 leaves
        // a remainder of 5, written as 005, and the loop below adds the 70.
        std::uint32_t remainder = value % 1000;
        for (int i = 0; i < 3; ++i, remainder /= 10) put(static_cast<char>('0' + remainder % 10));
        put(',');
        value /= 1000;
    }
    // The comma is put only when a further digit follows, so 999 gets none, and the loop runs at
    // least once, so 0 shows as "0".
    for (int digits = 0;; ++digits) {
        if (digits != 0 && digits % 3 == 0) put(',');
        put(static_cast<char>('0' + value % 10));
        value /= 10;
        if (value == 0) break;
    }
    return field;
}

// The remainder and the clamp keep both table indexes in range whatever the clock gives: weekday 7
// reads as Sunday and month 13 as Dec.
DateText date_text(const platform::DateTime& now) {
    DateText text;
    append(text, trimmed(day_names[now.weekday % day_names.size()]));
    append(text, ", ");
    append(text, month_names[static_cast<std::size_t>(std::clamp<int>(now.month, 1, 12) - 1)]);
    append(text, number_text(now.day).view());
    append(text, ", ");
    append(text, number_text(now.year).view());
    return text;
}

// Hours 0 and 12 both show as 12: 0:05 gives "12:05 A.M." and 13:05 gives "1:05 P.M.".
DateText time_text(const platform::DateTime& now) {
    DateText text;
    const bool afternoon = now.hour >= 12;
    const int hour = afternoon ? now.hour - 12 : now.hour;
    append(text, number_text(static_cast<std::uint16_t>(hour == 0 ? 12 : hour)).view());
    append(text, ":");
    if (now.minute < 10) append(text, "0");
    append(text, number_text(now.minute).view());
    append(text, afternoon ? " P.M." : " A.M.");
    return text;
}

void show_system_information(Editor& editor) {
    // Declared first and so destroyed last, after the screen is back: flags changed while the page
    // is up do not outlast it.
    const KeptFlags kept(editor.flags);
    save_screen(editor);
    hide_cursor(editor);
    draw_page(editor);
    // The key only ends the wait; its value is dropped, so it does not act as a command.
    read_key(editor);
    restore_screen(editor);
}

}  // namespace talvek
