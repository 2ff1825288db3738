// Host names that are no DOS names, typed at the file prompt and after i and ia: existing files
// open under their alias, new ones are saved under exactly the name typed, and the file list,
// the header and the host file agree.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/dos_names.hpp"
#include "support/headless.hpp"

namespace talvek {
namespace {

namespace fs = std::filesystem;
namespace key = test::key;
using host::alias_of;

bool shows(const test::HeadlessMachine& machine, std::string_view message) {
    return message_area(machine).find(message) != std::string::npos;
}
std::string header(const test::HeadlessMachine& machine) { return machine.text(0, 0, 40); }
std::string padded(std::string text, std::size_t width = 40) {
    text.resize(width, ' ');
    return text;
}
std::vector<std::string> host_names(const test::HeadlessMachine& machine, const std::string& relative = "") {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(machine.dir() / relative)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A name as the file list shows it: the base name in 11 columns, then the extension.
std::string list_form(const std::string& dos_name) {
    const auto dot = dos_name.find('.');
    return padded(dos_name.substr(0, dot), 11) + padded(dot == std::string::npos ? "" : dos_name.substr(dot + 1), 3);
}
std::string list_name(const test::HeadlessMachine& machine, int row) { return machine.text(row, 3, 14); }

class LongNames : public ::testing::Test {
protected:
    test::HeadlessMachine m;

    // At the file prompt: types the name and presses Enter.
    void open_at_prompt(std::string_view name) {
        m.type(name);
        m.press(key::enter);
    }
};

struct ExistingCase {
    const char* host;   // the file on disk
    const char* typed;  // what the user types at the prompt
};

std::ostream& operator<<(std::ostream& out, const ExistingCase& c) { return out << '"' << c.typed << '"'; }

class ExistingLongName : public LongNames, public testing::WithParamInterface<ExistingCase> {};

TEST_P(ExistingLongName, OpensTheHostFileUnderItsAliasAndSavesItBack) {
    const ExistingCase& c = GetParam();
    m.write_file(c.host, "first line\n");
    m.start();
    open_at_prompt(c.typed);
    EXPECT_EQ(header(m), padded("FILE NAME: C:\\" + alias_of(c.host)));
    EXPECT_EQ(m.text(2, 7, 10), "first line");
    EXPECT_EQ(message_area(m), std::string(40, ' ')) << "not a new file";
    m.press(key::enter);  // into the data area
    m.type("x");
    m.press(key::f8);
    EXPECT_EQ(host_names(m), std::vector<std::string>{c.host}) << "no second file";
    EXPECT_EQ(m.file(c.host).substr(0, 10), "xirst line") << "typed over the first character";
}

INSTANTIATE_TEST_SUITE_P(
    Names, ExistingLongName,
    testing::Values(ExistingCase{"mpc_copyright.txt", "mpc_copyright.txt"},
                    ExistingCase{"mpc_copyright.txt", "MPC_Copyright.TXT"},
                    ExistingCase{"Read Me First.md", "read me first.md"},
                    ExistingCase{"a+b=c.txt", "a+b=c.txt"},
                    ExistingCase{"notes.2024.txt", "Notes.2024.txt"},
                    ExistingCase{".profile", ".profile"}));

TEST_F(LongNames, ANewLongNameWithBlanksIsSavedUnderExactlyThatName) {
    m.start();
    open_at_prompt("My New Notes.text");
    const std::string alias = alias_of("My New Notes.text");
    EXPECT_EQ(header(m), padded("FILE NAME: C:\\" + alias));
    EXPECT_TRUE(shows(m, "STARTING NEW FILE")) << message_area(m);
    m.press(key::f6);  // the first line of the empty text
    m.type("hello");
    m.press(key::f8);
    m.press(key::f8);
    EXPECT_EQ(host_names(m), std::vector<std::string>{"My New Notes.text"});
    EXPECT_EQ(m.file("My New Notes.text").substr(0, 5), "hello");
    // The file list shows it under the alias the header showed, and choosing it opens it.
    m.press(key::enter);
    EXPECT_EQ(list_name(m, 5), list_form(alias)) << m.screen();
    m.press(key::enter);
    EXPECT_EQ(header(m), padded("FILE NAME: C:\\" + alias));
    EXPECT_EQ(m.text(2, 7, 5), "hello");
}

TEST_F(LongNames, OfTwoNamesDifferingOnlyInCaseTheExactOneOpens) {
    m.write_file("Read Me.txt", "upper\n");
    m.write_file("read me.txt", "lower\n");
    m.start();
    open_at_prompt("read me.txt");
    EXPECT_EQ(m.text(2, 7, 5), "lower");
    const std::string lower_alias = m.text(0, 14, 12);
    m.press(key::f8);
    m.press(key::f8);
    open_at_prompt("Read Me.txt");
    EXPECT_EQ(m.text(2, 7, 5), "upper");
    EXPECT_NE(m.text(0, 14, 12), lower_alias) << "each has its own alias";
    m.press(key::f8);
    m.press(key::f8);
    // Neither typed exactly: the first in byte order, as the aliases are given.
    open_at_prompt("READ ME.TXT");
    EXPECT_EQ(m.text(2, 7, 5), "upper");
}

TEST_F(LongNames, LongDirectoryNamesLeadToTheFileAndAloneOfferTheList) {
    m.write_file("My Documents/Letter to Anna.txt", "Dear Anna\n");
    m.start();
    open_at_prompt("my documents\\Letter to Anna.txt");
    EXPECT_EQ(header(m), padded("FILE NAME: C:\\" + alias_of("My Documents") + "\\" + alias_of("Letter to Anna.txt")));
    EXPECT_EQ(m.text(2, 7, 9), "Dear Anna");
    m.press(key::f8);
    m.press(key::f8);
    open_at_prompt("My Documents");
    EXPECT_EQ(list_name(m, 5), list_form(alias_of("Letter to Anna.txt"))) << m.screen();
    m.press(key::enter);
    EXPECT_EQ(m.text(2, 7, 9), "Dear Anna");
}

TEST_F(LongNames, ANewLongNameInALongNamedDirectoryIsCreatedThere) {
    fs::create_directory(m.dir() / "Work Files");
    m.start();
    open_at_prompt("work files/Plan for Monday.txt");
    EXPECT_TRUE(shows(m, "STARTING NEW FILE")) << message_area(m);
    m.press(key::f6);
    m.type("plan");
    m.press(key::f8);
    EXPECT_EQ(host_names(m, "Work Files"), std::vector<std::string>{"Plan for Monday.txt"});
}

TEST_F(LongNames, AMissingDirectoryIsAPathNotFound) {
    m.start();
    open_at_prompt("no such dir\\long name.txt");
    EXPECT_EQ(m.text(0, 0, 7), " TALVEK");
    EXPECT_TRUE(shows(m, "Path not found")) << message_area(m);
    EXPECT_EQ(m.text(1, 0, 26), "no such dir\\long name.txt ") << "the name stays for a correction";
}

TEST_F(LongNames, APathTooLongEvenWithAliasesIsRefused) {
    // Six directories of eight letters: "C:\" and the directories take 57 characters, so a file
    // whose alias has 12 cannot be opened there however it is typed, while an 8.3 name fits.
    const std::string deep = "D1234567\\D1234567\\D1234567\\D1234567\\D1234567\\D1234567\\";
    std::string host_deep = deep;
    std::replace(host_deep.begin(), host_deep.end(), '\\', '/');
    m.write_file(host_deep + "a long name.txt", "deep\n");
    m.start();
    open_at_prompt(deep + "a long name.txt");
    EXPECT_EQ(m.text(0, 0, 7), " TALVEK") << m.row(0);
    EXPECT_TRUE(shows(m, "Invalid file name")) << message_area(m);
    m.press(key::f2);  // the field from the cursor (at 0) on
    open_at_prompt(deep + "Short.txt");
    EXPECT_EQ(header(m), padded("FILE NAME: C:\\" + deep + "SHORT.TXT", 80).substr(0, 40));
    EXPECT_TRUE(shows(m, "STARTING NEW FILE")) << message_area(m);
}

TEST_F(LongNames, AControlCharacterInANameIsRefused) {
    m.write_file("main.txt", "main\n");
    m.start("main.txt");
    m.type("i page");
    m.press(key::shift_f5);  // a form feed
    m.type("break.txt");
    m.press(key::enter);
    EXPECT_TRUE(shows(m, "Invalid file name")) << message_area(m);
    EXPECT_EQ(host_names(m), std::vector<std::string>{"main.txt"});
}

TEST_F(LongNames, InsertCommandsTakeLongNamesToo) {
    m.write_file("main.txt", "main\n");
    m.write_file("the inserted lines.txt", "one\ntwo\n");
    m.write_file("mpc_copyright.txt", "(c)\n");
    m.start("main.txt");
    m.type("ia mpc_copyright.txt");
    m.press(key::enter);
    EXPECT_EQ(m.text(3, 7, 3), "(c)") << message_area(m);
    m.type("i MPC_COPYRIGHT.TXT");
    m.press(key::enter);
    EXPECT_EQ(m.text(3, 7, 3), "(c)");
    EXPECT_EQ(m.text(4, 7, 3), "(c)");
    m.type("i " + std::string("the\\inserted"));
    m.press(key::enter);
    EXPECT_TRUE(shows(m, "Path not found")) << message_area(m);
}

// --- the field after the file list ---

TEST_F(LongNames, TheListHandsBackADirectoryWithTheFieldEndAfterIt) {
    fs::create_directory(m.dir() / "EMPTY");
    m.start();
    open_at_prompt("empty\\");
    EXPECT_TRUE(shows(m, "No files found")) << message_area(m);
    EXPECT_EQ(m.text(1, 0, 10), "C:\\EMPTY\\ ");
    m.press(key::end);
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 9}));
    open_at_prompt("new.txt");
    EXPECT_EQ(header(m), padded("FILE NAME: C:\\EMPTY\\NEW.TXT"));
}

TEST_F(LongNames, F8InTheListHandsBackTheDirectoryWithTheFieldEndAfterIt) {
    m.write_file("sub/a.txt", "a\n");
    m.start();
    m.press(key::enter);  // the list of C:\ (with SUB in it)
    m.press(key::f8);
    EXPECT_EQ(m.text(1, 0, 4), "C:\\ ");
    m.press(key::end);
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 3}));
    open_at_prompt("sub\\a.txt");
    EXPECT_EQ(header(m), padded("FILE NAME: C:\\SUB\\A.TXT"));
}

TEST_F(LongNames, AnInsertCommandsListHandsBackItsDirectoryWithTheFieldEndAfterIt) {
    m.write_file("main.txt", "main\n");
    fs::create_directory(m.dir() / "sub");
    m.start("main.txt");
    m.type("i sub\\");
    m.press(key::enter);
    EXPECT_EQ(m.text(1, 9, 12), "i C:\\SUB\\   ");
    m.press(key::end);
    EXPECT_EQ(m.cursor(), (platform::CursorPosition{1, 9 + 9}));
}

}  // namespace
}  // namespace talvek

namespace talvek {
namespace {

// Characters from 80h up are typed in code page 437; the host names they match are UTF-8.
TEST(AccentedNames, OpenTheHostFileAndSaveANewOneUnderItsUtf8Name) {
    test::HeadlessMachine m;
    m.write_file("caf\xc3\xa9.txt", "coffee\n");
    m.start();
    m.type("caf");
    m.press(platform::key_word(0, 0x82));
    m.type(".txt");
    m.press(key::enter);
    EXPECT_EQ(m.text(2, 7, 6), "coffee");
    m.press(key::f8);
    m.press(key::f8);  // closed: the prompt again
    m.type("th");
    m.press(platform::key_word(0, 0x82));
    m.type(".txt");
    m.press(key::enter);
    m.press(key::f6);
    m.type("tea");
    m.press(key::esc);
    m.press(key::f8);
    EXPECT_EQ(m.file("th\xc3\xa9.txt"), "tea\n");
}

}  // namespace
}  // namespace talvek
