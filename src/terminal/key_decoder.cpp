#include "terminal/key_decoder.hpp"

#include <array>

#include "terminal/cp437.hpp"
#include "terminal/report_decoder.hpp"

namespace talvek::terminal {
namespace {

using platform::key_word;
using platform::KeyWord;

constexpr std::uint8_t esc = 0x1B;

// Shift, Alt and Ctrl as xterm encodes them: the parameter is 1 plus the sum of the bits.
struct Modifiers {
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
};

Modifiers modifiers_of(unsigned parameter) {
    const unsigned bits = parameter > 0 ? parameter - 1 : 0;
    return {(bits & 1) != 0, (bits & 2) != 0 || (bits & 8) != 0, (bits & 4) != 0};
}

// The keys of a US keyboard that give characters: the unshifted row, the shifted row and the
// scan code of the row's first key.
struct KeyRow {
    std::string_view plain;
    std::string_view shifted;
    std::uint8_t first_scan;
};
constexpr std::array<KeyRow, 4> key_rows = {{
    {"1234567890-=", "!@#$%^&*()_+", 0x02},
    {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
}};

std::uint8_t scan_of(std::uint8_t character) {
    if (character == ' ') return 0x39;
    for (const auto& row : key_rows) {
        for (std::size_t i = 0; i < row.plain.size(); ++i) {
            if (row.plain[i] == character || row.shifted[i] == character) {
                return static_cast<std::uint8_t>(row.first_scan + i);
            }
        }
    }
    return 0;
}

std::uint8_t shifted_character(std::uint8_t character) {
    for (const auto& row : key_rows) {
        const auto at = row.plain.find(static_cast<char>(character));
        if (at != std::string_view::npos) return static_cast<std::uint8_t>(row.shifted[at]);
    }
    return character;
}

// The grey keys of the separate cursor block and what Ctrl and Alt make of them.
enum class Grey : std::uint8_t { home, up, pgup, left, right, end, down, pgdn, ins, del };
struct GreyKey {
    std::uint8_t scan;
    KeyWord with_ctrl;
    KeyWord with_alt;
};
constexpr std::array<GreyKey, 10> grey_keys = {{
    {0x47, 0x77E0, 0x9700},
    {0x48, 0x8DE0, 0x9800},
    {0x49, 0x84E0, 0x9900},
    {0x4B, 0x73E0, 0x9B00},
    {0x4D, 0x74E0, 0x9D00},
    {0x4F, 0x75E0, 0x9F00},
    {0x50, 0x91E0, 0xA000},
    {0x51, 0x76E0, 0xA100},
    {0x52, 0x92E0, 0xA200},
    {0x53, 0x93E0, 0xA300},
}};

// The BIOS gives Alt precedence over Ctrl and Ctrl over Shift.
KeyWord grey_key(Grey which, Modifiers mods) {
    const auto& key = grey_keys[static_cast<std::size_t>(which)];
    if (mods.alt) return key.with_alt;
    if (mods.ctrl) return key.with_ctrl;
    return key_word(key.scan, 0xE0);
}

// F1..F12 (number 1..12), plain, with Shift, Ctrl and Alt.
KeyWord function_key(int number, Modifiers mods) {
    if (number >= 11) {
        const auto base = static_cast<std::uint8_t>(0x85 + (number - 11));
        if (mods.alt) return key_word(static_cast<std::uint8_t>(base + 6), 0);
        if (mods.ctrl) return key_word(static_cast<std::uint8_t>(base + 4), 0);
        if (mods.shift) return key_word(static_cast<std::uint8_t>(base + 2), 0);
        return key_word(base, 0);
    }
    const auto offset = static_cast<std::uint8_t>(number - 1);
    if (mods.alt) return key_word(static_cast<std::uint8_t>(0x68 + offset), 0);
    if (mods.ctrl) return key_word(static_cast<std::uint8_t>(0x5E + offset), 0);
    if (mods.shift) return key_word(static_cast<std::uint8_t>(0x54 + offset), 0);
    return key_word(static_cast<std::uint8_t>(0x3B + offset), 0);
}

DecodeResult found(KeyWord key, std::size_t consumed) { return {Decoded::key, key, consumed}; }
DecodeResult unknown(std::size_t consumed) { return {Decoded::unknown, 0, consumed}; }
DecodeResult need_more() { return {Decoded::need_more, 0, 0}; }

// Ctrl with a character key: the control character and the key's scan code, where the PC
// keyboard has one.
std::optional<KeyWord> ctrl_character(std::uint8_t character) {
    if (character >= 'a' && character <= 'z') character = static_cast<std::uint8_t>(character - 0x20);
    if (character >= 'A' && character <= 'Z') return key_word(scan_of(character), static_cast<std::uint8_t>(character & 0x1F));
    switch (character) {
    case '@': case '2': case ' ': return KeyWord{0x0300};
    case '^': case '6': return KeyWord{0x071E};
    case '_': case '-': return KeyWord{0x0C1F};
    case '[': case '{': return KeyWord{0x1A1B};
    case ']': case '}': return KeyWord{0x1B1D};
    case '\\': case '|': return KeyWord{0x2B1C};
    default: return std::nullopt;
    }
}

// Alt with a character key. Alt+1 .. Alt+0 stand in for F1 .. F10, which some terminals keep
// for themselves.
std::optional<KeyWord> alt_character(std::uint8_t character) {
    if (character >= '1' && character <= '9') return function_key(character - '0', {});
    if (character == '0') return function_key(10, {});
    if (character == '-') return KeyWord{0x8200};
    if (character == '=') return KeyWord{0x8300};
    if (character == ' ') return KeyWord{0x3920};
    const auto scan = scan_of(character);
    if (scan == 0) return std::nullopt;
    return key_word(scan, 0);
}

// A single byte as the keyboard gives it: printable ASCII and the control characters.
DecodeResult plain_byte(std::uint8_t byte) {
    switch (byte) {
    case 0x00: return found(0x0300, 1);  // Ctrl+@ (Ctrl+Space)
    case 0x08: return found(0x0E7F, 1);  // Ctrl+Backspace
    case 0x09: return found(0x0F09, 1);
    case 0x0A: return found(0x1C0A, 1);  // Ctrl+Enter
    case 0x0D: return found(0x1C0D, 1);
    case 0x1C: return found(0x2B1C, 1);
    case 0x1D: return found(0x1B1D, 1);
    case 0x1E: return found(0x071E, 1);
    case 0x1F: return found(0x0C1F, 1);
    case 0x7F: return found(0x0E08, 1);  // Backspace
    default: break;
    }
    if (byte < 0x20) return found(key_word(scan_of(static_cast<std::uint8_t>(byte + 0x40)), byte), 1);
    return found(typed_key(byte), 1);
}

// A key reported by its character code with modifiers: `CSI code ; m u` and `CSI 27 ; m ; code ~`.
DecodeResult coded_key(unsigned code, Modifiers mods, std::size_t consumed) {
    switch (code) {
    case 13:
        if (mods.alt) return found(0x1C00, consumed);
        return found(mods.ctrl ? 0x1C0A : 0x1C0D, consumed);
    case 9:
        if (mods.alt) return found(0xA500, consumed);
        if (mods.ctrl) return found(0x9400, consumed);
        return found(mods.shift ? 0x0F00 : 0x0F09, consumed);
    case 27: return found(mods.alt ? 0x0100 : 0x011B, consumed);
    case 8:
    case 127:
        if (mods.alt) return found(0x0E00, consumed);
        return found(mods.ctrl ? 0x0E7F : 0x0E08, consumed);
    default: break;
    }
    if (code >= 0x20 && code < 0x7F) {
        auto character = static_cast<std::uint8_t>(code);
        if (mods.alt) {
            const auto key = alt_character(character);
            return key ? found(*key, consumed) : unknown(consumed);
        }
        if (mods.ctrl) {
            const auto key = ctrl_character(character);
            return key ? found(*key, consumed) : unknown(consumed);
        }
        if (mods.shift) character = shifted_character(character);
        return found(typed_key(character), consumed);
    }
    // Codes of the private-use area name keys of their own (keypad, media keys): not characters.
    const bool private_use = code >= 0xE000 && code <= 0xF8FF;
    if (code >= 0x80 && code <= 0x10FFFF && !private_use && !mods.alt && !mods.ctrl) {
        const auto character = cp437_code(static_cast<char32_t>(code));
        if (!character) return {Decoded::rejected, 0, consumed};
        return found(key_word(0, *character), consumed);
    }
    return unknown(consumed);
}

// `CSI n ; m ~`: editing keys and function keys by number.
DecodeResult numbered_key(unsigned number, Modifiers mods, std::size_t consumed) {
    switch (number) {
    case 1: case 7: return found(grey_key(Grey::home, mods), consumed);
    case 2: return found(grey_key(Grey::ins, mods), consumed);
    case 3: return found(grey_key(Grey::del, mods), consumed);
    case 4: case 8: return found(grey_key(Grey::end, mods), consumed);
    case 5: return found(grey_key(Grey::pgup, mods), consumed);
    case 6: return found(grey_key(Grey::pgdn, mods), consumed);
    default: break;
    }
    if (number >= 11 && number <= 15) return found(function_key(static_cast<int>(number) - 10, mods), consumed);
    if (number >= 17 && number <= 21) return found(function_key(static_cast<int>(number) - 11, mods), consumed);
    if (number == 23 || number == 24) return found(function_key(static_cast<int>(number) - 12, mods), consumed);
    // F13..F20 of the rxvt and Linux consoles: Shift+F3 .. Shift+F10.
    constexpr std::array<unsigned, 8> shifted = {25, 26, 28, 29, 31, 32, 33, 34};
    for (std::size_t i = 0; i < shifted.size(); ++i) {
        if (shifted[i] == number) {
            mods.shift = true;
            return found(function_key(static_cast<int>(i) + 3, mods), consumed);
        }
    }
    return unknown(consumed);
}

// A final letter naming a key (`CSI 1 ; m X`, `SS3 X`).
std::optional<KeyWord> lettered_key(std::uint8_t letter, Modifiers mods) {
    switch (letter) {
    case 'A': return grey_key(Grey::up, mods);
    case 'B': return grey_key(Grey::down, mods);
    case 'C': return grey_key(Grey::right, mods);
    case 'D': return grey_key(Grey::left, mods);
    case 'H': return grey_key(Grey::home, mods);
    case 'F': return grey_key(Grey::end, mods);
    case 'P': return function_key(1, mods);
    case 'Q': return function_key(2, mods);
    case 'R': return function_key(3, mods);
    case 'S': return function_key(4, mods);
    case 'Z': return KeyWord{0x0F00};
    default: return std::nullopt;
    }
}

// The numeric keypad in application mode (`SS3 p` .. `SS3 y` and the operators): the characters
// with the keypad's scan codes, as with Num Lock on.
std::optional<KeyWord> keypad_key(std::uint8_t letter, Modifiers mods) {
    constexpr std::array<KeyWord, 10> digits = {0x5230, 0x4F31, 0x5032, 0x5133, 0x4B34,
                                                0x4C35, 0x4D36, 0x4737, 0x4838, 0x4939};
    if (letter >= 'p' && letter <= 'y') return digits[letter - 'p'];
    switch (letter) {
    case 'M':
        if (mods.alt) return KeyWord{0xA600};
        return mods.ctrl ? KeyWord{0xE00A} : KeyWord{0xE00D};
    case 'j': return KeyWord{0x372A};
    case 'k': return KeyWord{0x4E2B};
    case 'm': return KeyWord{0x4A2D};
    case 'n': return KeyWord{0x532E};
    case 'o': return KeyWord{0xE02F};
    case 'X': return KeyWord{0x0D3D};
    default: return std::nullopt;
    }
}

// rxvt's Ctrl+arrows: `SS3 a` .. `SS3 d`; its Shift+arrows `CSI a` .. `CSI d`.
std::optional<Grey> rxvt_arrow(std::uint8_t letter) {
    switch (letter) {
    case 'a': return Grey::up;
    case 'b': return Grey::down;
    case 'c': return Grey::right;
    case 'd': return Grey::left;
    default: return std::nullopt;
    }
}

// Parameters of a control sequence: up to four numbers separated by ";" (sub-parameters after
// ":" are skipped).
struct Parameters {
    std::array<unsigned, 4> values{};
    std::size_t count = 0;
    unsigned at(std::size_t index, unsigned fallback) const {
        return index < count && values[index] != 0 ? values[index] : fallback;
    }
};

Parameters parse_parameters(std::span<const std::uint8_t> text) {
    Parameters parameters;
    if (text.empty()) return parameters;
    parameters.count = 1;
    bool sub = false;
    for (const auto byte : text) {
        if (byte == ';') {
            if (parameters.count < parameters.values.size()) ++parameters.count;
            sub = false;
        } else if (byte == ':') {
            sub = true;
        } else if (byte >= '0' && byte <= '9' && !sub) {
            auto& value = parameters.values[parameters.count - 1];
            if (value < 0x110000) value = value * 10 + (byte - '0');
        }
    }
    return parameters;
}

// `ESC [` ... : bytes from index 2 on.
DecodeResult control_sequence(std::span<const std::uint8_t> bytes, Input input) {
    // The Linux console's F1..F5: ESC [ [ A .. E.
    if (bytes.size() >= 3 && bytes[2] == '[') {
        if (bytes.size() < 4) return input == Input::paused ? unknown(bytes.size()) : need_more();
        const auto letter = bytes[3];
        if (letter >= 'A' && letter <= 'E') return found(function_key(letter - 'A' + 1, {}), 4);
        return unknown(4);
    }
    std::size_t end = 2;
    const bool is_private = end < bytes.size() && bytes[end] >= '<' && bytes[end] <= '?';
    if (is_private) ++end;
    const std::size_t params_start = end;
    while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';' || bytes[end] == ':')) ++end;
    const std::size_t params_end = end;
    // Intermediate bytes; rxvt's Shift form ends in "$", so that one counts as a final.
    while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x2F && bytes[end] != '$') ++end;
    if (end >= bytes.size()) {
        if (bytes.size() >= longest_control_sequence) return {Decoded::too_long, 0, bytes.size()};
        if (input == Input::paused) return unknown(bytes.size());
        return need_more();
    }
    if (end >= longest_control_sequence) return unknown(end + 1);
    const auto final_byte = bytes[end];
    const std::size_t consumed = end + 1;
    if (final_byte < 0x40 && final_byte != '$') return unknown(consumed);  // not a sequence: drop the start
    if (is_private || params_end != end) return unknown(consumed);

    const auto parameters = parse_parameters(bytes.subspan(params_start, params_end - params_start));
    const auto mods = modifiers_of(parameters.at(1, 1));
    switch (final_byte) {
    case '~': {
        const unsigned number = parameters.at(0, 0);
        if (number == 27) return coded_key(parameters.at(2, 0), modifiers_of(parameters.at(1, 1)), consumed);
        return numbered_key(number, mods, consumed);
    }
    case '^': return numbered_key(parameters.at(0, 0), {false, false, true}, consumed);
    case '$': return numbered_key(parameters.at(0, 0), {true, false, false}, consumed);
    case '@': return numbered_key(parameters.at(0, 0), {true, false, true}, consumed);
    case 'u': return coded_key(parameters.at(0, 0), mods, consumed);
    default: break;
    }
    if (const auto arrow = rxvt_arrow(final_byte)) return found(grey_key(*arrow, {true, false, false}), consumed);
    if (const auto key = lettered_key(final_byte, mods)) return found(*key, consumed);
    return unknown(consumed);
}

// `ESC O` ...: bytes from index 2 on; an optional modifier digit stands before the letter.
DecodeResult single_shift(std::span<const std::uint8_t> bytes, Input input) {
    std::size_t end = 2;
    while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) ++end;
    if (end >= bytes.size()) {
        if (bytes.size() >= longest_control_sequence) return {Decoded::too_long, 0, bytes.size()};
        return input == Input::paused ? unknown(bytes.size()) : need_more();
    }
    if (end >= longest_control_sequence) return unknown(end + 1);
    const auto letter = bytes[end];
    const std::size_t consumed = end + 1;
    const auto parameters = parse_parameters(bytes.subspan(2, end - 2));
    const auto mods = modifiers_of(parameters.count > 0 ? parameters.values[parameters.count - 1] : 1);
    if (const auto key = keypad_key(letter, mods)) return found(*key, consumed);
    if (const auto arrow = rxvt_arrow(letter)) return found(grey_key(*arrow, {false, false, true}), consumed);
    if (const auto key = lettered_key(letter, mods)) return found(*key, consumed);
    return unknown(consumed);
}

DecodeResult escape(std::span<const std::uint8_t> bytes, Input input) {
    if (bytes.size() == 1) return input == Input::paused ? found(0x011B, 1) : need_more();
    const auto next = bytes[1];
    if (next == '[') {
        if (bytes.size() == 2 && input == Input::paused) return found(0x1A00, 2);  // Alt+[
        return control_sequence(bytes, input);
    }
    if (next == 'O') {
        if (bytes.size() == 2 && input == Input::paused) return found(0x1800, 2);  // Alt+O
        return single_shift(bytes, input);
    }
    // Alt sends ESC before the key's own bytes.
    switch (next) {
    case 0x0D: return found(0x1C00, 2);
    case 0x09: return found(0xA500, 2);
    case 0x7F: case 0x08: return found(0x0E00, 2);
    default: break;
    }
    if (next >= 0x20 && next < 0x7F) {
        const auto key = alt_character(next);
        return key ? found(*key, 2) : unknown(2);
    }
    // ESC ESC, or ESC before a control or non-ASCII byte: the Esc key, the rest on its own.
    return found(0x011B, 1);
}

DecodeResult utf8_character(std::span<const std::uint8_t> bytes, Input input) {
    const auto lead = bytes[0];
    std::size_t length = 0;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return unknown(1);
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= bytes.size()) return input == Input::paused ? unknown(bytes.size()) : need_more();
        if ((bytes[i] & 0xC0) != 0x80) return unknown(i);
        value = (value << 6) | (bytes[i] & 0x3F);
    }
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    if (overlong || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return unknown(length);
    return coded_key(value, {}, length);
}

}  // namespace

platform::KeyWord typed_key(std::uint8_t character) { return key_word(scan_of(character), character); }

SkipResult skip_sequence_rest(std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = bytes[i];
        if (byte >= 0x20 && byte <= 0x3F) continue;  // parameter and intermediate bytes
        if (byte >= 0x40 && byte <= 0x7E) return {i + 1, true};  // the final byte
        return {i, true};  // not part of a sequence: the next key starts here
    }
    return {bytes.size(), false};
}

DecodeResult decode_key(std::span<const std::uint8_t> bytes, Input input) {
    if (bytes.empty()) return need_more();
    const auto first = bytes[0];
    if (first == esc) {
        if (const auto report = decode_report(bytes, input)) return *report;
    }
    // Past the paste time-out, everything else is as after the escape delay.
    if (input == Input::timed_out) input = Input::paused;
    if (first == esc) return escape(bytes, input);
    if (first < 0x80) return plain_byte(first);
    return utf8_character(bytes, input);
}

DecodeResult decode_key(std::string_view bytes, Input input) {
    return decode_key(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), input);
}

}  // namespace talvek::terminal
