// The file selection list as the user sees it: the box of entries, the highlight bar, the keys
// that move it, enter directories and leave, and what the prompt shows afterwards.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "editor/editor.hpp"
#include "files/file_list.hpp"
#include "files/load.hpp"
#include "settings/settings_record.hpp"
#include "support/headless.hpp"

namespace talvek {
namespace {

using test::HeadlessMachine;
namespace key = test::key;
namespace fs = std::filesystem;

// Two screen attributes tell the highlight bar from the rest of the box, so the tests find the bar
// by reading the attribute of a cell instead of its text.
constexpr std::uint8_t normal = 0x1B;
constexpr std::uint8_t highlight = 0x4F;

// Sets a file's modification time to a local date and time.
void set_stamp(const fs::path& path, int year, int month, int day, int hour, int minute) {
    // The tm fields count years from 1900 and months from 0, hence the two subtractions. The
    // daylight-saving field is -1 so that mktime works out itself whether summer time applies on
    // that date. A fixed value could move the time by an hour, and the list would then show
    // another time than the one asked for.
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_isdst = -1;
    const timespec when{std::mktime(&local), 0};
    // utimensat takes the access time first and the modification time second, and both get the
    // same value. A failed call ends this helper with a fatal test failure, which is possible
    // because the function returns void.
    const timespec times[2] = {when, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The stamp has to come after the write, since writing sets the modification time to now. Files
// made here are listed with "3-01-91    9:05 A.M.", which lets whole rows be compared as fixed
// text.
void write_stamped(HeadlessMachine& machine, const std::string& name, std::string_view bytes) {
    machine.write_file(name, bytes);
    set_stamp(machine.dir() / name, 1991, 3, 1, 9, 5);
}

// Missing parents are created too, so "EMPTY/SUB" works, but the stamp goes on the last directory
// alone. A file written into the directory later changes its modification time again, so a test
// that does so cannot count on the 12-15-03 date.
void make_directory(HeadlessMachine& machine, const std::string& name) {
    fs::create_directories(machine.dir() / name);
    set_stamp(machine.dir() / name, 2003, 12, 15, 23, 59);
}

// The box from its left bar to its right bar (columns 1 to 56).
std::string box_row(const HeadlessMachine& machine, int row) { return machine.text(row, 1, 56); }
// The path field starts at column 0 of row 1. The default of 30 columns takes in blanks behind the
// path, so leftovers of a longer earlier path would make the comparison fail.
std::string field(const HeadlessMachine& machine, int length = 30) { return machine.text(1, 0, length); }

// Builds the 40 characters expected in the message area, screen columns 20 to 59, for a text
// centred on the full 80 columns. "Top of data" has 11 characters: column is 34, which gives 14
// blanks before it and 15 after, so an odd blank falls on the right. The text may have at most 40
// characters, because a longer one would make the unsigned subtraction wrap around.
std::string centred(std::string_view text) {
    const std::size_t column = (80 - text.size()) / 2;
    return std::string(column - 20, ' ') + std::string(text) + std::string(60 - column - text.size(), ' ');
}

// Builds a settings file in memory: an empty image with its first two bytes set to 1 and the
// encoded record copied in from offset 2. The image must be at least two bytes longer than the
// record. Fields of the record other than show_hidden_files keep their defaults.
std::vector<std::uint8_t> settings_showing_hidden_files() {
    auto image = empty_settings_image();
    image[0] = 1;
    image[1] = 1;
    SettingsRecord record;
    record.show_hidden_files = 1;
    const auto bytes = encode_settings(record);
    std::copy(bytes.begin(), bytes.end(), image.begin() + 2);
    return {image.begin(), image.end()};
}

// The row of the entry on screen row `row`, between the bars.
std::string entry(const HeadlessMachine& machine, int row) { return machine.text(row, 3, 52); }

// A directory of n files F01.TXT, F02.TXT, ... listed at the prompt.
void list_numbered_files(HeadlessMachine& machine, int n) {
    for (int i = 1; i <= n; ++i) {
        // The zero in front of one-digit numbers makes name order the same as number order, so
        // with up to 99 files the entry at position k is the one numbered k. Without it F10 would
        // sort before F2.
        const std::string name = (i < 10 ? "F0" : "F") + std::to_string(i) + ".TXT";
        write_stamped(machine, name, "x\r\n");
    }
    machine.start("*.TXT");
}

// Seven columns are enough to tell the entries apart, but the eighth character of a name is cut
// off: HHHHHHHH is seen as "HHHHHHH".
std::string name_on_row(const HeadlessMachine& machine, int row) { return machine.text(row, 3, 7); }

// Gives each test a fresh machine with the same mixed directory. Ten entries are visible, on rows
// 5 to 14, and the tests reach one by counting Down presses from row 5, so adding or renaming a
// file here shifts those counts.
class FileListScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // The files are written out of name order, so a sorted list cannot come from the order of
        // creation. AB, AB.C and AB.TXT share a name and differ in extension, the long name needs
        // a short form, and .hidden must stay out of the list under the default settings.
        write_stamped(machine, "NOTES.TXT", "hello\r\n");
        write_stamped(machine, "AB.TXT", "ab\r\n");
        write_stamped(machine, "A.TXT", std::string(999, 'a'));
        write_stamped(machine, "AB", "");
        write_stamped(machine, "AB.C", "");
        write_stamped(machine, "a rather long name.text", "long\r\n");
        write_stamped(machine, ".hidden", "secret\r\n");
        write_stamped(machine, "BIG.DAT", "");
        // Resizing gives the file its length without writing that much data, but it also changes
        // the modification time, so the stamp is set again afterwards. The times 0:30 and, below,
        // 12:00 cover the two hours that a 12-hour clock shows as 12.
        fs::resize_file(machine.dir() / "BIG.DAT", 1'234'567);
        set_stamp(machine.dir() / "BIG.DAT", 1991, 3, 1, 0, 30);
        write_stamped(machine, "HUGE.DAT", "");
        fs::resize_file(machine.dir() / "HUGE.DAT", 123'456'789);
        set_stamp(machine.dir() / "HUGE.DAT", 1991, 3, 1, 12, 0);
        make_directory(machine, "TOOLS.V2");
        make_directory(machine, "EMPTY");
    }
    HeadlessMachine machine;
};

// Directories are sorted among the files by name, and an entry without an extension comes before
// the same name with one.
TEST_F(FileListScreen, ListsTheDirectorySortedInABox) {
    machine.start();
    machine.press(key::enter);
    EXPECT_EQ(field(machine), "C:\\*.*                        ");
    EXPECT_EQ(box_row(machine, 2), "┌──────────────────────────────────────────────────────┐");
    EXPECT_EQ(box_row(machine, 3), "│ FILENAME   EXT         SIZE      DATE        TIME    │");
    EXPECT_EQ(box_row(machine, 4), "├──────────────────────────────────────────────────────┤");
    EXPECT_EQ(box_row(machine, 5), "│ A          TXT          999     3-01-91    9:05 A.M. │");
    EXPECT_EQ(box_row(machine, 6), "│ AB                        0     3-01-91    9:05 A.M. │");
    EXPECT_EQ(box_row(machine, 7), "│ AB         C              0     3-01-91    9:05 A.M. │");
    EXPECT_EQ(box_row(machine, 8), "│ AB         TXT            4     3-01-91    9:05 A.M. │");
    EXPECT_EQ(box_row(machine, 9), "│ ARAT~BCC   TEX            6     3-01-91    9:05 A.M. │");
    EXPECT_EQ(box_row(machine, 10), "│ BIG        DAT    1,234,567     3-01-91   12:30 A.M. │");
    EXPECT_EQ(box_row(machine, 11), "│ EMPTY     <dir>                12-15-03   11:59 P.M. │");
    // A directory has its mark where a file has extension and size, and TOOLS.V2 further down
    // loses its extension to that mark.
    EXPECT_EQ(box_row(machine, 12), "│ HUGE       DAT     123,456K     3-01-91   12:00 P.M. │");
    // A size too wide for the column is shown in thousands, cut and not rounded: 123,456,789 /
    // 1000 gives 123,456K. Dividing by 1024 would give 120,563K.
    EXPECT_EQ(box_row(machine, 13), "│ NOTES      TXT            7     3-01-91    9:05 A.M. │");
    EXPECT_EQ(box_row(machine, 14), "│ TOOLS     <dir>                12-15-03   11:59 P.M. │");
    // The window has 18 entry rows, 5 to 22, and those past the last entry must be blank between
    // the bars.
    for (int row = 15; row <= 22; ++row)
        EXPECT_EQ(box_row(machine, row), "│                                                      │") << row;
    EXPECT_EQ(box_row(machine, 23), "└──────────────────────────────────────────────────────┘");
    EXPECT_EQ(machine.text(6, 62, 13), "CHOOSE A FILE");
    EXPECT_EQ(machine.attr(6, 62), highlight);
    // Row 30 lies below the last row of the screen, so no cursor is seen while the list is up.
    EXPECT_EQ(machine.cursor().row, 30);
}

TEST_F(FileListScreen, TheBarStartsOnTheFirstEntryAndMovesWithTheArrows) {
    machine.start();
    machine.press(key::enter);
    // The bar covers columns 3 to 54, the 52 columns that entry() reads. The blank in column 2
    // beside the box line keeps the normal attribute.
    EXPECT_EQ(machine.attr(5, 3), highlight);
    EXPECT_EQ(machine.attr(5, 54), highlight);
    EXPECT_EQ(machine.attr(5, 2), normal);
    EXPECT_EQ(machine.attr(6, 3), normal);
    machine.press(key::down, 3);
    EXPECT_EQ(machine.attr(5, 3), normal);
    EXPECT_EQ(machine.attr(8, 3), highlight);
    machine.press(key::up);
    EXPECT_EQ(machine.attr(7, 3), highlight);
    EXPECT_EQ(machine.attr(8, 3), normal);
}

TEST_F(FileListScreen, HiddenFilesAreListedWithAStarWhenTheSettingsShowThem) {
    // The settings are handed over when a machine is constructed, so this test needs a machine of
    // its own and leaves the one of the fixture unused.
    test::MachineOptions options;
    options.settings_file = settings_showing_hidden_files();
    HeadlessMachine shown(options);
    write_stamped(shown, "A.TXT", "a\r\n");
    write_stamped(shown, ".secret", "s\r\n");
    write_stamped(shown, ".longer hidden name", "s\r\n");
    shown.start();
    shown.press(key::enter);
    EXPECT_EQ(entry(shown, 5), "A          TXT            3     3-01-91    9:05 A.M.");
    // The star stands directly behind the eight columns of the name. The order follows the short
    // names shown, so LONG~WQB comes before SECR~81H.
    EXPECT_EQ(entry(shown, 6).substr(0, 16), "LONG~WQB*       ");
    EXPECT_EQ(entry(shown, 7).substr(0, 16), "SECR~81H*       ");
    EXPECT_EQ(entry(shown, 8), std::string(52, ' '));
}

TEST_F(FileListScreen, EnterOnAFileOpensIt) {
    machine.start();
    machine.press(key::enter);
    // Eight presses take the bar from row 5 to row 13, where NOTES.TXT is listed.
    machine.press(key::down, 8);
    machine.press(key::enter);
    EXPECT_EQ(machine.text(0, 0, 23), "FILE NAME: C:\\NOTES.TXT");
    EXPECT_EQ(machine.text(2, 7, 6), "hello ");
}

TEST_F(FileListScreen, EnteringADirectoryListsItAndF4GoesBackToTheRoot) {
    write_stamped(machine, "TOOLS.V2/MAKE.BAT", "echo\r\n");
    machine.start();
    machine.press(key::enter);
    // Nine presses reach row 14, the TOOLS.V2 directory. A newly listed directory puts the bar
    // back on its first entry, which is why the second visit below needs the same nine presses.
    machine.press(key::down, 9);
    machine.press(key::enter);
    EXPECT_EQ(field(machine), "C:\\TOOLS.V2\\*.*               ");
    EXPECT_EQ(entry(machine, 5), "MAKE       BAT            6     3-01-91    9:05 A.M.");
    EXPECT_EQ(entry(machine, 6), std::string(52, ' '));
    EXPECT_EQ(machine.attr(5, 3), highlight);
    machine.press(key::f4);
    EXPECT_EQ(field(machine), "C:\\*.*                        ");
    EXPECT_EQ(name_on_row(machine, 5), "A      ");
    EXPECT_EQ(machine.attr(5, 3), highlight);
    // From the root again into the directory, and its file is opened with its full path.
    machine.press(key::down, 9);
    machine.press(key::enter);
    machine.press(key::enter);
    EXPECT_EQ(machine.text(0, 0, 31), "FILE NAME: C:\\TOOLS.V2\\MAKE.BAT");
}

TEST_F(FileListScreen, F4ReachesTheRootFromAnotherDirectory) {
    make_directory(machine, "EMPTY/SUB");
    // The directory is still empty, so starting with it falls back to the prompt and leaves the
    // path in the field. Once a file has been written there, Enter on the unchanged field lists
    // it, and F4 then goes up two levels at once.
    machine.start_with_tail(" EMPTY\\SUB\\");
    EXPECT_EQ(field(machine), "C:\\EMPTY\\SUB\\                 ");
    EXPECT_EQ(message_area(machine), centred("No files found"));
    write_stamped(machine, "EMPTY/SUB/MAKE.BAT", "echo\r\n");
    machine.press(key::enter);
    EXPECT_EQ(name_on_row(machine, 5), "MAKE   ");
    machine.press(key::f4);
    EXPECT_EQ(field(machine), "C:\\*.*                        ");
    EXPECT_EQ(name_on_row(machine, 14), "TOOLS  ");
}

TEST_F(FileListScreen, EnteringAnEmptyDirectoryFailsWithTheDirectoryInTheField) {
    machine.start();
    machine.press(key::enter);
    machine.press(key::down, 6);
    machine.press(key::enter);
    EXPECT_EQ(machine.text(0, 0, 7), " TALVEK");
    // The field holds the directory without the "*.*" pattern, ready for a name to be typed behind
    // it. The cursor is back at the start of the field, and the message comes without an alarm.
    EXPECT_EQ(field(machine), "C:\\EMPTY\\                     ");
    EXPECT_EQ(message_area(machine), centred("No files found"));
    EXPECT_EQ(machine.alarms(), 0);
    EXPECT_EQ(machine.cursor(), (platform::CursorPosition{1, 0}));
}

TEST_F(FileListScreen, F8LeavesWithTheDirectoryInTheFieldAndThePromptRedrawn) {
    machine.start();
    machine.press(key::enter);
    machine.press(key::down);
    machine.press(key::f8);
    // Row 0 tells the screens apart: the prompt has the title there, an open file has "FILE
    // NAME:". The check of row 4 proves that the prompt text was drawn again where the box had
    // been.
    EXPECT_EQ(machine.text(0, 0, 7), " TALVEK");
    EXPECT_EQ(field(machine), "C:\\                           ");
    EXPECT_EQ(message_area(machine), centred("No file chosen"));
    EXPECT_EQ(machine.text(4, 4, 20), "Type the name of the");
    EXPECT_EQ(machine.alarms(), 0);
    EXPECT_FALSE(machine.ended());
}

TEST_F(FileListScreen, OtherKeysAreIgnored) {
    machine.start();
    machine.press(key::enter);
    // Comparing the whole screen also catches a message or a moved entry, not just a changed box.
    const std::string before = machine.screen();
    machine.type("x");
    machine.press(key::esc);
    machine.press(key::left);
    machine.press(key::f1);
    EXPECT_EQ(machine.screen(), before);
    EXPECT_EQ(machine.alarms(), 0);
}

TEST(FileList, AWildcardAtStartUpOffersOnlyTheMatchingFiles) {
    HeadlessMachine machine;
    write_stamped(machine, "one.txt", "1\r\n");
    write_stamped(machine, "two.txt", "2\r\n");
    write_stamped(machine, "other.doc", "3\r\n");
    machine.start("*.txt");
    // The pattern is shown in capitals behind the full directory, and the lower-case names on disk
    // still match it.
    EXPECT_EQ(field(machine), "C:\\*.TXT                      ");
    EXPECT_EQ(name_on_row(machine, 5), "ONE    ");
    EXPECT_EQ(name_on_row(machine, 6), "TWO    ");
    EXPECT_EQ(name_on_row(machine, 7), "       ");
    machine.press(key::down);
    machine.press(key::enter);
    EXPECT_EQ(machine.text(0, 0, 21), "FILE NAME: C:\\TWO.TXT");
    EXPECT_EQ(machine.text(2, 7, 2), "2 ");
}

TEST(FileList, APatternMatchingNothingGoesBackToThePrompt) {
    HeadlessMachine machine;
    write_stamped(machine, "one.txt", "1\r\n");
    machine.start("*.xyz");
    EXPECT_EQ(machine.text(0, 0, 7), " TALVEK");
    // The pattern that found nothing is dropped from the field and the directory stays.
    EXPECT_EQ(field(machine), "C:\\                           ");
    EXPECT_EQ(message_area(machine), centred("No files found"));
}

TEST(FileList, ANameEndingInADotListsThatName) {
    HeadlessMachine machine;
    write_stamped(machine, "REPORT.TXT", "1\r\n");
    write_stamped(machine, "REPORT.DOC", "1\r\n");
    write_stamped(machine, "OTHER.TXT", "1\r\n");
    machine.start();
    // The final dot stands for any extension: "report." becomes REPORT.*, which finds both REPORT
    // files and leaves OTHER.TXT out.
    machine.type("report.");
    machine.press(key::enter);
    EXPECT_EQ(field(machine), "C:\\REPORT.*                   ");
    EXPECT_EQ(machine.text(5, 3, 14), "REPORT     DOC");
    EXPECT_EQ(machine.text(6, 3, 14), "REPORT     TXT");
    EXPECT_EQ(name_on_row(machine, 7), "       ");
}

TEST(FileListWindow, TwentyEntriesScrollByOneAndByHalfAWindow) {
    HeadlessMachine machine;
    list_numbered_files(machine, 20);
    EXPECT_EQ(name_on_row(machine, 5), "F01    ");
    EXPECT_EQ(name_on_row(machine, 22), "F18    ");
    // Seventeen presses move the bar from row 5 to row 22 without scrolling. The next press has no
    // row left to move to, so the window moves by one entry and the bar stays on row 22.
    machine.press(key::down, 17);
    EXPECT_EQ(machine.attr(22, 3), highlight);
    machine.press(key::down);
    EXPECT_EQ(name_on_row(machine, 5), "F02    ");
    EXPECT_EQ(name_on_row(machine, 22), "F19    ");
    EXPECT_EQ(machine.attr(22, 3), highlight);
    // Half a window is 9 entries, but with 20 entries and 18 rows the window can start no later
    // than F03, so it moves by one. The bar keeps its row and is now on F20, so the next Down has
    // nowhere to go and shows the message.
    machine.press(key::pgdn);
    EXPECT_EQ(name_on_row(machine, 5), "F03    ");
    EXPECT_EQ(name_on_row(machine, 22), "F20    ");
    EXPECT_EQ(message_area(machine), std::string(40, ' '));
    machine.press(key::down);
    EXPECT_EQ(message_area(machine), centred("End of data"));
    EXPECT_EQ(name_on_row(machine, 5), "F03    ");
    // The next key blanks the message first.
    machine.press(key::up);
    EXPECT_EQ(message_area(machine), std::string(40, ' '));
    EXPECT_EQ(machine.attr(21, 3), highlight);
    machine.press(key::pgup);
    EXPECT_EQ(name_on_row(machine, 5), "F01    ");
    machine.press(key::pgup);
    EXPECT_EQ(message_area(machine), centred("Top of data"));
    EXPECT_EQ(machine.alarms(), 0);
}

TEST(FileListWindow, PageDownFromTheTopOfFortyEntriesMovesNineEntries) {
    HeadlessMachine machine;
    list_numbered_files(machine, 40);
    machine.press(key::pgdn);
    EXPECT_EQ(name_on_row(machine, 5), "F10    ");
    machine.press(key::pgdn);
    EXPECT_EQ(name_on_row(machine, 5), "F19    ");
    // A full step would start at F28. The last possible start is 40 - 18 + 1 = 23, so the window
    // stops at F23, and Page Up then counts its 9 entries back from there to F14.
    machine.press(key::pgdn);
    EXPECT_EQ(name_on_row(machine, 5), "F23    ");
    EXPECT_EQ(name_on_row(machine, 22), "F40    ");
    machine.press(key::pgup);
    EXPECT_EQ(name_on_row(machine, 5), "F14    ");
    // The highlighted row chooses the entry shown on it.
    machine.press(key::down, 2);
    machine.press(key::enter);
    EXPECT_EQ(machine.text(0, 0, 21), "FILE NAME: C:\\F16.TXT");
}

TEST(FileListWindow, UpOnTheFirstEntryAndDownOnTheLastOfFiveShowTheEnds) {
    HeadlessMachine machine;
    list_numbered_files(machine, 5);
    machine.press(key::up);
    EXPECT_EQ(message_area(machine), centred("Top of data"));
    // The first of these presses also blanks the "Top of data" message, and four of them bring the
    // bar to row 9, the last of the five entries.
    machine.press(key::down, 4);
    EXPECT_EQ(machine.attr(9, 3), highlight);
    EXPECT_EQ(message_area(machine), std::string(40, ' '));
    machine.press(key::down);
    EXPECT_EQ(message_area(machine), centred("End of data"));
    EXPECT_EQ(machine.attr(9, 3), highlight);
    EXPECT_EQ(machine.alarms(), 0);
}

TEST(FileListWindow, OnlyTheFirstThreeHundredEntriesFoundAreListed) {
    HeadlessMachine machine;
    for (int i = 0; i < 310; ++i) machine.write_file("N" + std::to_string(1000 + i), "");
    machine.start("N*");
    // Each press moves at most 9 entries and the last window starts 282 entries down, so 32
    // presses would do and 40 leave some to spare. That window starts at the 283rd entry, N1282.
    machine.press(key::pgdn, 40);
    // The directory search gives the names in byte order, so the first 300 found are the
    // lowest: the window ends with N1299, the 300th.
    EXPECT_EQ(name_on_row(machine, 5), "N1282  ");
    EXPECT_EQ(name_on_row(machine, 22), "N1299  ");
    // At most 17 presses can move the bar within the 18 rows, so the eighteenth must be refused at
    // the end of the list.
    machine.press(key::down, 18);
    EXPECT_EQ(message_area(machine), centred("End of data"));
}

// Paths longer than the path buffer holds are refused, and the list stays as it was.
TEST(FileListPaths, APathThatWouldNotFitIsRefusedWithTheNameRuleMessage) {
    HeadlessMachine machine;
    // Seven directories of 9 characters each, separators included, make 63, and "C:\" makes 66.
    // With "*.*" the path has 69 characters and is still accepted. Entering HHHHHHHH would need 78
    // with its separator and pattern, and X.TXT would need 71, and both are refused.
    const std::string deep = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/GGGGGGGG/";
    fs::create_directories(machine.dir() / deep / "HHHHHHHH");
    machine.write_file(deep + "X.TXT", "x\r\n");
    std::string tail = " " + deep;
    // The host's file system calls take forward slashes, while the command tail takes backslashes
    // and starts with a blank.
    std::replace(tail.begin(), tail.end(), '/', '\\');
    machine.start_with_tail(tail);
    EXPECT_EQ(field(machine, 70), "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG\\*.* ");
    EXPECT_EQ(name_on_row(machine, 5), "HHHHHHH");
    machine.press(key::enter);
    EXPECT_EQ(message_area(machine), centred("Invalid file name"));
    // Unlike the end-of-list messages, this refusal sounds the alarm, so the count goes up by one
    // for each refused Enter.
    EXPECT_EQ(machine.alarms(), 1);
    EXPECT_EQ(field(machine, 70), "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG\\*.* ");
    // A file there would make a path longer than the header and the save take.
    machine.press(key::down);
    machine.press(key::enter);
    EXPECT_EQ(machine.alarms(), 2);
    EXPECT_EQ(name_on_row(machine, 6), "X      ");
    // The list goes on: F8 leaves it with the directory in the field.
    machine.press(key::f8);
    EXPECT_EQ(message_area(machine), centred("No file chosen"));
    EXPECT_EQ(field(machine, 70), "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG\\    ");
}

// The list run on its own, as the insert-file commands will run it: the path is shown from the
// file-name position, and the editor state flags come back as they were.
class FileListCall : public ::testing::Test {
protected:
    void SetUp() override {
        write_stamped(machine, "ONE.TXT", "1\r\n");
        write_stamped(machine, "TWO.TXT", "2\r\n");
        // The value 3 is the screen column where the list must show the path, seen later as three
        // blanks in front of "C:\". The flags get a value other than zero so that a list that
        // cleared them and did not restore them would be noticed.
        editor.load.file_name_position = 3;
        editor.flags.set_word(0x4001);
        set_name_to_load(editor, "*.TXT");
        // The path is built in steps: emptied, given the root, marked with the index where the
        // name starts, which is 3 after "C:\", and then given the pattern. The list replaces or
        // removes what stands from that index on.
        editor.load.path = PathBuffer{};
        editor.load.path.append("C:\\");
        editor.load.path.name_position = 3;
        editor.load.path.append("*.TXT");
    }
    // The machine has to be declared before the editor: members are initialised in the order of
    // declaration, and the editor is built from the machine.
    HeadlessMachine machine;
    Editor editor{machine.machine()};
};

TEST_F(FileListCall, AChosenFileLeavesItsPathAndTheFlags) {
    // The keys must be waiting before the call, because choose_file reads them itself and returns
    // after the one that ends the list.
    machine.queue(key::down);
    machine.queue(key::down);  // past the last entry: a message the list shows itself
    machine.queue(key::enter);
    EXPECT_TRUE(choose_file(editor));
    EXPECT_EQ(load_path(editor), "C:\\TWO.TXT");
    // "C:\TWO.TXT" has 10 characters, so the byte at index 10 is the zero that ends the path.
    EXPECT_EQ(editor.load.path.bytes[10], 0);
    EXPECT_EQ(machine.text(1, 0, 14), "   C:\\TWO.TXT ");
    EXPECT_EQ(editor.flags.word(), 0x4001);
    // The second Down brought up a message, and the Enter after it has to blank the message before
    // the call returns.
    EXPECT_EQ(message_area(machine), std::string(40, ' '));
}

TEST_F(FileListCall, LeavingKeepsTheDirectoryAndPendsTheMessage) {
    machine.queue(key::f8);
    EXPECT_FALSE(choose_file(editor));
    EXPECT_EQ(load_path(editor), "C:\\");
    EXPECT_EQ(machine.text(1, 0, 8), "   C:\\  ");
    // Leaving by F8 does not show the message here but leaves it pending for the caller. The path
    // is cut back to the directory, and the field no longer shows the pattern behind it.
    EXPECT_EQ(editor.file.pending_message, Message::list_left);
    EXPECT_EQ(editor.flags.word(), 0x4001);
}

}  // namespace
}  // namespace talvek
