#pragma once
// The BIOS keyboard: a queue of 16-bit key words (scan code high, character low).
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace talvek::platform {

using KeyWord = std::uint16_t;

constexpr std::uint8_t key_scan(KeyWord key) { return static_cast<std::uint8_t>(key >> 8); }
constexpr std::uint8_t key_char(KeyWord key) { return static_cast<std::uint8_t>(key & 0xFF); }
constexpr KeyWord key_word(std::uint8_t scan, std::uint8_t character) {
    return static_cast<KeyWord>((scan << 8) | character);
}

// Text the user pasted in one piece, as the terminal brackets it: code page 437 bytes, with the
// line breaks (CR, LF) and tabs as they came; what else it holds is for the editor to sort out.
struct PastedText {
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const PastedText&, const PastedText&) = default;
};

// A mouse report on a screen cell (row 0..24, column 0..79): the left button pressed (with the
// number of quick presses on the same cell: 2 for a double click) or the wheel turned.
enum class MouseAction : std::uint8_t { press, wheel_up, wheel_down };
struct MouseEvent {
    MouseAction action = MouseAction::press;
    int row = 0;
    int column = 0;
    int clicks = 1;
    friend bool operator==(const MouseEvent&, const MouseEvent&) = default;
};

// What the keyboard queue holds: key words, and beside them what a terminal reports that no key
// word can carry.
using InputEvent = std::variant<KeyWord, PastedText, MouseEvent>;

// Standard services (01h/00h) report the separate cursor keys with character 0 and drop keys
// that the old keyboard did not have; the enhanced ones (11h/10h) report everything as stored.
enum class KeyService { standard, enhanced };

// Thrown by `read_key` when no key will come any more: the terminal hung up, its input ended,
// or the program was told to end. Whoever runs the editor catches it and rescues unsaved text.
struct InputEnded {};

class Keyboard {
public:
    virtual ~Keyboard() = default;
    // The waiting key, without removing it (service 01h/11h).
    virtual std::optional<KeyWord> key_status(KeyService service) = 0;
    // Waits for a key and removes it (service 00h/10h); throws InputEnded when none will come.
    virtual KeyWord read_key(KeyService service) = 0;
    // Puts a key word at the end of the queue (service 05h); false when the buffer is full.
    virtual bool store_keystroke(KeyWord key) = 0;
    // Typematic delay and rate codes (service 03h); kept, a terminal cannot apply them.
    virtual void set_typematic(std::uint8_t delay_code, std::uint8_t rate_code) = 0;
    virtual void restore_typematic() = 0;

    // The next key word or report, waiting for one and removing it. A keyboard that has no
    // reports gives key words only.
    virtual InputEvent read_input(KeyService service) { return read_key(service); }
    // Whether the mouse is to be reported; a keyboard without a mouse ignores it. Reading with
    // `read_key` drops the reports that stand before the next key word.
    virtual void report_mouse(bool) {}
};

}  // namespace talvek::platform
