#include "terminal/terminal.hpp"

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#if __has_include(<ncursesw/curses.h>)
#include <ncursesw/curses.h>
#else
#include <curses.h>
#endif
#include <term.h>
// term.h names every capability as a macro; these collide with our own names.
#undef lines
#undef columns
#undef bell
#undef cursor_visible

#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "terminal/screen_writer.hpp"
#include "terminal/terminal_codes.hpp"

namespace talvek::terminal {
namespace {

// A signal handler gets no arguments, so what it needs to give the terminal back is kept here,
// prepared in advance: the bytes to send and the terminal modes to put back.
struct EmergencyRestore {
    std::atomic<bool> armed{false};
    int fd = -1;
    termios modes{};
    std::array<char, 512> bytes{};
    std::size_t length = 0;
    // The first signal asking the program to end, and the pipe that tells the key reader.
    std::atomic<int> end_signal{0};
    int end_pipe_write = -1;
};
EmergencyRestore emergency;

// Signals that ask the program to end: the first one is handed to the key reader, so that the
// editor can rescue unsaved text from its main loop; a second one ends the program at once.
constexpr std::array<int, 4> ending_signals = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
constexpr std::array<int, 5> fatal_signals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t caught_count = ending_signals.size() + fatal_signals.size();

void restore_in_emergency(int signal_number) {
    if (emergency.armed.exchange(false)) {
        std::size_t sent = 0;
        while (sent < emergency.length) {
            const auto n = ::write(emergency.fd, emergency.bytes.data() + sent, emergency.length - sent);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        ::tcsetattr(emergency.fd, TCSANOW, &emergency.modes);
    }
    // The default action again, so that the program ends as the signal demands.
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

void ask_to_end(int signal_number) {
    int expected = 0;
    if (emergency.end_pipe_write < 0 || !emergency.end_signal.compare_exchange_strong(expected, signal_number)) {
        restore_in_emergency(signal_number);
        return;
    }
    const int saved_errno = errno;
    const char byte = 1;
    (void)!::write(emergency.end_pipe_write, &byte, 1);
    errno = saved_errno;
}

void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::string_view capability(const char* name) {
    char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
    return value;
}

// Asks terminfo about the terminal without sending anything to it.
void check_terminal_type(int output_fd) {
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') throw TerminalUnavailable("TERM is not set, so the terminal type is unknown");
    int error = 0;
    if (setupterm(nullptr, output_fd, &error) != OK) {
        throw TerminalUnavailable(std::string("the terminal type \"") + term + "\" is not known here");
    }
    const bool usable = !capability("cup").empty() && tigetflag("hc") <= 0;
    del_curterm(cur_term);
    if (!usable) {
        throw TerminalUnavailable(std::string("the terminal type \"") + term + "\" cannot place the cursor");
    }
}

constexpr std::string_view small_notice =
    "TALVEK needs a terminal of at least 80 x 25 and waits until the window is made larger.";

}  // namespace

struct Terminal::State {
    int input_fd = -1;
    int output_fd = -1;
    FILE* output = nullptr;
    FILE* input = nullptr;
    SCREEN* screen = nullptr;
    termios user_modes{};
    sigset_t user_mask{};
    std::array<struct sigaction, caught_count> user_handlers{};
    int resize_fd = -1;
    std::array<int, 2> end_pipe{-1, -1};
    bool restored = false;

    ColourDepth depth = ColourDepth::monochrome;
    Charset charset = Charset::ascii;
    bool cursor_styles = false;

    const platform::Video* video = nullptr;
    std::optional<ScreenWriter> writer;
    bool notice_shown = false;
    codes::CursorStyle cursor_style = codes::CursorStyle::terminal_default;

    // Brings the terminal up to date with video memory, in one write.
    void flush() {
        if (video == nullptr || restored) return;
        if (LINES < platform::screen_rows || COLS < platform::screen_columns) {
            if (!notice_shown) write_all(output_fd, writer->notice(small_notice));
            notice_shown = true;
            return;
        }
        notice_shown = false;
        std::string bytes = writer->update(Frame{video->memory(), video->cursor(), video->cursor_visible(), video->border()});
        const auto style = video->block_cursor() ? codes::CursorStyle::block : codes::CursorStyle::underline;
        if (cursor_styles && style != cursor_style) {
            bytes += codes::cursor_style(style);
            cursor_style = style;
        }
        write_all(output_fd, bytes);
    }

    void prepare_emergency_restore() {
        std::string bytes(codes::leave_key_modes);
        bytes += codes::mouse_off;
        bytes += codes::paste_off;
        if (cursor_styles) bytes += codes::cursor_style(codes::CursorStyle::terminal_default);
        bytes += capability("sgr0");
        bytes += capability("cnorm");
        bytes += capability("rmcup");
        emergency.length = std::min(bytes.size(), emergency.bytes.size());
        std::memcpy(emergency.bytes.data(), bytes.data(), emergency.length);
        emergency.fd = output_fd;
        emergency.modes = user_modes;
        emergency.armed = true;
    }

    void catch_fatal_signals() {
        if (::pipe2(end_pipe.data(), O_NONBLOCK | O_CLOEXEC) == 0) {
            emergency.end_signal = 0;
            emergency.end_pipe_write = end_pipe[1];
        }
        struct sigaction ending {};
        ending.sa_handler = ask_to_end;
        sigemptyset(&ending.sa_mask);
        ending.sa_flags = SA_NODEFER;
        for (std::size_t i = 0; i < ending_signals.size(); ++i) sigaction(ending_signals[i], &ending, &user_handlers[i]);
        struct sigaction action {};
        action.sa_handler = restore_in_emergency;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        for (std::size_t i = 0; i < fatal_signals.size(); ++i) {
            sigaction(fatal_signals[i], &action, &user_handlers[ending_signals.size() + i]);
        }
    }

    void release_signals() {
        for (std::size_t i = 0; i < ending_signals.size(); ++i) sigaction(ending_signals[i], &user_handlers[i], nullptr);
        for (std::size_t i = 0; i < fatal_signals.size(); ++i) {
            sigaction(fatal_signals[i], &user_handlers[ending_signals.size() + i], nullptr);
        }
        emergency.end_pipe_write = -1;
        for (int& fd : end_pipe) {
            if (fd >= 0) ::close(fd);
            fd = -1;
        }
        if (resize_fd >= 0) ::close(resize_fd);
        resize_fd = -1;
        sigprocmask(SIG_SETMASK, &user_mask, nullptr);
    }
};

Terminal::Terminal(int input_fd, int output_fd) : state_(std::make_unique<State>()) {
    auto& s = *state_;
    if (!::isatty(input_fd) || !::isatty(output_fd)) {
        throw TerminalUnavailable("standard input and standard output must be a terminal");
    }
    if (::tcgetattr(output_fd, &s.user_modes) != 0) throw TerminalUnavailable("the terminal's modes cannot be read");
    check_terminal_type(output_fd);

    s.input_fd = input_fd;
    s.output_fd = output_fd;
    s.output = ::fdopen(::dup(output_fd), "w");
    s.input = ::fdopen(::dup(input_fd), "r");
    if (s.output == nullptr || s.input == nullptr) {
        if (s.output) std::fclose(s.output);
        if (s.input) std::fclose(s.input);
        throw TerminalUnavailable("the terminal cannot be opened");
    }

    // Resizes arrive through a descriptor the key reader waits on, not through a handler.
    sigset_t resize;
    sigemptyset(&resize);
    sigaddset(&resize, SIGWINCH);
    sigprocmask(SIG_BLOCK, &resize, &s.user_mask);
    s.resize_fd = ::signalfd(-1, &resize, SFD_NONBLOCK | SFD_CLOEXEC);
    // Our own handlers first, so that ncurses does not put its own on these signals.
    s.catch_fatal_signals();

    s.screen = newterm(nullptr, s.output, s.input);
    if (s.screen == nullptr) {
        s.release_signals();
        std::fclose(s.output);
        std::fclose(s.input);
        throw TerminalUnavailable("the terminal cannot be initialised");
    }
    set_term(s.screen);
    if (has_colors()) start_color();
    s.depth = talvek::terminal::colour_depth(has_colors(), COLORS);
    s.charset = std::string_view(nl_langinfo(CODESET)) == "UTF-8" ? Charset::utf8 : Charset::ascii;
    const char* term = std::getenv("TERM");
    s.cursor_styles = codes::understands_cursor_style(term ? term : "", !capability("Ss").empty());
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    idlok(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    // ncurses sends its start-up strings (the alternate screen, a cleared screen) with its first
    // refresh; from then on the screen writer draws, and ncurses is left with the cursor at the
    // top left, where `ScreenWriter::leave` puts it back before endwin.
    wrefresh(stdscr);
    s.writer.emplace(codes::terminfo_capabilities(), s.depth, s.charset, LINES, COLS);

    s.prepare_emergency_restore();
    write_all(output_fd, std::string(codes::enter_key_modes) + std::string(codes::paste_on) + std::string(codes::mouse_on));
}

Terminal::~Terminal() { restore(); }

void Terminal::restore() {
    auto& s = *state_;
    if (s.restored) return;
    s.restored = true;
    emergency.armed = false;
    std::string bytes = s.writer->leave();
    bytes += codes::leave_key_modes;
    bytes += codes::mouse_off;
    bytes += codes::paste_off;
    if (s.cursor_styles) bytes += codes::cursor_style(codes::CursorStyle::terminal_default);
    write_all(s.output_fd, bytes);
    endwin();
    delscreen(s.screen);
    s.screen = nullptr;
    std::fclose(s.output);
    std::fclose(s.input);
    ::tcsetattr(s.output_fd, TCSANOW, &s.user_modes);
    s.release_signals();
}

ColourDepth Terminal::colour_depth() const { return state_->depth; }

void Terminal::show(const platform::Video& video) {
    state_->video = &video;
    state_->writer->forget();
}

void Terminal::flush() { state_->flush(); }

void Terminal::bell() {
    if (!state_->restored) beep();
}

void Terminal::report_mouse(bool on) {
    if (!state_->restored) write_all(state_->output_fd, on ? codes::mouse_on : codes::mouse_off);
}

int Terminal::input_fd() const { return state_->input_fd; }
int Terminal::end_fd() const { return state_->end_pipe[0]; }
int Terminal::end_signal() const { return emergency.end_signal; }
bool Terminal::too_small() const { return !state_->restored && (LINES < platform::screen_rows || COLS < platform::screen_columns); }
int Terminal::resize_fd() const { return state_->resize_fd; }

void Terminal::take_resize() {
    auto& s = *state_;
    signalfd_siginfo info;
    while (::read(s.resize_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    }
    if (s.restored) return;
    winsize size{};
    if (::ioctl(s.output_fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        resize_term(size.ws_row, size.ws_col);
    }
    s.writer->resize(LINES, COLS);
    s.notice_shown = false;
}

}  // namespace talvek::terminal
