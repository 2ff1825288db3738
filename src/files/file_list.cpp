// The file selection list: the entries of one directory matching the search pattern in the path
// buffer, sorted by name, in a box on rows 2 to 23 with a highlight bar.
#include "files/file_list.hpp"

#include <algorithm>
#include <optional>
#include <variant>
#include <vector>

#include "console/command_row.hpp"
#include "console/console.hpp"
#include "console/messages.hpp"
#include "console/templates.hpp"
#include "editor/editor.hpp"
#include "files/list_entries.hpp"
#include "files/path_builder.hpp"
#include "platform/scan_codes.hpp"

namespace talvek {
namespace {

constexpr int first_entry_row = 5;
constexpr int window_rows = 18;
constexpr int last_entry_row = first_entry_row + window_rows - 1;
constexpr int page_step = window_rows / 2;
// The box's columns, frame included.
constexpr int box_first_column = 1;
constexpr int box_last_column = 56;

// The attributes searched for: directories, and with hidden files shown also hidden, system
// and read-only entries. Plain files are always found.
constexpr std::uint8_t search_plain = platform::attribute::directory;
constexpr std::uint8_t search_with_hidden = platform::attribute::directory | platform::attribute::hidden |
                                            platform::attribute::system | platform::attribute::read_only;

constexpr auto list_screen = [] {
    TemplateBuilder<200> b;
    b.region(2, 0, tpl::scroll_up, tpl::normal, 80, 22, 0);
    b.text(2, 1, tpl::normal, "\xDA").then().run(tpl::horizontal, tpl::normal, 54, 0xC4).then();
    b.continue_text(tpl::normal, "\xBF");
    b.text(3, 1, tpl::normal, "\xB3 FILENAME   EXT         SIZE      DATE        TIME    \xB3");
    b.text(4, 1, tpl::normal, "\xC3").then().run(tpl::horizontal, tpl::normal, 54, 0xC4).then();
    b.continue_text(tpl::normal, "\xB4");
    b.vertical(5, 1, tpl::normal, window_rows, 0xB3);
    b.vertical(5, 56, tpl::normal, window_rows, 0xB3);
    b.text(23, 1, tpl::normal, "\xC0").then().run(tpl::horizontal, tpl::normal, 54, 0xC4).then();
    b.continue_text(tpl::normal, "\xD9");
    b.finish();
    return b;
}();

constexpr PackedLine key_help_lines[] = {
    {6, 62, true, "CHOOSE A FILE"},
    {8, 59, false, "Up, Down   move"},
    {9, 59, false, "PgUp, PgDn page"},
    {10, 59, false, "Enter      choose"},
    {11, 62, false, "the file or open"},
    {12, 62, false, "the directory"},
    {13, 59, false, "F4  root directory"},
    {14, 59, false, "F8  leave the list"},
    {15, 62, false, "without a choice"},
};
constexpr auto key_help = pack_lines<packed_size(key_help_lines)>(key_help_lines);

enum class ListKey : std::uint8_t { down, up, page_down, page_up, choose, root, leave, other };

struct KeyBinding {
    std::uint8_t scan;
    ListKey key;
};

// Keys without a character (function keys, cursor keys with character 00h or E0h).
constexpr std::array<KeyBinding, 6> extended_keys{{
    {platform::scan::down, ListKey::down},
    {platform::scan::up, ListKey::up},
    {platform::scan::pgdn, ListKey::page_down},
    {platform::scan::pgup, ListKey::page_up},
    {platform::scan::f4, ListKey::root},
    {platform::scan::f8, ListKey::leave},
}};

ListKey list_key(platform::KeyWord word) {
    const std::uint8_t character = platform::key_char(word);
    if (character == platform::key_character::enter) return ListKey::choose;
    if (character != 0 && character != 0xE0) return ListKey::other;
    for (const auto& binding : extended_keys) {
        if (binding.scan == platform::key_scan(word)) return binding.key;
    }
    return ListKey::other;
}

// The entries found and where the window stands.
struct List {
    std::vector<ListEntry> entries;
    std::vector<int> order;
    int first_shown = 0;                 // position in `order` of the entry on row 5
    int highlighted_row = first_entry_row;

    int count() const { return static_cast<int>(order.size()); }
    const ListEntry& at(int position) const {
        return entries[static_cast<std::size_t>(order[static_cast<std::size_t>(position)])];
    }
    const ListEntry& highlighted() const { return at(first_shown + highlighted_row - first_entry_row); }
};

// The path in the command field from the file-name position, blank-padded and cut at its end.
// The field's end is then after the path, however long the field was before: End and typing
// go on from there.
void show_search_path(Editor& editor) {
    const auto path = editor.load.path.text();
    auto& text = editor.command.text;
    const int from = std::clamp(editor.load.file_name_position, 0, command_field_size);
    for (int i = from; i < command_field_size; ++i) {
        const auto k = static_cast<std::size_t>(i - from);
        text[static_cast<std::size_t>(i)] = k < path.size() ? static_cast<std::uint8_t>(path[k]) : ' ';
    }
    editor.command.end = command_field_size;
    draw_command_field(editor);
}

// The directory search. Names beginning with "." (the directory itself and its parent) are
// not listed; neither is anything beyond the first 300 entries.
List search_directory(Editor& editor) {
    List list;
    auto& files = editor.machine.files;
    const std::uint8_t wanted = editor.settings.show_hidden_files != 0 ? search_with_hidden : search_plain;
    for (auto found = files.find_first(editor.load.path.text(), wanted);
         found && static_cast<int>(list.entries.size()) < max_list_entries; found = files.find_next()) {
        if (found->name.empty() || found->name.front() == '.') continue;
        list.entries.push_back(list_entry_of(*found));
    }
    list.order = sorted_order(list.entries);
    return list;
}

void draw_entry_rows(Editor& editor, const List& list) {
    auto& video = editor.machine.video;
    const bool mark_hidden = editor.settings.show_hidden_files != 0;
    for (int row = first_entry_row; row <= last_entry_row; ++row) {
        const int position = list.first_shown + row - first_entry_row;
        const std::uint8_t colour =
            row == list.highlighted_row ? editor.settings.highlight_colour : editor.settings.normal_colour;
        EntryRowText text{};
        text.fill(' ');
        if (position < list.count()) text = entry_row_text(list.at(position), mark_hidden);
        for (int i = 0; i < entry_row_width; ++i)
            video.put(row, entry_row_first_column + i, static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]),
                      position < list.count() ? colour : editor.settings.normal_colour);
    }
}

void scroll_down(Editor& editor, List& list, int step) {
    if (list.first_shown + window_rows >= list.count()) {
        show_message(editor, Message::end_of_data);
        return;
    }
    list.first_shown = std::min(list.first_shown + step, list.count() - window_rows);
    draw_entry_rows(editor, list);
}

void scroll_up(Editor& editor, List& list, int step) {
    if (list.first_shown == 0) {
        show_message(editor, Message::top_of_data);
        return;
    }
    list.first_shown = std::max(list.first_shown - step, 0);
    draw_entry_rows(editor, list);
}

void move_down(Editor& editor, List& list) {
    const bool row_follows = list.highlighted_row < last_entry_row &&
                             list.first_shown + list.highlighted_row + 1 - first_entry_row < list.count();
    if (!row_follows) return scroll_down(editor, list, 1);
    ++list.highlighted_row;
    draw_entry_rows(editor, list);
}

void move_up(Editor& editor, List& list) {
    if (list.highlighted_row == first_entry_row) return scroll_up(editor, list, 1);
    --list.highlighted_row;
    draw_entry_rows(editor, list);
}

enum class Choice : std::uint8_t { directory_entered, file_chosen, refused };

// Writes the entry's name at the path name position. A directory becomes the new search
// directory with the pattern "*.*"; a file completes the path. A path that would not fit the
// path buffer (or, for a file, the header and the save) is refused and the path stays as it was.
Choice choose_entry(Editor& editor, const ListEntry& entry) {
    PathBuffer& path = editor.load.path;
    const PathBuffer before = path;
    path.cut_at_name_position();
    bool fits = path.append(entry.base_name());
    if (!entry.extension_text().empty()) fits = fits && path.append(".") && path.append(entry.extension_text());
    if (entry.is_directory()) {
        fits = fits && path.append("\\");
        if (fits) path.name_position = path.length;
        fits = fits && path.append("*.*");
    } else {
        fits = fits && path.length <= max_file_path_length;
    }
    if (!fits) {
        path = before;
        show_message(editor, Message::name_rule);
        return Choice::refused;
    }
    return entry.is_directory() ? Choice::directory_entered : Choice::file_chosen;
}

void search_from_root(Editor& editor) {
    PathBuffer& path = editor.load.path;
    path = PathBuffer{};
    const char root[] = {startup_drive_letter(editor), ':', '\\'};
    path.append({root, 3});
    path.name_position = path.length;
    path.append("*.*");
}

// How one search of the list ended.
enum class Outcome : std::uint8_t { chosen, new_search, left, no_files };

// One key of the list; nothing while the list goes on with the same search.
std::optional<Outcome> choose_highlighted(Editor& editor, const List& list) {
    switch (choose_entry(editor, list.highlighted())) {
    case Choice::directory_entered: return Outcome::new_search;
    case Choice::file_chosen: return Outcome::chosen;
    case Choice::refused: break;
    }
    return std::nullopt;
}

// A click on an entry's row (inside the box) moves the bar there; a double click chooses it.
std::optional<Outcome> handle_mouse(Editor& editor, List& list, const platform::MouseEvent& mouse) {
    if (mouse.action != platform::MouseAction::press) return std::nullopt;
    if (mouse.row < first_entry_row || mouse.row > last_entry_row) return std::nullopt;
    if (mouse.column < box_first_column || mouse.column > box_last_column) return std::nullopt;
    if (list.first_shown + mouse.row - first_entry_row >= list.count()) return std::nullopt;
    if (list.highlighted_row != mouse.row) {
        list.highlighted_row = mouse.row;
        draw_entry_rows(editor, list);
    }
    if (mouse.clicks >= 2) return choose_highlighted(editor, list);
    return std::nullopt;
}

std::optional<Outcome> handle_key(Editor& editor, List& list, platform::KeyWord word) {
    switch (list_key(word)) {
    case ListKey::down: move_down(editor, list); break;
    case ListKey::up: move_up(editor, list); break;
    case ListKey::page_down: scroll_down(editor, list, page_step); break;
    case ListKey::page_up: scroll_up(editor, list, page_step); break;
    case ListKey::choose: return choose_highlighted(editor, list);
    case ListKey::root:
        search_from_root(editor);
        return Outcome::new_search;
    case ListKey::leave: return Outcome::left;
    case ListKey::other: break;
    }
    return std::nullopt;
}

Outcome run_search(Editor& editor) {
    hide_cursor(editor);
    show_search_path(editor);
    List list = search_directory(editor);
    if (list.count() == 0) return Outcome::no_files;
    render_template(editor, list_screen.bytes());
    render_packed(editor, key_help.span());
    draw_entry_rows(editor, list);
    for (;;) {
        // A paste means nothing here; the mouse only while the setting leaves it on.
        const platform::InputEvent input = read_input(editor);
        if (std::holds_alternative<platform::PastedText>(input)) continue;
        const auto* mouse = std::get_if<platform::MouseEvent>(&input);
        if (mouse != nullptr && editor.settings.mouse_off != 0) continue;
        if (mouse == nullptr && editor.flags.has(Flag::MESSAGE_SHOWN)) clear_message(editor);
        const auto outcome = mouse != nullptr ? handle_mouse(editor, list, *mouse)
                                              : handle_key(editor, list, std::get<platform::KeyWord>(input));
        if (outcome) return *outcome;
    }
}

// Leaving without a file: the directory part stays in the path and in the command field, so
// that at the file prompt the user can edit it.
bool fail_with(Editor& editor, Message message) {
    editor.load.path.cut_at_name_position();
    show_search_path(editor);
    editor.file.pending_message = message;
    return false;
}

}  // namespace

bool choose_file(Editor& editor) {
    Outcome outcome = Outcome::new_search;
    {
        const KeptFlags kept(editor.flags);
        while (outcome == Outcome::new_search) outcome = run_search(editor);
    }
    switch (outcome) {
    case Outcome::chosen:
        show_search_path(editor);
        return true;
    case Outcome::left: return fail_with(editor, Message::list_left);
    case Outcome::no_files:
    case Outcome::new_search: break;
    }
    return fail_with(editor, Message::no_files);
}

}  // namespace talvek
