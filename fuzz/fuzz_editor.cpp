// The whole editor on a headless machine, the fuzz input read as a key sequence: every byte is
// one key of the keyboard (characters, Ctrl letters, function keys with Shift and Ctrl, the grey
// cursor keys, Enter, Esc, Backspace, Tab, ...). A small file is open. The build checks the
// editor's invariants after every key (TALVEK_CHECKS); the program must not crash, hang or
// break one. When the keys run out the program is ended. The first byte chooses the file, the
// memory, whether a settings file made of the next 42 bytes is there, whether the program
// starts with the file's name or at the file prompt, whether the keys running out end the
// program or the input (a hang-up: unsaved text goes to a rescue file in the form F8 writes,
// and the file stays as the last save left it), and an enhanced or a standard keyboard.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_machine.hpp"
#include "settings/settings_record.hpp"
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

// Byte to key: the special keys, the typed characters 20h-7Eh, Ctrl+letters, some characters
// from 80h up (typed with Alt and the keypad, so scan code 0), Alt+letters and digits, and the
// other Ctrl and Alt function keys.
std::vector<KeyWord> key_map() {
    std::vector<KeyWord> keys(special_keys.begin(), special_keys.end());
    for (int c = 0x20; c <= 0x7E; ++c) keys.push_back(talvek::terminal::typed_key(static_cast<std::uint8_t>(c)));
    for (int c = 1; c <= 26; ++c) {
        const KeyWord letter = talvek::terminal::typed_key(static_cast<std::uint8_t>('a' + c - 1));
        keys.push_back(talvek::platform::key_word(talvek::platform::key_scan(letter), static_cast<std::uint8_t>(c)));
    }
    for (int c = 0x80; c <= 0xFF; c += 5) keys.push_back(static_cast<KeyWord>(c));
    // Alt+letters, Alt+1 .. Alt+0, Ctrl+F3 .. Ctrl+F10, Alt+F2 .. Alt+F10.
    for (int c = 'a'; c <= 'z'; ++c)
        keys.push_back(talvek::platform::key_word(talvek::platform::key_scan(talvek::terminal::typed_key(static_cast<std::uint8_t>(c))), 0));
    for (int scan = 0x78; scan <= 0x81; ++scan) keys.push_back(talvek::platform::key_word(static_cast<std::uint8_t>(scan), 0));
    for (int scan = 0x60; scan <= 0x71 && keys.size() < 256; ++scan)
        if (scan != 0x68) keys.push_back(talvek::platform::key_word(static_cast<std::uint8_t>(scan), 0));
    while (keys.size() < 256) keys.push_back(0x1C0D);
    keys.resize(256);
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

// A file with control bytes, opened in raw view.
constexpr std::string_view raw_text = "raw\x01record\x02with\x00bytes\r\n0123456789012345678901234567890123456789"
                                      "0123456789012345678901234567890123456789\x1a";

// Enough lines to scroll through and to fill part of a small memory.
std::string many_lines() {
    std::string text;
    for (int i = 1; i <= 300; ++i) text += "line " + std::to_string(i) + (i % 5 == 0 ? "\t\tend" : " of the text") + "\r\n";
    return text;
}

// What the first byte chooses: the file (as above, raw, none: a new file, many lines) and the
// memory (all, or a little: the memory-full paths).
std::string file_for(std::uint8_t choice) {
    switch (choice & 3) {
    case 0: return std::string(file_text);
    case 1: return std::string(raw_text);
    case 2: return {};
    default: return many_lines();
    }
}
constexpr std::array<talvek::platform::Paragraphs, 4> memories = {73264, 73264, 1538 + 4064 + 600, 1538 + 2 * 4064};

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "editor: %s\n", what);
    std::abort();
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A saved file keeps the form of the file it replaced: the files here end their lines with CR
// LF, and a closing Ctrl-Z comes back exactly when the file had one. A new file is in the form
// the settings give new files: LF alone and nothing after the last line, or CR LF and one Ctrl-Z.
// No CR or LF stands inside a line, and a line ending in a blank or tab is one the file held
// (trailing blanks are never stored, so a line written from the store has none).
void check_saved_text(const std::string& bytes, const std::string& original) {
    const bool ends_in_ctrl_z = !bytes.empty() && bytes.back() == '\x1a';
    const bool closing = original.empty() ? ends_in_ctrl_z : original.back() == '\x1a';
    if (closing != ends_in_ctrl_z) fail("a saved file does not keep the file's Ctrl-Z");
    const std::string line_end = original.empty() && !closing ? "\n" : "\r\n";
    const std::string text = closing ? bytes.substr(0, bytes.size() - 1) : bytes;
    if (!text.empty() && !text.ends_with(line_end)) fail("a saved file's last line has no line end");
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find(line_end, start);
        if (end == std::string::npos) fail("a saved line has no line end");
        const std::string line = text.substr(start, end - start);
        if (line.find_first_of("\r\n") != std::string::npos) fail("CR or LF inside a saved line");
        const bool trailing = !line.empty() && (line.back() == ' ' || line.back() == '\t');
        if (trailing && original.find(line + line_end) == std::string::npos) fail("a changed line ends in a blank");
        start = end + line_end.size();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<KeyWord> keys = key_map();
    if (size < 1 || size > 4000) return 0;
    const std::uint8_t choice = data[0];
    talvek::fuzz::FuzzMachine machine(memories[(choice >> 2) & 3]);
    machine.reset();
    if (const std::string text = file_for(choice); !text.empty()) {
        std::ofstream out(machine.dir / "t.txt", std::ios::binary);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    std::size_t first_key = 1;
    if ((choice & 0x10) && size >= 43) {
        // A settings file: the current profile (up to 31, one past the slots), the profile
        // count and the first slot's record come from the input.
        auto image = talvek::empty_settings_image();
        image[0] = data[1] & 0x1F;
        image[1] = data[2];
        std::copy(data + 3, data + 43, image.begin() + talvek::profile_slot_offset(1));
        machine.settings.image.emplace(image.begin(), image.end());
        first_key = 43;
    }
    std::vector<KeyWord> script;
    script.reserve(size);
    for (std::size_t i = first_key; i < size; ++i) script.push_back(keys[data[i]]);
    machine.keyboard.play(std::move(script));
    machine.keyboard.standard_only = (choice & 0x80) != 0;
    machine.keyboard.end_as_hang_up = (choice & 0x40) != 0;
    // Without an argument the program starts at the file prompt.
    machine.dos.tail = (choice & 0x20) ? std::string() : " " + machine.files.map_argument("t.txt");
    talvek::run_editor(machine.machine);

    const std::string original = file_for(choice);
    const std::string now = read_file(machine.dir / "t.txt");
    if ((choice & 3) == 1 && now != original) fail("a file in raw view was changed");
    if (!now.empty() && now != original) check_saved_text(now, original);
    const std::string rescued = read_file(machine.dir / "t.txt.save");
    if (!rescued.empty()) {
        if (!(choice & 0x40)) fail("a rescue file without a hang-up");
        if ((choice & 3) == 1) fail("a rescue of a file in raw view");
        check_saved_text(rescued, original);
    }
    return 0;
}
