// Files holding bytes 00h-08h: the opening load reads them as 72-byte raw records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/load_fixture.hpp"

namespace talvek::test {
namespace {

using Lines = std::vector<std::string>;

// 7 and 256 share no factor, so the bytes run through all 256 values before they repeat.
// Neighbouring records therefore differ, and a swapped or dropped one shows. The first byte is
// 00h, which is enough to make the load raw.
std::string bytes_counting(std::size_t size) {
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>(i * 7 % 256));
    return bytes;
}

// The file cut into records of 72 bytes, the last one shorter.
Lines records_of(const std::string& bytes) {
    Lines records;
    // substr stops at the end of the text: 150 bytes give records of 72, 72 and 6, and 144 bytes
    // give two, with no empty third.
    for (std::size_t at = 0; at < bytes.size(); at += 72) records.push_back(bytes.substr(at, 72));
    return records;
}

// The CR and LF at 10 and 11 end a text line before the load meets the 05h at 100. That line has
// to be thrown away and the file cut again from its first byte, with the CR and LF as plain data
// in record one.
TEST(RawView, AControlByteTurnsTheOpeningLoadToRawRecords) {
    std::string bytes(150, 'r');
    bytes[100] = '\x05';
    bytes[10] = '\r';
    bytes[11] = '\n';
    Loader loader;
    ASSERT_TRUE(loader.open(bytes));
    EXPECT_TRUE(loader.raw_view());
    EXPECT_EQ(loader.pending(), std::nullopt) << "the control-byte message is dropped";
    EXPECT_EQ(loader.lines(), records_of(bytes));
    EXPECT_EQ(loader.lines().back().size(), 6u);
    EXPECT_EQ(loader.editor->store.last_record_length(), 6);
    EXPECT_EQ(loader.editor->store.longest_line_length(), 72);
    EXPECT_EQ(loader.editor->file.max_line_length, 72);
    EXPECT_EQ(loader.editor->store.total_lines(), 3);
    EXPECT_EQ(loader.editor->store.entry_count(), 3) << "the text lines read before the byte are gone";
    EXPECT_EQ(loader.files.open_count, 0);
}

TEST(RawView, ANulByteAtTheVeryEnd) {
    std::string bytes = "an ordinary line\r\n\ttabbed\r\n";
    // Appended by itself because a string built from a literal stops at the first zero byte. The
    // NUL comes after two good text lines, so the choice of raw records can fall as late as the
    // last byte.
    bytes.push_back('\0');
    Loader loader;
    ASSERT_TRUE(loader.open(bytes));
    EXPECT_TRUE(loader.raw_view());
    EXPECT_EQ(loader.lines(), Lines{bytes}) << "raw records keep CR, LF and tabs as they are";
    EXPECT_EQ(loader.editor->store.last_record_length(), static_cast<int>(bytes.size()));
}

// 144 is 2 * 72 with remainder 0. The last record is full, so its length is 72 and not the
// remainder.
TEST(RawView, ASizeThatIsAMultipleOf72KeepsLastRecordLength72) {
    std::string bytes = bytes_counting(144);
    Loader loader;
    ASSERT_TRUE(loader.open(bytes));
    EXPECT_TRUE(loader.raw_view());
    EXPECT_EQ(loader.lines(), records_of(bytes));
    EXPECT_EQ(loader.editor->store.last_record_length(), 72);
}

// 256 bytes make three full records and one of 40. CR, LF, tab and Ctrl-Z are among them and must
// have no effect here.
TEST(RawView, EveryByteValueSurvives) {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
    Loader loader;
    ASSERT_TRUE(loader.open(bytes));
    EXPECT_EQ(loader.lines(), records_of(bytes));
}

TEST(RawView, ATwoMegabyteBinaryKeepsWhatFitsInMemory) {
    const std::string bytes = bytes_counting(2 * 1024 * 1024);
    Loader loader;
    ASSERT_TRUE(loader.open(bytes));
    EXPECT_TRUE(loader.raw_view());
    EXPECT_EQ(loader.pending(), Message::opening_memory_limit);
    EXPECT_TRUE(loader.editor->store.memory_full());
    const Lines lines = loader.lines();
    ASSERT_GT(lines.size(), 10000u) << "about 950 KB of records are kept";
    // This bound must hold before the std::equal below, which walks the full length of lines and
    // would run past the end of all if lines were longer.
    ASSERT_LT(lines.size(), records_of(bytes).size());
    const Lines all = records_of(bytes);
    EXPECT_TRUE(std::equal(lines.begin(), lines.end(), all.begin())) << "whole records, in order";
    EXPECT_EQ(loader.files.open_count, 0);
}

// Unlike the opening load, this form does not fall back to raw records: it returns false and
// leaves the view as text. The test then rolls the store back itself before it checks that the old
// line is alone again.
TEST(RawView, TheInsertingLoadRefusesControlBytes) {
    Loader loader;
    ASSERT_TRUE(loader.open("kept\r\n"));
    std::string bytes(150, 'b');
    bytes[3] = '\x05';
    loader.files.add("C:\\BIN.DAT", bytes);
    EXPECT_FALSE(loader.load("bin.dat", LoadForm::inserting));
    EXPECT_EQ(loader.pending(), Message::control_byte);
    EXPECT_FALSE(loader.raw_view());
    loader.editor->store.roll_back_store();
    EXPECT_EQ(loader.lines(), Lines{"kept"});
}

}  // namespace
}  // namespace talvek::test
