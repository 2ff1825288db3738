/*
 * Passes the editor's requests for keys, cursor, screen and sound to the machine, filling in
 * values from its settings and environment. The screen snapshot lives in editor.console and there
 * is only one: restore_screen needs an earlier save_screen, and a second save replaces the first.
 * The two also switch the cursor shape, relying on insert mode being the same at both calls. The
 * number functions use no editor state; number_field pads the digits that number_text produces.
 */
#include "console/console.hpp"

#include "editor/editor.hpp"

namespace talvek {
namespace {

// Typematic rate codes by the settings record's keyboard rate choice (30, 4, 6, 8, 10, 12, 16,
// 20 and 24 characters a second).
constexpr std::array<std::uint8_t, 9> keyboard_rate_codes = {0x00, 0x17, 0x12, 0x0F, 0x0C, 0x0A, 0x07, 0x04, 0x02};
constexpr std::uint8_t typematic_delay_500ms = 1;

}  // namespace

platform::KeyWord read_key(Editor& editor) { return editor.machine.keyboard.read_key(editor.env.key_service); }

platform::InputEvent read_input(Editor& editor) {
    return editor.machine.keyboard.read_input(editor.env.key_service);
}

void set_mouse_reporting(Editor& editor) { editor.machine.keyboard.report_mouse(editor.settings.mouse_off == 0); }

std::optional<platform::KeyWord> key_waiting(Editor& editor) {
    return editor.machine.keyboard.key_status(editor.env.key_service);
}

void set_keyboard_rate(Editor& editor) {
    const std::size_t choice = editor.settings.keyboard_rate_choice;
    // A choice outside the table falls back to entry 0, the fastest rate. Choice 3, for example,
    // gives 0x0F, 8 characters a second.
    const std::uint8_t rate = choice < keyboard_rate_codes.size() ? keyboard_rate_codes[choice] : keyboard_rate_codes[0];
    editor.machine.keyboard.set_typematic(typematic_delay_500ms, rate);
}

void set_cursor(Editor& editor, int row, int column) { editor.machine.video.set_cursor({row, column}); }

// The shape is left as it is, so the next set_cursor to a visible row shows the cursor again.
void hide_cursor(Editor& editor) { set_cursor(editor, platform::hidden_cursor_row, 0); }

void normal_cursor_shape(Editor& editor) {
    // Outside insert mode there is no altered shape to undo. Code that leaves insert mode must
    // therefore call this while insert_mode is still set.
    if (!editor.console.insert_mode) return;
    editor.machine.video.set_cursor_shape(editor.env.startup_cursor_shape);
}

void insert_cursor_shape(Editor& editor) {
    if (!editor.console.insert_mode) return;
    editor.machine.video.set_cursor_shape({0, editor.env.startup_cursor_shape.end});
}

void clear_screen(Editor& editor) {
    auto& video = editor.machine.video;
    for (int r = 0; r < platform::screen_rows; ++r) {
        for (int c = 0; c < platform::screen_columns; ++c) video.put(r, c, ' ', editor.settings.normal_colour);
    }
}

// A VGA sets the overscan register; older adapters take the border from the colour palette.
// Either way the border shows the settings record's colour.
void set_border_colour(Editor& editor) { editor.machine.video.set_border(editor.settings.border_colour); }

void save_screen(Editor& editor) {
    // Only the shape changes here, not insert_mode, which is how restore_screen knows to bring the
    // block back.
    normal_cursor_shape(editor);
    auto& video = editor.machine.video;
    auto& console = editor.console;
    console.snapshot_cursor = video.cursor();
    // The loop below only sets bits, so marks left from an earlier snapshot would come back as
    // highlighted cells.
    console.snapshot_bits.fill(0);
    for (int cell = 0; cell < platform::screen_cells; ++cell) {
        const int r = cell / platform::screen_columns;
        const int c = cell % platform::screen_columns;
        console.snapshot_chars[static_cast<std::size_t>(cell)] = video.character(r, c);
        if (video.attribute(r, c) != editor.settings.normal_colour) {
            // One bit per cell, high bit first: cell 10 is byte 1, mask 0x20. Every colour other
            // than normal shares this mark, so it returns as the highlight colour.
            console.snapshot_bits[static_cast<std::size_t>(cell / 8)] |= static_cast<std::uint8_t>(0x80 >> (cell % 8));
        }
    }
}

void restore_screen(Editor& editor) {
    auto& video = editor.machine.video;
    const auto& console = editor.console;
    for (int cell = 0; cell < platform::screen_cells; ++cell) {
        const bool marked = (console.snapshot_bits[static_cast<std::size_t>(cell / 8)] & (0x80 >> (cell % 8))) != 0;
        // Colours come from the settings as they are now, so a colour changed since the save shows
        // in its new value.
        video.put(cell / platform::screen_columns, cell % platform::screen_columns,
                  console.snapshot_chars[static_cast<std::size_t>(cell)],
                  marked ? editor.settings.highlight_colour : editor.settings.normal_colour);
    }
    video.set_cursor(console.snapshot_cursor);
    insert_cursor_shape(editor);
}

void sound_alarm(Editor& editor) {
    if (editor.settings.alarm_length == 0) return;
    editor.machine.speaker.alarm(editor.settings.alarm_length, editor.settings.alarm_pitch);
}

NumberText number_text(std::uint16_t value) {
    // Remainders from the right, then moved to the front.
    std::array<char, 5> reversed{};
    int count = 0;
    // The test comes last so that 0 still yields one digit. For 305 the remainders are 5, 0, 3,
    // and the copy below turns them round; 65535 just fills the five places.
    do {
        reversed[static_cast<std::size_t>(count++)] = static_cast<char>('0' + value % 10);
        value = static_cast<std::uint16_t>(value / 10);
    } while (value != 0);
    NumberText text;
    text.count = count;
    for (int i = 0; i < count; ++i) text.digits[static_cast<std::size_t>(i)] = reversed[static_cast<std::size_t>(count - 1 - i)];
    return text;
}

std::array<char, 5> number_field(std::uint16_t value) {
    const NumberText text = number_text(value);
    // Starting from blanks gives a fixed width, 42 becoming 42 and three blanks, so a short number
    // overwrites all of a longer one drawn before it.
    std::array<char, 5> field{' ', ' ', ' ', ' ', ' '};
    for (int i = 0; i < text.count; ++i) field[static_cast<std::size_t>(i)] = text.digits[static_cast<std::size_t>(i)];
    return field;
}

}  // namespace talvek
