/*
 * Runs the settings menu and, beneath it, the entry of a profile name and the screen where values
 * are changed. Each choice starts by reading the file into the settings image, whose byte 0 is the
 * current slot and byte 1 the number of profiles. Changed values go straight into the editor's
 * record; write_settings then puts them into the current slot and saves the image, while ESC
 * brings back a copy taken beforehand. The menu object also remembers what is on the screen: a
 * message waiting to be cleared and the row that bears the marker.
 */
#include "settings/settings_screen.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "console/console.hpp"
#include "console/display.hpp"
#include "console/messages.hpp"
#include "console/templates.hpp"
#include "editor/editor.hpp"
#include "platform/scan_codes.hpp"
#include "settings/settings_file.hpp"
#include "settings/settings_record.hpp"

namespace talvek {
namespace {

namespace scan = platform::scan;

using platform::KeyWord;


constexpr int name_length = 10;
constexpr int name_row = 12;
// Leaves one blank after "Profile:", which covers columns 25 to 32.
constexpr int name_column = 34;
// Leaves one blank after "Current profile:", which covers columns 24 to 39.
constexpr int profile_name_column = 41;
// Clear of the longest labels, whose 28 characters run from column 5 to 32.
constexpr int value_column = 37;
constexpr int prompt_row = 22;
constexpr std::uint16_t alarm_step = 10;
constexpr std::uint16_t alarm_limit = 990;

// Rows 0, 1 and 24 as bars in the highlight colour, rows 2 to 23 cleared.
constexpr auto frame = [] {
    TemplateBuilder<24> b;
    b.horizontal(1, 0, tpl::highlight, 80, ' ');
    b.horizontal(24, 0, tpl::highlight, 80, ' ');
    b.horizontal(0, 0, tpl::highlight, 80, ' ');
    b.region(2, 0, tpl::scroll_up, tpl::normal, 80, 22, 0);
    b.finish();
    return b;
}();

constexpr PackedLine title_line[] = {{0, 27, true, "TALVEK SETTINGS PROFILES"}};
// The packed size is a template argument, so the lines need a constexpr array of their own that
// can be measured before it is packed.
constexpr auto title = pack_lines<packed_size(title_line)>(title_line);

constexpr PackedLine menu_lines[] = {
    {1, 24, true, "Current profile:"},
    {4, 22, false, "1  Define a new profile"},
    {6, 22, false, "2  Choose a defined profile"},
    {8, 22, false, "3  Change the settings of the profile"},
    {22, 18, true, "Press 1, 2 or 3, or ESC to go back"},
};
constexpr auto menu_text = pack_lines<packed_size(menu_lines)>(menu_lines);

constexpr PackedLine name_entry_lines[] = {
    {12, 25, false, "Profile:"},
    {22, 16, true, "Type up to 10 letters or digits and Enter, or ESC"},
};
constexpr auto name_entry_text = pack_lines<packed_size(name_entry_lines)>(name_entry_lines);

// Each label is the setting's name, as the help pages and the manual page call it; after a
// comma comes what the row changes or counts.
constexpr PackedLine label_lines[] = {
    {3, 5, false, "Normal colour, background"},
    {4, 5, false, "Normal colour, foreground"},
    {5, 5, false, "Highlight colour, background"},
    {6, 5, false, "Highlight colour, foreground"},
    {7, 5, false, "Border colour"},
    {8, 5, false, "Alarm length"},
    {9, 5, false, "Alarm pitch"},
    {10, 5, false, "Page amount, lines"},
    {11, 5, false, "Keyboard rate, keys a second"},
    {12, 5, false, "Keep keyboard rate"},
    {13, 5, false, "Hide line numbers"},
    {14, 5, false, "Show hidden files"},
    {15, 5, false, "Replace blanks with tabs"},
    {16, 5, false, "Make backup"},
    {17, 5, false, "Print heading"},
    {18, 5, false, "Print line numbers"},
    {19, 5, false, "Lines per page"},
    {20, 5, false, "Use the mouse"},
    {21, 5, false, "New files in DOS form"},
};
// The row numbers 3 to 21 tie three places together: these labels, the cases of change_value and
// the rows written by draw_values. A setting that moves here has to move in the other two as well.
constexpr auto labels = pack_lines<packed_size(label_lines)>(label_lines);

// The arrows 19h and 18h cannot stand in packed text (bytes below 19h start a record), so the
// help line is a template.
constexpr auto help_line = [] {
    TemplateBuilder<64> b;
    // The comma after each arrow also ends its hex escape. Without it "\x1B" followed by "F1"
    // would be read as one longer escape.
    b.text(prompt_row, 18, tpl::highlight, "Press \x19,\x18,\x1A,\x1B,F1 to SAVE, or ESC (no save)");
    b.finish();
    return b;
}();

constexpr auto blank_prompt_row = [] {
    TemplateBuilder<8> b;
    b.horizontal(prompt_row, 0, tpl::normal, 80, ' ');
    b.finish();
    return b;
}();

// The messages of the menu and the settings screen, each on row 24 in the highlight colour.
constexpr PackedLine bad_choice_line[] = {{24, 31, true, "Not a choice here"}};
constexpr PackedLine bad_character_line[] = {{24, 25, true, "Only letters and digits in a name"}};
constexpr PackedLine no_profile_line[] = {{24, 21, true, "Define a profile first (choice 1)"}};
constexpr PackedLine table_full_line[] = {{24, 28, true, "All 30 profiles are in use"}};
constexpr PackedLine name_lead_in_line[] = {{24, 21, true, "Profile "}};
constexpr auto bad_choice = pack_lines<packed_size(bad_choice_line)>(bad_choice_line);
constexpr auto bad_character = pack_lines<packed_size(bad_character_line)>(bad_character_line);
constexpr auto no_profile = pack_lines<packed_size(no_profile_line)>(no_profile_line);
constexpr auto table_full = pack_lines<packed_size(table_full_line)>(table_full_line);
constexpr auto name_lead_in = pack_lines<packed_size(name_lead_in_line)>(name_lead_in_line);
// The lead-in starts at column 21 and is 8 characters long with its blank, so the opening quote
// goes to column 29.
constexpr int name_message_column = 21 + 8;

// Keys a second by keyboard rate choice; a choice beyond the table is set as choice 0.
constexpr std::array<std::string_view, 9> rate_texts = {"30", "4 ", "6 ", "8 ", "10", "12", "16", "20", "24"};

using ProfileName = std::array<std::uint8_t, name_length>;
// What the typed name is for: define refuses a name that exists, choose one that does not.
enum class NameUse : std::uint8_t { define, choose };

class SettingsMenu {
public:
    explicit SettingsMenu(Editor& editor) : editor_(editor) {}

    void run() {
        draw_menu();
        for (;;) {
            const KeyWord key = next_key();
            // Tested before the file is read, so leaving the menu does not touch the record or the
            // image.
            if (platform::key_char(key) == platform::key_character::esc) return;
            // Every other key rereads the file, so the choices below work on what is stored now.
            // With a valid file and a current profile this also replaces the editor's record by
            // that profile.
            read_settings(editor_);
            switch (platform::key_char(key)) {
                case '1': enter_name(NameUse::define); break;
                case '2':
                    if (profile_count() == 0)
                        show(no_profile.span());
                    else
                        enter_name(NameUse::choose);
                    break;
                case '3':
                    if (editor_.settings_image[0] == 0)
                        show(no_profile.span());
                    else
                        change_settings();
                    break;
                default: show(bad_choice.span()); continue;
            }
            // Drawing the menu would paint over row 24, so it waits while a message stands there.
            // The next key clears the message.
            if (!message_shown_) draw_menu();
        }
    }

private:
    // --- keys and messages ---

    // The next key; a message of this menu on the row is blanked before the key acts.
    KeyWord next_key() {
        const KeyWord key = read_key(editor_);
        if (message_shown_) {
            clear_message(editor_);
            message_shown_ = false;
        }
        return key;
    }

    void show(std::span<const std::uint8_t> record) {
        render_packed(editor_, record);
        sound_alarm(editor_);
        message_shown_ = true;
    }

    // A lead-in, then the name in double quotes and what is wrong with it.
    void show_name_message(const ProfileName& name, std::string_view what) {
        render_packed(editor_, name_lead_in.span());
        int column = name_message_column;
        auto put = [&](std::uint8_t c) { editor_.machine.video.put(message_row, column++, c, editor_.settings.highlight_colour); };
        put('"');
        // The name is padded to 10 characters; without the trim the closing quote, which is the
        // first character of `what`, would stand away from a short name. At full length the
        // message ends at column 56.
        const auto typed = std::span<const std::uint8_t>(name).first(trimmed_length(name));
        for (const std::uint8_t c : typed) put(c);
        for (const char c : what) put(static_cast<std::uint8_t>(c));
        sound_alarm(editor_);
        message_shown_ = true;
    }

    // --- the menu ---

    void draw_menu() {
        render_template(editor_, frame.bytes());
        render_packed(editor_, title.span());
        render_packed(editor_, menu_text.span());
        const auto& name = editor_.settings.profile_name;
        const auto length = trimmed_length(name);
        for (std::size_t i = 0; i < length; ++i)
            editor_.machine.video.put(1, profile_name_column + static_cast<int>(i), static_cast<std::uint8_t>(name[i]),
                                      editor_.settings.highlight_colour);
        hide_cursor(editor_);
    }

    template <typename Name>
    static std::size_t trimmed_length(const Name& name) {
        // Only blanks at the end are dropped, and a name of nothing but blanks gives 0. A
        // template, because the typed name and the record's name are different types.
        std::size_t length = name.size();
        while (length > 0 && name[length - 1] == ' ') --length;
        return length;
    }

    std::size_t profile_count() const {
        // The count comes from the file, so it is held to the number of slots; a larger one would
        // send find_profile past the last slot.
        return std::min<std::size_t>(editor_.settings_image[1], profile_slots);
    }

    // --- name entry ---

    void enter_name(NameUse use) {
        render_template(editor_, blank_prompt_row.bytes());
        render_packed(editor_, name_entry_text.span());
        ProfileName name;
        int typed = 0;
        auto restart = [&] {
            name.fill(' ');
            typed = 0;
            draw_name(name, typed);
        };
        restart();
        // At the top of this loop `typed` is 0 to 9, because the tenth character is processed at
        // once and then either leaves or restarts. That keeps the index into `name` in range.
        for (;;) {
            const KeyWord key = next_key();
            const std::uint8_t c = platform::key_char(key);
            if (c == platform::key_character::esc) return;
            if (c == platform::key_character::backspace) {
                if (typed > 0) name[static_cast<std::size_t>(--typed)] = ' ';
                draw_name(name, typed);
                continue;
            }
            if (c == platform::key_character::enter) {
                // Enter on an empty field goes back to the menu, as ESC does, so a blank name is
                // never stored.
                if (typed == 0) return;
                if (process_name(use, name)) return;
                restart();
                continue;
            }
            // Letters are kept as capitals, so "abc" finds the profile defined as "ABC".
            const std::uint8_t upper = (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
            if (!((upper >= '0' && upper <= '9') || (upper >= 'A' && upper <= 'Z'))) {
                show(bad_character.span());
                continue;
            }
            name[static_cast<std::size_t>(typed++)] = upper;
            draw_name(name, typed);
            // A full name is taken without waiting for Enter.
            if (typed == name_length) {
                if (process_name(use, name)) return;
                restart();
            }
        }
    }

    void draw_name(const ProfileName& name, int typed) {
        for (int i = 0; i < name_length; ++i)
            editor_.machine.video.put(name_row, name_column + i, name[static_cast<std::size_t>(i)],
                                      editor_.settings.highlight_colour);
        // The cursor stands where the next character will go: column 34 for an empty field, 37
        // after three characters.
        set_cursor(editor_, name_row, name_column + typed);
    }

    // The slot (1..count) holding the name, or 0.
    std::size_t find_profile(const ProfileName& name) const {
        for (std::size_t slot = 1; slot <= profile_count(); ++slot) {
            const auto at = editor_.settings_image.begin() + static_cast<std::ptrdiff_t>(profile_slot_offset(slot));
            // A slot begins with its name, so the comparison can start at the slot's offset. All
            // 10 padded characters count: "AB" does not match "ABC".
            if (std::equal(name.begin(), name.end(), at)) return slot;
        }
        return 0;
    }

    // True when the name was taken (the menu follows); false to type a name again.
    bool process_name(NameUse use, const ProfileName& name) {
        const std::size_t found = find_profile(name);
        if (found != 0 && use == NameUse::define) {
            show_name_message(name, "\" already defined");
            return false;
        }
        if (found == 0 && use == NameUse::choose) {
            show_name_message(name, "\" is not defined");
            return false;
        }
        std::size_t slot = found;
        if (slot == 0) {
            const std::size_t count = profile_count();
            if (count >= profile_slots) {
                show(table_full.span());
                return false;
            }
            // Slots are filled without gaps, so the new one follows the last: with 4 profiles it
            // is slot 5, and the count becomes 5.
            slot = count + 1;
            editor_.settings_image[1] = static_cast<std::uint8_t>(slot);
            // A new profile starts as a copy of the settings in force, with only the name
            // replaced.
            SettingsRecord record = editor_.settings;
            std::copy(name.begin(), name.end(), record.profile_name.begin());
            const auto bytes = encode_settings(record);
            std::copy(bytes.begin(), bytes.end(),
                      editor_.settings_image.begin() + static_cast<std::ptrdiff_t>(profile_slot_offset(slot)));
        }
        editor_.settings_image[0] = static_cast<std::uint8_t>(slot);
        // Must come before write_settings, which stores the editor's record into the current slot.
        // The other way round, a chosen profile would be overwritten with the settings that were
        // in force before it.
        apply_current_profile(editor_);
        write_settings(editor_);
        set_border_colour(editor_);
        return true;
    }

    // --- the settings screen ---

    void change_settings() {
        // Taken before the first change, because change_value works on the editor's record itself.
        const SettingsRecord before = editor_.settings;
        draw_settings_screen();
        for (;;) {
            draw_marker();
            const KeyWord key = next_key();
            if (platform::key_char(key) == platform::key_character::esc) {
                const auto name = editor_.settings.profile_name;
                editor_.settings = before;
                editor_.settings.profile_name = name;
                // The border may have been changed on the way, so it is set again from the
                // restored record. The colours of the screen follow when the menu is redrawn.
                set_border_colour(editor_);
                return;
            }
            // Refers to the editor's own field, so the selected row outlives this menu and is
            // selected again next time.
            int& row = editor_.settings_screen.selected_row;
            switch (platform::key_scan(key)) {
                case scan::down: row = row == last_settings_row ? first_settings_row : row + 1; break;
                case scan::up: row = row == first_settings_row ? last_settings_row : row - 1; break;
                case scan::left: change_value(row, -1); break;
                case scan::right: change_value(row, +1); break;
                case scan::f1:
                    write_settings(editor_);
                    // Changing the rate on row 11 only alters the number shown; the keyboard rate
                    // is set here, after saving.
                    set_keyboard_rate(editor_);
                    return;
                default: show(bad_choice.span()); break;
            }
        }
    }

    void draw_settings_screen() {
        render_template(editor_, frame.bytes());
        render_packed(editor_, title.span());
        render_packed(editor_, labels.span());
        render_template(editor_, help_line.bytes());
        hide_cursor(editor_);
        // Clearing the screen wiped the marker too. Row 0 holds the title and is no setting, so 0
        // can mean that no row is marked, and draw_marker draws afresh.
        marked_row_ = 0;
        draw_values();
    }

    void draw_marker() {
        const int row = editor_.settings_screen.selected_row;
        // Nothing to do after keys that leave the row alone, unless a redraw has reset
        // marked_row_.
        if (marked_row_ == row) return;
        auto& video = editor_.machine.video;
        if (marked_row_ != 0)
            for (int column = 1; column <= 3; ++column) video.put(marked_row_, column, ' ', editor_.settings.normal_colour);
        const std::uint8_t marker[] = {0xCD, 0xCD, 0x10};
        for (int i = 0; i < 3; ++i) video.put(row, 1 + i, marker[i], editor_.settings.highlight_colour);
        marked_row_ = row;
    }

    void put_value(int row, std::string_view text) {
        // Only the cells of the text are written, so values that share a row need the same width.
        // "NO " and "4 " carry a blank to cover the last character of "YES" or "30".
        for (std::size_t i = 0; i < text.size(); ++i)
            editor_.machine.video.put(row, value_column + static_cast<int>(i), static_cast<std::uint8_t>(text[i]),
                                      editor_.settings.normal_colour);
    }

    void put_number(int row, std::uint16_t value) {
        const auto field = number_field(value);
        put_value(row, std::string_view(field.data(), 2));
    }

    void draw_values() {
        const SettingsRecord& s = editor_.settings;
        put_number(10, s.page_amount);
        put_value(11, rate_texts[s.keyboard_rate_choice < rate_texts.size() ? s.keyboard_rate_choice : 0]);
        // The order is that of rows 12 to 18, because the index gives the row: make_backup is
        // index 4 and lands on row 16.
        const std::array<std::uint8_t, 7> toggles = {s.keep_keyboard_rate, s.hide_line_numbers, s.show_hidden_files,
                                                     s.blanks_to_tabs,     s.make_backup,       s.print_heading,
                                                     s.print_line_numbers};
        for (std::size_t i = 0; i < toggles.size(); ++i) put_value(12 + static_cast<int>(i), toggles[i] ? "YES" : "NO ");
        put_number(19, s.lines_per_page);
        // The row asks whether the mouse is used but the record keeps the opposite, so 0 shows as
        // YES.
        put_value(20, s.mouse_off == 0 ? "YES" : "NO ");
        put_value(21, s.dos_new_files ? "YES" : "NO ");
    }

    void change_value(int row, int step) {
        SettingsRecord& s = editor_.settings;
        // Each case alters the record in memory only; the file stays as it is until F1. For the
        // on/off settings both arrows do the same.
        switch (row) {
            case 3: s.normal_colour = with_nibble(s.normal_colour, 4, step); break;
            case 4: s.normal_colour = with_nibble(s.normal_colour, 0, step); break;
            case 5: s.highlight_colour = with_nibble(s.highlight_colour, 4, step); break;
            case 6: s.highlight_colour = with_nibble(s.highlight_colour, 0, step); break;
            // The mask wraps the colour within 0 to 15: one up from 15 gives 0, one down from 0
            // gives 15.
            case 7: s.border_colour = static_cast<std::uint8_t>((s.border_colour + step) & 0x0F); break;
            case 8: s.alarm_length = alarm_stepped(s.alarm_length, step); break;
            case 9: s.alarm_pitch = alarm_stepped(s.alarm_pitch, step); break;
            case 10: s.page_amount = cycled(s.page_amount, 1, 22, step); break;
            case 11: s.keyboard_rate_choice = static_cast<std::uint8_t>(cycled(s.keyboard_rate_choice, 0, 8, step)); break;
            case 12: flip(s.keep_keyboard_rate); break;
            case 13: flip(s.hide_line_numbers); break;
            case 14: flip(s.show_hidden_files); break;
            case 15: flip(s.blanks_to_tabs); break;
            case 16: flip(s.make_backup); break;
            case 17: flip(s.print_heading); break;
            case 18: flip(s.print_line_numbers); break;
            case 19: s.lines_per_page = cycled(s.lines_per_page, 50, 70, step); break;
            case 20: flip(s.mouse_off); break;
            case 21: flip(s.dos_new_files); break;
            default: return;
        }
        // How a change is shown depends on the row. Colours need the whole screen drawn again, and
        // that also brings the marker back in the new highlight colour. The border and the alarm
        // have no value on the screen, so the border is set and the alarm sounded; the other rows
        // rewrite their texts.
        if (row <= 6) {
            draw_settings_screen();
        } else if (row == 7) {
            set_border_colour(editor_);
        } else if (row <= 9) {
            sound_alarm(editor_);
        } else {
            draw_values();
        }
    }

    static std::uint8_t with_nibble(std::uint8_t colour, int shift, int step) {
        // Shift 4 picks the background, shift 0 the foreground. The mask wraps the half and stops
        // a carry into the other one: 1Fh with shift 0 and step +1 gives 10h, and with shift 4 it
        // gives 2Fh.
        const int nibble = ((colour >> shift) + step) & 0x0F;
        const int others = colour & ~(0x0F << shift) & 0xFF;
        return static_cast<std::uint8_t>(others | (nibble << shift));
    }

    // Steps of 10 between 0 and 990; a value off the steps (from a file) lands on the bound.
    static std::uint16_t alarm_stepped(std::uint16_t value, int step) {
        // Compared before subtracting, since the value is unsigned: 5 goes down to 0 instead of
        // wrapping round.
        if (step < 0) return value >= alarm_step ? static_cast<std::uint16_t>(value - alarm_step) : 0;
        if (value >= alarm_limit) return value;
        // The sum is an int and is cut at the limit: 985 goes up to 990, not 995.
        return static_cast<std::uint16_t>(std::min<int>(value + alarm_step, alarm_limit));
    }

    // Within lower..upper, the one bound following the other; a value outside the range (from a
    // file) steps onto the bound it is stepped towards from outside.
    static std::uint16_t cycled(std::uint16_t value, std::uint16_t lower, std::uint16_t upper, int step) {
        // For 50 to 70, a step up from 70 gives 50, and so does one from 45 or from 80.
        if (step > 0) return value >= upper || value < lower ? lower : static_cast<std::uint16_t>(value + 1);
        // The test for the lower bound comes first, so a value of 0 never has 1 taken from it. In
        // the range 0 to 8, a step down from 0 gives 8.
        return value <= lower || value > upper ? upper : static_cast<std::uint16_t>(value - 1);
    }

    // A file may hold a value other than 0 and 1; whatever is not 0 counts as on and becomes 0.
    static void flip(std::uint8_t& toggle) { toggle = toggle != 0 ? 0 : 1; }

    Editor& editor_;
    // Set while a message stands on row 24; next_key clears both after it has read a key.
    bool message_shown_ = false;
    // The row where the marker was last drawn, which may differ from the selected row until
    // draw_marker runs.
    int marked_row_ = 0;
};

}  // namespace

// Opens the menu over the current screen and puts that screen back afterwards. `kept` lives until
// the function ends, so its destructor runs after the screen and the mouse have been seen to. A
// change to hidden line numbers is not carried out here; that is the work of apply_layout_change.
void open_settings(Editor& editor) {
    const KeptFlags kept(editor.flags);
    save_screen(editor);
    // A fresh menu object for each visit, so no message or marker is remembered from the last one.
    SettingsMenu(editor).run();
    restore_screen(editor);
    // The mouse setting may have changed on row 20 or with another profile.
    set_mouse_reporting(editor);
}

// Adapts the text window when hiding of line numbers has been switched. The caller passes the
// state from before the change, since the record already holds the new one.
void apply_layout_change(Editor& editor, bool hidden_before) {
    if ((editor.settings.hide_line_numbers != 0) == hidden_before) return;
    set_text_layout(editor);
    if (!editor.file.file_open) return;
    // The cursor stays on the same text column: what the narrower window cannot show goes into
    // the horizontal offset, and what the offset may not hold back into the cursor column.
    WindowState& w = editor.window;
    // Offset plus cursor column is the text column and must not change. If the width falls to 74
    // with the cursor at 78 and offset 0, the cursor moves to 74 and the offset becomes 4.
    if (w.cursor_column > w.window_width) {
        w.horizontal_offset += w.cursor_column - w.window_width;
        w.cursor_column = w.window_width;
    }
    // The furthest offset that still ends at the longest line, or 0 when every line fits in the
    // window.
    const int limit = std::max(editor.file.max_line_length - w.window_width, 0);
    if (w.horizontal_offset > limit) {
        // Happens when the window grows: with lines of up to 254 characters and a width going from
        // 74 to 80, the limit drops from 180 to 174. Offset 180 with cursor 10 becomes offset 174
        // with cursor 16, the same text column 190.
        w.cursor_column += w.horizontal_offset - limit;
        w.horizontal_offset = limit;
    }
    show_data_area(editor);
    if (editor.flags.has(Flag::IN_DATA_AREA)) show_position(editor);
}

}  // namespace talvek
