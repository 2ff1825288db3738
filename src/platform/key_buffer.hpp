#pragma once
// The BIOS keyboard buffer and the rules of its services, in one place for every keyboard: the
// terminal, the headless test machine and the fuzz machine feed it what their device gives (key
// words, pastes, mouse reports, the end of input) and answer the services from it. Waiting for
// input is theirs; the buffer answers at once from what it holds.
#include <cstddef>
#include <deque>
#include <optional>

#include "platform/keyboard.hpp"

namespace talvek::platform {

// What the standard services (01h/00h) report for a key word the enhanced keyboard gave: the
// grey keys with character 0, the keypad's Enter and "/" as their main-key twins, and nothing
// for the keys the old keyboard did not have (F11, F12, the Ctrl forms of Up and Down, …).
std::optional<KeyWord> standard_key(KeyWord key);

class KeyBuffer {
public:
    // The BIOS buffer holds 16 key words; a keystroke stored beyond them is refused.
    static constexpr std::size_t capacity = 16;

    // What the device delivers: always taken, in order.
    void feed(InputEvent event);
    // The device will give nothing more (a hang-up, a signal to end): what the buffer holds is
    // dropped, as keys typed before the end are not played, the status finds no key and every
    // read throws InputEnded, so the editor rescues what it holds at once. Nothing goes in after.
    void end_input();
    bool input_ended() const { return ended_; }
    // Service 05h: the key word goes at the end; false when the buffer is full.
    bool store_keystroke(KeyWord key);
    // Service 01h/11h: the first key word as the service reports it, without removing it.
    // Reports before it are passed over; keys the service does not know are dropped.
    std::optional<KeyWord> key_status(KeyService service);
    // Service 00h/10h without the wait: removes and returns the first key word, dropping the
    // reports before it; nothing when no key word is left. Throws InputEnded once input ended.
    std::optional<KeyWord> take_key(KeyService service);
    // Removes and returns the first entry, a key word as the service reports it. Throws
    // InputEnded once input ended.
    std::optional<InputEvent> take_input(KeyService service);
    // Whether an entry waits for the service (keys it does not know at the front are dropped).
    bool has_input(KeyService service);
    bool empty() const { return queue_.empty(); }
    std::size_t size() const { return queue_.size(); }

private:
    // Drops the keys at the front that the service does not know.
    void drop_unknown(KeyService service);

    std::deque<InputEvent> queue_;
    bool ended_ = false;
};

}  // namespace talvek::platform
