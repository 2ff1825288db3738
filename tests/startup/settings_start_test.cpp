/*
 * Checks that the settings file found at start-up decides the colours of the first screen. Each
 * test puts the bytes of a settings file into MachineOptions, starts a headless machine and, once
 * start returns, compares the attributes of all 25 rows with the expected pair. Two tests give a
 * usable profile; the other two give a damaged file, which must be deleted while the default
 * colours appear.
 */
#include <gtest/gtest.h>

#include <vector>

#include "settings/settings_record.hpp"
#include "support/headless.hpp"

namespace talvek {
namespace {

// A settings file whose current profile (slot 1) has its own colours.
std::vector<std::uint8_t> profile_file(std::uint8_t normal, std::uint8_t highlight, std::uint8_t border) {
    auto image = empty_settings_image();
    image[0] = 1;
    image[1] = 1;
    SettingsRecord record;
    record.profile_name = {'B', 'L', 'U', 'E', ' ', ' ', ' ', ' ', ' ', ' '};
    record.normal_colour = normal;
    record.highlight_colour = highlight;
    record.border_colour = border;
    const auto bytes = encode_settings(record);
    // The encoded record follows the two leading bytes, hence offset 2.
    std::copy(bytes.begin(), bytes.end(), image.begin() + 2);
    return {image.begin(), image.end()};
}

// Gives -1 for a uniform row, so a failed check prints the column where the colour first differs.
int first_other_attribute(const test::HeadlessMachine& machine, int row, int attribute) {
    for (int c = 0; c < 80; ++c)
        if (machine.attr(row, c) != attribute) return c;
    return -1;
}

// The bar colour comes first here, the reverse of profile_file: normal 0x70 with highlight 0x1E is
// expected as (0x1E, 0x70).
void expect_colours(const test::HeadlessMachine& machine, int bars, int normal) {
    for (int r = 0; r < 25; ++r) {
        const int expected = (r == 0 || r == 1 || r == 24) ? bars : normal;
        EXPECT_EQ(first_other_attribute(machine, r, expected), -1) << "row " << r;
    }
}

TEST(SettingsAtStartUp, CurrentProfileColoursThePrompt) {
    test::MachineOptions options;
    options.settings_file = profile_file(0x70, 0x1E, 0x04);
    test::HeadlessMachine machine(options);
    machine.start();
    expect_colours(machine, 0x1E, 0x70);
    EXPECT_EQ(machine.video().border(), 0x04);
}

TEST(SettingsAtStartUp, ProfileReplacesTheMonochromeDefaults) {
    test::MachineOptions options;
    options.video_mode = 7;
    options.display_code = 1;
    options.settings_file = profile_file(0x07, 0x70, 0x00);
    test::HeadlessMachine machine(options);
    machine.start();
    expect_colours(machine, 0x70, 0x07);
}

TEST(SettingsAtStartUp, FileWithoutMarkerIsRemovedAndDefaultsColourThePrompt) {
    test::MachineOptions options;
    auto bytes = profile_file(0x70, 0x1E, 0x04);
    // Only this byte is spoilt. The profile's colours stay in the file, so seeing the defaults
    // proves that it was ignored.
    bytes[1202] = 0x00;
    options.settings_file = bytes;
    test::HeadlessMachine machine(options);
    machine.start();
    expect_colours(machine, 0x4F, 0x1B);
    EXPECT_EQ(machine.video().border(), 0x0B);
    EXPECT_FALSE(std::filesystem::exists(machine.settings_path()));
    EXPECT_EQ(machine.alarms(), 0);
}

TEST(SettingsAtStartUp, ShortFileIsRemoved) {
    test::MachineOptions options;
    // 100 bytes end long before offset 1202, where the other test clears the marker.
    options.settings_file = std::vector<std::uint8_t>(100, 0x9A);
    test::HeadlessMachine machine(options);
    machine.start();
    expect_colours(machine, 0x4F, 0x1B);
    EXPECT_FALSE(std::filesystem::exists(machine.settings_path()));
}

}  // namespace
}  // namespace talvek
