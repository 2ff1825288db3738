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
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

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
    // A resize not yet taken, and the pipe that tells the key reader.
    std::atomic<bool> resized{false};
    int resize_pipe_write = -1;
    // The descriptor the key reader's waiting read uses (a copy of the terminal's), and one of
    // /dev/null: a signal handler puts the second in the place of the first, so that a read
    // that has not begun yet when the signal comes returns at once instead of waiting for a key.
    std::atomic<int> read_fd{-1};
    int empty_fd = -1;
    std::atomic<bool> read_cut{false};  // the copy is /dev/null now
};
EmergencyRestore emergency;

// From a signal handler: the waiting read returns (one under way is interrupted or restarted
// by the signal itself, and then reads /dev/null).
void cut_short_waiting_read() {
    const int fd = emergency.read_fd;
    if (fd >= 0 && emergency.empty_fd >= 0 && ::dup3(emergency.empty_fd, fd, O_CLOEXEC) == fd) emergency.read_cut = true;
}

// Signals that ask the program to end: the first one is handed to the key reader, so that the
// editor can rescue unsaved text from its main loop; a second one ends the program at once.
constexpr std::array<int, 4> ending_signals = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
constexpr std::array<int, 5> fatal_signals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t caught_count = ending_signals.size() + fatal_signals.size() + 1;  // and SIGWINCH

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
    cut_short_waiting_read();
    errno = saved_errno;
}

void note_resize(int) {
    const int saved_errno = errno;
    emergency.resized = true;
    const char byte = 1;
    if (emergency.resize_pipe_write >= 0) (void)!::write(emergency.resize_pipe_write, &byte, 1);
    cut_short_waiting_read();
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

// Reads the terminal's description from terminfo (sending nothing to it) and keeps it as the
// current one, which the capability lookups read.
void set_up_terminal_type(int output_fd) {
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') throw TerminalUnavailable("TERM is not set, so the terminal type is unknown");
    int error = 0;
    if (setupterm(nullptr, output_fd, &error) != OK) {
        throw TerminalUnavailable(std::string("the terminal type \"") + term + "\" is not known here");
    }
    if (capability("cup").empty() || tigetflag("hc") > 0) {
        del_curterm(cur_term);
        throw TerminalUnavailable(std::string("the terminal type \"") + term + "\" cannot place the cursor");
    }
}

// Whether the terminal can set colours, and how many it has (0 without).
int colours_of_terminal() {
    const bool settable = (!capability("setaf").empty() && !capability("setab").empty()) ||
                          (!capability("setf").empty() && !capability("setb").empty()) || !capability("scp").empty();
    const int colours = tigetnum("colors");
    return settable && colours > 0 && tigetnum("pairs") > 0 ? colours : 0;
}

// The modes the editor reads keys in: every byte as it comes (no line editing, no signals from
// the keyboard, no flow control), nothing echoed, CR not turned into LF on the way in nor LF
// into CR LF on the way out.
termios editing_modes(termios modes) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | BRKINT | PARMRK | ICRNL | INLCR | IGNCR);
    modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN | ECHO | ECHONL);
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

// The terminal's size: from the terminal itself, else $LINES and $COLUMNS, else terminfo.
std::pair<int, int> terminal_size(int fd) {
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) return {size.ws_row, size.ws_col};
    auto from_settings = [](const char* variable, const char* capability_name) {
        if (const char* value = std::getenv(variable)) {
            if (const int number = std::atoi(value); number > 0) return number;
        }
        const int number = tigetnum(capability_name);
        return number > 0 ? number : 0;
    };
    const int rows = from_settings("LINES", "lines");
    const int columns = from_settings("COLUMNS", "cols");
    return {rows > 0 ? rows : platform::screen_rows, columns > 0 ? columns : platform::screen_columns};
}

constexpr std::string_view small_notice =
    "TALVEK needs a terminal of at least 80 x 25 and waits until the window is made larger.";

}  // namespace

struct Terminal::State {
    int input_fd = -1;
    int output_fd = -1;
    int rows = 0;
    int columns = 0;
    termios user_modes{};
    std::array<struct sigaction, caught_count> user_handlers{};
    std::array<int, 2> resize_pipe{-1, -1};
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
        if (rows < platform::screen_rows || columns < platform::screen_columns) {
            if (!notice_shown) write_all(output_fd, writer->notice(small_notice));
            notice_shown = true;
            return;
        }
        notice_shown = false;
        const std::string& bytes = writer->update(Frame{video->memory(), video->cursor(), video->cursor_visible(), video->border()});
        const auto style = video->block_cursor() ? codes::CursorStyle::block : codes::CursorStyle::underline;
        if (cursor_styles && style != cursor_style) {
            cursor_style = style;
            write_all(output_fd, bytes + std::string(codes::cursor_style(style)));
            return;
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

    // The copy of the terminal's descriptor that reads wait on, and /dev/null to cut them short;
    // without either, every wait is a poll.
    void prepare_waiting_read() {
        emergency.empty_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        const int copy = emergency.empty_fd >= 0 ? ::fcntl(input_fd, F_DUPFD_CLOEXEC, 0) : -1;
        if (copy < 0 && emergency.empty_fd >= 0) {
            ::close(emergency.empty_fd);
            emergency.empty_fd = -1;
        }
        emergency.read_fd = copy;
    }

    void catch_fatal_signals() {
        if (::pipe2(end_pipe.data(), O_NONBLOCK | O_CLOEXEC) == 0) {
            emergency.end_signal = 0;
            emergency.end_pipe_write = end_pipe[1];
        }
        if (::pipe2(resize_pipe.data(), O_NONBLOCK | O_CLOEXEC) == 0) {
            emergency.resized = false;
            emergency.resize_pipe_write = resize_pipe[1];
        }
        // Restarted system calls: a resize must not fail a write or a wait elsewhere; the
        // waiting read, restarted, reads /dev/null.
        struct sigaction resize {};
        resize.sa_handler = note_resize;
        sigemptyset(&resize.sa_mask);
        resize.sa_flags = SA_RESTART;
        sigaction(SIGWINCH, &resize, &user_handlers[caught_count - 1]);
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
        sigaction(SIGWINCH, &user_handlers[caught_count - 1], nullptr);
        emergency.end_pipe_write = -1;
        emergency.resize_pipe_write = -1;
        for (int& fd : end_pipe) {
            if (fd >= 0) ::close(fd);
            fd = -1;
        }
        for (int& fd : resize_pipe) {
            if (fd >= 0) ::close(fd);
            fd = -1;
        }
        for (const int fd : {emergency.read_fd.exchange(-1), std::exchange(emergency.empty_fd, -1)}) {
            if (fd >= 0) ::close(fd);
        }
    }
};

Terminal::Terminal(int input_fd, int output_fd) : state_(std::make_unique<State>()) {
    auto& s = *state_;
    if (!::isatty(input_fd) || !::isatty(output_fd)) {
        throw TerminalUnavailable("standard input and standard output must be a terminal");
    }
    if (::tcgetattr(output_fd, &s.user_modes) != 0) throw TerminalUnavailable("the terminal's modes cannot be read");
    set_up_terminal_type(output_fd);

    s.input_fd = input_fd;
    s.output_fd = output_fd;
    s.prepare_waiting_read();
    s.catch_fatal_signals();

    const int colours = colours_of_terminal();
    s.depth = talvek::terminal::colour_depth(colours > 0, colours);
    s.charset = charset_of_locale(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    const char* term = std::getenv("TERM");
    s.cursor_styles = codes::understands_cursor_style(term ? term : "", !capability("Ss").empty());
    const termios modes = editing_modes(s.user_modes);
    ::tcsetattr(output_fd, TCSADRAIN, &modes);
    std::tie(s.rows, s.columns) = terminal_size(output_fd);
    const codes::Capabilities capabilities = codes::terminfo_capabilities();
    s.writer.emplace(capabilities, s.depth, s.charset, s.rows, s.columns);

    s.prepare_emergency_restore();
    // The alternate screen, the whole screen as the scrolling region, the plain rendition; the
    // screen writer clears the screen with its first frame.
    std::string start(capability("smcup"));
    start += codes::expand(capabilities.csr, 0, s.rows - 1);
    start += capabilities.sgr0;
    start += codes::enter_key_modes;
    start += codes::paste_on;
    start += codes::mouse_on;
    write_all(output_fd, start);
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
    // The bottom row cleared in the terminal's own colours for the shell's prompt, then the
    // user's screen back.
    bytes += capability("op");
    bytes += codes::expand(std::string(capability("cup")), s.rows - 1, 0);
    bytes += capability("el");
    bytes += capability("rmcup");
    bytes += '\r';
    write_all(s.output_fd, bytes);
    ::tcsetattr(s.output_fd, TCSADRAIN, &s.user_modes);
    del_curterm(cur_term);
    s.release_signals();
}

ColourDepth Terminal::colour_depth() const { return state_->depth; }

void Terminal::show(const platform::Video& video) {
    state_->video = &video;
    state_->writer->forget();
}

void Terminal::flush() { state_->flush(); }

void Terminal::bell() {
    if (state_->restored) return;
    const std::string_view bel = capability("bel");
    write_all(state_->output_fd, bel.empty() ? std::string_view("\a") : bel);
}

void Terminal::report_mouse(bool on) {
    if (!state_->restored) write_all(state_->output_fd, on ? codes::mouse_on : codes::mouse_off);
}

int Terminal::input_fd() const { return state_->input_fd; }
int Terminal::end_fd() const { return state_->end_pipe[0]; }
int Terminal::end_signal() const { return emergency.end_signal; }
bool Terminal::too_small() const {
    return !state_->restored && (state_->rows < platform::screen_rows || state_->columns < platform::screen_columns);
}
int Terminal::resize_fd() const { return state_->resize_pipe[0]; }
bool Terminal::resize_pending() const { return emergency.resized; }

bool Terminal::reads_wait() const { return emergency.read_fd >= 0; }

long Terminal::read_waiting(std::span<std::uint8_t> into) {
    const long n = ::read(emergency.read_fd, into.data(), into.size());
    if (n > 0) return n;
    if (!emergency.read_cut) {
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
        return -1;  // the end of input or an error of the terminal: it is gone
    }
    // Back to the terminal, with the signals held meanwhile: one that comes after finds the
    // copy in place and cuts the next read short in turn.
    sigset_t held;
    sigemptyset(&held);
    for (const int signal_number : ending_signals) sigaddset(&held, signal_number);
    sigaddset(&held, SIGWINCH);
    sigset_t before;
    sigprocmask(SIG_BLOCK, &held, &before);
    emergency.read_cut = false;
    ::dup3(state_->input_fd, emergency.read_fd, O_CLOEXEC);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return 0;
}

void Terminal::take_resize() {
    auto& s = *state_;
    emergency.resized = false;
    std::array<char, 64> bytes;
    while (s.resize_pipe[0] >= 0 && ::read(s.resize_pipe[0], bytes.data(), bytes.size()) > 0) {
    }
    if (s.restored) return;
    std::tie(s.rows, s.columns) = terminal_size(s.output_fd);
    s.writer->resize(s.rows, s.columns);
    s.notice_shown = false;
}

}  // namespace talvek::terminal
