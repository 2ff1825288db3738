#pragma once
// What a terminal sends in the key stream that is no key: bracketed paste (`CSI 200 ~` text
// `CSI 201 ~`) and mouse reports (SGR `CSI < b ; x ; y M` or `m`, and the older `CSI M b x y`).
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/keyboard.hpp"
#include "terminal/decoded.hpp"

namespace talvek::terminal {

// The report at the start of `bytes` (which start with ESC); nothing when they start something
// else, which the key decoder then reads.
std::optional<DecodeResult> decode_report(std::span<const std::uint8_t> bytes, Input input);

// The pasted bytes as code page 437 text: UTF-8 characters become their codes (those without
// one, or whose code is a control code, are dropped, as are invalid bytes); tabs and line
// breaks stay, other control bytes go.
std::vector<std::uint8_t> pasted_characters(std::span<const std::uint8_t> text);

// What a report means on the 80 x 25 screen: a press of the left button or a turn of the wheel
// on a cell of the screen. Releases, drags, the other buttons and cells off the screen mean
// nothing. The click count is left at 1 for the reader, who knows the timing.
std::optional<platform::MouseEvent> mouse_event(const MouseReport& report);

}  // namespace talvek::terminal
