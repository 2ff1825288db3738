#include <gtest/gtest.h>

#include <string>

#include "support/headless.hpp"

namespace talvek {
namespace {

using test::HeadlessMachine;

std::string centred(std::string_view text) {
    const std::size_t column = (80 - text.size()) / 2;
    return std::string(column - 20, ' ') + std::string(text) + std::string(60 - column - text.size(), ' ');
}

std::string message_area(const HeadlessMachine& machine) { return machine.text(24, 20, 40); }

TEST(OpenAtStartUp, NewNameStartsANewFile) {
    HeadlessMachine machine;
    machine.start("NEW.TXT");
    EXPECT_EQ(machine.text(0, 0, 21), "FILE NAME: C:\\NEW.TXT");
    EXPECT_EQ(machine.text(1, 0, 8), "COMMAND:");
    EXPECT_EQ(message_area(machine), centred("STARTING NEW FILE"));
    EXPECT_EQ(machine.attr(24, 40), 0x4F);
    EXPECT_EQ(machine.alarms(), 0);
}

TEST(OpenAtStartUp, CutLinesAreCountedWithTheAlarm) {
    HeadlessMachine machine;
    machine.write_file("LONG.TXT", std::string(1030, 'x') + "\r\nshort\r\n");
    machine.start("LONG.TXT");
    EXPECT_EQ(machine.text(0, 0, 22), "FILE NAME: C:\\LONG.TXT");
    EXPECT_EQ(message_area(machine), centred("Lines truncated: 1"));
    EXPECT_EQ(machine.alarms(), 1);
}

TEST(OpenAtStartUp, FailedLoadShowsThePromptWithTheReasonAndTheName) {
    HeadlessMachine machine;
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
    machine.start_with_tail("   A.TXT B.TXT");
    EXPECT_EQ(machine.text(0, 0, 19), "FILE NAME: C:\\A.TXT");
    EXPECT_EQ(machine.text(2, 7, 6), "alpha ");
}

}  // namespace
}  // namespace talvek
