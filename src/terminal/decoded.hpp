#pragma once
// What decoding a terminal's bytes gives: a key word, a paste, a mouse report, or a wait for more.
#include <cstddef>
#include <cstdint>

#include "platform/keyboard.hpp"

namespace talvek::terminal {

enum class Decoded : std::uint8_t {
    key,        // `key` is the key word
    need_more,  // the bytes so far start a sequence; wait for more
    unknown,    // a sequence (or a stray byte) that stands for no key: drop it
    rejected,   // a typed character without a code page 437 code: ring the bell and drop it
    paste,      // bracketed paste: the pasted bytes are `bytes[text_start, text_start + text_length)`
    mouse,      // a mouse report, in `mouse`
    too_long,   // a control sequence longer than any key's: drop it and, with
                // `skip_sequence_rest`, the rest of it as it comes
};

// A mouse report as the terminal sends it: the button code with its modifier and motion bits,
// the cell (1-based, as reported) and whether a button went down or up.
struct MouseReport {
    unsigned button = 0;
    unsigned column = 0;
    unsigned row = 0;
    bool pressed = true;
    friend bool operator==(const MouseReport&, const MouseReport&) = default;
};

struct DecodeResult {
    Decoded kind = Decoded::unknown;
    platform::KeyWord key = 0;  // with Decoded::key
    std::size_t consumed = 0;   // bytes used from the front; 0 with Decoded::need_more
    std::size_t text_start = 0;   // with Decoded::paste
    std::size_t text_length = 0;
    MouseReport mouse{};          // with Decoded::mouse
    friend bool operator==(const DecodeResult&, const DecodeResult&) = default;
};

// Whether more bytes may still arrive. A reader that has waited the escape delay without a new
// byte passes `paused`: then a lone ESC is the Esc key and an unfinished sequence is dropped.
// A paste can pause longer than that; a reader that has waited the paste time-out passes
// `timed_out`, and a paste whose closing sequence never came ends with the bytes it has.
enum class Input : std::uint8_t { may_continue, paused, timed_out };

}  // namespace talvek::terminal
