// The program: builds the Linux machine around the terminal and runs the editor on it.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <span>
#include <string>

#include "host/host_files.hpp"
#include "host/host_settings.hpp"
#include "host/large_page_memory.hpp"
#include "host/linux_clock.hpp"
#include "host/linux_dos.hpp"
#include "host/linux_printer.hpp"
#include "platform/machine.hpp"
#include "startup/run.hpp"
#include "terminal/command_line.hpp"
#include "terminal/terminal.hpp"
#include "terminal/terminal_keyboard.hpp"

namespace {

using namespace talvek;

// The memory the emulated DOS offers: what the line store can use at its largest (8 table blocks
// of 1,538 paragraphs and 15 text blocks of 4,064), plus the stack room and the paragraphs that
// start-up keeps free.
constexpr platform::Paragraphs program_image = 0x0800;
constexpr platform::Paragraphs line_store_memory = 8 * 1538 + 15 * 4064;
constexpr platform::Paragraphs free_after_image = line_store_memory + 0x11 + 20;

// `rescued` gets the path of the rescue file written when the editor had to end with unsaved changes.
int run_on_terminal(terminal::Terminal& screen, const char* argument, std::string& console, std::string& rescued) {
    // A terminal with fewer than 8 colours is a monochrome adapter (video mode 7); any other
    // one a VGA in colour text mode 3.
    const bool monochrome = screen.monochrome();
    platform::Video video(monochrome ? 7 : 3, monochrome ? 7 : 8);
    screen.show(video);
    // However the editor ends, its last screen goes out (it stays in view on a terminal without
    // an alternate screen) and the terminal is given back while the video memory still exists.
    struct RestoreAtEnd {
        terminal::Terminal& screen;
        ~RestoreAtEnd() {
            screen.flush();
            screen.restore();
        }
    } restore_at_end{screen};
    terminal::TerminalKeyboard keyboard(screen);
    terminal::TerminalSpeaker speaker(screen);
    // The blocks and, above them, the file's bytes as read share one stretch of huge pages.
    host::LargePageMemory block_memory(std::size_t{free_after_image} * platform::paragraph_bytes);
    platform::Memory memory(program_image, free_after_image, block_memory.bytes());
    host::HostFileSystem files(std::filesystem::current_path());
    host::HostSettingsStorage settings_file(host::HostSettingsStorage::default_location());
    host::LinuxClock clock;
    host::LinuxPrinter printer;
    host::LinuxDos dos(argument != nullptr ? host::LinuxDos::tail_for(files.map_argument(argument)) : std::string(),
                       console);
    platform::Machine machine{video, keyboard, memory, files, settings_file, clock, printer, speaker, dos};
    int exit_code = 0;
    try {
        exit_code = run_editor(machine);
    } catch (const platform::ProgramEnd& end) {
        exit_code = end.exit_code;
    }
    rescued = files.last_rescue();
    return exit_code;
}

// Writes `text` to standard output; 0 when it all went out, else 1.
int print_out(std::string_view text) {
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    return std::fflush(stdout) == 0 && written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The options are answered before anything needs a terminal.
    const auto command_line =
        terminal::read_command_line(std::span<const char* const>(argv + (argc > 0 ? 1 : 0), argc > 0 ? argc - 1 : 0));
    switch (command_line.action) {
    case terminal::CommandLine::Action::help:
        return print_out(terminal::usage_text(argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "talvek"));
    case terminal::CommandLine::Action::version:
        return print_out(terminal::version_text());
    case terminal::CommandLine::Action::refuse:
        std::fwrite(command_line.refusal.data(), 1, command_line.refusal.size(), stderr);
        return terminal::usage_error_status;
    case terminal::CommandLine::Action::edit:
        break;
    }
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        std::fprintf(stderr, "talvek: standard input and standard output must be a terminal\n");
        return 1;
    }
    // What the program prints through DOS is shown once the terminal is the user's again.
    std::string console;
    int exit_code = 0;
    int end_signal = 0;
    std::string rescued;
    try {
        terminal::Terminal screen(STDIN_FILENO, STDOUT_FILENO);
        exit_code = run_on_terminal(screen, command_line.file ? command_line.file->c_str() : nullptr, console, rescued);
        end_signal = screen.end_signal();
    } catch (const terminal::TerminalUnavailable& error) {
        std::fprintf(stderr, "talvek: %s\n", error.what());
        return 1;
    } catch (const std::exception& error) {
        print_out(console);
        std::fprintf(stderr, "talvek: internal error: %s\n", error.what());
        return 1;
    }
    print_out(console);
    if (!rescued.empty()) std::fprintf(stderr, "talvek: unsaved changes kept in %s\n", rescued.c_str());
    if (end_signal != 0) {
        // Ended by a signal: the unsaved text is rescued and the terminal given back; now the
        // signal takes its own course, so that whoever sent it sees the program end by it.
        ::signal(end_signal, SIG_DFL);
        ::raise(end_signal);
    }
    return exit_code;
}
