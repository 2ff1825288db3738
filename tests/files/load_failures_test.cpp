// What each problem with a name or a file gives, in the opening and the inserting load.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "files/load_fixture.hpp"

namespace talvek::test {
namespace {

using Lines = std::vector<std::string>;

// One row of the table, run through both load forms. The flag opening_succeeds counts for the
// opening load alone, since the inserting load must fail in each case, with the same message.
struct FailureCase {
    std::string name;
    std::string typed;
    std::function<void(MemoryFiles&)> arrange;
    Message message;
    bool opening_succeeds;
};

// GoogleTest prints a failing parameter through this operator, so the report names the case
// instead of dumping its bytes.
std::ostream& operator<<(std::ostream& out, const FailureCase& c) { return out << c.name; }

// Puts a good file in place, so that the failure comes from the typed name or from a fault the
// case sets afterwards.
const std::function<void(MemoryFiles&)> text_file = [](MemoryFiles& files) {
    files.add("C:\\F.TXT", "some text\r\n");
};

class FailureTable : public testing::TestWithParam<FailureCase> {};

// Even the cases that succeed here end with no lines: a new or empty text opens, but with a
// message pending. The open count must be back at zero on the failing paths too.
TEST_P(FailureTable, OpeningLoad) {
    const FailureCase& c = GetParam();
    Loader loader;
    c.arrange(loader.files);
    EXPECT_EQ(loader.load(c.typed), c.opening_succeeds);
    EXPECT_EQ(loader.pending(), c.message);
    EXPECT_EQ(loader.editor->store.total_lines(), 0) << "no lines are read";
    EXPECT_EQ(loader.files.open_count, 0) << "no file is left open";
}

// A text is loaded first so that there is something to damage. The failed load leaves the clean-up
// to its caller: after roll_back_store the two edited lines must read back unchanged.
TEST_P(FailureTable, InsertingLoadFails) {
    const FailureCase& c = GetParam();
    Loader loader;
    loader.files.add("C:\\EDITED.TXT", "one\r\ntwo\r\n");
    ASSERT_TRUE(loader.load("edited.txt"));
    // The faults are set up after the first load, because a failing size or rewind would otherwise
    // strike edited.txt and end the test early.
    c.arrange(loader.files);
    EXPECT_FALSE(loader.load(c.typed, LoadForm::inserting));
    EXPECT_EQ(loader.pending(), c.message);
    loader.editor->store.roll_back_store();
    EXPECT_EQ(loader.lines(), (Lines{"one", "two"}));
    EXPECT_EQ(loader.files.open_count, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FailureTable,
    testing::Values(
        FailureCase{"NameRule", "a+b", text_file, Message::name_rule, false},
        FailureCase{"PathNotFound", "nodir\\f.txt", text_file, Message::path_not_found, false},
        FailureCase{"FileNotFoundStartsANewText", "new.txt", text_file, Message::file_not_found, true},
        FailureCase{"OpenRefused", "f.txt",
                    [](MemoryFiles& files) {
                        // The fault is keyed by the full path in capitals, the form the loader
                        // builds from the typed f.txt, and not by the name as typed.
                        text_file(files);
                        files.open_errors["C:\\F.TXT"] = platform::DosError::access_denied;
                    },
                    Message::open_refused, false},
        FailureCase{"ADirectoryGivenAsAFile", "sub",
                    [](MemoryFiles& files) { files.open_errors["C:\\SUB"] = platform::DosError::access_denied; },
                    Message::open_refused, false},
        FailureCase{"SizeCannotBeFound", "f.txt",
                    [](MemoryFiles& files) {
                        // The file does hold text, yet a size that cannot be found ends just as an
                        // empty file does, in success for the opening load.
                        text_file(files);
                        files.fail_size = true;
                    },
                    Message::empty_file, true},
        FailureCase{"EmptyFile", "f.txt", [](MemoryFiles& files) { files.add("C:\\F.TXT", ""); },
                    Message::empty_file, true},
        FailureCase{"OneCtrlZ", "f.txt", [](MemoryFiles& files) { files.add("C:\\F.TXT", "\x1a"); },
                    Message::empty_file, true},
        FailureCase{"OneCarriageReturn", "f.txt", [](MemoryFiles& files) { files.add("C:\\F.TXT", "\r"); },
                    Message::empty_file, true},
        FailureCase{"OneLineFeed", "f.txt", [](MemoryFiles& files) { files.add("C:\\F.TXT", "\n"); },
                    Message::empty_file, true},
        FailureCase{"MoveBackToTheStartFails", "f.txt",
                    [](MemoryFiles& files) {
                        // A failed move back to the start is reported as control_byte, not as
                        // open_refused, and it stops the opening load as well.
                        text_file(files);
                        files.fail_rewind = true;
                    },
                    Message::control_byte, false},
        FailureCase{"ReadFails", "f.txt",
                    [](MemoryFiles& files) {
                        files.add("C:\\F.TXT", std::string(70000, 'x'));  // more than one read
                        // The failing read is numbered from the reads already made, so the ones
                        // spent on edited.txt in the inserting test do not use the fault up.
                        files.fail_read_number = files.reads + 1;
                    },
                    Message::open_refused, false},
        FailureCase{"FileListFindsNoFiles", "*.txt", text_file, Message::no_files, false}));

// The counterpart of the one-byte cases in the table: a lone Ctrl-Z, carriage return or line feed
// counts as an empty file, while other bytes make a line and leave no message.
TEST(SingleByteFile, AnyOtherByteIsAOneLineText) {
    Loader loader;
    ASSERT_TRUE(loader.open("x"));
    EXPECT_EQ(loader.lines(), Lines{"x"});
    EXPECT_EQ(loader.pending(), std::nullopt);

    Loader tab;
    ASSERT_TRUE(tab.open("\t"));
    EXPECT_EQ(tab.lines(), Lines{""}) << "a tab alone is a line of blanks";

    Loader control;
    // A control byte such as 03h switches the store to the raw view, where the byte is kept as it
    // is, in a last record of length 1.
    ASSERT_TRUE(control.open("\x03"));
    EXPECT_TRUE(control.raw_view());
    EXPECT_EQ(control.lines(), Lines{"\x03"});
    EXPECT_EQ(control.editor->store.last_record_length(), 1);
}

TEST(NewFile, KeepsThePathToSaveToAndCreatesNothing) {
    Loader loader;
    loader.files.current = "WORK";
    // WORK has no file in it, so the directory is entered by itself. A name in a directory that
    // does not exist gives path_not_found instead, as the nodir case shows.
    loader.files.directories.insert("C:\\WORK\\");
    EXPECT_TRUE(loader.load("new.c"));
    EXPECT_EQ(loader.pending(), Message::file_not_found);
    EXPECT_EQ(load_path(*loader.editor), "C:\\WORK\\NEW.C");
    EXPECT_TRUE(loader.files.files.empty());
}

// The pattern is dropped from the path and the closing backslash stays. The second load starts
// again from the current directory WORK, not from the SUB left by the first, and an empty name
// asks for the list as well.
TEST(FileList, ANameAskingForTheListLeavesTheDirectoryInThePath) {
    Loader loader;
    loader.files.current = "WORK";
    EXPECT_FALSE(loader.load("sub\\*.c"));
    EXPECT_EQ(loader.pending(), Message::no_files);
    EXPECT_EQ(load_path(*loader.editor), "C:\\WORK\\SUB\\");
    EXPECT_FALSE(loader.load(""));
    EXPECT_EQ(load_path(*loader.editor), "C:\\WORK\\");
}

TEST(Names, AreBuiltFromTheCurrentDirectory) {
    Loader loader;
    loader.files.current = "WORK";
    loader.files.add("C:\\WORK\\FOO.C", "int x;\r\n");
    loader.files.add("C:\\X.Y", "root\r\n");
    ASSERT_TRUE(loader.load("foo.c"));
    EXPECT_EQ(load_path(*loader.editor), "C:\\WORK\\FOO.C");
    EXPECT_EQ(loader.lines(), Lines{"int x;"});
    // Loader::load does not empty the store, so the first text is released before another one is
    // opened.
    loader.editor->store.release_store();
    // A path with a drive and a leading backslash ignores the current directory, and the blanks
    // after the name are dropped.
    ASSERT_TRUE(loader.load("c:\\x.y   "));
    EXPECT_EQ(load_path(*loader.editor), "C:\\X.Y");
    EXPECT_EQ(loader.lines(), Lines{"root"});
    // Blanks inside a name belong to it; a machine without host names has no such name.
    EXPECT_FALSE(loader.load("c:\\x.y   the rest"));
    EXPECT_EQ(loader.pending(), Message::name_rule);
}

// Each line carries its own number, so the first and last lines kept show exactly where a load
// stopped.
std::string numbered_lines(int count) {
    std::string bytes;
    for (int n = 1; n <= count; ++n) bytes += "L" + std::to_string(n) + "\r\n";
    return bytes;
}

// Of 60,010 lines the last nine are dropped, yet the load succeeds with a message. That
// memory_full stays false shows the line table, not memory, ended it.
TEST(LineLimit, TheOpeningLoadKeeps60001Lines) {
    Loader loader;
    ASSERT_TRUE(loader.open(numbered_lines(60010)));
    EXPECT_EQ(loader.pending(), Message::opening_line_limit);
    EXPECT_EQ(loader.editor->store.total_lines(), 60001);
    const Lines lines = loader.lines();
    EXPECT_EQ(lines.front(), "L1");
    EXPECT_EQ(lines.back(), "L60001");
    EXPECT_FALSE(loader.editor->store.memory_full());
}

// The table may be filled to its last entry without a message; it takes one more line to bring the
// limit message.
TEST(LineLimit, ExactlyTheLimitLoadsWithoutMessage) {
    Loader loader;
    ASSERT_TRUE(loader.open(numbered_lines(60001)));
    EXPECT_EQ(loader.pending(), std::nullopt);
    EXPECT_EQ(loader.editor->store.total_lines(), 60001);
}

// The line already held and the 60,001 new ones make 60,002, one too many. Where the opening load
// keeps what fits, the inserting load fails as a whole.
TEST(LineLimit, TheInsertingLoadFailsWithTheAddingMessage) {
    Loader loader;
    ASSERT_TRUE(loader.open("edited\r\n"));
    loader.files.add("C:\\BIG.TXT", numbered_lines(60001));
    EXPECT_FALSE(loader.load("big.txt", LoadForm::inserting));
    EXPECT_EQ(loader.pending(), Message::adding_line_limit);
    EXPECT_EQ(loader.editor->store.total_lines(), 1) << "total lines are left for the roll-back";
    loader.editor->store.roll_back_store();
    EXPECT_EQ(loader.lines(), Lines{"edited"});
}

// One table block and one full text block, nothing more.
constexpr platform::Paragraphs one_text_block = 1538 + 4064;

// A line is 96 to 99 bytes long without its line end, so 2,000 of them come to about 197,000
// bytes, three times the 65,024 bytes of a text block of 4,064 paragraphs.
std::string long_lines(int count) {
    std::string bytes;
    for (int n = 1; n <= count; ++n) bytes += std::to_string(n) + std::string(95, 'w') + "\r\n";
    return bytes;
}

TEST(MemoryLimit, TheOpeningLoadKeepsTheWholeLinesThatFit) {
    Loader loader(one_text_block);
    ASSERT_TRUE(loader.open(long_lines(2000)));
    EXPECT_EQ(loader.pending(), Message::opening_memory_limit);
    EXPECT_TRUE(loader.editor->store.memory_full());
    const Lines lines = loader.lines();
    // The lower bound also keeps the loop below from passing on an empty list. Comparing each line
    // whole then shows that the last one kept was not cut off partway.
    ASSERT_GT(lines.size(), 500u);
    ASSERT_LT(lines.size(), 2000u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(lines[i], std::to_string(i + 1) + std::string(95, 'w')) << "line " << i + 1;
    }
}

TEST(MemoryLimit, TheInsertingLoadFailsWithTheAddingMessage) {
    Loader loader(one_text_block);
    ASSERT_TRUE(loader.open("edited\r\n"));
    loader.files.add("C:\\BIG.TXT", long_lines(2000));
    EXPECT_FALSE(loader.load("big.txt", LoadForm::inserting));
    EXPECT_EQ(loader.pending(), Message::adding_memory_limit);
    EXPECT_EQ(loader.editor->store.total_lines(), 1);
    loader.editor->store.roll_back_store();
    EXPECT_EQ(loader.lines(), Lines{"edited"});
}

// 1,000 paragraphs are fewer than the 1,538 of a table block, so not even the first line can be
// stored; the load still returns true.
TEST(MemoryLimit, NoMemoryAtAllStillOpensAnEmptyText) {
    Loader loader(1000);
    ASSERT_TRUE(loader.open("a line\r\n"));
    EXPECT_EQ(loader.pending(), Message::opening_memory_limit);
    EXPECT_EQ(loader.editor->store.total_lines(), 0);
}

TEST(InsertingLoad, AppendsMarkedLinesAndCountsThem) {
    Loader loader;
    ASSERT_TRUE(loader.open("one\r\ntwo\r\n"));
    loader.files.add("C:\\MORE.TXT", "three\r\n" + std::string(1100, 'z') + "\r\n");
    ASSERT_TRUE(loader.load("more.txt", LoadForm::inserting));
    EXPECT_EQ(loader.pending(), std::nullopt);
    // The inserting load keeps the maximum length set by the opening one, so the line of 1,100
    // letters is cut to 1,024 and counted once as truncated.
    EXPECT_EQ(loader.lines(), (Lines{"one", "two", "three", std::string(1024, 'z')}));
    EXPECT_EQ(loader.editor->load.lines_added, 2);
    // The argument 3 is the line number of the first added line; the 3 expected is its origin
    // mark, which is 0 for lines of the opening load.
    EXPECT_EQ(loader.editor->store.line_marks(3).origin, 3);
    EXPECT_EQ(loader.editor->store.line_marks(1).origin, 0);
    EXPECT_EQ(loader.editor->file.truncated_lines, 1);
    EXPECT_EQ(load_path(*loader.editor), "C:\\MORE.TXT");
}

}  // namespace
}  // namespace talvek::test
