// The end of input with unsaved changes (a hang-up, a signal to end): the text is rescued to a
// file beside the file, in the form F8 writes, the file itself untouched; opening the file later
// names the rescue file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/faulty_files.hpp"
#include "support/headless.hpp"

namespace talvek {
namespace {

namespace key = test::key;
namespace fs = std::filesystem;

// One way of reaching the end of input. The name becomes part of the test's name, so it may hold
// letters and digits but no blanks.
struct RescueCase {
    const char* name;
    // Runs with the file open and the cursor in the command field, which is why the cases begin
    // with Enter to get into the text.
    std::function<void(test::HeadlessMachine&)> keys;
    const char* rescued;  // nullptr: nothing to rescue
    // Defaults to the text the test writes at first; a case that saves has to give its own.
    const char* on_disk = "abc\r\ndef\r\n";
};

class Rescue : public ::testing::TestWithParam<RescueCase> {
protected:
    test::HeadlessMachine m;
};

TEST_P(Rescue, TheUnsavedTextIsWrittenBesideTheFileAndTheFileIsLeftAlone) {
    const auto& c = GetParam();
    m.write_file("notes.txt", "abc\r\ndef\r\n");
    m.start("notes.txt");
    c.keys(m);
    // The keys must leave the program running, or the end of input would have nothing left to end
    // and the checks below would prove nothing.
    ASSERT_FALSE(m.ended());
    m.end_input();
    EXPECT_TRUE(m.ended());
    EXPECT_EQ(m.exit_code(), 0);
    EXPECT_EQ(m.file("notes.txt"), c.on_disk);
    // Holds for the case with an F8 save too: neither that save nor the rescue leaves a backup.
    EXPECT_FALSE(m.exists("notes.bkp"));
    if (c.rescued == nullptr) {
        EXPECT_FALSE(m.exists("notes.txt.save"));
    } else {
        EXPECT_EQ(m.file("notes.txt.save"), c.rescued);
    }
}

// Typing replaces characters, so "X" on "abc" gives "Xbc". The first three cases end the input
// with the cursor still in the changed line, back in the command field after Esc, and under the
// help screen: the change must be found wherever the user is. The last two have nothing unsaved,
// one because F8 wrote it and one because nothing was typed.
INSTANTIATE_TEST_SUITE_P(
    Where, Rescue,
    ::testing::Values(
        RescueCase{"LineBeingTyped", [](auto& m) { m.press(key::enter); m.type("X"); }, "Xbc\r\ndef\r\n"},
        RescueCase{"InTheCommandField", [](auto& m) { m.press(key::enter); m.type("XY"); m.press(key::esc); },
                   "XYc\r\ndef\r\n"},
        RescueCase{"InTheHelpScreen", [](auto& m) { m.press(key::enter); m.press(key::down); m.type("Z"); m.press(key::f1); },
                   "abc\r\nZef\r\n"},
        RescueCase{"AfterASave", [](auto& m) { m.press(key::enter); m.type("S"); m.press(key::f8); }, nullptr,
                   "Sbc\r\ndef\r\n"},
        RescueCase{"Unchanged", [](auto& m) { m.press(key::enter); m.press(key::down); }, nullptr}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(RescueFile, ATakenNameGetsTheNextNumberAndOpeningTheFileNamesTheNewest) {
    test::HeadlessMachine m;
    m.write_file("notes.txt", "abc\r\n");
    m.write_file("notes.txt.save", "an older rescue");
    m.start("notes.txt");
    const std::string message = m.text(24, 20, 40);
    EXPECT_NE(message.find("Unsaved text kept in notes.txt.save"), std::string::npos) << message;
    EXPECT_EQ(m.alarms(), 0) << "an informational message";
    m.press(key::enter);
    // Three letters cover the whole of "abc", so the rescue holds just "new" and its line end.
    m.type("new");
    m.end_input();
    // An older rescue may be the sole copy of someone's text, so it is kept and the new one gets
    // ".1" after the taken name.
    EXPECT_EQ(m.file("notes.txt.save"), "an older rescue");
    EXPECT_EQ(m.file("notes.txt.save.1"), "new\r\n");

    // Now both rescue files exist before the start. The message must name the one with the number,
    // which is also the one written last.
    test::HeadlessMachine again;
    again.write_file("notes.txt", "abc\r\n");
    again.write_file("notes.txt.save", "1");
    again.write_file("notes.txt.save.1", "2");
    again.start("notes.txt");
    EXPECT_NE(again.text(24, 20, 40).find("kept in notes.txt.save.1"), std::string::npos) << again.text(24, 20, 40);
}

// Covers both an existing file and a new one: without a rescue file beside them, the first shows
// no word of unsaved text and the second its usual message.
TEST(RescueFile, AFileWithoutOneOpensAsBefore) {
    test::HeadlessMachine m;
    m.write_file("notes.txt", "abc\r\n");
    m.start("notes.txt");
    EXPECT_EQ(m.text(24, 20, 40).find("Unsaved"), std::string::npos);
    test::HeadlessMachine fresh;
    fresh.start("fresh.txt");
    EXPECT_NE(fresh.text(24, 0, 80).find("STARTING NEW FILE"), std::string::npos);
}

// As an ordinary user (scripts/test runs it as one): root writes any directory.
TEST(RescueFile, FromADirectoryThatCannotBeWrittenItGoesToTheStateDirectoryPermission) {
    // Mode bits do not stop root, so the rescue would land beside the file and the checks would
    // fail for no good reason.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes any directory";
    test::HeadlessMachine m;
    m.write_file("sub/notes.txt", "abc\r\n");
    m.start("sub/notes.txt");
    // Done after the file is open. Mode 0555 still allows reading and entering the directory but
    // no new entries, so the rescue cannot be created there. The mode is put back before the
    // checks, since removing the entries needs write permission as well.
    ASSERT_EQ(::chmod((m.dir() / "sub").c_str(), 0555), 0);
    m.press(key::enter);
    m.type("X");
    m.end_input();
    ::chmod((m.dir() / "sub").c_str(), 0755);
    EXPECT_FALSE(m.exists("sub/notes.txt.save"));
    EXPECT_EQ(m.file("sub/notes.txt"), "abc\r\n");
    // The state directory lies beside the machine's own directory. The rescue takes the bare file
    // name along, without "sub".
    EXPECT_EQ(m.file("../state/notes.txt.save"), "Xbc\r\n");
}

}  // namespace
}  // namespace talvek

namespace talvek {
namespace {

// Through the fault-injecting file service: a rescue that cannot be made or written does not
// stop the end, and the file stays as it was.
TEST(RescueFile, ARescueThatFailsLeavesTheFileAsItWas) {
    // Two points of failure: with true the rescue file cannot be created, with false it is created
    // and the first write to it fails.
    for (const bool refuse : {true, false}) {
        SCOPED_TRACE(refuse);
        test::HeadlessMachine m;
        test::FaultyFiles faulty(m.files());
        // Put in place before the start, so that the editor works through the wrapper from its
        // first file call on.
        m.use_files(faulty);
        m.write_file("notes.txt", "abc\r\n");
        m.start("notes.txt");
        m.press(test::key::enter);
        m.type("X");
        // The faults are switched on only now, after loading and typing, so that they hit the
        // rescue and not the opening of the file.
        faulty.fail_create_rescue = refuse;
        // Counts on from the writes made so far: after 0 writes it is number 1 that fails, after 2
        // it is number 3.
        faulty.fail_write_number = faulty.writes + 1;
        m.end_input();
        EXPECT_TRUE(m.ended());
        EXPECT_EQ(m.file("notes.txt"), "abc\r\n");
        // A rescue broken off half-way must not be committed as if it were complete.
        EXPECT_EQ(faulty.committed, 0);
    }
}

}  // namespace
}  // namespace talvek
