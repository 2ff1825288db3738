#pragma once
// The PC keyboard on a terminal: bytes from the terminal, decoded into key words that feed the
// keyboard buffer.
// While the queue is empty the screen is brought up to date, so output goes out in batches.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/key_buffer.hpp"
#include "platform/keyboard.hpp"
#include "platform/speaker.hpp"
#include "terminal/key_decoder.hpp"
#include "terminal/terminal.hpp"

namespace talvek::terminal {

class TerminalKeyboard final : public platform::Keyboard {
public:
    explicit TerminalKeyboard(Terminal& terminal) : terminal_(terminal) {}

    std::optional<platform::KeyWord> key_status(platform::KeyService service) override;
    // Throws platform::InputEnded once the terminal has hung up or a signal asked to end.
    platform::KeyWord read_key(platform::KeyService service) override;
    bool store_keystroke(platform::KeyWord key) override;
    void set_typematic(std::uint8_t delay_code, std::uint8_t rate_code) override;
    void restore_typematic() override;
    platform::InputEvent read_input(platform::KeyService service) override;
    void report_mouse(bool on) override;

    // What the last typematic call asked for (a terminal cannot apply it).
    std::uint8_t delay_code() const { return delay_code_; }
    std::uint8_t rate_code() const { return rate_code_; }

private:
    // Waits up to `timeout_ms` (-1: without limit) for bytes, reads them and decodes what they hold.
    void take_input(int timeout_ms);
    // Waits up to `wait` ms for the terminal, a resize or a signal to end, then reads what the
    // terminal has: the count of bytes read, 0 for none, -1 once the terminal is gone.
    long wait_and_read(int wait, std::span<std::uint8_t> chunk);
    void decode_bytes(Input input);
    void queue_mouse(const MouseReport& report);
    // Waits until the buffer holds something for the service or the input has ended.
    void wait_for_input(platform::KeyService service);

    // The descriptors take_input waits on, registered once in an epoll set: a wait then costs
    // the kernel far less than a poll of each of them. Without the set (-1) it polls them.
    class WaitSet {
    public:
        WaitSet() = default;
        WaitSet(const WaitSet&) = delete;
        WaitSet& operator=(const WaitSet&) = delete;
        ~WaitSet();
        int open(int input_fd, int resize_fd, int end_fd);  // the set's descriptor, or -1
    private:
        int fd_ = -1;
        bool tried_ = false;
    };

    Terminal& terminal_;
    WaitSet wait_set_;
    platform::KeyBuffer buffer_;
    std::vector<std::uint8_t> bytes_;  // received, not yet a whole key
    std::chrono::steady_clock::time_point last_byte_{};  // when bytes came last
    bool in_paste_ = false;  // the bytes start a paste whose closing sequence has not come yet
    bool mouse_on_ = true;
    // The last press of the left button, to tell a double click.
    std::optional<platform::MouseEvent> last_press_{};
    std::chrono::steady_clock::time_point last_press_time_{};
    bool polling_ = false;  // the last status call found nothing
    bool skipping_sequence_ = false;  // the rest of an over-long control sequence is dropped
    std::uint8_t delay_code_ = 0;
    std::uint8_t rate_code_ = 0;
};

// The alarm as the terminal's bell: rung once, whatever its pitch; a length of 0 is silent.
class TerminalSpeaker final : public platform::Speaker {
public:
    explicit TerminalSpeaker(Terminal& terminal) : terminal_(terminal) {}
    void alarm(std::uint16_t length, std::uint16_t) override {
        if (length > 0) terminal_.bell();
    }

private:
    Terminal& terminal_;
};

}  // namespace talvek::terminal
