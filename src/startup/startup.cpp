#include "startup/startup.hpp"

#include <algorithm>

#include "console/console.hpp"
#include "console/display.hpp"
#include "console/frame.hpp"
#include "console/messages.hpp"
#include "console/templates.hpp"
#include "editing/dispatch.hpp"
#include "editor/editor.hpp"
#include "settings/settings_file.hpp"

namespace talvek {
namespace {

using platform::Paragraphs;

// DOS is asked for FFFFh paragraphs, more than it can ever give, to learn the largest size the
// program's block can have. The emulated memory counts paragraphs in 32 bits (it offers more
// than FFFFh), so the request that cannot be granted is the largest 32-bit count.
constexpr Paragraphs impossible_size = 0xFFFFFFFF;
constexpr Paragraphs stack_room = 0x11;
constexpr Paragraphs kept_free = 20;

// The whole first word, as far as the command field holds it: a name cut shorter could name
// another file (C:\...\ABCDEFG.T for ABCDEFG.TXT); the loader refuses one too long for a path.
constexpr std::size_t longest_tail_name = command_field_size;
constexpr platform::KeyWord probe_key = 0xFFFF;
constexpr int probe_reads = 16;

constexpr std::uint8_t monochrome_mode = 7;
constexpr std::uint8_t vga_colour_display = 8;

// DOS service 4Ch. A machine whose terminate came back would still end the editor here.
[[noreturn]] void terminate(Editor& editor, int exit_code) {
    editor.machine.dos.terminate(exit_code);
    throw platform::ProgramEnd{exit_code};
}

[[noreturn]] void system_error(Editor& editor) {
    editor.machine.dos.print_text("System error$");
    terminate(editor, 0);
}

// Keeps the program's block at its image and stack; the rest, less a reserve, is the line store's.
void claim_memory(Editor& editor) {
    auto& memory = editor.machine.memory;
    const auto probe = memory.resize_program(impossible_size);
    Paragraphs largest = impossible_size;
    if (probe.error == platform::DosError::insufficient_memory) {
        largest = probe.largest;
    } else if (probe.error != platform::DosError::none) {
        system_error(editor);
    }
    const Paragraphs program = memory.program_image() + stack_room;
    if (memory.resize_program(program).error != platform::DosError::none) system_error(editor);
    const Paragraphs available = largest > program + kept_free ? largest - program - kept_free : 0;
    editor.env.memory_available = available;
    editor.store.set_memory_available(available);
}

// An enhanced keyboard BIOS takes the stored key word FFFFh and gives it back through the
// enhanced read; keys typed before start-up that lie ahead of it are read and dropped.
void probe_keyboard(Editor& editor) {
    auto& keyboard = editor.machine.keyboard;
    editor.env.key_service = platform::KeyService::standard;
    if (!keyboard.store_keystroke(probe_key)) return;
    for (int i = 0; i < probe_reads; ++i) {
        if (keyboard.read_key(platform::KeyService::enhanced) == probe_key) {
            editor.env.key_service = platform::KeyService::enhanced;
            return;
        }
    }
}

void note_settings_drive(Editor& editor) {
    const auto drive = editor.machine.files.current_drive();
    editor.env.settings_file_name[0] = static_cast<char>('A' + drive);
}

// The defaults that suit the display; a profile in the settings file may replace them.
void detect_display(Editor& editor) {
    const auto& video = editor.machine.video;
    editor.env.startup_cursor_shape = video.cursor_shape();
    if (video.mode() == monochrome_mode) {
        editor.env.monochrome = true;
        editor.settings.normal_colour = 0x0F;
        editor.settings.highlight_colour = 0x10;
        return;
    }
    editor.env.monochrome = false;
    if (video.display_combination_code() == vga_colour_display) {
        editor.env.vga_present = true;
        editor.settings.border_colour = 0x0B;
    }
}

}  // namespace

void copy_command_tail(CommandField& field, std::string_view tail) {
    field.text = CommandField::blank_text();
    field.end = 0;
    field.cursor = 0;
    if (tail.size() < 2) return;
    std::string_view rest = tail.substr(1);  // the blank after the program name
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    const auto name = rest.substr(0, std::min({rest.find(' '), rest.size(), longest_tail_name}));
    std::copy(name.begin(), name.end(), field.text.begin());
    field.end = static_cast<int>(name.size());
}

void start_up(Editor& editor) {
    claim_memory(editor);
    copy_command_tail(editor.command, editor.machine.dos.command_tail());
    probe_keyboard(editor);
    note_settings_drive(editor);
    detect_display(editor);
    read_settings(editor);
    start_editing(editor);
    main_loop(editor);
}

void exit_program(Editor& editor) {
    normal_cursor_shape(editor);
    editor.settings.normal_colour = 0x0F;
    editor.settings.border_colour = 0;
    clear_screen(editor);
    set_border_colour(editor);
    set_cursor(editor, 0, 0);
    if (editor.settings.keep_keyboard_rate != 1) editor.machine.keyboard.restore_typematic();
    terminate(editor, 0);
}

}  // namespace talvek
