#include "terminal/terminal_keyboard.hpp"

#include <poll.h>
#include <sys/epoll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "terminal/report_decoder.hpp"

namespace talvek::terminal {
namespace {

// How long a lone ESC waits for the rest of a sequence before it counts as the Esc key.
constexpr std::chrono::milliseconds escape_delay{30};
// How long a paste may pause before it counts as ended without its closing sequence. A large
// paste through a slow connection arrives in pieces with gaps far longer than the escape delay.
constexpr std::chrono::milliseconds paste_timeout{1000};
// Two presses on the same cell within this time are a double click.
constexpr std::chrono::milliseconds double_click_time{500};
// How long a key-status call that follows another one with nothing queued waits for input, so
// that a caller polling the status does not spin. A single look does not wait.
constexpr int status_wait_ms = 10;
// Keys that come while the ones before are being carried out join them in one frame: before it
// draws, the reader looks for them, but only when carrying out took this long. After a quicker
// key the look would hardly ever find one and costs the kernel more than the whole key: keys that
// arrive together are read together anyway.
constexpr std::chrono::milliseconds look_again_after{1};

}  // namespace

void TerminalKeyboard::queue_mouse(const MouseReport& report) {
    auto event = mouse_event(report);
    if (!event || !mouse_on_) return;
    if (event->action == platform::MouseAction::press) {
        const auto now = std::chrono::steady_clock::now();
        const bool again = last_press_ && last_press_->row == event->row && last_press_->column == event->column &&
                           now - last_press_time_ <= double_click_time;
        event->clicks = again ? last_press_->clicks + 1 : 1;
        last_press_ = event;
        last_press_time_ = now;
    }
    buffer_.feed(*event);
}

void TerminalKeyboard::decode_bytes(Input input) {
    while (!bytes_.empty()) {
        if (skipping_sequence_) {
            const auto rest = skip_sequence_rest(bytes_);
            bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(rest.consumed));
            skipping_sequence_ = !rest.finished;
            continue;
        }
        const auto result = decode_key(bytes_, input);
        in_paste_ = false;
        if (result.kind == Decoded::need_more) {
            // Only a paste asks for more after the escape delay.
            in_paste_ = input != Input::may_continue;
            return;
        }
        // While the notice of a too small terminal shows, the editor's screen cannot be seen: a
        // key, a paste or a click would change the text unseen, so it is refused with the alarm.
        const bool unseen = terminal_.too_small() &&
                            (result.kind == Decoded::key || result.kind == Decoded::paste || result.kind == Decoded::mouse);
        switch (unseen ? Decoded::rejected : result.kind) {
            case Decoded::key: buffer_.feed(result.key); break;
            case Decoded::rejected: terminal_.bell(); break;
            case Decoded::too_long: skipping_sequence_ = true; break;
            case Decoded::paste:
                buffer_.feed(platform::PastedText{pasted_characters(
                    std::span<const std::uint8_t>(bytes_).subspan(result.text_start, result.text_length))});
                break;
            case Decoded::mouse: queue_mouse(result.mouse); break;
            case Decoded::need_more:
            case Decoded::unknown: break;
        }
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(std::max<std::size_t>(result.consumed, 1)));
    }
}

TerminalKeyboard::WaitSet::~WaitSet() {
    if (fd_ >= 0) ::close(fd_);
}

// The terminal's input is event 0, the resize signal 1, the end pipe 2; a descriptor that
// cannot be watched this way (a plain file as input) leaves the waiting to poll.
int TerminalKeyboard::WaitSet::open(int input_fd, int resize_fd, int end_fd) {
    if (tried_) return fd_;
    tried_ = true;
    fd_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (fd_ < 0) return -1;
    const std::array<int, 3> fds = {input_fd, resize_fd, end_fd};
    for (std::uint32_t i = 0; i < fds.size(); ++i) {
        if (fds[i] < 0) continue;
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u32 = i;
        if (::epoll_ctl(fd_, EPOLL_CTL_ADD, fds[i], &event) != 0) {
            ::close(fd_);
            fd_ = -1;
            return -1;
        }
    }
    return fd_;
}

void TerminalKeyboard::take_input(int timeout_ms) {
    using namespace std::chrono;
    int wait = timeout_ms;
    const auto delay = in_paste_ ? paste_timeout : escape_delay;
    if (!bytes_.empty()) {
        // An unfinished sequence: wait no longer than the rest of its delay.
        const auto left = duration_cast<milliseconds>(delay - (steady_clock::now() - last_byte_)).count();
        const int until_pause = static_cast<int>(std::max<long long>(left, 0));
        wait = wait < 0 ? until_pause : std::min(wait, until_pause);
    }
    std::array<std::uint8_t, 4096> chunk;
    long received = 0;
    if (wait < 0 && terminal_.reads_wait()) {
        // Nothing to time: the read itself waits for the next key, a signal cuts it short.
        received = terminal_.read_waiting(chunk);
    } else {
        received = wait_and_read(wait, chunk);
    }
    if (terminal_.end_signal() != 0) {
        buffer_.end_input();
        return;
    }
    if (terminal_.resize_pending()) terminal_.take_resize();
    if (received < 0) {
        // The terminal is gone: as a hang-up.
        ::raise(SIGHUP);
        return;
    }
    if (received > 0) {
        bytes_.insert(bytes_.end(), chunk.begin(), chunk.begin() + received);
        last_byte_ = steady_clock::now();
        decode_bytes(in_paste_ ? Input::paused : Input::may_continue);
    }
    if (bytes_.empty()) return;
    const auto quiet = steady_clock::now() - last_byte_;
    if (in_paste_ && quiet >= paste_timeout)
        decode_bytes(Input::timed_out);
    else if (!in_paste_ && quiet >= escape_delay)
        decode_bytes(Input::paused);
}

long TerminalKeyboard::wait_and_read(int wait, std::span<std::uint8_t> chunk) {
    bool input_ready = false;
    int ready;
    if (const int set = wait_set_.open(terminal_.input_fd(), terminal_.resize_fd(), terminal_.end_fd()); set >= 0) {
        std::array<epoll_event, 3> events;
        ready = ::epoll_wait(set, events.data(), static_cast<int>(events.size()), wait);
        for (int i = 0; i < ready; ++i) {
            const auto& event = events[static_cast<std::size_t>(i)];
            if (event.data.u32 == 0 && (event.events & (EPOLLIN | EPOLLHUP | EPOLLERR))) input_ready = true;
        }
    } else {
        std::array<pollfd, 3> watched = {
            {{terminal_.input_fd(), POLLIN, 0}, {terminal_.resize_fd(), POLLIN, 0}, {terminal_.end_fd(), POLLIN, 0}}};
        ready = ::poll(watched.data(), watched.size(), wait);
        input_ready = ready > 0 && (watched[0].revents & (POLLIN | POLLHUP | POLLERR));
    }
    if (!input_ready || terminal_.end_signal() != 0) return 0;
    const auto n = ::read(terminal_.input_fd(), chunk.data(), chunk.size());
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return -1;
    return std::max<long>(n, 0);
}

std::optional<platform::KeyWord> TerminalKeyboard::key_status(platform::KeyService service) {
    // No key counts once the program is to end: the next read hands that over.
    if (buffer_.input_ended()) return std::nullopt;
    take_input(0);
    auto key = buffer_.key_status(service);
    if (!key) {
        terminal_.flush();
        if (polling_) take_input(status_wait_ms);
        key = buffer_.key_status(service);
    }
    polling_ = !key;
    return key;
}

void TerminalKeyboard::wait_for_input(platform::KeyService service) {
    polling_ = false;
    if (terminal_.end_signal() != 0)
        buffer_.end_input();
    else if (std::chrono::steady_clock::now() - last_byte_ >= look_again_after)
        take_input(0);
    while (!buffer_.has_input(service) && !buffer_.input_ended()) {
        terminal_.flush();
        take_input(-1);
    }
}

platform::KeyWord TerminalKeyboard::read_key(platform::KeyService service) {
    for (;;) {
        wait_for_input(service);
        // Reports that stand before the key are for a reader of reports: here they go. Once the
        // input has ended the buffer throws InputEnded: keys typed before the end are not played.
        if (const auto key = buffer_.take_key(service)) return *key;
    }
}

platform::InputEvent TerminalKeyboard::read_input(platform::KeyService service) {
    wait_for_input(service);
    return *buffer_.take_input(service);
}

bool TerminalKeyboard::store_keystroke(platform::KeyWord key) { return buffer_.store_keystroke(key); }

void TerminalKeyboard::set_typematic(std::uint8_t delay_code, std::uint8_t rate_code) {
    delay_code_ = delay_code;
    rate_code_ = rate_code;
}

void TerminalKeyboard::restore_typematic() {
    delay_code_ = 1;
    rate_code_ = 0;
}

void TerminalKeyboard::report_mouse(bool on) {
    if (on == mouse_on_) return;
    mouse_on_ = on;
    last_press_.reset();
    terminal_.report_mouse(on);
}

}  // namespace talvek::terminal
