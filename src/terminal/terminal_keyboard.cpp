#include "terminal/terminal_keyboard.hpp"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "terminal/key_decoder.hpp"

namespace talvek::terminal {
namespace {

// How long a lone ESC waits for the rest of a sequence before it counts as the Esc key.
constexpr std::chrono::milliseconds escape_delay{30};
// How long a key-status call that follows another one with nothing queued waits for input, so
// that a caller polling the status does not spin. A single look does not wait.
constexpr int status_wait_ms = 10;
// The BIOS keyboard buffer holds 16 key words.
constexpr std::size_t buffer_size = 16;

}  // namespace

void TerminalKeyboard::decode_bytes(bool paused) {
    while (!bytes_.empty()) {
        if (skipping_sequence_) {
            const auto rest = skip_sequence_rest(bytes_);
            bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(rest.consumed));
            skipping_sequence_ = !rest.finished;
            continue;
        }
        const auto result = decode_key(bytes_, paused ? Input::paused : Input::may_continue);
        if (result.kind == Decoded::need_more) return;
        if (result.kind == Decoded::too_long) skipping_sequence_ = true;
        // While the notice of a too small terminal shows, the editor's screen cannot be seen:
        // a key would change the text unseen, so it is refused with the alarm.
        if (result.kind == Decoded::key && terminal_.too_small()) {
            terminal_.bell();
        } else if (result.kind == Decoded::key) {
            keys_.push_back(result.key);
        }
        if (result.kind == Decoded::rejected) terminal_.bell();
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(std::max<std::size_t>(result.consumed, 1)));
    }
}

void TerminalKeyboard::take_input(int timeout_ms) {
    using namespace std::chrono;
    int wait = timeout_ms;
    if (!bytes_.empty()) {
        // An unfinished sequence: wait no longer than the rest of the escape delay.
        const auto left = duration_cast<milliseconds>(escape_delay - (steady_clock::now() - last_byte_)).count();
        const int until_pause = static_cast<int>(std::max<long long>(left, 0));
        wait = wait < 0 ? until_pause : std::min(wait, until_pause);
    }
    std::array<pollfd, 3> watched = {
        {{terminal_.input_fd(), POLLIN, 0}, {terminal_.resize_fd(), POLLIN, 0}, {terminal_.end_fd(), POLLIN, 0}}};
    const int ready = ::poll(watched.data(), watched.size(), wait);
    if (ready < 0 && errno != EINTR) return;
    if (terminal_.end_signal() != 0) {
        ended_ = true;
        return;
    }
    if (ready > 0 && (watched[1].revents & POLLIN)) terminal_.take_resize();
    if (ready > 0 && (watched[0].revents & (POLLIN | POLLHUP | POLLERR))) {
        std::array<std::uint8_t, 256> chunk;
        const auto n = ::read(terminal_.input_fd(), chunk.data(), chunk.size());
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
            // The terminal is gone: as a hang-up.
            ::raise(SIGHUP);
            return;
        }
        if (n > 0) {
            bytes_.insert(bytes_.end(), chunk.begin(), chunk.begin() + n);
            last_byte_ = steady_clock::now();
            decode_bytes(false);
        }
    }
    if (!bytes_.empty() && steady_clock::now() - last_byte_ >= escape_delay) decode_bytes(true);
}

void TerminalKeyboard::drop_unknown(platform::KeyService service) {
    if (service == platform::KeyService::enhanced) return;
    while (!keys_.empty() && !standard_key(keys_.front())) keys_.pop_front();
}

std::optional<platform::KeyWord> TerminalKeyboard::front(platform::KeyService service) const {
    if (keys_.empty()) return std::nullopt;
    if (service == platform::KeyService::enhanced) return keys_.front();
    return standard_key(keys_.front());
}

std::optional<platform::KeyWord> TerminalKeyboard::key_status(platform::KeyService service) {
    // No key counts once the program is to end: the next read hands that over.
    if (ended_) return std::nullopt;
    take_input(0);
    drop_unknown(service);
    if (keys_.empty()) {
        terminal_.flush();
        if (polling_) take_input(status_wait_ms);
        drop_unknown(service);
    }
    polling_ = keys_.empty();
    if (ended_) return std::nullopt;
    return front(service);
}

platform::KeyWord TerminalKeyboard::read_key(platform::KeyService service) {
    polling_ = false;
    take_input(0);
    drop_unknown(service);
    while (keys_.empty() && !ended_) {
        terminal_.flush();
        take_input(-1);
        drop_unknown(service);
    }
    // Keys typed before the end came are not played: the editor rescues what it holds now.
    if (ended_) throw platform::InputEnded{};
    const auto key = *front(service);
    keys_.pop_front();
    return key;
}

bool TerminalKeyboard::store_keystroke(platform::KeyWord key) {
    if (keys_.size() >= buffer_size) return false;
    keys_.push_back(key);
    return true;
}

void TerminalKeyboard::set_typematic(std::uint8_t delay_code, std::uint8_t rate_code) {
    delay_code_ = delay_code;
    rate_code_ = rate_code;
}

void TerminalKeyboard::restore_typematic() {
    delay_code_ = 1;
    rate_code_ = 0;
}

}  // namespace talvek::terminal
