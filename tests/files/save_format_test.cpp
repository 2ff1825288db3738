// The bytes of the saved form, line by line, and the pieces in which they reach the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/save.hpp"
#include "support/faulty_files.hpp"
#include "text/stored_form.hpp"

namespace talvek {
namespace {

// Checks how a stored line becomes bytes in the saved file, how those bytes are gathered into
// writes, and how the backup name is derived. A test line is encoded into its stored form first
// and then read back through a StoredTextReader, so the form and the output code see the same
// input as for real text. The form tests append to a byte vector; the output tests put a file
// system double under SaveOutput and look at each write it receives. Feeding SaveOutput means
// adding lines one at a time and then calling finish, which writes the remainder and the closing
// Ctrl-Z.
std::string as_text(const std::vector<std::uint8_t>& b) { return {b.begin(), b.end()}; }
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
std::string tabs(int n) { return std::string(static_cast<std::size_t>(n), '\t'); }

// One line in its stored form, as the line store writes it, with a reader over it.
class StoredLine {
public:
    // The buffer allows two bytes a character, enough for text in which every character is
    // escaped, and eight more for the end mark and the zeros left behind it.
    explicit StoredLine(std::string_view characters) : bytes_(2 * characters.size() + 8, 0) {
        // The encoder gets the text with its trailing blanks already dropped, so "ab   " is stored
        // as "ab".
        const auto text = without_trailing_blanks(
            std::span(reinterpret_cast<const std::uint8_t*>(characters.data()), characters.size()));
        const std::size_t length = encode_text(text, bytes_);
        bytes_[length] = stored::end_mark;
        blocks_[1] = bytes_;
    }
    // Not copyable, because blocks_ points into this object's own bytes_; the blocks of a copy
    // would still refer to the original's bytes.
    StoredLine(const StoredLine&) = delete;
    StoredLine& operator=(const StoredLine&) = delete;
    // The reader walks over bytes_, so the StoredLine has to outlive it. That is why the tests
    // keep each line in a named variable.
    StoredTextReader reader() const { return StoredTextReader(blocks_, 1, 0); }

private:
    std::vector<std::uint8_t> bytes_;
    ReadOnlyTextBlocks blocks_{};
};

// One line in the DOS form, blank runs as tabs or not, appended to `out`.
void append_line(StoredTextReader line, bool tabs, std::vector<std::uint8_t>& out) {
    TextForm form = dos_text_form;
    form.tabs = tabs;
    const std::size_t start = out.size();
    // Makes room for the longest possible line first, lets form_line write in place, then shrinks
    // to the length it returns. The address is taken after this growth, since a resize may move
    // the vector's storage.
    out.resize(start + longest_saved_line);
    out.resize(start + form_line(line, form, LineBytes(out.data() + start, longest_saved_line)));
}

struct BackupCase {
    const char* path;
    const char* backup;
};

class BackupNames : public testing::TestWithParam<BackupCase> {};

TEST_P(BackupNames, ReplaceTheExtensionOfTheFileName) {
    EXPECT_EQ(backup_name(GetParam().path), GetParam().backup);
}

INSTANTIATE_TEST_SUITE_P(Table, BackupNames,
                         testing::Values(BackupCase{"C:\\WORK\\PROG.C", "C:\\WORK\\PROG.BKP"},
                                         BackupCase{"C:\\WORK\\PROG.PAS", "C:\\WORK\\PROG.BKP"},
                                         BackupCase{"C:\\README", "C:\\README.BKP"},
                                         BackupCase{"C:\\V1.0\\PROG.C", "C:\\V1.0\\PROG.BKP"},
                                         BackupCase{"C:\\V1.0\\README", "C:\\V1.0\\README.BKP"},
                                         BackupCase{"C:\\OLD.BKP", "C:\\OLD.BKP"},
                                         BackupCase{"C:\\NAME.", "C:\\NAME.BKP"},
                                         BackupCase{"D:\\A.B\\C.D\\E", "D:\\A.B\\C.D\\E.BKP"},
                                         BackupCase{"C:NOTES.TXT", "C:NOTES.BKP"}));

// The expected forms leave out the CR LF, which the test adds to both.
struct LineCase {
    std::string characters;
    std::string plain;   // without the CR LF
    std::string tabbed;  // without the CR LF
};

class SavedLines : public testing::TestWithParam<LineCase> {};

TEST_P(SavedLines, AreWrittenInThePlainAndTheTabForm) {
    const StoredLine line(GetParam().characters);
    std::vector<std::uint8_t> plain, tabbed;
    append_line(line.reader(), false, plain);
    append_line(line.reader(), true, tabbed);
    EXPECT_EQ(as_text(plain), GetParam().plain + "\r\n");
    EXPECT_EQ(as_text(tabbed), GetParam().tabbed + "\r\n");
}

// In the tab form a blank run turns into tabs only if it has at least two blanks, reaches a stop
// and lies outside quotes. After "ab" the next stop is 6 columns away, so 6 blanks become one tab;
// in "a  b" the stop is 7 away and the 2 blanks stay. Each stored unit is converted on its own:
// 130 blanks are units of 127 and 3, the first giving 15 tabs and 7 blanks, the second one tab to
// column 128 and 2 blanks. Control characters in the text, a tab included, go out unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, SavedLines,
    testing::Values(
        LineCase{"", "", ""},
        LineCase{"ab" + blanks(6) + "c", "ab" + blanks(6) + "c", "ab\tc"},
        LineCase{"a  b", "a  b", "a  b"},
        LineCase{"a b", "a b", "a b"},
        LineCase{blanks(20) + "x", blanks(20) + "x", tabs(2) + blanks(4) + "x"},
        LineCase{blanks(8) + "x", blanks(8) + "x", "\tx"},
        LineCase{"abcdefg" + blanks(1) + "x", "abcdefg x", "abcdefg x"},  // one blank stays a blank
        LineCase{"abcdef" + blanks(2) + "x", "abcdef  x", "abcdef\tx"},
        LineCase{"\"a" + blanks(10) + "b\"" + blanks(8) + "c", "\"a" + blanks(10) + "b\"" + blanks(8) + "c",
                 "\"a" + blanks(10) + "b\"\t" + blanks(6) + "c"},
        LineCase{"x\"" + blanks(14) + "y" + blanks(9) + "z", "x\"" + blanks(14) + "y" + blanks(9) + "z",
                 "x\"" + blanks(14) + "y" + blanks(9) + "z"},
        // The other quote changes nothing inside a quoted part.
        LineCase{"'\"" + blanks(9) + "'" + blanks(9) + "z", "'\"" + blanks(9) + "'" + blanks(9) + "z",
                 "'\"" + blanks(9) + "'\t" + blanks(5) + "z"},
        // Blank runs longer than 127 are stored as units of 127 and the rest.
        LineCase{blanks(128) + "x", blanks(128) + "x", tabs(15) + blanks(8) + "x"},
        LineCase{blanks(130) + "x", blanks(130) + "x", tabs(15) + blanks(7) + "\t" + blanks(2) + "x"},
        LineCase{"ab   ", "ab", "ab"},  // stored text never ends in blanks
        LineCase{"\x80\xff\x82 \x9a", "\x80\xff\x82 \x9a", "\x80\xff\x82 \x9a"},
        LineCase{"\x0c\x1a\x09\x03", "\x0c\x1a\x09\x03", "\x0c\x1a\x09\x03"}));

// The first line leaves its quote open. If that carried over to the next line, its 8 leading
// blanks would count as quoted and stay blanks instead of becoming a tab.
TEST(TabForm, TheQuoteStateEndsWithTheLine) {
    std::vector<std::uint8_t> out;
    const StoredLine open("'open");
    const StoredLine next(blanks(8) + "x");
    append_line(open.reader(), true, out);
    append_line(next.reader(), true, out);
    EXPECT_EQ(as_text(out), "'open\r\n\tx\r\n");
}

// Records what reaches the file: each write as one piece.
class RecordingFiles final : public platform::FileSystem {
public:
    std::vector<std::string> pieces;
    std::uint8_t current_drive() override { return 2; }
    platform::Result<std::string> current_directory(std::uint8_t) override { return std::string{}; }
    // Searches find nothing and open fails, while the calls that change files report success
    // without doing anything. Only write keeps a record.
    platform::Result<platform::FoundFile> find_first(std::string_view, std::uint8_t) override {
        return platform::DosError::no_more_files;
    }
    platform::Result<platform::FoundFile> find_next() override { return platform::DosError::no_more_files; }
    platform::Result<platform::FileHandle> open(std::string_view, platform::OpenMode) override {
        return platform::DosError::file_not_found;
    }
    platform::Result<platform::FileHandle> create(std::string_view, std::uint8_t) override {
        return platform::FileHandle{5};
    }
    platform::Result<std::uint16_t> read(platform::FileHandle, std::span<std::uint8_t>) override {
        return std::uint16_t{0};
    }
    platform::Result<std::uint16_t> write(platform::FileHandle, std::span<const std::uint8_t> b) override {
        pieces.emplace_back(b.begin(), b.end());
        // Reporting the full length is what marks the write as complete; a smaller count would be
        // a short write.
        return static_cast<std::uint16_t>(b.size());
    }
    platform::Result<std::uint32_t> seek(platform::FileHandle, std::int32_t, platform::SeekFrom) override {
        return std::uint32_t{0};
    }
    platform::DosError close(platform::FileHandle) override { return platform::DosError::none; }
    platform::DosError remove(std::string_view) override { return platform::DosError::none; }
    platform::DosError rename(std::string_view, std::string_view) override { return platform::DosError::none; }
    platform::Result<platform::FileHandle> create_replacement(std::string_view) override {
        return platform::FileHandle{5};
    }
    platform::DosError commit_replacement(platform::FileHandle, std::string_view) override {
        return platform::DosError::none;
    }
    void abandon_replacement(platform::FileHandle) override {}
};

TEST(SaveOutput, WritesAPieceAfterTheLineThatPassesSevenThousandBytes) {
    RecordingFiles files;
    // Handle 5 matches what create returns, but the double ignores handles, so no file has to be
    // opened first.
    SaveOutput output(files, 5, false);
    const StoredLine line(std::string(100, 'x'));  // 102 bytes with CR LF
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(output.add_line(line.reader()));
    ASSERT_TRUE(output.finish());

    // 69 lines make 7,038 bytes, the first total above 7,000.
    ASSERT_EQ(files.pieces.size(), 3u);
    EXPECT_EQ(files.pieces[0].size(), 69u * 102);
    EXPECT_EQ(files.pieces[1].size(), 69u * 102);
    EXPECT_EQ(files.pieces[2].size(), 62u * 102 + 1);
    EXPECT_EQ(files.pieces[2].back(), '\x1a');
    std::string whole;
    for (const auto& piece : files.pieces) whole += piece;
    EXPECT_EQ(whole.size(), 200u * 102 + 1);
    EXPECT_EQ(whole.substr(0, 102), std::string(100, 'x') + "\r\n");
}

// With no lines added, finish still makes one write, so the file ends in its Ctrl-Z even when
// there is no text.
TEST(SaveOutput, AnEmptyTextIsOneCtrlZ) {
    RecordingFiles files;
    SaveOutput output(files, 5, true);
    ASSERT_TRUE(output.finish());
    ASSERT_EQ(files.pieces.size(), 1u);
    EXPECT_EQ(files.pieces[0], "\x1a");
}

TEST(SaveOutput, AFailedOrShortWriteStopsTheWriting) {
    for (const bool short_write : {false, true}) {
        SCOPED_TRACE(short_write ? "short write" : "failed write");
        RecordingFiles recording;
        // Both kinds of failure are set on the second write, so the first piece goes through.
        // Lines of 1,002 bytes pass 7,000 at the 7th line (7,014), which puts the failing write at
        // the 14th, well before the 30 lines are done.
        test::FaultyFiles files(recording);
        (short_write ? files.short_write_number : files.fail_write_number) = 2;
        SaveOutput output(files, 5, false);
        const StoredLine line(std::string(1000, 'y'));
        bool all_added = true;
        // The call stands to the left of && so that it runs for all 30 lines. The other way round,
        // the loop would stop calling add_line after the first failure, and the count of writes
        // would prove nothing.
        for (int i = 0; i < 30; ++i) all_added = output.add_line(line.reader()) && all_added;
        EXPECT_FALSE(all_added);
        // The failure sticks: finish also reports it and must not write the rest or the Ctrl-Z
        // after it.
        EXPECT_FALSE(output.finish());
        EXPECT_FALSE(output.ok());
        EXPECT_EQ(files.writes, 2);  // nothing more is written once a write has failed
    }
}

}  // namespace
}  // namespace talvek
