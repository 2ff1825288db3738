// Saving gives back every byte the user did not change: files shaped like real ones go through
// an edit and F8, and everything but the edited lines comes back as it was read.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/headless.hpp"

namespace talvek {
namespace {

namespace key = test::key;

// A file as its lines: each line's bytes as read, its line end included (the last may have
// none), and what follows the last line.
struct Shape {
    // Also used as the test name by the instantiation below, so it may hold only letters, digits
    // and underscores.
    const char* name;
    std::vector<std::string> lines;
    std::string line_end;  // the file's first line end, which lines written from the store take
    // Empty unless a shape sets it; the shape with a Ctrl-Z keeps it here, outside the lines, so
    // that an edit of the last line does not carry it along.
    std::string closing = {};
};

std::ostream& operator<<(std::ostream& out, const Shape& shape) { return out << shape.name; }

// One byte decides, so a CR alone counts as a line end as well. An empty line text has none.
bool has_line_end(const std::string& line) {
    return !line.empty() && (line.back() == '\n' || line.back() == '\r');
}

std::string text_of(const std::string& line) {
    // Works on a copy and takes off one byte at a time, so "one\r\n" needs two rounds and "one\r"
    // one.
    std::string text = line;
    while (has_line_end(text)) text.pop_back();
    return text;
}

// The file the lines make: a line without a line end gets the file's once another follows it.
std::string joined(const std::vector<std::string>& lines, const Shape& shape) {
    std::string bytes;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        bytes += lines[i];
        // In the shape without a final line end, a copy of "five" gives "five\nfive": the first
        // gets the line end of the file, and the last stays without.
        if (!has_line_end(lines[i]) && i + 1 < lines.size()) bytes += shape.line_end;
    }
    return bytes + shape.closing;
}

// Far past the 1,024 columns that a line can hold. It must stay above shapes, which copies it
// while the globals are set up in the order they are written.
const std::string long_line = std::string(3000, 'q');

// Each shape has something that a save from stored text alone would lose: tabs between words,
// trailing blanks, line ends of several kinds, a missing last line end, a line past the limit, or
// bytes from 80h up.
const std::vector<Shape> shapes = {
    {"Makefile", {"all: prog\n", "\tgcc -o prog prog.c   \n", "\n", "clean:\n", "\trm -f prog\n"}, "\n"},
    {"TabTable", {"name\tvalue\n", "a\t1\n", "bb\t2\n", "c\t 3\n", "d\t4\n"}, "\n"},
    {"PythonModule", {"import os\n", "def f(x):\n", "    return x  \n", "\n", "print(f(1))\n"}, "\n"},
    {"CHeader", {"#ifndef X_H\n", "#define X_H\n", "\tint x;\t\t/* x */\n", "struct s { int a; };\n", "#endif\n"}, "\n"},
    {"CrLfWithCtrlZ", {"one\r\n", "two\r\n", "three\r\n", "four\r\n", "five\r\n"}, "\r\n", "\x1a"},
    {"CrLfWithoutCtrlZ", {"one\r\n", "two  \r\n", "three\r\n", "four\r\n", "five\r\n"}, "\r\n"},
    {"CrOnly", {"one\r", "two\r", "three\r", "four\r", "five\r"}, "\r"},
    {"MixedLineEnds", {"one\r\n", "two\n", "three\r", "four\n", "five\r\n"}, "\r\n"},
    {"TrailingBlanks", {"one   \n", "two\t\n", "three \n", "four\n", "five  \n"}, "\n"},
    {"NoLineEndAtTheEnd", {"one\n", "two\n", "three\n", "four\n", "five"}, "\n"},
    {"LongLine", {"one\n", "two\n", long_line + "\n", "four\n", "five\n"}, "\n"},
    {"HighBytes", {"caf\xe9\n", "\x80\xff\n", "three\n", "four\n", "five\n"}, "\n"},
};

// An edit through the keys, and what it does to the lines.
struct Edit {
    const char* name;
    // Runs from a fresh start, before the test presses F8.
    std::function<void(test::HeadlessMachine&)> keys;
    // Makes the same edit on the plain lines. It works on whole lines with their line ends, so
    // what it leaves alone must come back byte for byte.
    std::function<void(std::vector<std::string>&, const Shape&)> model;
};

// The cursor must be outside the data area, as after the start or Esc. Inside it the digits would
// overtype the text.
void go_to(test::HeadlessMachine& m, int line) {
    m.type(std::to_string(line));
    m.press(key::enter);
}

const std::vector<Edit> edits = {
    {"ChangeLineOne",
     [](test::HeadlessMachine& m) {
         m.press(key::enter);  // into the data area on line 1; typing overtypes
         m.type("X");
         m.press(key::esc);
     },
     [](std::vector<std::string>& lines, const Shape& shape) {
         // Written from the store: without its trailing blanks, with the file's line end.
         std::string text = "X" + text_of(lines[0]).substr(1);
         // The edited line loses its trailing blanks though the edit did not touch them: "one
         // \n" becomes "Xne\n". Lines that were not edited keep theirs.
         text.erase(text.find_last_not_of(" \t") + 1);
         lines[0] = text + shape.line_end;
     }},
    {"DeleteLineTwo",
     [](test::HeadlessMachine& m) {
         go_to(m, 2);
         m.press(key::f4);
     },
     [](std::vector<std::string>& lines, const Shape&) { lines.erase(lines.begin() + 1); }},
    {"DuplicateLineTwo",
     [](test::HeadlessMachine& m) {
         go_to(m, 2);
         m.press(key::f5);
     },
     [](std::vector<std::string>& lines, const Shape&) { lines.insert(lines.begin() + 2, lines[1]); }},
    {"DuplicateTheLastLine",
     [](test::HeadlessMachine& m) {
         // For the shape that ends without a line end, the old last line must now get one, which
         // joined adds on the expected side.
         go_to(m, 5);
         m.press(key::f5);
     },
     [](std::vector<std::string>& lines, const Shape&) { lines.push_back(lines.back()); }},
    {"MoveTwoLinesDown",
     [](test::HeadlessMachine& m) {
         // The result is 3, 1, 2, 4, 5. With mixed line ends, each line takes its own along to the
         // new place.
         m.type("m");
         m.press(key::down);  // lines 1 and 2
         m.type("a");
         m.press(key::down);  // after line 3
         m.press(key::enter);
     },
     [](std::vector<std::string>& lines, const Shape&) { std::rotate(lines.begin(), lines.begin() + 2, lines.begin() + 3); }},
    {"DeleteAndRestore",
     [](test::HeadlessMachine& m) {
         // The line comes back with its first bytes, so the model changes nothing. A restore from
         // the stored text alone would lose trailing blanks and tabs.
         go_to(m, 2);
         m.press(key::f4);
         m.press(key::shift_f4);
         m.type("X");  // the name shows changed only once something is typed somewhere
         m.press(key::backspace);
     },
     [](std::vector<std::string>&, const Shape&) {}},
};

class RoundTrip : public testing::TestWithParam<Shape> {};

TEST_P(RoundTrip, OnlyTheEditedLinesChange) {
    const Shape& shape = GetParam();
    // Each edit starts a new machine with a new copy of the lines, so no edit sees the result of
    // the one before. SCOPED_TRACE names the edit in a failure, since the shape alone is in the
    // test name.
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        test::HeadlessMachine m;
        std::vector<std::string> lines = shape.lines;
        m.write_file("notes.txt", joined(lines, shape));
        m.start("notes.txt");
        edit.keys(m);
        m.press(key::f8);
        edit.model(lines, shape);
        const std::string saved = m.file("notes.txt");
        const std::string expected = joined(lines, shape);
        // Compared inside EXPECT_TRUE and shown by the first 200 bytes, so that a failure with the
        // long line does not print thousands of characters twice.
        EXPECT_TRUE(saved == expected) << "saved:    [" << saved.substr(0, 200) << "]\nexpected: [" << expected.substr(0, 200) << "]";
    }
}

// The generator replaces the running number in the test name by the name of the shape.
INSTANTIATE_TEST_SUITE_P(Files, RoundTrip, testing::ValuesIn(shapes),
                         [](const testing::TestParamInfo<Shape>& param_info) { return std::string(param_info.param.name); });

TEST(LosslessSave, AnUnchangedTextAfterAnEditThatWasUndoneIsTheSameFile) {
    test::HeadlessMachine m;
    // The literals are split because a hex escape takes all hex digits that follow it: the f of
    // "first" and the a of "after" would become part of the escape. The text has Ctrl-Z at its
    // start, inside the text and at its end, where a further line end follows.
    const std::string bytes = "\x1a\x1a" "first\r\n\r\n\x1a" "after a Ctrl-Z\r\n\tlast\t  \r\n\x1a\x1a\n";
    m.write_file("notes.txt", bytes);
    m.start("notes.txt");
    m.press(key::enter);
    m.type("X");
    m.press(key::f3);  // the line is as it was again, but the text counts as changed
    m.press(key::down);
    m.type("Y");
    m.press(key::backspace);  // blanks the Y: line 2 is stored, with the same text
    m.press(key::esc);
    m.press(key::f8);
    EXPECT_TRUE(m.file("notes.txt") == "\x1a\x1a" "first\r\n\r\n\x1a" "after a Ctrl-Z\r\n\tlast\t  \r\n\x1a\x1a\n");
}

// The store holds the tab as 8 blanks. When the changed line is written they become a tab again,
// as make needs in front of a command.
TEST(LosslessSave, ChangedLinesTakeTheFileFormTabsIncluded) {
    test::HeadlessMachine m;
    m.write_file("Makefile", "all:\n\tcc -o x x.c\n");
    m.start("Makefile");
    go_to(m, 2);
    m.press(key::enter);  // the cursor goes to the line's first character, column 9
    m.press(key::end);
    m.type(" -g");
    m.press(key::esc);
    m.press(key::f8);
    EXPECT_EQ(m.file("Makefile"), "all:\n\tcc -o x x.c -g\n");
}

TEST(LosslessSave, AFileLargerThanTheLineTableKeepsEveryLine) {
    test::HeadlessMachine m;
    std::string bytes;
    for (int i = 1; i <= 70000; ++i) bytes += "line " + std::to_string(i) + "\n";
    m.write_file("big.txt", bytes);
    m.start("big.txt");
    EXPECT_NE(m.row(24).find("Too many lines: part shown, rest kept"), std::string::npos) << m.row(24);
    m.press(key::enter);
    m.press(key::del);
    m.press(key::esc);
    m.press(key::f8);
    const std::string saved = m.file("big.txt");
    EXPECT_TRUE(saved == "ine 1\n" + bytes.substr(7)) << "size " << saved.size() << " of " << bytes.size();
}

TEST(LosslessSave, AFileLargerThanMemoryKeepsEveryLine) {
    test::HeadlessMachine m;
    std::string bytes;
    for (int i = 1; bytes.size() < 2'000'000; ++i)
        bytes += "a line of text that fills the memory " + std::to_string(i) + std::string(40, '.') + "\r\n";
    // This line lies in the part that memory could not take. It must come back without a line end,
    // although the lines before it have one.
    bytes += "the end without a line end";
    m.write_file("big.txt", bytes);
    m.start("big.txt");
    EXPECT_NE(m.row(24).find("Out of memory: part shown, rest kept"), std::string::npos) << m.row(24);
    go_to(m, 3);
    m.press(key::f4);
    m.press(key::f8);
    const std::string saved = m.file("big.txt");
    const std::size_t third = bytes.find("a line of text that fills the memory 3");
    const std::size_t fourth = bytes.find("a line of text that fills the memory 4");
    EXPECT_TRUE(saved == bytes.substr(0, third) + bytes.substr(fourth)) << "size " << saved.size() << " of " << bytes.size();
}

// The program's memory places the store's blocks and the file's bytes in one stretch; a text
// whose bytes fit there beside its store, and one too large for it, save as on the heap.
TEST(LosslessSave, TextsInTheMemoryStretchSaveAsTextsOnTheHeap) {
    std::string fits;
    for (int i = 1; fits.size() < 400'000; ++i) fits += "\tline " + std::to_string(i) + "  of a text\r\n";
    std::string too_large;
    for (int i = 1; too_large.size() < 2'000'000; ++i) too_large += "a longer line of text " + std::to_string(i) + std::string(40, '.') + "\n";
    for (const std::string* text : {&fits, &too_large}) {
        // The stretches are 0, 786,432 and 2,097,152 bytes, and each is tried with both texts. The
        // saved file must not depend on the stretch.
        for (const std::size_t stretch : {std::size_t{0}, std::size_t{3} << 18, std::size_t{2} << 20}) {
            SCOPED_TRACE(testing::Message() << "text of " << text->size() << " bytes, stretch " << stretch);
            test::MachineOptions options;
            options.memory_stretch = stretch;
            test::HeadlessMachine m(options);
            m.write_file("notes.txt", *text);
            m.start("notes.txt");
            go_to(m, 3);
            m.press(key::f4);
            m.press(key::f8);
            const std::size_t from = text->find('\n', text->find('\n') + 1) + 1;  // line 3 goes
            const std::size_t to = text->find('\n', from) + 1;
            const std::string expected = text->substr(0, from) + text->substr(to);
            const std::string saved = m.file("notes.txt");
            EXPECT_TRUE(saved == expected) << "size " << saved.size() << " of " << expected.size();
        }
    }
}

// --- lines longer than the longest line ---

class KeptWhole : public testing::Test {
protected:
    void SetUp() override {
        m.write_file("notes.txt", bytes);
        m.start("notes.txt");
    }
    // Cuts the message out of row 24 and trims it. With no message both searches find nothing, and
    // the text becomes empty without an error.
    std::string message() const {
        std::string text = m.text(24, 20, 40);
        text.erase(0, text.find_first_not_of(' '));
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    const std::string bytes = "one\n\t" + long_line + "\nthree\n";
    test::HeadlessMachine m;
};

TEST_F(KeptWhole, TheLoadSaysSoAndEveryKeyThatWouldChangeTheLineIsRefused) {
    EXPECT_EQ(message(), "Lines kept whole, cannot change: 1");
    go_to(m, 2);
    m.press(key::enter);
    // Taken before the first key, so each refusal is compared with the untouched row and not with
    // the result of the key before.
    const std::string row = m.row(2);
    const struct {
        const char* name;
        std::function<void()> press;
    } keys[] = {
        {"typing", [&] { m.type("x"); }},
        {"Del", [&] { m.press(key::del); }},
        {"F2", [&] { m.press(key::f2); }},
        {"F7", [&] { m.press(key::f7); }},
        {"Shift+F5", [&] { m.press(key::shift_f5); }},
        {"a paste", [&] { m.paste("pasted\nlines"); }},
        {"Backspace", [&] {
             m.press(key::right);
             m.press(key::backspace);
         }},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        // The same message stays in the row from one key to the next, so the text alone would not
        // prove a new refusal. The alarm count must go up by exactly one for each key.
        const int alarms = m.alarms();
        k.press();
        EXPECT_EQ(message(), "Long line kept whole: cannot change");
        EXPECT_EQ(m.alarms(), alarms + 1);
        // The first seven columns of the row are left out, and what follows must be as before.
        EXPECT_EQ(m.row(2).substr(7), row.substr(7));
    }
    // Joining the line below onto it is refused too.
    m.press(key::down);
    m.press(key::shift_f7);
    EXPECT_EQ(message(), "Long line kept whole: cannot change");
    m.press(key::esc);
    m.press(key::f8);
    // After all the refusals the save gives the file as read, with the full 3,000 letters and the
    // tab in front.
    EXPECT_EQ(m.file("notes.txt"), bytes);
}

TEST_F(KeptWhole, LineCommandsWorkOnItAndCopiesStayWhole) {
    go_to(m, 2);
    m.press(key::f5);  // a copy after it
    go_to(m, 1);
    m.press(key::f4);  // line 1 goes
    m.press(key::f8);
    EXPECT_EQ(m.file("notes.txt"), "\t" + long_line + "\n\t" + long_line + "\nthree\n");
}

TEST_F(KeptWhole, ChangeAllSkipsItAndCountsIt) {
    m.type("f q Z all");
    m.press(key::enter);
    // "Too long" counts lines, not matches: the one skipped line has 3,000 of them.
    EXPECT_EQ(message(), "Substitutions: 0 Too long: 1");
    // The long line has no e, so it takes no part in this second change. It is saved whole beside
    // two lines that are written anew.
    m.type("f e E all");
    m.press(key::enter);
    m.press(key::f8);
    EXPECT_EQ(m.file("notes.txt"), "onE\n\t" + long_line + "\nthrEE\n");
}

// --- the file changed on disk ---

class ChangedOnDisk : public testing::Test {
protected:
    void SetUp() override {
        m.write_file("notes.txt", "one\ntwo\n");
        m.start("notes.txt");
        m.press(key::enter);
        m.type("X");
        m.press(key::esc);
    }
    std::string message() const {
        std::string text = m.text(24, 20, 40);
        text.erase(0, text.find_first_not_of(' '));
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    test::HeadlessMachine m;
};

TEST_F(ChangedOnDisk, TheFirstF8SavesNothingAndTheSecondSavesOverIt) {
    m.write_file("notes.txt", "written by another program\n");
    m.press(key::f8);
    EXPECT_EQ(message(), "File changed on disk: F8 saves over it");
    // The refused save must leave the other program's bytes alone; the message by itself would not
    // show that.
    EXPECT_EQ(m.file("notes.txt"), "written by another program\n");
    m.press(key::f8);
    EXPECT_EQ(message(), "File saved: F8 again to close");
    EXPECT_EQ(m.file("notes.txt"), "Xne\ntwo\n");
    // Two presses of F8 close an unchanged text, but here the first one only gave the warning. The
    // count towards closing starts with the save.
    EXPECT_FALSE(m.ended());
}

// Both texts have 8 bytes, so a check of the size alone would miss the change.
TEST_F(ChangedOnDisk, AFileReplacedByAnotherOfTheSameSizeIsNoticed) {
    const auto path = m.dir() / "notes.txt";
    {
        std::ofstream other(m.dir() / "other.txt", std::ios::binary);
        other << "ONE\nTWO\n";
    }
    std::filesystem::rename(m.dir() / "other.txt", path);
    m.press(key::f8);
    EXPECT_EQ(message(), "File changed on disk: F8 saves over it");
    EXPECT_EQ(m.file("notes.txt"), "ONE\nTWO\n");
}

// A deleted file holds nothing that a save could overwrite, so the first F8 writes it without a
// warning. That save then becomes the state that later checks compare with; otherwise the second
// F8 would warn about the program's own work.
TEST_F(ChangedOnDisk, AFileDeletedMeanwhileIsSavedAgainAndOwnSavesAreNotChanges) {
    std::filesystem::remove(m.dir() / "notes.txt");
    m.press(key::f8);
    EXPECT_EQ(message(), "File saved: F8 again to close");
    EXPECT_EQ(m.file("notes.txt"), "Xne\ntwo\n");
    m.press(key::enter);
    m.press(key::down);
    m.type("Y");
    m.press(key::esc);
    m.press(key::f8);  // the file is as the last save left it
    EXPECT_EQ(message(), "File saved: F8 again to close");
    EXPECT_EQ(m.file("notes.txt"), "Xne\ntYo\n");
}

// --- the tools that read the files agree ---

bool have(const char* tool) {
    // The shell's own command -v looks the tool up and ends with 0 when it is found. Its output is
    // dropped to keep the test log short.
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(LosslessSave, ToolsAcceptTheSavedFiles) {
    struct Case {
        const char* file;
        const char* tool;
        std::string bytes;
        std::string check;
    };
    // Each text has a line that starts with a tab. For make this matters most: a command line that
    // starts with blanks is an error.
    const Case cases[] = {
        {"Makefile", "make", "# build\nall: prog\n\nprog:\n\tcc -o prog prog.c\n", "make -n -f Makefile"},
        {"mod.py", "python3", "# module\ndef f(x):\n\treturn x\n", "python3 -m py_compile mod.py"},
        {"x.h", "gcc", "// header\n#ifndef X_H\n#define X_H\n\tint x;\n#endif\n", "gcc -fsyntax-only x.h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A tool that is not installed fails the test instead of skipping it, and the loop goes on
        // with the other cases.
        if (!have(c.tool)) {
            ADD_FAILURE() << c.tool << " is not installed";
            continue;
        }
        test::HeadlessMachine m;
        m.write_file(c.file, c.bytes);
        m.start(c.file);
        m.press(key::enter);
        m.press(key::end);
        m.type("x");  // the first line is a comment in each
        m.press(key::esc);
        m.press(key::f8);
        // The check runs inside the machine's directory because the commands use plain file names.
        // The quotes allow blanks in that path. The machine is still alive here, in the same round
        // of the loop.
        const std::string command = "cd '" + m.dir().string() + "' && " + c.check + " >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << m.file(c.file);
        std::string expected = c.bytes;
        expected.insert(expected.find('\n'), "x");
        EXPECT_EQ(m.file(c.file), expected);
    }
}

}  // namespace
}  // namespace talvek
