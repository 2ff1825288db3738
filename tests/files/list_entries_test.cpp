// The pieces of an entry row of the file selection list, against the values the list must show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/list_entries.hpp"

namespace talvek {
namespace {

template <std::size_t N>
std::string text_of(const std::array<char, N>& field) { return {field.begin(), field.end()}; }

// The hour goes in from bit 11 up and the minute from bit 5 up, with the seconds left at zero:
// 9:05 gives 9 << 11 | 5 << 5, which is 48A0h. Nothing is range-checked, so a minute above 63
// would spill into the hour.
constexpr std::uint16_t dos_time(int hour, int minute) { return static_cast<std::uint16_t>(hour << 11 | minute << 5); }
// The year is counted from 1980 in the top seven bits, so 2107 is the last one that fits. March 1,
// 1991 gives 11 << 9 | 3 << 5 | 1, which is 1661h.
constexpr std::uint16_t dos_date(int year, int month, int day) {
    return static_cast<std::uint16_t>((year - 1980) << 9 | month << 5 | day);
}

// The field is ten characters wide, which 65,535,999 just fills. From 65,536,000 on, the size is
// divided by 1,000, not 1,024, and cut rather than rounded: 123,456,789 shows 123,456K.
TEST(ListEntryValues, SizesAreRightAlignedWithCommasAndTheBiggestInThousands) {
    const struct {
        std::uint32_t size;
        const char* shown;
    } cases[] = {
        {0, "         0"},          {999, "       999"},         {1'000, "     1,000"},
        {1'234'567, " 1,234,567"},  {65'535'999, "65,535,999"}, {65'536'000, "   65,536K"},
        {123'456'789, "  123,456K"}, {4'294'967'295u, "4,294,967K"},
    };
    for (const auto& c : cases) EXPECT_EQ(text_of(size_text(c.size)), c.shown) << c.size;
}

// Hours 0 and 12 both show as 12, and the half of the day changes at noon, so 0:30 is 12:30 A.M.
// and 12:00 is P.M. The hour is padded with a blank, the minute with a zero.
TEST(ListEntryValues, TimesOnTheTwelveHourClock) {
    const struct {
        int hour, minute;
        const char* shown;
    } cases[] = {
        {9, 5, " 9:05 A.M."}, {0, 30, "12:30 A.M."}, {12, 0, "12:00 P.M."},
        {23, 59, "11:59 P.M."}, {11, 59, "11:59 A.M."}, {13, 1, " 1:01 P.M."},
    };
    for (const auto& c : cases) EXPECT_EQ(text_of(time_text(dos_time(c.hour, c.minute))), c.shown) << c.shown;
}

// The year is shown by its last two digits, so 2107 reads 07. The month is padded with a blank and
// the day with a zero.
TEST(ListEntryValues, DatesAsMonthDayYear) {
    EXPECT_EQ(text_of(date_text(dos_date(1991, 3, 1))), " 3-01-91");
    EXPECT_EQ(text_of(date_text(dos_date(2003, 12, 15))), "12-15-03");
    EXPECT_EQ(text_of(date_text(dos_date(1980, 1, 1))), " 1-01-80");
    EXPECT_EQ(text_of(date_text(dos_date(2107, 12, 31))), "12-31-07");
}

// Each entry gets the same time and date, so the rows below differ in name, size and attributes
// alone.
platform::FoundFile found(std::string name, std::uint8_t attributes = 0, std::uint32_t size = 0) {
    platform::FoundFile f;
    f.name = std::move(name);
    f.attributes = attributes;
    f.size = size;
    f.time = dos_time(9, 5);
    f.date = dos_date(1991, 3, 1);
    return f;
}

// The star stands right after the base name, and an eight-letter name pushes it into the ninth
// column without moving the extension. A directory shows <dir> in place of both extension and
// size, so the V2 of TOOLS.V2 is not seen.
TEST(ListEntryRows, FilesDirectoriesAndTheHiddenMark) {
    using namespace platform::attribute;
    const struct {
        platform::FoundFile file;
        bool mark_hidden;
        const char* row;
    } cases[] = {
        {found("NOTES.TXT", archive, 1'234'567), false, "NOTES      TXT    1,234,567     3-01-91    9:05 A.M."},
        {found("README"), false, "README                    0     3-01-91    9:05 A.M."},
        {found("TOOLS.V2", directory), false, "TOOLS     <dir>                 3-01-91    9:05 A.M."},
        {found("A.B", hidden, 5), true, "A*         B              5     3-01-91    9:05 A.M."},
        {found("ABCDEFGH.TXT", hidden, 5), true, "ABCDEFGH*  TXT            5     3-01-91    9:05 A.M."},
        {found("A.B", hidden, 5), false, "A          B              5     3-01-91    9:05 A.M."},
        {found("SUB", directory | hidden), true, "SUB*      <dir>                 3-01-91    9:05 A.M."},
    };
    for (const auto& c : cases) {
        const auto row = entry_row_text(list_entry_of(c.file), c.mark_hidden);
        EXPECT_EQ(std::string(row.begin(), row.end()), c.row) << c.file.name;
    }
}

TEST(ListEntryRows, ANameAndItsExtensionAreSplitAtTheDot) {
    const auto entry = list_entry_of(found("TOOLS.V2"));
    EXPECT_EQ(entry.base_name(), "TOOLS");
    EXPECT_EQ(entry.extension_text(), "V2");
    EXPECT_EQ(list_entry_of(found("README")).extension_text(), "");
}

// A base name is compared as if filled up with blanks, and a blank sorts before digits and
// letters. That puts A.TXT before AB, and AB without an extension before AB.C. By character code 0
// comes before the letters and _ after the capitals.
TEST(ListEntryOrder, NamesSortWithTheirBlankPadding) {
    const std::vector<std::string> names = {"AB.TXT", "AB.C", "A.TXT", "AB", "B", "A.TXT", "_X", "0.1"};
    std::vector<ListEntry> entries;
    for (const auto& name : names) entries.push_back(list_entry_of(found(name)));
    entries[5].size = 1;  // the second A.TXT found stays after the first
    std::vector<std::string> sorted;
    std::vector<std::uint32_t> sizes;
    // The order comes back as indices into entries, which serve for names too because both lists
    // were filled in the same order.
    for (const int i : sorted_order(entries)) {
        sorted.push_back(names[static_cast<std::size_t>(i)]);
        sizes.push_back(entries[static_cast<std::size_t>(i)].size);
    }
    EXPECT_EQ(sorted, (std::vector<std::string>{"0.1", "A.TXT", "A.TXT", "AB", "AB.C", "AB.TXT", "B", "_X"}));
    // The two A.TXT entries land in places 1 and 2 with equal names; their sizes show that equal
    // names keep the order in which they were found.
    EXPECT_EQ(sizes[1], 0u);
    EXPECT_EQ(sizes[2], 1u);
}

}  // namespace
}  // namespace talvek
