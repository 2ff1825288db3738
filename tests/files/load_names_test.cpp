// Typed file names turned into full paths, with the current directory \WORK on drive C.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/path_builder.hpp"

namespace talvek {
namespace {

// One row of the name table. typed leaves out the blank that ends a name, since the test appends
// it, and path stays empty for a refusal because it is compared only for the file and file_list
// outcomes.
struct NameCase {
    std::string typed;
    PathOutcome outcome;
    std::string path;  // for file and list outcomes
};

// GoogleTest finds this operator through the namespace of NameCase and prints a failing row with
// it. The quotes keep an empty name visible.
std::ostream& operator<<(std::ostream& out, const NameCase& c) { return out << '"' << c.typed << '"'; }

// Folds every refusal into length -1, so a caller checks one number and does not learn which rule
// failed. The current directory is given without drive or outer backslashes, and "" means the
// root.
PathBuffer path_for(const std::string& typed, std::string_view current_directory = "WORK") {
    std::vector<std::uint8_t> name(typed.begin(), typed.end());
    // The blank ends the name; in "foo.c second.c" the first blank does so, and the second word is
    // ignored.
    name.push_back(' ');
    PathBuffer path;
    const PathOutcome outcome = build_path(name, 'C', current_directory, path);
    if (outcome != PathOutcome::file && outcome != PathOutcome::file_list) path.length = -1;
    return path;
}

class TypedNames : public testing::TestWithParam<NameCase> {};

TEST_P(TypedNames, GiveTheirPathOrRefusal) {
    const NameCase& c = GetParam();
    std::vector<std::uint8_t> name(c.typed.begin(), c.typed.end());
    name.push_back(' ');
    PathBuffer path;
    EXPECT_EQ(build_path(name, 'C', "WORK", path), c.outcome);
    if (c.outcome == PathOutcome::file || c.outcome == PathOutcome::file_list) {
        EXPECT_EQ(path.text(), c.path);
        // length leaves out the zero byte, so a path of n characters takes n + 1 bytes of the
        // buffer.
        EXPECT_EQ(path.bytes[static_cast<std::size_t>(path.length)], 0) << "the path ends with a zero byte";
    }
}

// A name has up to eight characters and an extension up to three: "abcdefgh.txt" passes,
// "abcdefghi" and "a.bcde" do not. The letters a-z become capitals, while byte 82h stays as it is.
// A typed drive and root replace C:\WORK. A wildcard, an empty name, or a final backslash or dot
// gives a list, with the open part filled in: "sub\" gets "*.*" and "name." gets "*".
INSTANTIATE_TEST_SUITE_P(
    Table, TypedNames,
    testing::Values(
        NameCase{"foo.c", PathOutcome::file, "C:\\WORK\\FOO.C"},
        NameCase{"c:\\x.y", PathOutcome::file, "C:\\X.Y"},
        NameCase{"d:\\sub\\notes", PathOutcome::file, "D:\\SUB\\NOTES"},
        NameCase{"abcdefgh.txt", PathOutcome::file, "C:\\WORK\\ABCDEFGH.TXT"},
        NameCase{"sub\\deep\\f.h", PathOutcome::file, "C:\\WORK\\SUB\\DEEP\\F.H"},
        NameCase{"foo.c second.c", PathOutcome::file, "C:\\WORK\\FOO.C"},
        NameCase{"caf\x82", PathOutcome::file, "C:\\WORK\\CAF\x82"},
        NameCase{"_~!#$%&'", PathOutcome::file, "C:\\WORK\\_~!#$%&'"},
        NameCase{"abcdefghi", PathOutcome::name_rule, ""},
        NameCase{"a.bcde", PathOutcome::name_rule, ""},
        NameCase{"a.b.c", PathOutcome::name_rule, ""},
        NameCase{".txt", PathOutcome::name_rule, ""},
        NameCase{"a:", PathOutcome::name_rule, ""},
        NameCase{"a+b", PathOutcome::name_rule, ""},
        NameCase{"sub.x\\f", PathOutcome::name_rule, ""},
        NameCase{"..", PathOutcome::name_rule, ""},
        NameCase{"\\foo", PathOutcome::name_rule, ""},
        NameCase{"sub\\\\foo", PathOutcome::name_rule, ""},
        NameCase{"tab\there", PathOutcome::name_rule, ""},
        NameCase{"a/b", PathOutcome::name_rule, ""},
        NameCase{"a\"b", PathOutcome::name_rule, ""},
        NameCase{"x[1]", PathOutcome::name_rule, ""},
        NameCase{"a|b", PathOutcome::name_rule, ""},
        NameCase{"a<b", PathOutcome::name_rule, ""},
        NameCase{"a=b", PathOutcome::name_rule, ""},
        NameCase{"a;b", PathOutcome::name_rule, ""},
        NameCase{"a,b", PathOutcome::name_rule, ""},
        NameCase{"sub\\", PathOutcome::file_list, "C:\\WORK\\SUB\\*.*"},
        NameCase{"", PathOutcome::file_list, "C:\\WORK\\*.*"},
        NameCase{"c:\\", PathOutcome::file_list, "C:\\*.*"},
        NameCase{"name.", PathOutcome::file_list, "C:\\WORK\\NAME.*"},
        NameCase{"*.txt", PathOutcome::file_list, "C:\\WORK\\*.TXT"},
        NameCase{"a?c", PathOutcome::file_list, "C:\\WORK\\A?C"},
        NameCase{"sub\\*", PathOutcome::file_list, "C:\\WORK\\SUB\\*"}));

// Positions count from 0: in C:\WORK\SUB\DEEP\F.H the parts before the name take 3, 5, 4 and 5
// characters, so the name starts at 17.
TEST(PathBuilding, KeepsThePositionAfterTheLastBackslash) {
    const PathBuffer path = path_for("sub\\deep\\f.h");
    EXPECT_EQ(path.text().substr(static_cast<std::size_t>(path.name_position)), "F.H");
    const PathBuffer list = path_for("sub\\");
    EXPECT_EQ(list.text().substr(static_cast<std::size_t>(list.name_position)), "*.*");
    const PathBuffer root = path_for("x.y", "");
    EXPECT_EQ(root.text(), "C:\\X.Y");
    EXPECT_EQ(root.name_position, 3);
}

// "C:\" already ends in a backslash. Adding the separator for an empty directory as well would put
// two in a row.
TEST(PathBuilding, TheRootNeedsNoExtraBackslash) {
    EXPECT_EQ(path_for("foo.c", "").text(), "C:\\FOO.C");
    EXPECT_EQ(path_for("", "").text(), "C:\\*.*");
    EXPECT_EQ(path_for("foo.c", "A\\B").text(), "C:\\A\\B\\FOO.C");
}

TEST(PathBuilding, TheNameEndsAtTheEndOfTheArea) {
    // A work area filled to its end without a blank still ends the name there.
    const std::vector<std::uint8_t> name{'a', 'b', 'c'};
    PathBuffer path;
    EXPECT_EQ(build_path(name, 'C', "", path), PathOutcome::file);
    EXPECT_EQ(path.text(), "C:\\ABC");
}

// Six directories of eight letters: "C:\" and the directory part take 57 characters.
constexpr std::string_view deep = "D1234567\\D1234567\\D1234567\\D1234567\\D1234567\\D1234567";

// The directory part and "ABCDEFG.TXT" make 57 + 11 = 68 characters, the longest file path
// accepted. One more letter gives 69.
TEST(PathBuilding, AFilePathMustFitTheHeaderField) {
    const PathBuffer fits = path_for("ABCDEFG.TXT", deep);
    EXPECT_EQ(fits.length, max_file_path_length);
    EXPECT_EQ(path_for("ABCDEFGH.TXT", deep).length, -1) << "69 characters are refused";
}

TEST(PathBuilding, APatternMustFitThePathBuffer) {
    EXPECT_EQ(path_for("ABCDEFGH.TX*", deep).length, 69) << "a pattern may use the buffer to its zero byte";
    // The final dot is completed with "*", so the name part has 10 characters and the path 57 + 10
    // = 67.
    EXPECT_EQ(path_for("ABCDEFGH.", deep).length, 67);
    EXPECT_EQ(path_for("", deep).text(), std::string(deep.begin(), deep.end()).insert(0, "C:\\") + "\\*.*");
    std::string deeper(deep);
    deeper += "\\D1234567";  // "C:\", 62 characters and a backslash
    // "C:\" takes 3 characters, the directory 62, its backslash 1 and "*.*" 3, which makes 69.
    EXPECT_EQ(path_for("", deeper).length, 69);
    deeper += "8";
    EXPECT_EQ(path_for("", deeper).length, -1) << "C:\\...\\*.* and its zero byte would need 71 bytes";
    // Here the drive and directory alone take 73 characters, so the limit is passed before the
    // name is reached.
    EXPECT_EQ(path_for("foo", std::string(70, 'X')).length, -1);
}

}  // namespace
}  // namespace talvek
