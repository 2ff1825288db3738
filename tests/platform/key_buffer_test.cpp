// The keyboard buffer's service rules, which the terminal, the headless machine and the fuzz
// machine all answer through: status without removing, reading, storing, the standard services.
#include <gtest/gtest.h>

#include "platform/key_buffer.hpp"

namespace talvek::platform {
namespace {

constexpr KeyWord f11 = 0x8500, grey_up = 0x48E0, letter_a = 0x1E61, keypad_enter = 0xE00D;

TEST(KeyBuffer, StatusShowsTheFirstKeyWithoutRemovingItAndReadingRemovesIt) {
    KeyBuffer buffer;
    EXPECT_EQ(buffer.key_status(KeyService::enhanced), std::nullopt);
    buffer.feed(letter_a);
    buffer.feed(grey_up);
    EXPECT_EQ(buffer.key_status(KeyService::enhanced), letter_a);
    EXPECT_EQ(buffer.key_status(KeyService::enhanced), letter_a);
    EXPECT_EQ(buffer.take_key(KeyService::enhanced), letter_a);
    EXPECT_EQ(buffer.take_key(KeyService::enhanced), grey_up);
    EXPECT_EQ(buffer.take_key(KeyService::enhanced), std::nullopt);
}

TEST(KeyBuffer, StoringAKeystrokeIsRefusedOnceSixteenWordsWait) {
    KeyBuffer buffer;
    for (std::size_t i = 0; i < KeyBuffer::capacity; ++i) EXPECT_TRUE(buffer.store_keystroke(letter_a));
    EXPECT_FALSE(buffer.store_keystroke(letter_a));
    EXPECT_EQ(buffer.size(), 16u);
    buffer.feed(grey_up);  // what the device delivers is never lost
    EXPECT_EQ(buffer.size(), 17u);
}

TEST(KeyBuffer, TheStandardServicesDropTheNewKeysAndGiveGreyKeysWithCharacterZero) {
    KeyBuffer buffer;
    buffer.feed(f11);
    buffer.feed(grey_up);
    buffer.feed(keypad_enter);
    EXPECT_EQ(buffer.key_status(KeyService::standard), KeyWord{0x4800});
    EXPECT_EQ(buffer.take_key(KeyService::standard), KeyWord{0x4800});
    EXPECT_EQ(buffer.take_input(KeyService::standard), InputEvent{KeyWord{0x1C0D}});
    EXPECT_TRUE(buffer.empty());
    buffer.feed(f11);
    EXPECT_FALSE(buffer.has_input(KeyService::standard));
    buffer.feed(f11);
    EXPECT_TRUE(buffer.has_input(KeyService::enhanced));
    EXPECT_EQ(buffer.take_key(KeyService::enhanced), f11);
}

TEST(KeyBuffer, ReportsWaitInOrderForTheReaderOfReportsAndAKeyReaderPassesThemBy) {
    const MouseEvent click{MouseAction::press, 5, 10, 1};
    const PastedText paste{{'x', '\n', 'y'}};
    KeyBuffer buffer;
    buffer.feed(click);
    buffer.feed(letter_a);
    buffer.feed(paste);
    buffer.feed(grey_up);
    // The status passes over the click; reading in order gives everything.
    EXPECT_EQ(buffer.key_status(KeyService::enhanced), letter_a);
    EXPECT_EQ(buffer.take_input(KeyService::enhanced), InputEvent{click});
    EXPECT_EQ(buffer.take_input(KeyService::enhanced), InputEvent{letter_a});
    // A reader of key words drops the paste before the key.
    EXPECT_EQ(buffer.take_key(KeyService::enhanced), grey_up);
    EXPECT_TRUE(buffer.empty());
}

TEST(KeyBuffer, OnceInputHasEndedWaitingKeysAreDroppedNoKeyShowsAndEveryReadThrows) {
    KeyBuffer buffer;
    buffer.feed(letter_a);
    buffer.feed(PastedText{{'x'}});
    buffer.end_input();
    EXPECT_TRUE(buffer.input_ended());
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(buffer.key_status(KeyService::enhanced), std::nullopt);
    EXPECT_THROW((void)buffer.take_key(KeyService::enhanced), InputEnded);
    EXPECT_THROW((void)buffer.take_input(KeyService::standard), InputEnded);
    // Nothing goes in after the end.
    buffer.feed(letter_a);
    EXPECT_FALSE(buffer.store_keystroke(letter_a));
    EXPECT_TRUE(buffer.empty());
}

}  // namespace
}  // namespace talvek::platform
