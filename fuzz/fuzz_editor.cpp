// The whole editor on a headless machine, the fuzz input read as a key sequence: every byte is
// one key of the keyboard (characters, Ctrl letters, function keys with Shift and Ctrl, the grey
// cursor keys, Enter, Esc, Backspace, Tab, ...). A small file is open. The build checks the
// editor's invariants after every key (TALVEK_CHECKS); the program must not crash, hang or
// break one. When the keys run out the program is ended.
#include <array>
#include <cstdint>
#include <fstream>
#include <string_view>
#include <vector>

#include "fuzz_machine.hpp"
#include "startup/run.hpp"
#include "terminal/key_decoder.hpp"

namespace {

using talvek::platform::KeyWord;

constexpr std::array<KeyWord, 58> special_keys = {
    0x1C0D, 0x011B, 0x0E08, 0x0F09, 0x0F00, 0x1C0A, 0xE00D, 0x0E7F,                          // Enter .. Ctrl+Backspace
    0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00, 0x4000, 0x4100, 0x4200, 0x4300, 0x4400,          // F1-F10
    0x5400, 0x5500, 0x5600, 0x5700, 0x5800, 0x5900, 0x5A00, 0x5B00, 0x5C00, 0x5D00,          // Shift+F1-F10
    0x5E00, 0x5F00, 0x6800, 0x8500, 0x8600,                                                  // Ctrl+F1, F2, Alt+F1, F11, F12
    0x47E0, 0x48E0, 0x49E0, 0x4BE0, 0x4DE0, 0x4FE0, 0x50E0, 0x51E0, 0x52E0, 0x53E0,          // grey keys
    0x73E0, 0x74E0, 0x75E0, 0x76E0, 0x77E0, 0x84E0, 0x8DE0, 0x91E0, 0x92E0, 0x93E0,          // their Ctrl forms
    0x4700, 0x4800, 0x5000, 0x4B00, 0x4D00,                                                  // keypad cursor keys
};

// Byte to key: the special keys, the typed characters 20h-7Eh, Ctrl+letters and some
// characters from 80h up (typed with Alt and the keypad, so scan code 0).
std::vector<KeyWord> key_map() {
    std::vector<KeyWord> keys(special_keys.begin(), special_keys.end());
    for (int c = 0x20; c <= 0x7E; ++c) keys.push_back(talvek::terminal::typed_key(static_cast<std::uint8_t>(c)));
    for (int c = 1; c <= 26; ++c) {
        const KeyWord letter = talvek::terminal::typed_key(static_cast<std::uint8_t>('a' + c - 1));
        keys.push_back(talvek::platform::key_word(talvek::platform::key_scan(letter), static_cast<std::uint8_t>(c)));
    }
    for (int c = 0x80; c <= 0xFF && keys.size() < 256; c += 5) keys.push_back(static_cast<KeyWord>(c));
    while (keys.size() < 256) keys.push_back(0x1C0D);
    return keys;
}

constexpr std::string_view file_text =
    "first line\r\n"
    "\tindented with a tab\r\n"
    "\r\n"
    "accents \x82\x8A and a long line " "0123456789012345678901234567890123456789012345678901234567890123456789"
    "0123456789012345678901234567890123456789\r\n"
    "  trailing blanks   \r\n"
    "FIND me here, find ME\r\n"
    "last line\r\n\x1a";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<KeyWord> keys = key_map();
    if (size > 4000) return 0;
    talvek::fuzz::FuzzMachine machine;
    machine.reset();
    {
        std::ofstream out(machine.dir / "t.txt", std::ios::binary);
        out.write(file_text.data(), static_cast<std::streamsize>(file_text.size()));
    }
    std::vector<KeyWord> script;
    script.reserve(size);
    for (std::size_t i = 0; i < size; ++i) script.push_back(keys[data[i]]);
    machine.keyboard.play(std::move(script));
    machine.dos.tail = " " + machine.files.map_argument("t.txt");
    talvek::run_editor(machine.machine);
    return 0;
}
