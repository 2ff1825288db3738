// The settings menu as a user meets it over an open file: defining and choosing profiles in the
// settings file, the settings screen with its steps and limits, and what the editor screen
// looks like afterwards (colours, border, the layout without line numbers, the keyboard rate).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "settings/settings_record.hpp"
#include "support/headless.hpp"

namespace talvek {
namespace {

namespace key = test::key;
using platform::KeyWord;

// A colour byte holds the background in its high four bits and the foreground in its low four:
// 0x1B is background 1, foreground B.
constexpr std::uint8_t normal = 0x1B;  // the colours of the default settings
constexpr std::uint8_t highlight = 0x4F;
constexpr std::uint8_t vga_border = 0x0B;

// The width counts bytes, not screen cells. An arrow or a line character takes three bytes in
// UTF-8 but one cell, so a full row with one of them needs 82, with two more for each further one.
// Text longer than the width is cut.
std::string padded(std::string text, std::size_t width = 80) {
    text.resize(width, ' ');
    return text;
}

// The other fields keep their defaults. The name is blank-filled to the length of the field and
// must fit into it, since the copy does not check.
SettingsRecord named(std::string_view name) {
    SettingsRecord record;
    record.profile_name.fill(' ');
    std::copy(name.begin(), name.end(), record.profile_name.begin());
    return record;
}

// A settings file holding these profiles, `current` in force (0: none).
std::vector<std::uint8_t> settings_file(const std::vector<SettingsRecord>& profiles, int current) {
    SettingsImage image = empty_settings_image();
    image[0] = static_cast<std::uint8_t>(current);
    image[1] = static_cast<std::uint8_t>(profiles.size());
    for (std::size_t k = 0; k < profiles.size(); ++k) {
        const auto bytes = encode_settings(profiles[k]);
        // Slots count from 1, as byte 0 of the file does, so profile `k` of the vector goes into
        // slot `k + 1`.
        std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(profile_slot_offset(k + 1)));
    }
    return {image.begin(), image.end()};
}

// If there is no file the stream yields nothing and the result is empty, so callers check the size
// before they use offsets.
std::vector<std::uint8_t> read_settings_file(const test::HeadlessMachine& m) {
    std::ifstream in(m.settings_path(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

test::MachineOptions with_file(const std::vector<SettingsRecord>& profiles, int current) {
    test::MachineOptions options;
    options.settings_file = settings_file(profiles, current);
    return options;
}

// Derived fixtures hand a prepared settings file to the constructor, so that the machine has it
// from the beginning. Tests of this class itself run without one until they define a profile.
class Settings : public ::testing::Test {
protected:
    explicit Settings(test::MachineOptions options = {}) : m(std::move(options)) {}

    void open() {
        m.write_file("notes.txt", "first line\r\nsecond line\r\n");
        m.start("notes.txt");
    }
    void choose(char choice) { m.press(key::typed(static_cast<std::uint8_t>(choice))); }
    void define(std::string_view name) {
        choose('1');
        m.type(name);
        // The tenth character ends the entry by itself. An Enter sent after it would reach the
        // menu as a key of its own.
        if (name.size() < 10) m.press(key::enter);
    }
    // The settings screen with the marker moved `downs` rows from row 3.
    void settings_screen_at(int downs) {
        // This holds only while the marker is on row 3, as on the first visit in a test. The
        // screen remembers the row last used, so a second visit starts there.
        choose('3');
        m.press(key::down, downs);
    }
    std::vector<std::uint8_t> file_bytes() const {
        return read_settings_file(m);
    }
    SettingsRecord slot(int k) const {
        const auto bytes = file_bytes();
        // A missing or incomplete file gives a default record, so a comparison with the expected
        // profile fails instead of reading past the end.
        if (bytes.size() != settings_file_size) return {};
        std::array<std::uint8_t, settings_record_size> record{};
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(profile_slot_offset(static_cast<std::size_t>(k))),
                    settings_record_size, record.begin());
        return decode_settings(record);
    }

    test::HeadlessMachine m;
};

TEST_F(Settings, TheMenuWithoutASettingsFileShowsNoneAndRefusesChoicesTwoAndThree) {
    open();
    m.press(key::shift_f3);
    EXPECT_EQ(m.row(0), padded("                           TALVEK SETTINGS PROFILES"));
    EXPECT_EQ(m.row(1), padded("                        Current profile: (none)"));
    EXPECT_EQ(m.row(4), padded("                      1  Define a new profile"));
    EXPECT_EQ(m.row(6), padded("                      2  Choose a defined profile"));
    EXPECT_EQ(m.row(8), padded("                      3  Change the settings of the profile"));
    EXPECT_EQ(m.row(22), padded("                  Press 1, 2 or 3, or ESC to go back"));
    EXPECT_EQ(m.row(24), padded(""));
    // Column 41 is the first character of the profile name, behind 24 blanks and the 17 characters
    // of its label.
    EXPECT_EQ(m.attr(1, 41), highlight);
    EXPECT_EQ(m.attr(4, 22), normal);
    EXPECT_EQ(m.attr(22, 18), highlight);
    EXPECT_FALSE(m.video().cursor_visible());

    for (const char choice : {'2', '3'}) {
        // The count is taken anew for each choice, so each refusal must sound the alarm once.
        const int alarms = m.alarms();
        choose(choice);
        EXPECT_EQ(message_area(m), padded(" Define a profile first (choice 1)", 40)) << choice;
        EXPECT_EQ(m.alarms(), alarms + 1);
        EXPECT_EQ(m.row(4), padded("                      1  Define a new profile"));
    }
    m.press(key::typed('x'));  // the next key blanks the message, then is refused itself
    EXPECT_EQ(message_area(m), padded("           Not a choice here", 40));
    // Opening the menu and refused choices must not create a file; only defining a profile does.
    EXPECT_FALSE(std::filesystem::exists(m.settings_path()));
}

TEST_F(Settings, DefiningAProfileCreatesTheFileWithTheValuesInForce) {
    open();
    m.press(key::shift_f3);
    choose('1');
    EXPECT_EQ(m.row(12), padded("                         Profile:"));
    EXPECT_EQ(m.row(22), padded("                Type up to 10 letters or digits and Enter, or ESC"));
    // The label ends in column 32 and one blank follows, so the name field covers columns 34 to
    // 43.
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{12, 34}));
    m.type("work");
    // Letters typed in lower case show as capitals, and the rest of the field stays blank.
    EXPECT_EQ(m.text(12, 34, 10), "WORK      ");
    EXPECT_EQ(m.attr(12, 34), highlight);
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{12, 38}));
    m.press(key::enter);

    EXPECT_EQ(m.row(1), padded("                        Current profile: WORK"));
    EXPECT_EQ(m.row(12), padded(""));
    const auto bytes = file_bytes();
    ASSERT_EQ(bytes.size(), 1204u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 1);
    EXPECT_EQ(bytes[1202], 0x9A);
    EXPECT_EQ(bytes[1203], 0x1A);
    SettingsRecord expected = named("WORK");
    expected.border_colour = vga_border;  // the start-up adjustment on a VGA colour display
    EXPECT_EQ(slot(1), expected);
    // The remaining 29 slots take up 29 * 40 = 1160 bytes, from 42 up to the marker at 1202, and
    // stay zero.
    EXPECT_TRUE(std::all_of(bytes.begin() + 42, bytes.begin() + 1202, [](std::uint8_t b) { return b == 0; }));
}

TEST_F(Settings, NameEntryTakesLettersAndDigitsOnly) {
    open();
    m.press(key::shift_f3);
    choose('1');
    m.press(key::backspace);  // at the first column nothing happens
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{12, 34}));
    // The hyphen is refused without moving the cursor, so the "b" after it lands beside the "a"
    // and also clears the message.
    m.type("a-");
    EXPECT_EQ(message_area(m), padded("     Only letters and digits in a name", 40));
    m.type("b");
    EXPECT_EQ(message_area(m), padded("", 40));
    m.press(key::f2);
    EXPECT_EQ(message_area(m), padded("     Only letters and digits in a name", 40));
    // The field holds "AB" here, as neither the hyphen nor F2 entered anything; one backspace
    // leaves "A" with the cursor behind it.
    m.press(key::backspace);
    EXPECT_EQ(m.text(12, 34, 10), "A         ");
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{12, 35}));
    m.press(key::esc);  // back to the menu, nothing defined
    EXPECT_EQ(m.row(12), padded(""));
    EXPECT_FALSE(std::filesystem::exists(m.settings_path()));

    choose('1');
    m.press(key::enter);  // nothing typed: back without change
    EXPECT_EQ(m.row(12), padded(""));
    EXPECT_FALSE(std::filesystem::exists(m.settings_path()));

    choose('1');
    m.type("ab3456789z");  // the tenth character processes the name at once
    EXPECT_EQ(m.row(1), padded("                        Current profile: AB3456789Z"));
    EXPECT_EQ(slot(1).profile_name, named("AB3456789Z").profile_name);
}

TEST_F(Settings, ADefinedNameCannotBeDefinedAgainAndAnUnknownOneCannotBeChosen) {
    open();
    m.press(key::shift_f3);
    define("WORK");
    choose('1');
    // The name is compared after it is turned into capitals, so "work" meets the stored "WORK".
    m.type("work");
    m.press(key::enter);
    EXPECT_EQ(message_area(m), padded(" Profile \"WORK\" already defined", 40));
    EXPECT_EQ(m.text(12, 34, 10), "          ");  // typing again from an empty field
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{12, 34}));
    m.press(key::esc);

    choose('2');
    m.type("other");
    m.press(key::enter);
    EXPECT_EQ(message_area(m), padded(" Profile \"OTHER\" is not defined", 40));
    EXPECT_EQ(m.text(12, 34, 10), "          ");
    // Neither the repeated name nor the unknown one has added a profile.
    EXPECT_EQ(file_bytes().at(1), 1);
}

class SettingsWithProfiles : public Settings {
protected:
    // This is static because the constructor calls it for the argument of the base class, before
    // any part of the object exists.
    static SettingsRecord home() {
        SettingsRecord record = named("HOME");
        record.normal_colour = 0x70;
        record.highlight_colour = 0x1E;
        record.border_colour = 0x03;
        return record;
    }
    SettingsWithProfiles() : Settings(with_file({named("WORK"), home()}, 1)) {}
};

TEST_F(SettingsWithProfiles, ChoosingAProfileAppliesItAtOnceAndWritesTheFile) {
    open();
    EXPECT_EQ(m.attr(2, 10), normal);
    m.press(key::shift_f3);
    EXPECT_EQ(m.row(1), padded("                        Current profile: WORK"));
    choose('2');
    m.type("home");
    m.press(key::enter);
    EXPECT_EQ(m.row(1), padded("                        Current profile: HOME"));
    EXPECT_EQ(m.attr(4, 22), 0x70);  // the menu in the profile's colours
    EXPECT_EQ(m.attr(1, 41), 0x1E);
    EXPECT_EQ(m.video().border(), 0x03);
    // Byte 0 moves from 1 to 2 on the choice alone; the settings screen and its F1 are not needed.
    EXPECT_EQ(file_bytes().at(0), 2);

    m.press(key::esc);  // the editor screen comes back in the new colours
    EXPECT_EQ(m.row(0), padded("FILE NAME: C:\\NOTES.TXT                                       TOTAL LINES: 2"));
    EXPECT_EQ(m.attr(0, 0), 0x1E);
    EXPECT_EQ(m.attr(3, 10), 0x70);
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 9}));
}

class SettingsWithoutCurrentProfile : public Settings {
protected:
    // The count is 1 but the current profile is 0. Choice 2 depends on the first and choice 3 on
    // the second, which is why the two differ here.
    SettingsWithoutCurrentProfile() : Settings(with_file({named("WORK")}, 0)) {}
};

// A file may hold profiles with none of them current: they can be chosen, and only the settings
// screen waits for a current one.
TEST_F(SettingsWithoutCurrentProfile, DefinedProfilesCanBeChosen) {
    open();
    m.press(key::shift_f3);
    choose('3');
    EXPECT_EQ(message_area(m), padded(" Define a profile first (choice 1)", 40));
    choose('2');
    m.type("work");
    m.press(key::enter);
    EXPECT_EQ(m.row(1), padded("                        Current profile: WORK"));
    EXPECT_EQ(file_bytes().at(0), 1);
}

class SettingsWithFullTable : public Settings {
protected:
    static std::vector<SettingsRecord> thirty() {
        std::vector<SettingsRecord> profiles;
        // The names run from P1 to P30, one in each slot, and the last is current.
        for (int k = 1; k <= 30; ++k) profiles.push_back(named("P" + std::to_string(k)));
        return profiles;
    }
    SettingsWithFullTable() : Settings(with_file(thirty(), 30)) {}
};

TEST_F(SettingsWithFullTable, AThirtyFirstProfileIsRefused) {
    open();
    m.press(key::shift_f3);
    // The refusal leaves the name entry open, so the ESC further down is needed before the menu
    // takes a choice again.
    define("NEW");
    EXPECT_EQ(message_area(m), padded("        All 30 profiles are in use", 40));
    m.press(key::esc);
    EXPECT_EQ(m.row(1), padded("                        Current profile: P30"));
    EXPECT_EQ(file_bytes().at(1), 30);
    // A full table blocks only new profiles; choosing another one still works.
    choose('2');
    m.type("p7");
    m.press(key::enter);
    EXPECT_EQ(m.row(1), padded("                        Current profile: P7"));
}

TEST_F(Settings, TheSettingsScreenShowsTheValuesOfTheProfile) {
    open();
    m.press(key::shift_f3);
    define("WORK");
    choose('3');
    // One entry for each of the rows 3 to 21, so entry 0 belongs to row 3. The colour, border and
    // alarm rows have no value text, since their effect is seen or heard.
    const std::vector<std::string> expected = {
        " \xE2\x95\x90\xE2\x95\x90\xE2\x96\xBA Normal colour, background",
        "     Normal colour, foreground",
        "     Highlight colour, background",
        "     Highlight colour, foreground",
        "     Border colour",
        "     Alarm length",
        "     Alarm pitch",
        "     Page amount, lines              11",
        "     Keyboard rate, keys a second    30",
        "     Keep keyboard rate              NO",
        "     Hide line numbers               NO",
        "     Show hidden files               NO",
        "     Replace blanks with tabs        NO",
        "     Make backup                     NO",
        "     Print heading                   YES",
        "     Print line numbers              YES",
        "     Lines per page                  60",
        "     Use the mouse                   YES",
        "     New files in DOS form           NO",
    };
    EXPECT_EQ(m.row(0), padded("                           TALVEK SETTINGS PROFILES"));
    // Row 3 carries the marker, three characters of three bytes each, so it is 6 bytes longer than
    // its 80 cells.
    for (int r = 3; r <= 21; ++r) EXPECT_EQ(m.row(r), padded(expected[static_cast<std::size_t>(r - 3)], 80 + 6 * (r == 3)));
    // Four arrows of three bytes add 8 bytes to the 80 cells.
    EXPECT_EQ(m.row(22), padded("                  Press \xE2\x86\x93,\xE2\x86\x91,\xE2\x86\x92,\xE2\x86\x90,F1 to SAVE, or ESC (no save)", 80 + 8));
    EXPECT_EQ(m.attr(3, 1), highlight);
    EXPECT_EQ(m.attr(3, 5), normal);
    EXPECT_EQ(m.attr(22, 18), highlight);

    m.press(key::up);  // before row 3 comes row 21
    EXPECT_EQ(m.text(3, 1, 3), "   ");
    // The cell holds code 0x10, which the row text above gives as the triangle at the tip of the
    // marker.
    EXPECT_EQ(m.character(21, 3), 0x10);
    m.press(key::down);
    EXPECT_EQ(m.character(3, 3), 0x10);
    m.press(key::typed('x'));
    EXPECT_EQ(message_area(m), padded("           Not a choice here", 40));
    m.press(key::down);
    EXPECT_EQ(message_area(m), padded("", 40));
    EXPECT_EQ(m.character(4, 3), 0x10);
}

TEST_F(Settings, NewColoursShowAtOnceAndAreKeptByF1) {
    open();
    m.press(key::shift_f3);
    define("WORK");
    settings_screen_at(0);
    m.press(key::right);  // normal background 1 -> 2
    // Only the background half changes: 0x1B becomes 0x2B. The attribute is read on another row,
    // so the whole screen must have been redrawn.
    EXPECT_EQ(m.attr(4, 5), 0x2B);
    // Three rows down from row 3 is row 6, the highlight foreground; its step to the left makes
    // 0x4F into 0x4E.
    m.press(key::down, 3);
    m.press(key::left);  // highlight foreground F -> E
    EXPECT_EQ(m.attr(22, 18), 0x4E);
    EXPECT_EQ(m.character(6, 3), 0x10);  // the marker stays after the redraw
    m.press(key::f1);
    EXPECT_EQ(m.attr(4, 22), 0x2B);  // the menu in the new colours
    EXPECT_EQ(slot(1).normal_colour, 0x2B);
    EXPECT_EQ(slot(1).highlight_colour, 0x4E);

    m.press(key::esc);
    EXPECT_EQ(m.row(2), padded("1\xE2\x86\x90     first line", 82));
    EXPECT_EQ(m.attr(2, 10), 0x2B);
    EXPECT_EQ(m.attr(0, 0), 0x4E);
    EXPECT_EQ(m.attr(24, 70), 0x4E);
}

TEST_F(Settings, EscUndoesTheChangesAndWritesNothing) {
    open();
    m.press(key::shift_f3);
    define("WORK");
    // Defining the profile has already written the file, so the copy is taken after it and before
    // any change.
    const auto before = file_bytes();
    settings_screen_at(0);
    m.press(key::right, 2);
    // From row 3 this reaches row 7, the border colour. Together with the two steps before, ESC
    // has changes of two different rows to take back.
    m.press(key::down, 4);
    m.press(key::right);  // border B -> C, at once
    EXPECT_EQ(m.video().border(), 0x0C);
    m.press(key::esc);
    // The border is set on the display at once, so ESC must set the old colour there as well as in
    // the record.
    EXPECT_EQ(m.video().border(), vga_border);
    EXPECT_EQ(m.attr(4, 22), normal);
    EXPECT_EQ(file_bytes(), before);
    m.press(key::esc);
    EXPECT_EQ(m.attr(2, 10), normal);
}

TEST_F(Settings, TheAlarmRowsSoundTheAlarmWithTheNewValues) {
    open();
    m.press(key::shift_f3);
    define("WORK");
    settings_screen_at(5);
    const int alarms = m.alarms();
    m.press(key::right);
    m.press(key::down);
    m.press(key::left);
    // Each value step sounds the alarm once; the move from row 8 to row 9 between them sounds
    // none.
    EXPECT_EQ(m.alarms(), alarms + 2);
    m.press(key::f1);
    // One step is 10: the length goes from 60 to 70 and the pitch from 340 to 330.
    EXPECT_EQ(slot(1).alarm_length, 70);
    EXPECT_EQ(slot(1).alarm_pitch, 330);
}

TEST_F(Settings, TheMarkerStaysOnTheRowLastUsed) {
    open();
    m.press(key::shift_f3);
    define("WORK");
    settings_screen_at(7);
    m.press(key::esc);
    // The second ESC leaves the menu too, so the row must be remembered outside both screens.
    m.press(key::esc);
    m.press(key::shift_f3);
    choose('3');
    EXPECT_EQ(m.character(10, 3), 0x10);
    EXPECT_EQ(m.text(3, 1, 3), "   ");
}

TEST_F(Settings, TheKeyboardRateIsSetOnlyWhenF1LeavesTheScreen) {
    open();
    const std::uint8_t at_start = m.typematic_rate();
    m.press(key::shift_f3);
    define("WORK");
    settings_screen_at(8);
    m.press(key::right);
    // Choice 0 showed 30. The blank after the 4 shows that the old second digit was cleared.
    EXPECT_EQ(m.text(11, 37, 2), "4 ");
    // The new rate is on the screen, but the keyboard still has the one from the start.
    EXPECT_EQ(m.typematic_rate(), at_start);
    m.press(key::f1);
    EXPECT_EQ(m.typematic_rate(), 0x17);
    EXPECT_EQ(slot(1).keyboard_rate_choice, 1);
}

// The steps and limits of the value rows, seen in the file after F1.
struct Step {
    // This becomes the name of the test case, so it must be unique and made of letters and digits.
    const char* what;
    // The screen row, counted from the top; the first settings row is 3, so check_step presses
    // down `row - 3` times.
    int row;
    KeyWord key;
    int presses;
    std::uint16_t SettingsRecord::*field;  // or the byte fields below
    // The value is put into the file directly, so it may lie outside the range that the keys can
    // reach.
    std::uint16_t start;
    std::uint16_t expected;
    const char* shown;  // the value column afterwards ("" for rows without one)
};

// Without a machine of its own: check_step builds one for each case, because the start value must
// be in the settings file before the program starts.
class SettingsSteps : public ::testing::TestWithParam<Step> {};

// Starts a value row at `start`, presses its key, and checks the value column (`width` cells)
// and the value written to the file by F1.
template <class StepCase>
void check_step(const StepCase& step, int width) {
    SettingsRecord record = named("WORK");
    // The member pointer picks the field and its type, so the same code serves the 16-bit rows and
    // the byte rows.
    record.*step.field = step.start;
    test::HeadlessMachine m(with_file({record}, 1));
    m.write_file("notes.txt", "a\r\n");
    m.start("notes.txt");
    m.press(key::shift_f3);
    m.press(key::typed('3'));
    // The machine is new, so the marker begins on row 3.
    m.press(key::down, step.row - 3);
    m.press(step.key, step.presses);
    if (*step.shown) {
        EXPECT_EQ(m.text(step.row, 37, width), step.shown);
    }
    // F1 writes the record to the file; until then the step shows only on the screen.
    m.press(key::f1);
    const std::vector<std::uint8_t> bytes = read_settings_file(m);
    ASSERT_EQ(bytes.size(), settings_file_size);
    std::array<std::uint8_t, settings_record_size> slot{};
    // The file has a single profile, in slot 1, which begins after the two header bytes.
    std::copy_n(bytes.begin() + 2, settings_record_size, slot.begin());
    EXPECT_EQ(decode_settings(slot).*step.field, step.expected);
}

// Two cells are enough here, as page amounts and lines per page have at most two digits.
TEST_P(SettingsSteps, StepWithinTheLimits) { check_step(GetParam(), 2); }

// Page amount wraps within 1 to 22 and lines per page within 50 to 70: from 69, two steps give 70
// and then 50. The alarm values stop at their limits instead: length 970 goes to 980, 990 and
// stays there. A length of 5 stepped down gives 0, as 5 - 10 would wrap round in an unsigned
// field. A page amount of 300 goes to 1 in one step.
INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsSteps,
    ::testing::Values(Step{"PageAmountWrapsToOne", 10, key::right, 1, &SettingsRecord::page_amount, 22, 1, "1 "},
                      Step{"PageAmountWrapsToTwentyTwo", 10, key::left, 1, &SettingsRecord::page_amount, 1, 22, "22"},
                      Step{"PageAmountOutOfRangeStepsOntoTheRange", 10, key::right, 1, &SettingsRecord::page_amount,
                           300, 1, "1 "},
                      Step{"LinesPerPageWrapsToSeventy", 19, key::left, 1, &SettingsRecord::lines_per_page, 50, 70, "70"},
                      Step{"LinesPerPageWrapsToFifty", 19, key::right, 2, &SettingsRecord::lines_per_page, 69, 50, "50"},
                      Step{"AlarmLengthStopsAt990", 8, key::right, 3, &SettingsRecord::alarm_length, 970, 990, ""},
                      Step{"AlarmLengthStopsAtZero", 8, key::left, 7, &SettingsRecord::alarm_length, 60, 0, ""},
                      Step{"AlarmLengthOffTheStepsStopsAtZero", 8, key::left, 1, &SettingsRecord::alarm_length, 5, 0, ""},
                      Step{"AlarmPitchSteps", 9, key::left, 2, &SettingsRecord::alarm_pitch, 340, 320, ""},
                      Step{"AlarmPitchStopsAt990", 9, key::right, 1, &SettingsRecord::alarm_pitch, 985, 990, ""}),
    [](const auto& param) { return std::string(param.param.what); });

// The byte rows: colours, the keyboard rate choice and the switches.
struct ByteStep {
    const char* what;
    int row;
    KeyWord key;
    int presses;
    // A pointer to a byte member is a different type from one to a 16-bit member, hence a second
    // struct with the same member names, which check_step relies on.
    std::uint8_t SettingsRecord::*field;
    std::uint8_t start;
    std::uint8_t expected;
    const char* shown;
};

class SettingsByteSteps : public ::testing::TestWithParam<ByteStep> {};

// Three cells take in "YES" and "NO ", and show that a shorter value leaves nothing of the longer
// one behind.
TEST_P(SettingsByteSteps, StepWithinTheLimits) { check_step(GetParam(), 3); }

// The colour rows change one half of the byte and must not carry into the other: 0x1F stepped up
// in the foreground gives 0x10, not 0x20, and 0x0B stepped down in the background gives 0xFB. The
// rate choice wraps within 0 to 8. Switches flip with either arrow key, so two presses bring back
// the first value.
INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsByteSteps,
    ::testing::Values(
        ByteStep{"NormalBackgroundWraps", 3, key::left, 1, &SettingsRecord::normal_colour, 0x0B, 0xFB, ""},
        ByteStep{"NormalForegroundWraps", 4, key::right, 1, &SettingsRecord::normal_colour, 0x1F, 0x10, ""},
        ByteStep{"HighlightBackgroundWraps", 5, key::right, 1, &SettingsRecord::highlight_colour, 0xF4, 0x04, ""},
        ByteStep{"HighlightForegroundSteps", 6, key::left, 2, &SettingsRecord::highlight_colour, 0x4F, 0x4D, ""},
        ByteStep{"BorderWraps", 7, key::right, 1, &SettingsRecord::border_colour, 0x0F, 0x00, ""},
        ByteStep{"KeyboardRateWrapsToEight", 11, key::left, 1, &SettingsRecord::keyboard_rate_choice, 0, 8, "24 "},
        ByteStep{"KeyboardRateWrapsToZero", 11, key::right, 1, &SettingsRecord::keyboard_rate_choice, 8, 0, "30 "},
        ByteStep{"KeepRateFlips", 12, key::left, 1, &SettingsRecord::keep_keyboard_rate, 0, 1, "YES"},
        ByteStep{"LineNumbersFlip", 13, key::right, 1, &SettingsRecord::hide_line_numbers, 0, 1, "YES"},
        ByteStep{"HiddenFilesFlip", 14, key::right, 1, &SettingsRecord::show_hidden_files, 0, 1, "YES"},
        ByteStep{"TabsFlip", 15, key::right, 1, &SettingsRecord::blanks_to_tabs, 0, 1, "YES"},
        ByteStep{"BackupFlips", 16, key::right, 1, &SettingsRecord::make_backup, 0, 1, "YES"},
        ByteStep{"HeadingFlips", 17, key::right, 1, &SettingsRecord::print_heading, 1, 0, "NO "},
        ByteStep{"PrintNumbersFlipTwice", 18, key::right, 2, &SettingsRecord::print_line_numbers, 1, 1, "YES"}),
    [](const auto& param) { return std::string(param.param.what); });

TEST_F(Settings, HidingTheLineNumbersLaysTheDataAreaOutAgain) {
    open();
    m.press(key::shift_f3);
    define("WORK");
    settings_screen_at(10);
    m.press(key::right);
    m.press(key::f1);
    m.press(key::esc);
    // The text now starts in column 2 instead of column 7, so the window gains five columns.
    EXPECT_EQ(m.row(2), padded("\xE2\x86\x90 first line", 82));
    EXPECT_EQ(m.row(3), padded("  second line"));
    EXPECT_EQ(m.row(4), padded("******************************** BOTTOM OF DATA ********************************"));
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 9}));
}

TEST_F(Settings, TheCursorKeepsItsTextColumnWhenTheWindowNarrows) {
    // A line of 100 characters is wider than the window in both layouts, so the cursor can reach
    // the last column of either.
    m.write_file("notes.txt", std::string(100, 'x') + "\r\n");
    m.start("notes.txt");
    m.press(key::shift_f3);
    define("WORK");
    settings_screen_at(10);
    m.press(key::right);
    m.press(key::f1);
    m.press(key::esc);
    m.press(key::enter);  // into the data area
    // Without numbers text column 1 is screen column 2, so 77 steps end at text column 78 on
    // screen column 79.
    m.press(key::right, 77);  // the last column of the wide window: text column 78
    EXPECT_EQ(m.text(24, 65, 15), "L 1     C 78   ");
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{2, 79}));

    m.press(key::shift_f3);  // numbers back: the narrower window scrolls to keep column 78
    choose('3');
    // No down keys are needed: the marker is still on the row for line numbers from the first
    // visit, and the step flips the switch back.
    m.press(key::right);
    m.press(key::f1);
    m.press(key::esc);
    EXPECT_EQ(m.text(24, 65, 15), "L 1     C 78  *");
    // With numbers 73 text columns fit, in screen columns 7 to 79. For column 78 to be the last of
    // them, the window must begin at text column 6.
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{2, 79}));
    // Four bytes are two cells here, the digit and the three bytes of the arrow.
    EXPECT_EQ(m.row(2).substr(0, 4), "1\xE2\x86\x90");
}


// At the file prompt the menu works the same; the new layout shows with the next file.
TEST_F(Settings, AtTheFilePromptTheLayoutWaitsForTheNextFile) {
    m.write_file("notes.txt", "first line\r\n");
    m.start();
    // The whole screen is kept, so any trace of the menu or of the new layout at the prompt fails
    // the comparison.
    const std::string prompt = m.screen();
    const auto cursor = m.cursor();
    m.press(key::shift_f3);
    define("WORK");
    settings_screen_at(10);
    m.press(key::right);
    m.press(key::f1);
    m.press(key::esc);
    EXPECT_EQ(m.screen(), prompt);
    EXPECT_EQ(m.cursor(), cursor);
    m.type("notes.txt");
    m.press(key::enter);
    // The changed switch was kept and takes effect when this file is opened.
    EXPECT_EQ(m.row(2), padded("\xE2\x86\x90 first line", 82));
}


// The menu leaves the editor state as it found it: the message of F8 and its armed
// confirmation are still there afterwards.
TEST_F(Settings, LeavingTheMenuGivesBackTheScreenAndTheEditorState) {
    open();
    m.press(key::enter);
    // The text is changed first, so that F8 has something to ask about before it closes the file.
    m.type("x");
    m.press(key::f8);
    const std::string before = m.screen();
    const auto cursor = m.cursor();
    m.press(key::shift_f3);
    // Defining a profile redraws the menu and writes the file, but keeps the values in force, so
    // the old screen must come back in the same colours.
    define("WORK");
    m.press(key::esc);
    EXPECT_EQ(m.screen(), before);
    EXPECT_EQ(m.cursor(), cursor);
    m.press(key::f8);  // F8 again closes the file
    EXPECT_EQ(m.text(1, 0, 8), "        ");
}

}  // namespace
}  // namespace talvek
