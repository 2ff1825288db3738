#pragma once
// Turns the bytes a terminal sends for a key press into the key word a PC keyboard gives for
// the same key. A pure function of the bytes: the reader keeps the bytes and the timing.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/key_buffer.hpp"
#include "platform/keyboard.hpp"
#include "terminal/decoded.hpp"

namespace talvek::terminal {

// Decodes the first key in `bytes` (which must not be empty).
DecodeResult decode_key(std::span<const std::uint8_t> bytes, Input input = Input::may_continue);
DecodeResult decode_key(std::string_view bytes, Input input = Input::may_continue);

// The longest control sequence the decoder waits for; a longer one stands for no key.
inline constexpr std::size_t longest_control_sequence = 64;

// The rest of a control sequence cut off as too long: its parameter and intermediate bytes and
// its final byte. `finished` once the final byte (or a byte that cannot belong to it) is reached.
struct SkipResult {
    std::size_t consumed = 0;
    bool finished = false;
};
SkipResult skip_sequence_rest(std::span<const std::uint8_t> bytes);

// The key word of a character typed on a US keyboard: its scan code and the character; 0 as
// scan code for characters that have no key of their own.
platform::KeyWord typed_key(std::uint8_t character);

// What the standard keyboard services report for a key the enhanced keyboard gave (the rule
// belongs to the keyboard buffer).
using platform::standard_key;

}  // namespace talvek::terminal
