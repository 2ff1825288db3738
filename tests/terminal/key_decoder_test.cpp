/*
 * Feeds decode_key the bytes that terminals send for keys and checks the PC key word that comes
 * back, with the scan code in the high byte and the character in the low one. A result also says
 * how many bytes were used, so that a caller can drop those and decode the rest. Bytes that may be
 * the start of something longer ask for more until the caller reports a pause in the input. A
 * sequence that grows too long is cut off, and skip_sequence_rest passes over its remainder.
 * Finally, standard_key reduces a word to what the older keyboard services report.
 */
#include "terminal/key_decoder.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace talvek::terminal {
namespace {

using platform::KeyWord;

struct Case {
    std::string bytes;
    KeyWord key;
};

// Makes a sequence readable in a failure trace: an up arrow shows as "ESC [ A " and é as "<C3>
// <A9> ". The loop takes unsigned characters because a byte from 0x80 up could otherwise be
// negative and print wrongly.
std::string shown(std::string_view bytes) {
    std::string out;
    for (const unsigned char c : bytes) {
        if (c == 0x1B) {
            out += "ESC ";
        } else if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X> ", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
            out += ' ';
        }
    }
    return out;
}

// Key words are compared as text, so that a failure shows "3B00" and not a decimal number.
std::string hex(KeyWord key) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", key);
    return text;
}

}  // namespace

// Stands outside the unnamed namespace because GoogleTest finds it through the namespace of
// DecodeResult; inside, it would be passed over.
void PrintTo(const DecodeResult& result, std::ostream* out) {
    constexpr const char* kinds[] = {"key", "need_more", "unknown", "rejected"};
    *out << kinds[static_cast<int>(result.kind)] << " " << hex(result.key) << " after " << result.consumed;
}

namespace {

// Every case must decode to its key, using all its bytes; every shorter start of it must ask
// for more bytes; with a following key, only its own bytes are used.
void expect_keys(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(shown(c.bytes) + "-> " + hex(c.key));
        const auto result = decode_key(c.bytes);
        EXPECT_EQ(result.kind, Decoded::key);
        EXPECT_EQ(hex(result.key), hex(c.key));
        EXPECT_EQ(result.consumed, c.bytes.size());
        // Bytes of one key can arrive in separate reads, so no shorter start may already count as
        // a key. A case of one byte has no such start and skips the loop.
        for (std::size_t n = 1; n < c.bytes.size(); ++n) {
            EXPECT_EQ(decode_key(c.bytes.substr(0, n)).kind, Decoded::need_more) << "prefix of " << n;
        }
        // The key pressed next may already be waiting behind this one; counting its byte as used
        // would lose it.
        const auto followed = decode_key(c.bytes + "x");
        EXPECT_EQ(hex(followed.key), hex(c.key));
        EXPECT_EQ(followed.consumed, c.bytes.size());
    }
}

// Joined to what follows at run time, because a \x escape in a literal takes in every hex digit
// after it: "\x1ba" would be a single escape, not ESC and an a.
const std::string esc = "\x1b";
const std::string csi = "\x1b[";
const std::string ss3 = "\x1bO";

// The modifier number is 1 plus Shift 1, Alt 2 and Ctrl 4, so 2 is Shift, 3 Alt, 5 Ctrl, 6
// Ctrl+Shift and 7 Ctrl+Alt. In "15;5~", 15 is F5 and 5 is Ctrl, which gives 0x6200. The endings ^
// and $ are rxvt's way of marking Ctrl and Shift.
TEST(KeyDecoder, FunctionKeysInEveryForm) {
    expect_keys({
        // F1..F4: SS3, xterm's CSI 1 ; m form, the VT220 numbers and the Linux console.
        {ss3 + "P", 0x3B00}, {ss3 + "Q", 0x3C00}, {ss3 + "R", 0x3D00}, {ss3 + "S", 0x3E00},
        {csi + "P", 0x3B00}, {csi + "Q", 0x3C00}, {csi + "R", 0x3D00}, {csi + "S", 0x3E00},
        {csi + "11~", 0x3B00}, {csi + "12~", 0x3C00}, {csi + "13~", 0x3D00}, {csi + "14~", 0x3E00},
        {csi + "15~", 0x3F00}, {csi + "17~", 0x4000}, {csi + "18~", 0x4100}, {csi + "19~", 0x4200},
        {csi + "20~", 0x4300}, {csi + "21~", 0x4400}, {csi + "23~", 0x8500}, {csi + "24~", 0x8600},
        {csi + "[A", 0x3B00}, {csi + "[B", 0x3C00}, {csi + "[C", 0x3D00}, {csi + "[D", 0x3E00},
        {csi + "[E", 0x3F00},
        // Shift+F1..F10.
        {csi + "1;2P", 0x5400}, {csi + "1;2Q", 0x5500}, {csi + "1;2R", 0x5600}, {csi + "1;2S", 0x5700},
        {csi + "15;2~", 0x5800}, {csi + "17;2~", 0x5900}, {csi + "18;2~", 0x5A00}, {csi + "19;2~", 0x5B00},
        {csi + "20;2~", 0x5C00}, {csi + "21;2~", 0x5D00}, {csi + "11;2~", 0x5400}, {csi + "14;2~", 0x5700},
        // rxvt and the Linux console give Shift+F3..F10 as F13..F20.
        {csi + "25~", 0x5600}, {csi + "26~", 0x5700}, {csi + "28~", 0x5800}, {csi + "29~", 0x5900},
        {csi + "31~", 0x5A00}, {csi + "32~", 0x5B00}, {csi + "33~", 0x5C00}, {csi + "34~", 0x5D00},
        // Ctrl and Alt forms.
        {csi + "1;5P", 0x5E00}, {csi + "1;5Q", 0x5F00}, {csi + "15;5~", 0x6200}, {csi + "21;5~", 0x6700},
        {csi + "1;3P", 0x6800}, {csi + "21;3~", 0x7100}, {ss3 + "5P", 0x5E00}, {ss3 + "2P", 0x5400},
        {csi + "11^", 0x5E00}, {csi + "11$", 0x5400},
        // F11 and F12 with Shift, Ctrl and Alt.
        {csi + "23;2~", 0x8700}, {csi + "24;2~", 0x8800}, {csi + "23;5~", 0x8900}, {csi + "24;5~", 0x8A00},
        {csi + "23;3~", 0x8B00}, {csi + "24;3~", 0x8C00},
        // Ctrl+Shift gives the Ctrl form; Alt wins over Ctrl, as on the PC.
        {csi + "1;6P", 0x5E00}, {csi + "1;7P", 0x6800},
        // Alt+1 .. Alt+0 stand in for F1 .. F10.
        {esc + "1", 0x3B00}, {esc + "2", 0x3C00}, {esc + "3", 0x3D00}, {esc + "4", 0x3E00},
        {esc + "5", 0x3F00}, {esc + "6", 0x4000}, {esc + "7", 0x4100}, {esc + "8", 0x4200},
        {esc + "9", 0x4300}, {esc + "0", 0x4400},
        {csi + "49;3u", 0x3B00}, {csi + "48;3u", 0x4400}, {csi + "27;3;53~", 0x3F00},
    });
}

// A low byte of 0xE0 tells these keys from those of the keypad, which share their scan codes; the
// Alt forms have 0 there. Small letters differ by their introducer: ESC O a is Ctrl+Up but ESC [ a
// is Shift+Up. Modifier 9 is 1 plus Meta 8 and counts as Alt.
TEST(KeyDecoder, GreyCursorKeysAndTheirCtrlForms) {
    expect_keys({
        {csi + "A", 0x48E0}, {csi + "B", 0x50E0}, {csi + "C", 0x4DE0}, {csi + "D", 0x4BE0},
        {ss3 + "A", 0x48E0}, {ss3 + "B", 0x50E0}, {ss3 + "C", 0x4DE0}, {ss3 + "D", 0x4BE0},
        {csi + "H", 0x47E0}, {csi + "F", 0x4FE0}, {ss3 + "H", 0x47E0}, {ss3 + "F", 0x4FE0},
        {csi + "1~", 0x47E0}, {csi + "4~", 0x4FE0}, {csi + "7~", 0x47E0}, {csi + "8~", 0x4FE0},
        {csi + "2~", 0x52E0}, {csi + "3~", 0x53E0}, {csi + "5~", 0x49E0}, {csi + "6~", 0x51E0},
        // Ctrl.
        {csi + "1;5D", 0x73E0}, {csi + "1;5C", 0x74E0}, {csi + "1;5F", 0x75E0}, {csi + "6;5~", 0x76E0},
        {csi + "1;5H", 0x77E0}, {csi + "5;5~", 0x84E0}, {csi + "1;5A", 0x8DE0}, {csi + "1;5B", 0x91E0},
        {csi + "2;5~", 0x92E0}, {csi + "3;5~", 0x93E0}, {csi + "4;5~", 0x75E0}, {csi + "1;5~", 0x77E0},
        {ss3 + "a", 0x8DE0}, {ss3 + "b", 0x91E0}, {ss3 + "c", 0x74E0}, {ss3 + "d", 0x73E0},
        {csi + "5^", 0x84E0}, {csi + "6^", 0x76E0}, {csi + "7^", 0x77E0}, {csi + "8^", 0x75E0},
        // Shift leaves them as they are.
        {csi + "1;2A", 0x48E0}, {csi + "1;2D", 0x4BE0}, {csi + "2;2~", 0x52E0}, {csi + "a", 0x48E0},
        {csi + "d", 0x4BE0}, {csi + "5$", 0x49E0},
        // Alt.
        {csi + "1;3A", 0x9800}, {csi + "1;3B", 0xA000}, {csi + "1;3C", 0x9D00}, {csi + "1;3D", 0x9B00},
        {csi + "1;3H", 0x9700}, {csi + "1;3F", 0x9F00}, {csi + "5;3~", 0x9900}, {csi + "6;3~", 0xA100},
        {csi + "2;3~", 0xA200}, {csi + "3;3~", 0xA300}, {csi + "1;9A", 0x9800},
    });
}

// Terminals commonly send 0x7F for Backspace, where the PC has 8, so the two change places: 0x7F
// gives 0x0E08, and 0x08 becomes Ctrl+Backspace, 0x0E7F. A line feed is likewise Ctrl+Enter, and
// Enter on the keypad keeps a word of its own, 0xE00D.
TEST(KeyDecoder, EnterEscTabAndBackspace) {
    expect_keys({
        {"\r", 0x1C0D}, {"\n", 0x1C0A}, {ss3 + "M", 0xE00D}, {"\x7f", 0x0E08}, {"\x08", 0x0E7F},
        {"\t", 0x0F09}, {csi + "Z", 0x0F00}, {csi + "1;2Z", 0x0F00},
        // The forms of modified keys: CSI code ; m u and CSI 27 ; m ; code ~.
        {csi + "13;5u", 0x1C0A}, {csi + "27;5;13~", 0x1C0A}, {csi + "13;2u", 0x1C0D}, {csi + "13;3u", 0x1C00},
        {csi + "127;5u", 0x0E7F}, {csi + "27;5;127~", 0x0E7F}, {csi + "127u", 0x0E08}, {csi + "127;3u", 0x0E00},
        {csi + "9;2u", 0x0F00}, {csi + "27;2;9~", 0x0F00}, {csi + "9;5u", 0x9400}, {csi + "9u", 0x0F09},
        {csi + "27u", 0x011B}, {csi + "27;3u", 0x0100}, {csi + "8;5u", 0x0E7F},
        {ss3 + "5M", 0xE00A}, {ss3 + "3M", 0xA600},
        // Alt with Enter, Tab and Backspace.
        {esc + "\r", 0x1C00}, {esc + "\t", 0xA500}, {esc + "\x7f", 0x0E00},
    });
}

TEST(KeyDecoder, CtrlLettersGiveControlCharactersWithTheLettersScanCodes) {
    std::vector<Case> cases;
    const std::string letters = "abcdefgjklnopqrstuvwxyz";  // without Ctrl+H, I, M (Backspace, Tab, Enter)
    // Runs parallel to letters, one scan code for each, so the two strings must change together: c
    // is third in both and gives 0x2E03.
    const std::string scans = "\x1e\x30\x2e\x20\x12\x21\x22\x24\x25\x26\x31\x18\x19\x10\x13\x1f\x14\x16\x2f\x11\x2d\x15\x2c";
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const auto control = static_cast<std::uint8_t>(letters[i] - 'a' + 1);
        const auto word = platform::key_word(static_cast<std::uint8_t>(scans[i]), control);
        // As a bare byte Ctrl+J is a line feed, which means Ctrl+Enter, 0x1C0A. Only the
        // modified-key reports below can tell it apart.
        if (letters[i] != 'j') cases.push_back({std::string(1, static_cast<char>(control)), word});
        // The same keys reported as modified keys.
        cases.push_back({csi + std::to_string(int(letters[i])) + ";5u", word});
        cases.push_back({csi + "27;5;" + std::to_string(int(letters[i])) + "~", word});
        // Some terminals report the capital's code: 67 for C must give the same word as 99 for c.
        cases.push_back({csi + std::to_string(int(letters[i]) - 32) + ";5u", word});
    }
    // Reported as modified keys, Ctrl+H, I and M are themselves, with their letters' scan codes.
    cases.push_back({csi + "104;5u", 0x2308});
    cases.push_back({csi + "105;5u", 0x1709});
    cases.push_back({csi + "109;5u", 0x320D});
    // The other control characters of the PC keyboard.
    cases.push_back({std::string(1, '\0'), 0x0300});
    cases.push_back({"\x1c", 0x2B1C});
    cases.push_back({"\x1d", 0x1B1D});
    cases.push_back({"\x1e", 0x071E});
    cases.push_back({"\x1f", 0x0C1F});
    // These are reports of 2, [, ], \, 6 and - with Ctrl. Ctrl+[ appears only in this form,
    // because its bare byte is ESC and would have to wait for more.
    cases.push_back({csi + "50;5u", 0x0300});
    cases.push_back({csi + "91;5u", 0x1A1B});
    cases.push_back({csi + "93;5u", 0x1B1D});
    cases.push_back({csi + "92;5u", 0x2B1C});
    cases.push_back({csi + "54;5u", 0x071E});
    cases.push_back({csi + "45;5u", 0x0C1F});
    expect_keys(cases);
}

TEST(KeyDecoder, PrintableAsciiCarriesTheUsScanCodes) {
    // Neighbouring keys have consecutive scan codes, so a row needs only its first: e is third in
    // the row from 0x10 and gives 0x1265. The backquote and the backslash stand where their scan
    // codes fall, 0x29 and 0x2B, not where the keys lie.
    const std::vector<std::pair<std::string, std::uint8_t>> rows = {
        {"1234567890-=", 0x02}, {"!@#$%^&*()_+", 0x02}, {"qwertyuiop[]", 0x10}, {"QWERTYUIOP{}", 0x10},
        {"asdfghjkl;'`", 0x1E}, {"ASDFGHJKL:\"~", 0x1E}, {"\\zxcvbnm,./", 0x2B}, {"|ZXCVBNM<>?", 0x2B},
    };
    std::vector<Case> cases;
    for (const auto& [row, first_scan] : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            const auto c = static_cast<std::uint8_t>(row[i]);
            const auto word = platform::key_word(static_cast<std::uint8_t>(first_scan + i), c);
            cases.push_back({std::string(1, row[i]), word});
            cases.push_back({csi + std::to_string(c) + "u", word});
        }
    }
    cases.push_back({" ", 0x3920});
    // Shift reported as a modifier of the unshifted key.
    cases.push_back({csi + "97;2u", 0x1E41});
    // The code names the unshifted key, so the US layout has to supply the character: 49 is 1 and
    // becomes !, while the scan code stays 0x02.
    cases.push_back({csi + "49;2u", 0x0221});
    cases.push_back({csi + "27;2;47~", 0x353F});
    // Keypad digits and operators in application mode are the characters again.
    const std::string keypad = "pqrstuvwxy";
    // Keypad digits carry the keypad's scan codes, so 0 is 0x5230 here, while the 0 of the top row
    // has scan code 0x0B.
    const KeyWord digits[] = {0x5230, 0x4F31, 0x5032, 0x5133, 0x4B34, 0x4C35, 0x4D36, 0x4737, 0x4838, 0x4939};
    for (std::size_t i = 0; i < keypad.size(); ++i) cases.push_back({ss3 + keypad[i], digits[i]});
    cases.push_back({ss3 + "n", 0x532E});
    cases.push_back({ss3 + "k", 0x4E2B});
    cases.push_back({ss3 + "m", 0x4A2D});
    cases.push_back({ss3 + "j", 0x372A});
    // The keypad's slash has 0xE0 in place of a scan code, which sets it apart from the main one,
    // 0x352F.
    cases.push_back({ss3 + "o", 0xE02F});
    expect_keys(cases);
}

// The low byte is 0 because Alt leaves no character, and the letter's case makes no difference.
// Alt+- and Alt+= do not use their keys' scan codes 0x0C and 0x0D but have 0x82 and 0x83.
TEST(KeyDecoder, AltLettersGiveTheirScanCodes) {
    expect_keys({
        {esc + "a", 0x1E00}, {esc + "x", 0x2D00}, {esc + "Q", 0x1000}, {esc + "-", 0x8200},
        {esc + "=", 0x8300}, {esc + ";", 0x2700}, {csi + "120;3u", 0x2D00}, {csi + "27;3;97~", 0x1E00},
    });
}

// The scan code is 0, since the character comes from no particular key. That is also what
// separates ☺, 0x0001, from Ctrl+A, 0x1E01.
TEST(KeyDecoder, Utf8BecomesItsCodePage437Code) {
    expect_keys({
        {"\xc3\xa9", 0x0082},          // é
        {"\xc3\x87", 0x0080},          // Ç
        {"\xc3\xbf", 0x0098},          // ÿ
        {"\xc2\xa3", 0x009C},          // £
        {"\xc3\x9f", 0x00E1},          // ß
        {"\xe2\x96\x91", 0x00B0},      // ░
        {"\xe2\x94\x80", 0x00C4},      // ─
        {"\xe2\x95\xac", 0x00CE},      // ╬
        {"\xe2\x88\x9e", 0x00EC},      // ∞
        {"\xc2\xb2", 0x00FD},          // ²
        {"\xe2\x98\xba", 0x0001},      // ☺
        {"\xe2\x8c\x82", 0x007F},      // ⌂
        {csi + "233u", 0x0082},        // é as a modified-key report
    });
}

// Rejected means a well-formed character that code page 437 lacks, as opposed to unknown bytes.
// All its bytes are used up, so that decoding goes on at the next character.
TEST(KeyDecoder, CharactersWithoutCodeAreRejected) {
    const std::vector<std::string> cases = {"\xe2\x82\xac", "\xc5\x93", "\xf0\x9f\x98\x80", "\xe4\xb8\xad", "\xc4\x80"};
    for (const auto& bytes : cases) {
        SCOPED_TRACE(shown(bytes));
        EXPECT_EQ(decode_key(bytes), (DecodeResult{Decoded::rejected, 0, bytes.size()}));
        for (std::size_t n = 1; n < bytes.size(); ++n) EXPECT_EQ(decode_key(bytes.substr(0, n)).kind, Decoded::need_more);
    }
    EXPECT_EQ(decode_key(csi + "8364u"), (DecodeResult{Decoded::rejected, 0, 7}));
}

TEST(KeyDecoder, LoneEscIsEscOnlyOnceTheInputPauses) {
    EXPECT_EQ(decode_key(esc).kind, Decoded::need_more);
    EXPECT_EQ(decode_key(esc, Input::paused), (DecodeResult{Decoded::key, 0x011B, 1}));
    // Esc pressed twice: one at a time.
    EXPECT_EQ(decode_key(esc + esc), (DecodeResult{Decoded::key, 0x011B, 1}));
    // Alt is not combined with a character beyond ASCII: Esc comes out alone, and the two bytes of
    // é stay for the next call.
    EXPECT_EQ(decode_key(esc + "\xc3\xa9"), (DecodeResult{Decoded::key, 0x011B, 1}));
    // Esc followed by a sequence.
    EXPECT_EQ(decode_key(esc + csi + "A"), (DecodeResult{Decoded::key, 0x011B, 1}));
    // ESC [ and ESC O left alone are Alt+[ and Alt+O.
    EXPECT_EQ(decode_key(csi, Input::paused), (DecodeResult{Decoded::key, 0x1A00, 2}));
    EXPECT_EQ(decode_key(ss3, Input::paused), (DecodeResult{Decoded::key, 0x1800, 2}));
}

TEST(KeyDecoder, UnfinishedOrUnknownSequencesAreDroppedWhole) {
    // The number is how many bytes must go. Broken UTF-8 gives up only its first byte when the
    // next one cannot belong to it, so "(" after 0xC3 is still read as a key. A surrogate or an
    // overlong form has the right shape and goes as a whole.
    const std::vector<std::pair<std::string, std::size_t>> dropped = {
        {csi + "99~", 5},         {csi + "1;5E", 6},      {csi + "?1;2c", 7},   {csi + ">0;10;5M", 10},
        {csi + "I", 3},           {csi + "O", 3},         {ss3 + "z", 3},       {csi + "[F", 4},
        {csi + "1 q", 5},         {"\xff", 1},            {"\x80", 1},          {"\xc3", 1},
        {csi + "27;5;49~", 10},    {csi + "57399u", 8},    {"\xc3(", 1},         {"\xed\xa0\x80", 3},
        {"\xe0\x80\x80", 3},
    };
    for (const auto& [bytes, length] : dropped) {
        SCOPED_TRACE(shown(bytes));
        // 0xC3 alone could still become a character, so it is unknown only after a pause; the
        // other rows are settled by their own bytes.
        auto result = decode_key(bytes, bytes == "\xc3" ? Input::paused : Input::may_continue);
        EXPECT_EQ(result, (DecodeResult{Decoded::unknown, 0, length}));
    }
    // Unfinished, once the input pauses.
    for (const std::string& bytes : {csi + "1;", csi + "15", ss3 + "5", csi + "[", std::string("\xe2\x96")}) {
        SCOPED_TRACE(shown(bytes));
        // Nothing is used yet, so the caller keeps the bytes and tries again with more. After the
        // pause they go together; otherwise the digits left over would be read as typed text.
        EXPECT_EQ(decode_key(bytes), (DecodeResult{Decoded::need_more, 0, 0}));
        EXPECT_EQ(decode_key(bytes, Input::paused), (DecodeResult{Decoded::unknown, 0, bytes.size()}));
    }
    // A sequence is waited for up to 64 bytes; one that goes on longer is cut off as too long,
    // and a whole one that long is dropped whole.
    const std::string long_wait = csi + std::string(60, '1');
    // Two bytes of introducer and 60 digits make 62, still short of the limit.
    EXPECT_EQ(decode_key(long_wait), (DecodeResult{Decoded::need_more, 0, 0}));
    for (const std::string& start : {csi, ss3}) {
        const std::string endless = start + std::string(62, '1');
        SCOPED_TRACE(shown(start));
        // Two bytes and 62 digits reach 64 without a final byte. Once "~" has arrived the end is
        // known, so 65 bytes are dropped as one sequence and the "a" is left for the next call.
        EXPECT_EQ(decode_key(endless), (DecodeResult{Decoded::too_long, 0, longest_control_sequence}));
        EXPECT_EQ(decode_key(endless + "~a"), (DecodeResult{Decoded::unknown, 0, longest_control_sequence + 1}));
    }
}

// While finished is false the caller has to go on skipping in the bytes that come next. A final
// byte is used up with the rest, and a space before it does not end the sequence, as in "1;2 q". A
// control character ends the skipping but is left in place: "12" before ESC [ A uses 2 bytes, and
// the arrow key is decoded afterwards.
TEST(KeyDecoder, TheRestOfASequenceCutOffAsTooLongIsSkippedToItsFinalByte) {
    struct SkipCase {
        std::string bytes;
        SkipResult rest;
    };
    const std::vector<SkipCase> cases = {
        {"123;45", {6, false}}, {"999~x", {4, true}}, {"1;2 q", {5, true}}, {"12\x1b[A", {2, true}},
        {"", {0, false}},       {"~", {1, true}},     {"77\r", {2, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(shown(c.bytes));
        const auto rest = skip_sequence_rest(std::span(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()));
        EXPECT_EQ(rest.consumed, c.rest.consumed);
        EXPECT_EQ(rest.finished, c.rest.finished);
    }
}

// Keys that the older keyboard did not have, such as F11 and Ctrl+Up, give no word. The mark 0xE0
// in the low byte becomes 0, and the keypad's Enter and slash take the scan codes of the main
// keys. 0x00E0 stays as it is: with scan code 0 the 0xE0 is a character, not the mark.
TEST(KeyDecoder, StandardServicesSeeTheOldKeyboard) {
    struct Seen {
        KeyWord enhanced;
        std::optional<KeyWord> standard;
    };
    const std::vector<Seen> cases = {
        {0x48E0, 0x4800}, {0x73E0, 0x7300}, {0x84E0, 0x8400}, {0x52E0, 0x5200}, {0x3B00, 0x3B00},
        {0x1E61, 0x1E61}, {0x0082, 0x0082}, {0x8500, std::nullopt}, {0x8600, std::nullopt},
        {0x8DE0, std::nullopt}, {0x91E0, std::nullopt}, {0xE00D, 0x1C0D}, {0xE02F, 0x352F}, {0x00E0, 0x00E0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hex(c.enhanced));
        EXPECT_EQ(standard_key(c.enhanced), c.standard);
    }
}

}  // namespace
}  // namespace talvek::terminal
