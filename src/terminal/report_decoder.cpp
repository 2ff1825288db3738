#include "terminal/report_decoder.hpp"

#include <array>
#include <string_view>

#include "platform/video.hpp"
#include "terminal/cp437.hpp"

namespace talvek::terminal {
namespace {

constexpr std::string_view paste_start = "\x1b[200~";
constexpr std::string_view paste_end = "\x1b[201~";
constexpr std::string_view sgr_mouse_start = "\x1b[<";
constexpr std::string_view old_mouse_start = "\x1b[M";
// The longest SGR report we wait for: three numbers of up to five digits and their separators.
constexpr std::size_t longest_mouse_report = 24;
// The old form gives each value as one byte, 32 above its value.
constexpr std::size_t old_mouse_report_length = 6;
constexpr unsigned old_mouse_offset = 32;

// SGR button codes: the button in bits 0-1, Shift, Meta and Ctrl in bits 2-4, motion in bit 5
// (a drag, which is no click), the wheel in bit 6.
constexpr unsigned button_bits = 0x03;
constexpr unsigned modifier_bits = 0x1C;
constexpr unsigned wheel_bit = 0x40;

std::string_view as_text(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

DecodeResult need_more() { return {Decoded::need_more, 0, 0}; }
DecodeResult dropped(std::size_t consumed) { return {Decoded::unknown, 0, consumed}; }

DecodeResult paste(std::string_view bytes, Input input) {
    const std::size_t start = paste_start.size();
    const auto end = bytes.find(paste_end, start);
    if (end != std::string_view::npos) {
        DecodeResult result{Decoded::paste, 0, end + paste_end.size()};
        result.text_start = start;
        result.text_length = end - start;
        return result;
    }
    if (input != Input::timed_out) return need_more();
    DecodeResult result{Decoded::paste, 0, bytes.size()};
    result.text_start = start;
    result.text_length = bytes.size() - start;
    return result;
}

DecodeResult sgr_mouse(std::string_view bytes, Input input) {
    std::array<unsigned, 3> values{};
    std::size_t index = 0;
    for (std::size_t at = sgr_mouse_start.size(); at < bytes.size(); ++at) {
        const char c = bytes[at];
        if (c >= '0' && c <= '9') {
            if (values[index] < 100000) values[index] = values[index] * 10 + static_cast<unsigned>(c - '0');
        } else if (c == ';') {
            if (++index >= values.size()) return dropped(at + 1);
        } else if ((c == 'M' || c == 'm') && index == 2) {
            DecodeResult result{Decoded::mouse, 0, at + 1};
            result.mouse = {values[0], values[1], values[2], c == 'M'};
            return result;
        } else {
            return dropped(at + 1);
        }
    }
    if (input != Input::may_continue || bytes.size() >= longest_mouse_report) return dropped(bytes.size());
    return need_more();
}

DecodeResult old_mouse(std::string_view bytes, Input input) {
    if (bytes.size() < old_mouse_report_length) return input == Input::may_continue ? need_more() : dropped(bytes.size());
    auto value = [&](std::size_t at) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        return byte >= old_mouse_offset ? byte - old_mouse_offset : 0u;
    };
    const unsigned button = value(3);
    DecodeResult result{Decoded::mouse, 0, old_mouse_report_length};
    // This form reports every release as button 3.
    result.mouse = {button, value(4), value(5), (button & button_bits) != 3 || (button & wheel_bit) != 0};
    return result;
}

}  // namespace

std::optional<DecodeResult> decode_report(std::span<const std::uint8_t> bytes, Input input) {
    const std::string_view text = as_text(bytes);
    if (text.size() >= paste_start.size() && text.starts_with(paste_start)) return paste(text, input);
    if (text.size() >= sgr_mouse_start.size() && text.starts_with(sgr_mouse_start)) return sgr_mouse(text, input);
    if (text.size() >= old_mouse_start.size() && text.starts_with(old_mouse_start)) return old_mouse(text, input);
    // A closing sequence without its opening one (its paste was cut short): nothing to do.
    if (text.size() >= paste_end.size() && text.starts_with(paste_end)) return dropped(paste_end.size());
    return std::nullopt;
}

std::vector<std::uint8_t> pasted_characters(std::span<const std::uint8_t> text) {
    std::vector<std::uint8_t> characters;
    characters.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::uint8_t byte = text[at];
        if (byte < 0x80) {
            if (byte >= 0x20 && byte < 0x7F) characters.push_back(byte);
            if (byte == '\t' || byte == '\r' || byte == '\n') characters.push_back(byte);
            ++at;
            continue;
        }
        // One UTF-8 character: its code page 437 code, or nothing.
        std::size_t length = 0;
        char32_t value = 0;
        if (byte >= 0xC2 && byte <= 0xDF) {
            length = 2;
            value = byte & 0x1F;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            length = 3;
            value = byte & 0x0F;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            length = 4;
            value = byte & 0x07;
        } else {
            ++at;
            continue;
        }
        std::size_t i = 1;
        for (; i < length && at + i < text.size() && (text[at + i] & 0xC0) == 0x80; ++i)
            value = (value << 6) | (text[at + i] & 0x3F);
        if (i < length) {
            at += i;  // cut short: the bytes so far go, the next one starts afresh
            continue;
        }
        at += length;
        const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
        if (overlong || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) continue;
        // A glyph of a code below 20h (♪ for 0Dh) would be a control byte of the text: none.
        if (const auto code = cp437_code(value); code && *code >= 0x20) characters.push_back(*code);
    }
    return characters;
}

std::optional<platform::MouseEvent> mouse_event(const MouseReport& report) {
    if (report.row < 1 || report.column < 1) return std::nullopt;
    const int row = static_cast<int>(report.row) - 1;
    const int column = static_cast<int>(report.column) - 1;
    if (row >= platform::screen_rows || column >= platform::screen_columns) return std::nullopt;
    if (!report.pressed) return std::nullopt;
    const unsigned button = report.button & ~modifier_bits;
    if (button == wheel_bit) return platform::MouseEvent{platform::MouseAction::wheel_up, row, column, 1};
    if (button == (wheel_bit | 1)) return platform::MouseEvent{platform::MouseAction::wheel_down, row, column, 1};
    if (button == 0) return platform::MouseEvent{platform::MouseAction::press, row, column, 1};
    return std::nullopt;
}

}  // namespace talvek::terminal
