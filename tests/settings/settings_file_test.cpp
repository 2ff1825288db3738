/*
 * Checks how read_settings, write_settings and the record encoding treat the settings file, byte
 * by byte. The fixture runs an Editor on the headless machine with only the settings storage
 * exchanged for a file in memory, which can refuse reads or writes and counts removals. Tests put
 * bytes into that storage, let the editor load them, and then compare the record in force, the raw
 * image the editor keeps and what is left of the file. The bytes are built as two header bytes
 * followed by record slots of 40 bytes, with a marker behind the last slot.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "editor/editor.hpp"
#include "settings/settings_file.hpp"
#include "settings/settings_record.hpp"
#include "support/headless.hpp"

namespace talvek {
namespace {

// The settings file in memory, with counts of what was done to it.
class MemorySettings final : public platform::SettingsStorage {
public:
    // The `unreadable` flag is looked at first, so a refused read is reported as such whether or
    // not a file exists. A file longer than `limit` is cut to it, and a shorter one keeps its
    // length.
    platform::Result<std::vector<std::uint8_t>> read(std::size_t limit) override {
        if (unreadable) return platform::DosError::access_denied;
        if (!file) return platform::DosError::file_not_found;
        std::vector<std::uint8_t> bytes(*file);
        if (bytes.size() > limit) bytes.resize(limit);
        return bytes;
    }
    // The count goes up before the file is looked for, so `removals == 0` proves that no removal
    // was even tried.
    platform::DosError remove() override {
        ++removals;
        if (!file) return platform::DosError::file_not_found;
        file.reset();
        return platform::DosError::none;
    }
    platform::DosError write(std::span<const std::uint8_t> image) override {
        if (refuse_writes) return platform::DosError::access_denied;
        file.emplace(image.begin(), image.end());
        return platform::DosError::none;
    }
    // No value means there is no file; an empty vector is a file of zero bytes, which a read
    // returns without an error.
    std::optional<std::vector<std::uint8_t>> file;
    bool unreadable = false;
    bool refuse_writes = false;
    int removals = 0;
};

// The pitch of 990 does not fit in one byte, so an encoding that drops or swaps the high byte
// shows up.
SettingsRecord work_profile() {
    SettingsRecord record;
    record.profile_name = {'W', 'O', 'R', 'K', ' ', ' ', ' ', ' ', ' ', ' '};
    record.normal_colour = 0x2E;
    record.highlight_colour = 0x5A;
    record.border_colour = 0x03;
    record.page_amount = 22;
    record.alarm_length = 0;
    record.alarm_pitch = 990;
    record.lines_per_page = 70;
    record.keyboard_rate_choice = 8;
    record.hide_line_numbers = 1;
    return record;
}

// A valid file with `count` profiles (WORK in slot 2) and `current` as the current profile.
std::vector<std::uint8_t> settings_file(std::uint8_t current, std::uint8_t count = 2) {
    // Byte 0 is the current profile, byte 1 the count. Slot 1 starts at 2 and slot 2 at 2 + 40 =
    // 42. Both slots are filled whatever `count` says.
    auto image = empty_settings_image();
    image[0] = current;
    image[1] = count;
    SettingsRecord first;
    first.profile_name = {'H', 'O', 'M', 'E', ' ', ' ', ' ', ' ', ' ', ' '};
    const auto a = encode_settings(first);
    const auto b = encode_settings(work_profile());
    std::copy(a.begin(), a.end(), image.begin() + 2);
    std::copy(b.begin(), b.end(), image.begin() + 42);
    return {image.begin(), image.end()};
}

class SettingsFile : public ::testing::Test {
protected:
    platform::Machine with_storage() {
        auto& m = headless.machine();
        return {m.video, m.keyboard, m.memory, m.files, storage, m.clock, m.printer, m.speaker, m.dos};
    }
    // The order of these members matters: `machine` is built from `headless` and `storage`, and
    // `editor` from `machine`, so each must be declared after what it uses.
    test::HeadlessMachine headless;
    MemorySettings storage;
    platform::Machine machine = with_storage();
    Editor editor{machine};
};

TEST(SettingsRecordBytes, LayoutIsLittleEndianAtItsOffsets) {
    const auto bytes = encode_settings(work_profile());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 10), "WORK      ");
    EXPECT_EQ(bytes[10], 0x2E);
    EXPECT_EQ(bytes[11], 0x5A);
    EXPECT_EQ(bytes[12], 0x03);
    EXPECT_EQ(bytes[14], 22);
    EXPECT_EQ(bytes[15], 0);
    // 990 is 0x03DE, so the low byte 0xDE comes first and 0x03 follows.
    EXPECT_EQ(bytes[18], 990 & 0xFF);
    EXPECT_EQ(bytes[19], 990 >> 8);
    EXPECT_EQ(bytes[22], 70);
    EXPECT_EQ(bytes[25], 8);
    EXPECT_EQ(bytes[27], 1);
    EXPECT_EQ(decode_settings(bytes), work_profile());
    const auto defaults = encode_settings(SettingsRecord{});
    EXPECT_EQ(std::string(defaults.begin(), defaults.begin() + 10), "(none)    ");
    EXPECT_EQ(defaults[16], 60);
    EXPECT_EQ(defaults[18], 340 & 0xFF);
    EXPECT_EQ(defaults[19], 340 >> 8);
}

TEST_F(SettingsFile, CurrentProfileBecomesTheRecord) {
    storage.file = settings_file(2);
    read_settings(editor);
    EXPECT_EQ(editor.settings, work_profile());
    EXPECT_EQ(editor.settings_image[1], 2);
    EXPECT_EQ(storage.removals, 0);
}

TEST_F(SettingsFile, NoCurrentProfileKeepsTheRecordButReadsTheImage) {
    storage.file = settings_file(0);
    editor.settings.normal_colour = 0x0F;  // as the start-up adjustment left it
    read_settings(editor);
    EXPECT_EQ(editor.settings.normal_colour, 0x0F);
    // The count and slot 2 are in the image although no profile was taken from it.
    EXPECT_EQ(editor.settings_image[1], 2);
    EXPECT_EQ(editor.settings_image[42], 'W');
}

TEST_F(SettingsFile, FileWithoutMarkerOrTooShortIsRemoved) {
    auto no_marker = settings_file(2);
    no_marker[1202] = 0;
    // 1202 bytes are indexes 0 to 1201: both header bytes and all slots, but not the marker at
    // 1202.
    auto short_file = settings_file(2);
    short_file.resize(1202);
    for (const auto& bytes : {no_marker, short_file, std::vector<std::uint8_t>{}}) {
        storage.file = bytes;
        storage.removals = 0;
        editor.settings = SettingsRecord{};
        read_settings(editor);
        EXPECT_FALSE(storage.file.has_value());
        EXPECT_EQ(storage.removals, 1);
        EXPECT_EQ(editor.settings, SettingsRecord{});
        EXPECT_EQ(editor.settings_image, empty_settings_image());
    }
}

TEST_F(SettingsFile, MarkerAtItsPlaceIsEnoughEvenWithoutTheLastByte) {
    auto bytes = settings_file(2);
    // Index 1202 is now the last byte, so the marker is kept and only the 0x1A after it is gone.
    bytes.resize(1203);
    storage.file = bytes;
    read_settings(editor);
    EXPECT_EQ(editor.settings, work_profile());
    EXPECT_EQ(storage.removals, 0);
}

TEST_F(SettingsFile, UnreadableOrMissingFileMeansDefaultsAndIsKept) {
    storage.file = settings_file(2);
    storage.unreadable = true;
    read_settings(editor);
    EXPECT_EQ(editor.settings, SettingsRecord{});
    // A failed read must not count as a damaged file, or a passing error would cost the user the
    // profiles.
    EXPECT_EQ(editor.settings_image, empty_settings_image());
    EXPECT_TRUE(storage.file.has_value());
    storage.file.reset();
    storage.unreadable = false;
    read_settings(editor);
    EXPECT_EQ(editor.settings, SettingsRecord{});
    EXPECT_EQ(storage.removals, 0);
}

TEST_F(SettingsFile, CurrentProfileBeyondTheSlotsIsIgnored) {
    // Slot 31 would start at 2 + 30 * 40 = 1202, on the marker itself, so it must not be decoded.
    storage.file = settings_file(31);
    read_settings(editor);
    EXPECT_EQ(editor.settings, SettingsRecord{});
}

TEST_F(SettingsFile, WriteCreatesTheWholeImageWithMarkerAndEndOfFile) {
    read_settings(editor);  // no file
    editor.settings_image[0] = 1;
    editor.settings_image[1] = 1;
    // The record goes into the slot named by byte 0 of the image, here slot 1 at offset 2.
    editor.settings = work_profile();
    write_settings(editor);
    ASSERT_TRUE(storage.file.has_value());
    const auto& file = *storage.file;
    ASSERT_EQ(file.size(), 1204u);
    EXPECT_EQ(file[1202], 0x9A);
    EXPECT_EQ(file[1203], 0x1A);
    EXPECT_EQ(file[0], 1);
    EXPECT_EQ(std::string(file.begin() + 2, file.begin() + 12), "WORK      ");
    EXPECT_TRUE(std::all_of(file.begin() + 42, file.begin() + 1202, [](std::uint8_t b) { return b == 0; }));
    // Read back, it is the profile in force.
    editor.settings = SettingsRecord{};
    read_settings(editor);
    EXPECT_EQ(editor.settings, work_profile());
}

TEST_F(SettingsFile, FailedWriteIsIgnored) {
    storage.refuse_writes = true;
    editor.settings_image[0] = 1;
    editor.settings = work_profile();
    write_settings(editor);
    EXPECT_FALSE(storage.file.has_value());
    // The values stay in force for the session even though they could not be saved.
    EXPECT_EQ(editor.settings, work_profile());
}

}  // namespace
}  // namespace talvek
