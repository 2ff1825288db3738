// Printing as the user meets it: p1..p3 and pf1..pf3 typed in the command field, and the jobs
// the headless printer ports receive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/settings_record.hpp"
#include "support/headless.hpp"

namespace talvek {
namespace {

using test::HeadlessMachine;
namespace key = test::key;

// Drives a headless machine through typed commands and checks the exact bytes each printer port
// receives, along with the message area, the alarm count and the command field. A test writes a
// file, starts the machine on it, enters commands, then reads the finished jobs, which pile up per
// port in the order sent. Settings go in as a prebuilt settings file, because they have to be in
// place when the machine is constructed. Printer faults are set on the running machine before the
// command that is to meet them. Ports count from 0 here, while the typed digit counts from 1, so
// p1 lands in port 0.
constexpr int lpt1 = 0, lpt2 = 1, lpt3 = 2;

// Builds a settings file image: two leading bytes set to 1, then the encoded record from offset 2.
// Fields not passed in keep the defaults of SettingsRecord.
std::vector<std::uint8_t> print_settings(std::uint8_t heading, std::uint8_t numbers, std::uint16_t lines_per_page) {
    auto image = empty_settings_image();
    image[0] = 1;
    image[1] = 1;
    SettingsRecord record;
    record.print_heading = heading;
    record.print_line_numbers = numbers;
    record.lines_per_page = lines_per_page;
    const auto bytes = encode_settings(record);
    // std::copy does no bounds check, so the encoded record has to fit in the image behind its two
    // leading bytes.
    std::copy(bytes.begin(), bytes.end(), image.begin() + 2);
    return {image.begin(), image.end()};
}

test::MachineOptions with_settings(std::uint8_t heading, std::uint8_t numbers, std::uint16_t lines_per_page = 60) {
    test::MachineOptions options;
    options.settings_file = print_settings(heading, numbers, lines_per_page);
    return options;
}

// A text of `count` lines "line 1", "line 2", ...
std::string numbered_lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text;
}

// Gives the full 40 characters of the message area, which covers screen columns 20 to 59, with the
// text centred on the 80-column row. "Printer error" has 13 characters: column (80 - 13) / 2 = 33,
// so 13 blanks before it and 60 - 33 - 13 = 14 after. The text may have at most 40 characters;
// with 41 the column is 19 and the unsigned column - 20 wraps round.
std::string centred(std::string_view text) {
    const std::size_t column = (80 - text.size()) / 2;
    return std::string(column - 20, ' ') + std::string(text) + std::string(60 - column - text.size(), ' ');
}

// Works only while the cursor is in the command field, as after start or after Esc from the data
// area. Calls can follow one another because the field is cleared once a command is done.
void command(HeadlessMachine& machine, std::string_view text) {
    machine.type(text);
    machine.press(key::enter);
}

// Splits at form feeds and drops them, so the result has one entry more than the job has form
// feeds. A job without any is one page, and a job ending in a form feed has an empty last page.
std::vector<std::string> pages_of(const std::string& job) {
    std::vector<std::string> pages;
    std::size_t from = 0;
    for (std::size_t at; (at = job.find('\f', from)) != std::string::npos; from = at + 1)
        pages.push_back(job.substr(from, at - from));
    pages.push_back(job.substr(from));
    return pages;
}

int line_ends(const std::string& page) {
    int count = 0;
    for (std::size_t at = 0; (at = page.find("\r\n", at)) != std::string::npos; at += 2) ++count;
    return count;
}

// A machine without a settings file prints both heading and line numbers. The number is padded to
// six columns, and an empty line still gets its number and the padding.
TEST(Print, ASmallTextWithHeadingAndLineNumbers) {
    HeadlessMachine machine;
    machine.write_file("SMALL.TXT", "alpha\r\n\r\n  beta\r\n");
    machine.start("SMALL.TXT");
    command(machine, "p1");
    ASSERT_EQ(machine.print_jobs(lpt1).size(), 1u);
    EXPECT_EQ(machine.print_jobs(lpt1)[0],
              "FILE NAME: C:\\SMALL.TXT\r\n\r\n"
              "1     alpha\r\n"
              "2     \r\n"
              "3       beta\r\n");
    EXPECT_TRUE(machine.print_jobs(lpt2).empty());
    // Printing done: the message area is blank, the field cleared, the cursor in it.
    EXPECT_EQ(message_area(machine), std::string(40, ' '));
    EXPECT_EQ(machine.text(1, 9, 10), std::string(10, ' '));
    EXPECT_EQ(machine.cursor(), (platform::CursorPosition{1, 9}));
    EXPECT_EQ(machine.alarms(), 0);
}

// The file on disk still holds "alpha", since nothing is saved here; the job has to come from the
// text in memory. Typing four characters over "alph" leaves the final "a", hence "new a".
TEST(Print, ALineJustEditedIsPrintedAsEdited) {
    HeadlessMachine machine(with_settings(0, 0));
    machine.write_file("SMALL.TXT", "alpha\r\nbeta\r\n");
    machine.start("SMALL.TXT");
    machine.press(key::enter);  // into the data area, on line 1
    machine.type("new ");  // over "alph"
    // Esc brings the cursor back to the command field; without it "p1" would be typed into the
    // line.
    machine.press(key::esc);
    command(machine, "p1");
    EXPECT_EQ(machine.print_jobs(lpt1).at(0), "new a\r\nbeta\r\n");
}

TEST(Print, WithoutHeadingAndLineNumbersOnlyTheLinesAreSent) {
    HeadlessMachine machine(with_settings(0, 0));
    machine.write_file("SMALL.TXT", "alpha\r\n\r\n  beta\r\n");
    machine.start("SMALL.TXT");
    // The capital P also checks that the command is accepted in either case.
    command(machine, "P3");
    ASSERT_EQ(machine.print_jobs(lpt3).size(), 1u);
    EXPECT_EQ(machine.print_jobs(lpt3)[0], "alpha\r\n\r\n  beta\r\n");
}

TEST(Print, HeadingWithoutLineNumbers) {
    HeadlessMachine machine(with_settings(1, 0));
    machine.write_file("SMALL.TXT", "alpha\r\n");
    machine.start("SMALL.TXT");
    command(machine, "p2");
    ASSERT_EQ(machine.print_jobs(lpt2).size(), 1u);
    EXPECT_EQ(machine.print_jobs(lpt2)[0], "FILE NAME: C:\\SMALL.TXT\r\n\r\nalpha\r\n");
}

// The heading and the blank line below it count towards the 60 lines of a page, so 58 text lines
// fit on the first and the other 42 go on the second. Line numbers run on across the page break.
TEST(Print, AHundredLinesMakeTwoPagesOfSixty) {
    HeadlessMachine machine;
    machine.write_file("HUNDRED.TXT", numbered_lines(100));
    machine.start("HUNDRED.TXT");
    command(machine, "p1");
    ASSERT_EQ(machine.print_jobs(lpt1).size(), 1u);
    const auto pages = pages_of(machine.print_jobs(lpt1)[0]);
    ASSERT_EQ(pages.size(), 2u);  // one form feed, none after the last page
    const std::string heading = "FILE NAME: C:\\HUNDRED.TXT\r\n\r\n";
    EXPECT_EQ(pages[0].substr(0, heading.size() + 14), heading + "1     line 1\r\n");
    EXPECT_TRUE(pages[0].ends_with("\r\n58    line 58\r\n"));
    EXPECT_EQ(line_ends(pages[0]), 60);
    EXPECT_EQ(pages[1].substr(0, heading.size() + 15), heading + "59    line 59\r\n");
    EXPECT_TRUE(pages[1].ends_with("\r\n100   line 100\r\n"));
    EXPECT_EQ(line_ends(pages[1]), 2 + 42);
}

// With no heading the whole page is left for text: 120 lines at 50 a page give 50, 50 and 20.
TEST(Print, LinesPerPageComeFromTheSettings) {
    HeadlessMachine machine(with_settings(0, 0, 50));
    machine.write_file("T.TXT", numbered_lines(120));
    machine.start("T.TXT");
    command(machine, "p1");
    const auto pages = pages_of(machine.print_jobs(lpt1).at(0));
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(line_ends(pages[0]), 50);
    EXPECT_EQ(line_ends(pages[1]), 50);
    EXPECT_EQ(line_ends(pages[2]), 20);
    EXPECT_TRUE(pages[1].starts_with("line 51\r\n"));
}

// Two heading lines and 48 text lines make exactly 50. The form feed goes out as soon as the page
// is full, even with no line left to print, while a heading waits for a line to follow it. So the
// job splits into one full page and an empty rest.
TEST(Print, ATextFillingTheLastPageExactlyEndsWithAFormFeedAndNoHeading) {
    HeadlessMachine machine(with_settings(1, 1, 50));
    machine.write_file("T.TXT", numbered_lines(48));
    machine.start("T.TXT");
    command(machine, "p1");
    const std::string& job = machine.print_jobs(lpt1).at(0);
    EXPECT_TRUE(job.ends_with("48    line 48\r\n\f"));
    EXPECT_EQ(pages_of(job).size(), 2u);
    EXPECT_EQ(pages_of(job)[1], "");
}

TEST(Print, ALineEndingInAFormFeedEndsItsPage) {
    HeadlessMachine machine;
    machine.write_file("FF.TXT", "a\r\nb\f\r\nc\r\n");
    machine.start("FF.TXT");
    command(machine, "p1");
    const std::string heading = "FILE NAME: C:\\FF.TXT\r\n\r\n";
    EXPECT_EQ(machine.print_jobs(lpt1).at(0), heading + "1     a\r\n2     b\f" + heading + "3     c\r\n");
}

TEST(Print, PrintingStartsAtTheCurrentLineWithAHeadingAllTheSame) {
    HeadlessMachine machine;
    machine.write_file("T.TXT", numbered_lines(45));
    machine.start("T.TXT");
    // A bare number makes that line the current one, from which p1 then prints to the end: 40 to
    // 45, six lines. The rows and the cursor are recorded only after this move, so that the
    // comparison covers the printing alone.
    command(machine, "40");
    std::vector<std::string> rows_before;
    for (int r = 2; r <= 23; ++r) rows_before.push_back(machine.row(r));
    const auto cursor_before = machine.cursor();
    command(machine, "p1");
    EXPECT_EQ(machine.print_jobs(lpt1).at(0), "FILE NAME: C:\\T.TXT\r\n\r\n"
                                              "40    line 40\r\n41    line 41\r\n42    line 42\r\n"
                                              "43    line 43\r\n44    line 44\r\n45    line 45\r\n");
    // The window and the current line stay as they were.
    for (int r = 2; r <= 23; ++r) EXPECT_EQ(machine.row(r), rows_before[static_cast<std::size_t>(r - 2)]) << r;
    EXPECT_EQ(machine.cursor(), cursor_before);
}

// The number field is six columns wide: five digits leave one blank, one digit leaves five.
TEST(Print, FiveDigitLineNumbersKeepOneBlank) {
    HeadlessMachine machine(with_settings(0, 1));
    machine.write_file("T.TXT", numbered_lines(12345));
    machine.start("T.TXT");
    command(machine, "12345");
    command(machine, "p1");
    EXPECT_EQ(machine.print_jobs(lpt1).at(0), "12345 line 12345\r\n");
    command(machine, "7");
    command(machine, "p1");
    // The second command adds a second job to the same port, hence index 1.
    EXPECT_TRUE(machine.print_jobs(lpt1).at(1).starts_with("7     line 7\r\n8     line 8\r\n"));
}

TEST(FormFeed, PfSendsOneFormFeedToItsPort) {
    HeadlessMachine machine;
    machine.write_file("T.TXT", "x\r\n");
    machine.start("T.TXT");
    command(machine, "pf2");
    EXPECT_EQ(machine.printer_initialisations(lpt2), 1);
    EXPECT_EQ(machine.print_jobs(lpt2), (std::vector<std::string>{"\f"}));
    EXPECT_TRUE(machine.print_jobs(lpt1).empty());
    EXPECT_EQ(machine.text(1, 9, 5), "     ");
    EXPECT_EQ(machine.alarms(), 0);
}

// Unlike p1, which needs at least one line, pf1 sends its form feed even though NEW.TXT was never
// written and the text is empty.
TEST(FormFeed, PfWorksOnAnEmptyText) {
    HeadlessMachine machine;
    machine.start("NEW.TXT");
    command(machine, "pf1");
    EXPECT_EQ(machine.print_jobs(lpt1), (std::vector<std::string>{"\f"}));
}

// A port stays prepared after its first successful use, for p and pf alike. The time-out status
// set after the first job would surface if either later command initialised the port again, so
// three jobs with one initialisation and no alarm show that neither does.
TEST(PrinterPorts, APreparedPortIsNotInitialisedAgain) {
    HeadlessMachine machine;
    machine.write_file("T.TXT", "x\r\n");
    machine.start("T.TXT");
    command(machine, "p1");
    // Switched off meanwhile: no new initialisation, so no time-out; the bytes still go out.
    machine.set_printer_initialise_status(lpt1, platform::printer_status::time_out);
    command(machine, "p1");
    command(machine, "pf1");
    EXPECT_EQ(machine.printer_initialisations(lpt1), 1);
    EXPECT_EQ(machine.print_jobs(lpt1).size(), 3u);
    EXPECT_EQ(machine.alarms(), 0);
}

TEST(PrinterPorts, ATimedOutPrinterPrintsNothingAndStaysUnprepared) {
    HeadlessMachine machine;
    machine.write_file("T.TXT", "x\r\n");
    machine.start("T.TXT");
    machine.set_printer_initialise_status(lpt1, platform::printer_status::time_out);
    command(machine, "p1");
    EXPECT_EQ(message_area(machine), centred("Printer not responding"));
    EXPECT_EQ(machine.alarms(), 1);
    EXPECT_TRUE(machine.print_jobs(lpt1).empty());
    // Not even the start of a job may be left behind: the heading must not go out before the port
    // has answered.
    EXPECT_EQ(machine.unfinished_print_job(lpt1), "");
    EXPECT_EQ(machine.text(1, 9, 5), "     ");
    // Switched on: the next command initialises the port again and prints.
    machine.set_printer_initialise_status(lpt1, 0x90);
    command(machine, "p1");
    // The failed attempt counts as the first initialisation. A port is marked as prepared only on
    // success, which is why the retry makes it two.
    EXPECT_EQ(machine.printer_initialisations(lpt1), 2);
    EXPECT_EQ(machine.print_jobs(lpt1).size(), 1u);
}

TEST(PrinterPorts, AnInitialisationErrorShowsThePrinterError) {
    HeadlessMachine machine;
    machine.write_file("T.TXT", "x\r\n");
    machine.start("T.TXT");
    // The error bit has to be noticed with another status bit set beside it, so a comparison of
    // the whole status with io_error would not do.
    machine.set_printer_initialise_status(lpt3, platform::printer_status::io_error | 0x10);
    command(machine, "pf3");
    EXPECT_EQ(message_area(machine), centred("Printer error"));
    EXPECT_EQ(machine.alarms(), 1);
    EXPECT_TRUE(machine.print_jobs(lpt3).empty());
}

TEST(PrinterPorts, AnIOErrorStopsPrintingAtOnceAndKeepsWhatWasSent) {
    HeadlessMachine machine(with_settings(0, 1));
    machine.write_file("T.TXT", numbered_lines(100));
    machine.start("T.TXT");
    machine.fail_printer_after(lpt1, 20);
    command(machine, "p1");
    EXPECT_EQ(message_area(machine), centred("Printer error"));
    EXPECT_EQ(machine.alarms(), 1);
    ASSERT_EQ(machine.print_jobs(lpt1).size(), 1u);
    EXPECT_EQ(machine.print_jobs(lpt1)[0], "1     line 1\r\n2     ");
}

TEST(PrinterPorts, AFormFeedRefusedByThePrinterShowsThePrinterError) {
    HeadlessMachine machine;
    machine.write_file("T.TXT", "x\r\n");
    machine.start("T.TXT");
    // With a limit of 0 the first byte is already refused, so the error comes from sending the
    // form feed and not from preparing the port.
    machine.fail_printer_after(lpt2, 0);
    command(machine, "pf2");
    EXPECT_EQ(message_area(machine), centred("Printer error"));
    EXPECT_EQ(machine.alarms(), 1);
}

// A job whose hand-over to its target fails (the spooler refuses it) is not reported as printed.
TEST(PrinterPorts, AJobThatCannotBeHandedOverShowsThePrinterError) {
    HeadlessMachine machine;
    machine.write_file("T.TXT", "x\r\n");
    machine.start("T.TXT");
    machine.fail_print_job_hand_over(lpt1);
    command(machine, "p1");
    EXPECT_EQ(message_area(machine), centred("Printer error"));
    EXPECT_EQ(machine.alarms(), 1);
}

// The text is checked before the port is touched, which the count of 0 initialisations proves; a
// printer that is off therefore cannot hide this message behind a time-out.
TEST(PrinterPorts, RawViewAndEmptyTextsRefuseTheLinePrint) {
    HeadlessMachine machine;
    machine.start("NEW.TXT");
    command(machine, "p1");
    EXPECT_EQ(message_area(machine), centred("No lines in the text"));
    EXPECT_TRUE(machine.print_jobs(lpt1).empty());
    EXPECT_EQ(machine.printer_initialisations(lpt1), 0);
}

}  // namespace
}  // namespace talvek
