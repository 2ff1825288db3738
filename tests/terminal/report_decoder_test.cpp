// Pastes and mouse reports in the key stream: decoded whole, however the bytes are split, and
// never taken for keys.
#include "terminal/report_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/key_decoder.hpp"

namespace talvek::terminal {
namespace {

const std::string csi = "\x1b[";
const std::string start = csi + "200~";
const std::string end = csi + "201~";

std::string pasted(const std::string& bytes, const DecodeResult& result) {
    return bytes.substr(result.text_start, result.text_length);
}

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

struct PasteCase {
    std::string name;
    std::string text;  // between the opening and the closing sequence
};

TEST(PasteDecoding, APasteIsOneReportWhateverItHoldsAndHoweverItIsSplit) {
    const std::vector<PasteCase> cases = {
        {"plain", "hello"},
        {"line breaks", "one\r\ntwo\nthree\r"},
        {"escape sequences inside", "a\x1b[A\x1bOPb\x1b[1;5D\x1b"},
        {"an opening sequence inside", "x" + start + "y"},
        {"UTF-8 and tabs", "\tcaf\xc3\xa9\t"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = start + c.text + end;
        const auto whole = decode_key(bytes);
        EXPECT_EQ(whole.kind, Decoded::paste);
        EXPECT_EQ(whole.consumed, bytes.size());
        EXPECT_EQ(pasted(bytes, whole), c.text);
        // Read in two pieces anywhere, even after a pause: the first piece waits for the rest.
        for (std::size_t n = 1; n < bytes.size(); ++n) {
            const auto piece = bytes.substr(0, n);
            if (n < start.size()) {
                EXPECT_EQ(decode_key(piece).kind, Decoded::need_more) << n;
                continue;
            }
            EXPECT_EQ(decode_key(piece).kind, Decoded::need_more) << n;
            EXPECT_EQ(decode_key(piece, Input::paused).kind, Decoded::need_more) << n;
        }
        // A key after the paste is left for the next call.
        const auto followed = decode_key(bytes + "q");
        EXPECT_EQ(followed.consumed, bytes.size());
    }
}

TEST(PasteDecoding, APasteNeverClosedEndsWithWhatCameOnceTheTimeOutHasPassed) {
    const std::string bytes = start + "abc\r\ndef";
    EXPECT_EQ(decode_key(bytes, Input::paused).kind, Decoded::need_more);
    const auto result = decode_key(bytes, Input::timed_out);
    EXPECT_EQ(result.kind, Decoded::paste);
    EXPECT_EQ(result.consumed, bytes.size());
    EXPECT_EQ(pasted(bytes, result), "abc\r\ndef");
    // A closing sequence whose paste was given up is dropped, not typed.
    EXPECT_EQ(decode_key(end), (DecodeResult{Decoded::unknown, 0, end.size()}));
    // After the time-out the rest of the keys are as after a pause.
    EXPECT_EQ(decode_key("\x1b", Input::timed_out), (DecodeResult{Decoded::key, 0x011B, 1}));
    EXPECT_EQ(decode_key(csi + "1;", Input::timed_out), (DecodeResult{Decoded::unknown, 0, 4}));
    // The Insert key is not the start of a paste.
    EXPECT_EQ(decode_key(csi + "2~"), (DecodeResult{Decoded::key, 0x52E0, 4}));
}

struct MouseCase {
    std::string bytes;
    MouseReport report;
    std::optional<platform::MouseEvent> event;
};

TEST(MouseDecoding, ReportsDecodeWholeAndOnlyPressesAndTheWheelMeanSomething) {
    using platform::MouseAction;
    using platform::MouseEvent;
    const std::vector<MouseCase> cases = {
        {csi + "<0;10;5M", {0, 10, 5, true}, MouseEvent{MouseAction::press, 4, 9, 1}},
        {csi + "<0;80;25M", {0, 80, 25, true}, MouseEvent{MouseAction::press, 24, 79, 1}},
        {csi + "<0;10;5m", {0, 10, 5, false}, std::nullopt},             // the release
        {csi + "<64;3;4M", {64, 3, 4, true}, MouseEvent{MouseAction::wheel_up, 3, 2, 1}},
        {csi + "<65;3;4M", {65, 3, 4, true}, MouseEvent{MouseAction::wheel_down, 3, 2, 1}},
        {csi + "<4;1;1M", {4, 1, 1, true}, MouseEvent{MouseAction::press, 0, 0, 1}},  // with Shift
        {csi + "<32;7;7M", {32, 7, 7, true}, std::nullopt},              // a drag
        {csi + "<2;7;7M", {2, 7, 7, true}, std::nullopt},                // the right button
        {csi + "<0;81;5M", {0, 81, 5, true}, std::nullopt},              // beside the screen
        {csi + "<0;5;26M", {0, 5, 26, true}, std::nullopt},              // below it
        {csi + "M !!", {0, 1, 1, true}, MouseEvent{MouseAction::press, 0, 0, 1}},     // the old form
        {csi + "M#!!", {3, 1, 1, false}, std::nullopt},                  // its release
        {csi + "M`(+", {64, 8, 11, true}, MouseEvent{MouseAction::wheel_up, 10, 7, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.substr(1));
        const auto result = decode_key(c.bytes);
        ASSERT_EQ(result.kind, Decoded::mouse);
        EXPECT_EQ(result.consumed, c.bytes.size());
        EXPECT_EQ(result.mouse, c.report);
        EXPECT_EQ(mouse_event(result.mouse), c.event);
        for (std::size_t n = 1; n < c.bytes.size(); ++n)
            EXPECT_EQ(decode_key(c.bytes.substr(0, n)).kind, Decoded::need_more) << n;
        EXPECT_EQ(decode_key(c.bytes + "x").consumed, c.bytes.size());
    }
    // Cut short by a pause, or broken: dropped, not typed.
    EXPECT_EQ(decode_key(csi + "<0;10", Input::paused), (DecodeResult{Decoded::unknown, 0, 7}));
    EXPECT_EQ(decode_key(csi + "<0;1;2;3M"), (DecodeResult{Decoded::unknown, 0, 9}));
    EXPECT_EQ(decode_key(csi + "<0x"), (DecodeResult{Decoded::unknown, 0, 5}));
}

TEST(PastedCharacters, BecomeCodePage437WithTabsAndLineBreaksAndNoOtherControlBytes) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"abc", "abc"},
        {"a\tb\r\nc\n", "a\tb\r\nc\n"},
        {"caf\xc3\xa9 \xe2\x94\x80", "caf\x82 \xc4"},  // é and a box line
        {std::string("a\x1b[Ab\x07\x7f\x00" "c", 9), "a[Abc"},  // control bytes go, the rest stays
        {"\xe2\x82\xac!", "!"},                           // the euro sign has no code
        {"\xc3(\xff\xe2\x94", "("},                       // invalid and cut-short bytes go
        {"\xe2\x98\xba\xe2\x99\xaa\xe2\x97\x99", ""},  // glyphs of control codes (01h, 0Dh, 0Ah) are none
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(pasted_characters(bytes_of(in)), bytes_of(out));
    }
}

}  // namespace
}  // namespace talvek::terminal
