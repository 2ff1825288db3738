/*
 * Pins down how host file names become DOS 8.3 names: which names already qualify, what alias the
 * others get, how a whole directory is named without clashes, how wildcards match and how times
 * are packed into DOS words. Each test runs a table of inputs and expected results through one
 * function, with no files or shared state. The naming rules build on each other: dos_names_of
 * upper-cases an 8.3 name whose place is free and otherwise gives an alias of the kind alias_of
 * makes.
 */
#include <gtest/gtest.h>

#include "host/dos_names.hpp"

namespace talvek::host {
namespace {

TEST(DosNames, ShortNamesFollowTheEightThreeRule) {
    struct Case {
        const char* name;
        bool short_name;
    };
    // The limit is eight characters, then optionally a dot and one to three more, so ABCDEFGH.IJK
    // just fits. A dot with nothing after it, as in "name.", does not qualify.
    const Case cases[] = {
        {"README.TXT", true}, {"readme.txt", true}, {"Makefile", true}, {"A", true},
        {"ABCDEFGH.IJK", true}, {"TOOLS.V2", true}, {"~$!#%&'.(){", true}, {"ABCDEFGHI", false},
        {"A.BCDE", false}, {"A.B.C", false}, {".profile", false}, {"a+b", false},
        {"a b", false}, {"name.", false}, {"", false}, {"x[1].c", false}, {"caf\xC3\xA9", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_short_name(c.name), c.short_name) << c.name;
}

// Aliases must never change between versions: they are the names users see and type.
TEST(DosNames, AliasGoldenValues) {
    struct Case {
        const char* host;
        unsigned counter;
        const char* alias;
    };
    // An alias has up to four usable characters, a tilde, three hash characters and up to three
    // characters from after the last dot: x.tar.gz gives XTAR~N7D.GZ. Characters such as + and
    // blank are dropped, and a leading dot starts no extension. Another counter changes just the
    // hash, here P1I to A73.
    const Case cases[] = {
        {"readme.markdown", 0, "READ~P1I.MAR"},
        {"readme.markdown", 1, "READ~A73.MAR"},
        {".bashrc", 0, "BASH~MUW"},
        {"a+b.c", 0, "AB~WZA.C"},
        {"my long name.txt", 0, "MYLO~TVK.TXT"},
        {"My Long Name.TXT", 0, "MYLO~TVK.TXT"},  // the hash is of the lower-cased name
        {"x.tar.gz", 0, "XTAR~N7D.GZ"},
        {"caf\xC3\xA9.txt", 0, "CAF~VF3.TXT"},
        {"...", 0, "~049"},
        {"CMakeLists.txt", 0, "CMAK~6N3.TXT"},
        {"notes.text", 0, "NOTE~1EZ.TEX"},
    };
    for (const auto& c : cases) EXPECT_EQ(alias_of(c.host, c.counter), c.alias) << c.host;
}

TEST(DosNames, DirectoryNamesResolveCollisions) {
    struct Case {
        std::vector<std::string> hosts;
        std::vector<std::pair<std::string, std::string>> expected;  // in byte order of host names
    };
    const Case cases[] = {
        {{"notes.txt", "Makefile", "my long name.txt"},
         {{"Makefile", "MAKEFILE"}, {"my long name.txt", "MYLO~TVK.TXT"}, {"notes.txt", "NOTES.TXT"}}},
        // Case-only duplicates: the first in byte order keeps the plain name.
        {{"readme.txt", "Readme.txt", "README.TXT"},
         {{"README.TXT", "README.TXT"}, {"Readme.txt", "READ~BGH.TXT"}, {"readme.txt", "READ~OA8.TXT"}}},
        // Two long names with the same alias: the later one hashes again with a counter.
        {{"my long name.txt", "My Long Name.txt"},
         {{"My Long Name.txt", "MYLO~TVK.TXT"}, {"my long name.txt", "MYLO~P4D.TXT"}}},
        // A real 8.3 name keeps its name even when an alias would be the same text.
        {{"mylo~tvk.txt", "my long name.txt"},
         {{"my long name.txt", "MYLO~P4D.TXT"}, {"mylo~tvk.txt", "MYLO~TVK.TXT"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(dos_names_of(c.hosts), c.expected);
}

TEST(DosNames, WildcardsMatchFieldByField) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    // Name and extension are compared apart, so a lone * asks for an empty extension and misses
    // NOTES.TXT. A ? also matches the blank past the end of a field, which lets A?.C take A.C.
    const Case cases[] = {
        {"NOTES.TXT", "*.*", true},   {"MAKEFILE", "*.*", true},     {"NOTES.TXT", "*.TXT", true},
        {"NOTES.TXT", "*.C", false},  {"NOTES.TXT", "N?TES.*", true}, {"NOTES.TXT", "NOTES", false},
        {"MAKEFILE", "*", true},      {"NOTES.TXT", "*", false},      {"AB.C", "A?.C", true},
        {"A.C", "A?.C", true},        {"ABC.C", "A?.C", false},       {"PROG.C", "PROG.*", true},
        {"PROG", "PROG.*", true},     {"NOTES.TXT", "notes.txt", true}, {"X.TXT", "*X.TXT", true},
        {".", "*.*", true},           {"..", "*.*", true},           {".", "*.TXT", false},
    };
    for (const auto& c : cases) EXPECT_EQ(matches_pattern(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
}

TEST(DosNames, StampsArePackedAndClamped) {
    struct Case {
        int year, month, day, hour, minute, second;
        std::uint16_t time, date;
    };
    // Seconds are stored halved (31 gives 15) and years count from 1980. Out-of-range dates move
    // the time as well: noon in 1970 becomes midnight on 1 January 1980, and 2200 becomes 31
    // December 2107, 23:59:58.
    const Case cases[] = {
        {1991, 3, 1, 9, 5, 31, (9 << 11) | (5 << 5) | 15, (11 << 9) | (3 << 5) | 1},
        {2003, 12, 15, 23, 59, 58, (23 << 11) | (59 << 5) | 29, (23 << 9) | (12 << 5) | 15},
        {1970, 1, 1, 12, 0, 0, 0, (0 << 9) | (1 << 5) | 1},
        {2200, 6, 1, 0, 0, 0, (23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31},
    };
    for (const auto& c : cases) {
        std::tm local{};
        local.tm_year = c.year - 1900;
        local.tm_mon = c.month - 1;
        local.tm_mday = c.day;
        local.tm_hour = c.hour;
        local.tm_min = c.minute;
        local.tm_sec = c.second;
        const auto stamp = dos_stamp(local);
        EXPECT_EQ(stamp.time, c.time) << c.year;
        EXPECT_EQ(stamp.date, c.date) << c.year;
    }
}

}  // namespace
}  // namespace talvek::host
