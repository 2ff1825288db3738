#pragma once
// The PC keyboard on a terminal: bytes from the terminal, decoded into key words, in a queue.
// While the queue is empty the screen is brought up to date, so output goes out in batches.
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "platform/keyboard.hpp"
#include "platform/speaker.hpp"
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

    // What the last typematic call asked for (a terminal cannot apply it).
    std::uint8_t delay_code() const { return delay_code_; }
    std::uint8_t rate_code() const { return rate_code_; }

private:
    // Waits up to `timeout_ms` (-1: without limit) for bytes, reads them and decodes what they hold.
    void take_input(int timeout_ms);
    void decode_bytes(bool paused);
    // Removes from the front of the queue the keys the standard services do not know.
    void drop_unknown(platform::KeyService service);
    std::optional<platform::KeyWord> front(platform::KeyService service) const;

    Terminal& terminal_;
    std::deque<platform::KeyWord> keys_;
    std::vector<std::uint8_t> bytes_;  // received, not yet a whole key
    std::chrono::steady_clock::time_point last_byte_{};
    bool polling_ = false;  // the last status call found nothing
    bool skipping_sequence_ = false;  // the rest of an over-long control sequence is dropped
    bool ended_ = false;  // a hang-up or a signal to end came: no more keys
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
