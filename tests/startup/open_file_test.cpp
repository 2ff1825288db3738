/*
 * Opens files from the command tail at start-up and by name at the file prompt, and judges the
 * result by what stands on the 80-column screen. The tests write their files first, start the
 * machine, feed it keys and then read fixed places: the header or title in row 0, the command or
 * name field in row 1, text from column 7 of row 2, and messages in columns 20 to 59 of row 24. A
 * successful open puts up the FILE NAME header. A failed one leaves the prompt with the name still
 * in its field and sounds the alarm.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/headless.hpp"

namespace talvek {
namespace {

using test::HeadlessMachine;

// Builds the 40 columns of the message area as they look when the text is centred on the full row.
// The halving rounds down, so an odd remainder puts the extra blank on the right: the 17 letters
// of "STARTING NEW FILE" start at column 31, with 11 blanks before and 12 after. The text may have
// at most 40 characters, as the unsigned subtraction wraps for longer ones.
std::string centred(std::string_view text) {
    const std::size_t column = (80 - text.size()) / 2;
    return std::string(column - 20, ' ') + std::string(text) + std::string(60 - column - text.size(), ' ');
}


TEST(OpenAtStartUp, NewNameStartsANewFile) {
    HeadlessMachine machine;
    machine.start("NEW.TXT");
    EXPECT_EQ(machine.text(0, 0, 21), "FILE NAME: C:\\NEW.TXT");
    EXPECT_EQ(machine.text(1, 0, 8), "COMMAND:");
    EXPECT_EQ(message_area(machine), centred("STARTING NEW FILE"));
    // Column 40 lies inside the centred message, so this is the colour of its letters and not of
    // the blanks around it.
    EXPECT_EQ(machine.attr(24, 40), 0x4F);
    EXPECT_EQ(machine.alarms(), 0);
}

TEST(OpenAtStartUp, CutLinesAreCountedWithTheAlarm) {
    HeadlessMachine machine;
    // Of the two lines just the one of 1030 characters is counted; the short one shows that
    // ordinary lines stay out of the number.
    machine.write_file("LONG.TXT", std::string(1030, 'x') + "\r\nshort\r\n");
    machine.start("LONG.TXT");
    EXPECT_EQ(machine.text(0, 0, 22), "FILE NAME: C:\\LONG.TXT");
    EXPECT_EQ(message_area(machine), centred("Lines kept whole, cannot change: 1"));
    EXPECT_EQ(machine.alarms(), 1);
}

TEST(OpenAtStartUp, FailedLoadShowsThePromptWithTheReasonAndTheName) {
    HeadlessMachine machine;
    // The tail begins with a blank, as DOS passes it. The name appears from column 0 of the field,
    // so that blank is gone.
    machine.start_with_tail(" C:\\NOSUCH\\X.TXT");
    EXPECT_EQ(machine.text(0, 0, 7), " TALVEK");
    EXPECT_EQ(machine.text(1, 0, 16), "C:\\NOSUCH\\X.TXT ");
    EXPECT_EQ(message_area(machine), centred("Path not found"));
    EXPECT_EQ(machine.alarms(), 1);
    EXPECT_EQ(machine.cursor(), (platform::CursorPosition{1, 0}));
}

TEST(OpenAtStartUp, OnlyTheFirstNameOfTheTailIsOpened) {
    HeadlessMachine machine;
    machine.write_file("A.TXT", "alpha\r\n");
    machine.write_file("B.TXT", "beta\r\n");
    // Leading blanks are skipped and the name ends at the next blank. B.TXT exists, so it is not
    // passed over for being missing.
    machine.start_with_tail("   A.TXT B.TXT");
    EXPECT_EQ(machine.text(0, 0, 19), "FILE NAME: C:\\A.TXT");
    EXPECT_EQ(machine.text(2, 7, 6), "alpha ");
}

// Names longer than 66 characters: cutting one short could name another file, so the whole
// name is opened when it fits the path, and refused when it does not.
TEST(OpenAtStartUp, ANameOfSixtyEightCharactersOpensThatFile) {
    HeadlessMachine machine;
    // Six directories take 9 characters each with their separator: 3 for the drive, 54 for the
    // directories and 11 for the file name make 68. Cut to 66, the name would end in "ABCDEFG.T"
    // and start a new file, which is why the message area must be blank.
    const std::string dirs = "DIRONE01/DIRTWO02/DIRTHR03/DIRFOU04/DIRFIV05/DIRSIX06/";
    machine.write_file(dirs + "abcdefg.txt", "the real file\r\n");
    const std::string name = "C:\\DIRONE01\\DIRTWO02\\DIRTHR03\\DIRFOU04\\DIRFIV05\\DIRSIX06\\ABCDEFG.TXT";
    ASSERT_EQ(name.size(), 68u);
    machine.start_with_tail(" " + name);
    EXPECT_EQ(machine.text(2, 7, 13), "the real file");
    EXPECT_EQ(machine.text(24, 20, 40), std::string(40, ' ')) << "no message: not a new file";
}

TEST(OpenAtStartUp, ANameTooLongForThePathIsRefusedNotCut) {
    HeadlessMachine machine;
    // Seven directories bring the name to 71 characters: 3 + 63 + 5. Cut to 66 it would be the
    // bare directory path.
    const std::string name = "C:\\DIRONE01\\DIRTWO02\\DIRTHR03\\DIRFOU04\\DIRFIV05\\DIRSIX06\\DIRSEV07\\A.TXT";
    ASSERT_GT(name.size(), 68u);
    machine.start_with_tail(" " + name);
    EXPECT_EQ(machine.text(0, 0, 7), " TALVEK") << "the file prompt, no text opened";
    EXPECT_EQ(machine.text(1, 0, static_cast<int>(name.size())), name);
    EXPECT_EQ(machine.alarms(), 1);
}

}  // namespace
}  // namespace talvek

namespace talvek {
namespace {

namespace key = test::key;

// Message and indicator share row 24, side by side, so blanking the message must stop at column
// 59. The indicator is read before the key is typed, to have something to compare with.
TEST(OpenAtPrompt, NextKeyBlanksTheMessageButNotTheIndicator) {
    test::HeadlessMachine machine;
    machine.start("NEW.TXT");
    const std::string indicator = machine.text(24, 60, 20);
    machine.type("x");
    EXPECT_EQ(machine.text(24, 20, 40), std::string(40, ' '));
    EXPECT_EQ(machine.text(24, 60, 20), indicator);
    EXPECT_EQ(machine.text(1, 9, 2), "x ");
}

TEST(OpenAtPrompt, TypedNameIsLoaded) {
    test::HeadlessMachine machine;
    machine.write_file("NOTES.TXT", "hello\r\n");
    machine.start();
    machine.type("notes.txt");
    // The field shows the name as typed, in small letters; the header gives the full path in
    // capitals once the file is open.
    EXPECT_EQ(machine.text(1, 0, 10), "notes.txt ");
    machine.press(key::enter);
    EXPECT_EQ(machine.text(0, 0, 23), "FILE NAME: C:\\NOTES.TXT");
    EXPECT_EQ(machine.text(2, 7, 6), "hello ");
}

TEST(OpenAtPrompt, FailedLoadKeepsTheTypedName) {
    test::HeadlessMachine machine;
    machine.start();
    machine.type("  C:\\NOSUCH\\X.TXT");
    machine.press(key::enter);
    EXPECT_EQ(machine.text(0, 0, 7), " TALVEK");
    EXPECT_EQ(machine.text(1, 0, 16), "C:\\NOSUCH\\X.TXT ");  // left-trimmed
    EXPECT_EQ(machine.text(24, 33, 14), "Path not found");
    EXPECT_EQ(machine.alarms(), 1);
    // The failed load leaves no trace in the exit code: Esc at the prompt still ends with 0.
    machine.press(key::esc);
    EXPECT_TRUE(machine.ended());
    EXPECT_EQ(machine.exit_code(), 0);
}

TEST(OpenAtPrompt, ThirdF8WaitingEndsTheProgramWithoutThePrompt) {
    test::HeadlessMachine machine;
    machine.write_file("NOTES.TXT", "hello\r\n");
    machine.start("NOTES.TXT");
    // The keys are queued together before the run, so the third F8 is already waiting when the
    // second closes the file. Pressed one at a time, they would let the prompt appear in between.
    for (int i = 0; i < 3; ++i) machine.queue(key::f8);
    machine.run();
    ASSERT_TRUE(machine.ended());
    EXPECT_EQ(machine.exit_code(), 0);
    EXPECT_EQ(machine.row(0), std::string(80, ' '));
    EXPECT_EQ(machine.file("NOTES.TXT"), "hello\r\n");
}

TEST(OpenAtPrompt, ClosingTheFileShowsThePromptAgain) {
    test::HeadlessMachine machine;
    machine.write_file("NOTES.TXT", "hello\r\n");
    machine.start("NOTES.TXT");
    // It takes two: the first F8 finds no changes to save and leaves the file open, the second
    // closes it.
    machine.press(key::f8);
    machine.press(key::f8);
    ASSERT_FALSE(machine.ended());
    EXPECT_EQ(machine.text(0, 0, 7), " TALVEK");
    EXPECT_EQ(machine.text(1, 0, 10), std::string(10, ' '));
    machine.press(key::f8);  // F8 at the prompt comes as Esc
    EXPECT_TRUE(machine.ended());
}

}  // namespace
}  // namespace talvek
