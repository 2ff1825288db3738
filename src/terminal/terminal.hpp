#pragma once
// The terminal the editor runs in, set up from its terminfo description and given back (modes,
// the alternate screen); the screen writer draws the 80 x 25 cells of video memory on it, sending
// only what changed. Keys are read and decoded by TerminalKeyboard. The terminal is restored on
// every way out: the destructor, a fatal signal, a hang-up.
// terminal/ sees only platform/ (video memory, key words); only main.cpp sees it.
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

#include "platform/video.hpp"
#include "terminal/cell_look.hpp"

namespace talvek::terminal {

// The terminal cannot be used: nothing has been changed on it.
class TerminalUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Terminal {
public:
    // Takes over the terminal on `input_fd` / `output_fd` (both must be terminals); throws
    // TerminalUnavailable, leaving the terminal as it was, when that cannot be done.
    Terminal(int input_fd, int output_fd);
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    ColourDepth colour_depth() const;
    bool monochrome() const { return colour_depth() == ColourDepth::monochrome; }

    // The video memory to show; it must outlive the terminal's use of it (the last `flush`).
    void show(const platform::Video& video);
    // Sends the changes of video memory, the cursor and its shape since the last flush.
    void flush();
    void bell();
    // Mouse reports on or off (on when the terminal is taken over; off again on every way out).
    void report_mouse(bool on);

    int input_fd() const;
    // Readable once a hang-up or a signal to end (SIGHUP, SIGINT, SIGQUIT, SIGTERM) has come;
    // `end_signal` is that signal (0 before). A second such signal ends the program at once.
    int end_fd() const;
    int end_signal() const;
    // The terminal is smaller than 80 x 25: it shows the notice instead of the screen.
    bool too_small() const;
    // Readable when the terminal has been resized (`resize_pending` until then); `take_resize`
    // reads the event and redraws.
    int resize_fd() const;
    bool resize_pending() const;
    void take_resize();
    // Whether `read_waiting` can be used: one system call that waits for the next bytes and
    // reads them, where a wait and a read would be two.
    bool reads_wait() const;
    // Waits for bytes from the terminal and reads them into `into`: their count; 0 when a signal
    // to end or a resize came first (see end_signal and resize_pending), or another signal
    // interrupted the wait; -1 once the terminal is gone.
    long read_waiting(std::span<std::uint8_t> into);

    // Gives the terminal back as the user had it (also done by the destructor).
    void restore();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace talvek::terminal
