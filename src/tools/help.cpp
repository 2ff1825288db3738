#include "tools/help.hpp"

#include "console/console.hpp"
#include "console/frame.hpp"
#include "console/templates.hpp"
#include "editor/editor.hpp"
#include "platform/scan_codes.hpp"
#include "tools/help_pages.hpp"

namespace talvek {
namespace {

namespace scan = platform::scan;

constexpr int first_shifted_page = 7;

// F1 as a function key; a character key whose scan code happens to be 3Bh is not F1.
bool is_f1(platform::KeyWord key) { return platform::key_scan(key) == scan::f1 && platform::key_char(key) == 0; }

// At the file prompt: the title row and rows 2 to 23 again, the name being typed and the
// message row as they are.
void redraw_prompt_instructions(Editor& editor) {
    render_template(editor, frame_from_title_row());
    render_packed(editor, title_record());
    render_packed(editor, prompt_panel());
}

void draw_menu(Editor& editor) {
    clear_screen(editor);
    render_packed(editor, help::menu());
    render_packed(editor, help::menu_prompt(false));
}

// The menu and its pages until F1.
void run_menu(Editor& editor) {
    draw_menu(editor);
    for (;;) {
        const platform::KeyWord key = read_key(editor);
        if (is_f1(key)) return;
        if (const auto page = help_page_for_key(key)) {
            show_help_page(editor, help::page(*page));
            read_key(editor);
            draw_menu(editor);
            continue;
        }
        // Only the page keys and F1 mean something here; the prompt says so, highlighted.
        sound_alarm(editor);
        render_packed(editor, help::menu_prompt(true));
    }
}

}  // namespace

std::optional<int> help_page_for_key(platform::KeyWord key) {
    if (platform::key_char(key) != 0) return std::nullopt;
    const std::uint8_t code = platform::key_scan(key);
    if (code >= scan::f2 && code <= scan::f8) return code - scan::f2;
    if (code >= scan::shift_f1 && code <= scan::shift_f8) return first_shifted_page + (code - scan::shift_f1);
    return std::nullopt;
}

void show_help_page(Editor& editor, std::span<const std::uint8_t> page) {
    clear_screen(editor);
    render_packed(editor, page);
    render_packed(editor, help::page_footer());
}

void show_help(Editor& editor) {
    if (!editor.file.file_open) {
        redraw_prompt_instructions(editor);
        return;
    }
    const KeptFlags kept(editor.flags);
    save_screen(editor);
    hide_cursor(editor);
    run_menu(editor);
    restore_screen(editor);
}

}  // namespace talvek
