// Reading text files: line ends, tabs, blanks, Ctrl-Z, long lines and every byte a line can hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/line_builder.hpp"
#include "files/load_fixture.hpp"
#include "files/text_encoding.hpp"
#include "files/reference_lines.hpp"

namespace talvek::test {
namespace {

using Lines = std::vector<std::string>;

// One row of the table: the bytes of a file and the lines they must give. The name also serves as
// the printed form of the row.
struct TextCase {
    std::string name;
    std::string bytes;
    Lines lines;
};

std::ostream& operator<<(std::ostream& out, const TextCase& c) { return out << c.name; }

class TextFiles : public testing::TestWithParam<TextCase> {};

// Besides the lines, each row must load without a message, stay in the text view and leave no file
// open. A row with a byte from 00h to 08h or a line past 1,024 columns does not belong in this
// table.
TEST_P(TextFiles, LoadAsTheirLines) {
    Loader loader;
    ASSERT_TRUE(loader.open(GetParam().bytes));
    EXPECT_EQ(loader.lines(), GetParam().lines);
    EXPECT_EQ(loader.pending(), std::nullopt);
    EXPECT_FALSE(loader.raw_view());
    EXPECT_EQ(loader.files.open_count, 0) << "the file is closed";
}

// 300 is more than one byte can count, so a run of this length must survive without being cut at
// 255.
const std::string blanks300(300, ' ');

// Tab stops lie 8 columns apart: after "a" a tab gives 7 blanks, after "1234567" it gives 1. CR LF
// together is one line end, while CR, CR LF is two and leaves an empty line between them. Ctrl-Z
// is skipped at the start of a line and kept inside one, and skipped ones at the end of the file
// make no line. Blanks and tabs at the end of a line are dropped, those in front are kept as
// columns.
INSTANTIATE_TEST_SUITE_P(
    Table, TextFiles,
    testing::Values(
        TextCase{"TabAfterALetter", "a\tb\r\n", {"a       b"}},
        TextCase{"TabAtColumn0", "\tx\r\n", {"        x"}},
        TextCase{"TabAtColumn7", "1234567\tx\r\n", {"1234567 x"}},
        TextCase{"TabsInARow", "ab\t\tc\td\r\n", {"ab              c       d"}},
        TextCase{"CrLfLines", "one\r\ntwo\r\n", {"one", "two"}},
        TextCase{"CrCrLfGivesAnEmptyLine", "one\r\r\ntwo\r\n", {"one", "", "two"}},
        TextCase{"CrLfEmptyLinesKept", "a\r\n\r\n\r\nb\r\n", {"a", "", "", "b"}},
        TextCase{"LfAloneKeepsEmptyLines", "one\n\ntwo\n\n\nthree\n", {"one", "", "two", "", "", "three"}},
        TextCase{"LfAfterCrLfIsAnEmptyLine", "a\r\n\nb\r\n", {"a", "", "b"}},
        TextCase{"LfFirstIsAnEmptyLine", "\nx\n", {"", "x"}},
        TextCase{"CrAloneEndsLines", "one\rtwo\r\rthree\r", {"one", "two", "", "three"}},
        TextCase{"MixedLineEnds", "one\rtwo\nthree\r\nfour\n\rfive", {"one", "two", "three", "four", "", "five"}},
        TextCase{"LastLineWithoutLineEnd", "first\r\nlast", {"first", "last"}},
        TextCase{"CtrlZAfterTheLastLineEnd", "one\r\n\x1a", {"one"}},
        TextCase{"CtrlZAtLineStartSkipped", "\x1a\x1a\r\nabc\r\n\x1a\x1a", {"", "abc"}},
        TextCase{"CtrlZInsideALineKept", "a\x1a b\r\n", {"a\x1a b"}},
        TextCase{"FormFeedIsACharacter", "page\x0c\r\nnext\r\n", {"page\x0c", "next"}},
        TextCase{"OtherControlCharactersKept", "\x0b\x0e\x1b\x1f\x7f\r\n", {"\x0b\x0e\x1b\x1f\x7f"}},
        TextCase{"TrailingBlanksAndTabsDropped", "x  \t \r\ny\t\r\n", {"x", "y"}},
        TextCase{"OnlyBlanksIsAnEmptyLine", "   \t\r\n", {""}},
        TextCase{"CrLfAloneIsOneEmptyLine", "\r\n", {""}},
        TextCase{"LeadingBlanksKept", "   x\r\n", {"   x"}},
        TextCase{"LongBlankRunKeptWhole", "a" + blanks300 + "b\r\n", {"a" + blanks300 + "b"}},
        TextCase{"BlanksAfterAnEmptyLine", "\r\n \t x\r\n", {"", "         x"}}));

TEST(TextLoading, KeepsEveryByteOfCodePage437AndUtf8) {
    // Box drawing, shading and accented letters of code page 437, then UTF-8 multi-byte text.
    const std::string cp437 = "\xc9\xcd\xcd\xbb\r\n\xba\x82t\x82\xba\r\n\xc8\xcd\xcd\xbc\r\n\xb0\xb1\xb2\xdb\xff\x80\r\n";
    const std::string utf8 = "caf\xc3\xa9 \xe2\x86\x92 na\xc3\xafve \xf0\x9f\x98\x80\r\n\xe2\x94\x8c\xe2\x94\x80\r\n";
    Loader loader;
    // Both texts go into one file. The code page 437 part is not valid UTF-8, so the whole file is
    // read as bytes, and the accented letter in the second part stays the two bytes C3h A9h.
    ASSERT_TRUE(loader.open(cp437 + utf8));
    EXPECT_EQ(loader.lines(), (Lines{"\xc9\xcd\xcd\xbb", "\xba\x82t\x82\xba", "\xc8\xcd\xcd\xbc",
                                     "\xb0\xb1\xb2\xdb\xff\x80", "caf\xc3\xa9 \xe2\x86\x92 na\xc3\xafve \xf0\x9f\x98\x80",
                                     "\xe2\x94\x8c\xe2\x94\x80"}));
    EXPECT_FALSE(loader.raw_view());
}

// The run of 130 blanks is longer than 7 bits can count (127), and it stands directly between FFh
// and A0h.
TEST(TextLoading, HighCharactersAmongBlankRuns) {
    // A blank run next to bytes 80h-FFh must not be confused with them.
    const std::string line = "\x80  \xff" + std::string(130, ' ') + "\xa0\x81 \x82";
    Loader loader;
    ASSERT_TRUE(loader.open(line + "\r\n"));
    EXPECT_EQ(loader.lines(), Lines{line});
}

// The letters repeat after 26 columns, so a cut at the wrong place shows. Six of the 1,030 columns
// are dropped, and "end" proves that reading goes on after the line end and not at the cut.
TEST(TextLoading, ALongLineKeepsItsFirst1024Columns) {
    std::string line;
    for (int i = 0; i < 1030; ++i) line.push_back(static_cast<char>('a' + i % 26));
    Loader loader;
    ASSERT_TRUE(loader.open("short\r\n" + line + "\r\nend\r\n"));
    EXPECT_EQ(loader.lines(), (Lines{"short", line.substr(0, 1024), "end"}));
    EXPECT_EQ(loader.editor->file.truncated_lines, 1);
    EXPECT_EQ(loader.pending(), std::nullopt) << "the count is shown by the caller";
    // The longest length is that of the stored line, not the 1,030 columns read.
    EXPECT_EQ(loader.editor->store.longest_line_length(), 1024);
}

TEST(TextLoading, TabsPastTheLimitAreCutToo) {
    // 1,020 characters and a tab reach column 1,024 exactly: not cut; anything after that is.
    const std::string full(1020, 'x');
    Loader loader;
    ASSERT_TRUE(loader.open(full + "\tyyyy\r\n" + full + "\t\r\n" + std::string(200, '\t') + "z\r\n"));
    // The third line is 200 tabs, or 1,600 columns, before its z. Its first 1,024 columns are
    // blank, so after the cut nothing is left and it is stored as an empty line.
    EXPECT_EQ(loader.lines(), (Lines{full, full, ""}));
    EXPECT_EQ(loader.editor->file.truncated_lines, 2) << "1,028 and 1,601 columns are cut, 1,024 are not";
}

// The second line has 1,028 columns, four blanks more than the limit. Both lines are stored alike,
// so the count alone tells them apart.
TEST(TextLoading, ExactlyTheLimitIsNotCut) {
    const std::string line(1024, 'q');
    Loader loader;
    ASSERT_TRUE(loader.open(line + "\r\n" + line + "    \r\n"));
    EXPECT_EQ(loader.lines(), (Lines{line, line}));
    EXPECT_EQ(loader.editor->file.truncated_lines, 1) << "trailing blanks past the limit count as columns read";
}

TEST(TextLoading, OneLineOfFiveMegabytes) {
    std::string bytes(5 * 1024 * 1024, 'm');
    // The first tab is at byte 0, so the line starts with 8 blanks. From then on six letters stand
    // between tabs.
    for (std::size_t i = 0; i < bytes.size(); i += 7) bytes[i] = '\t';
    Loader loader;
    ASSERT_TRUE(loader.open(bytes));
    // A tab, then six letters and a tab that reaches the next stop: 8 columns each time.
    std::string expected(8, ' ');
    while (expected.size() < 1024) expected += "mmmmmm  ";
    expected.resize(1022);  // the cut leaves two trailing blanks, which are dropped
    // There is no line end in the file, so this also checks that the end of the file stores the
    // line.
    EXPECT_EQ(loader.lines(), Lines{expected});
    EXPECT_EQ(loader.editor->file.truncated_lines, 1);
    // The trailing blanks still count here, though the stored line has 1,022 characters.
    EXPECT_EQ(loader.editor->store.longest_line_length(), 1024);
    // 80 full reads cover 5,242,800 of the 5,242,880 bytes, and the 81st takes the last 80. The
    // line is cut after 1,024 columns, but the reading cannot stop there.
    EXPECT_EQ(loader.files.reads, 81) << "the opening load reads the whole file, 65,535 bytes at a time";
}

// "abcdefg" with its three blanks is 10 columns. Without them the answer would be 9, from the tab
// and the x.
TEST(TextLoading, LongestLineCountsTrailingBlanks) {
    Loader loader;
    ASSERT_TRUE(loader.open("abc\r\nabcdefg   \r\n\tx\r\n"));
    EXPECT_EQ(loader.editor->store.longest_line_length(), 10);
}

TEST(TextLoading, ReadsInChunksALineMayCross) {
    // A line crossing the boundary between two chunks comes out whole.
    std::string bytes(8190, 'a');
    // The first line and its CR LF fill exactly 8,192 bytes, so the second starts on a multiple of
    // 8,192 and crosses the next one.
    bytes += "\r\nbc" + std::string(8192, 'd') + "\r\nlast";
    Loader loader;
    ASSERT_TRUE(loader.open(bytes));
    const Lines lines = loader.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].size(), 1024u);
    EXPECT_EQ(lines[1], "bc" + std::string(1022, 'd'));
    EXPECT_EQ(lines[2], "last");
    // The file has 16,392 bytes, which is below the 65,535 that one read can take.
    EXPECT_EQ(loader.files.reads, 1) << "the opening load reads the whole file at once";
}

// Origin 0 means no mark. The lines still count in lines_added, so that number alone does not say
// that the user changed anything.
TEST(TextLoading, TheOpeningLoadGivesNoChangeMarks) {
    Loader loader;
    ASSERT_TRUE(loader.open("a\r\nb\r\n"));
    EXPECT_EQ(loader.editor->store.line_marks(1).origin, 0);
    EXPECT_EQ(loader.editor->store.line_marks(2).origin, 0);
    EXPECT_EQ(loader.editor->load.lines_added, 2);
    EXPECT_EQ(loader.editor->store.total_lines(), 2);
}


// Compares the loader with lines_by_the_rules, a second reading of the same rules, on 40 generated
// texts. The fixed seed makes a failing round come back on the next run. The alphabet holds no
// byte from 00h to 08h, so the loads stay text.
TEST(TextLoading, AgreesWithTheRulesOnMixedTexts) {
    // The blank is listed several times so that blank runs are frequent.
    const std::string alphabet = std::string("abcdefgh       \t\r\n\x1a\x0b\x0c\x80\xff\xa0\x0e") + '\x20';
    std::uint32_t seed = 12345;
    // The comma returns the shifted value after seed is stored. The low 8 bits are left out
    // because in a generator of this kind they repeat after short periods, and the picks below
    // take remainders. The unsigned product wraps, which is well defined.
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
    for (int round = 0; round < 40; ++round) {
        std::string bytes;
        const std::size_t size = 1 + next() % 6000;
        // Some rounds hold few line ends, so that lines pass the maximum length.
        const bool long_lines = round % 4 == 0;
        while (bytes.size() < size) {
            char c = alphabet[next() % alphabet.size()];
            // About one line end in 50 stays in these rounds; the others become letters.
            if (long_lines && (c == '\r' || c == '\n') && next() % 50 != 0) c = 'z';
            bytes.push_back(c);
        }
        Loader loader;
        // The added CR LF ends the last line, so a text that breaks off inside a line is not
        // tested here.
        ASSERT_TRUE(loader.open(bytes + "\r\n")) << "round " << round;
        int truncated = 0;
        const Lines expected = lines_by_the_rules(bytes + "\r\n", 1024, truncated);
        ASSERT_EQ(loader.lines(), expected) << "round " << round;
        ASSERT_EQ(loader.editor->file.truncated_lines, truncated) << "round " << round;
    }
}

// A UTF-8 text of every shape a line takes (short lines among tabs and blank runs, long lines,
// lines of characters from 80h up alone), with its code page 437 characters beside it.
struct Utf8Text {
    // The file as it is on disk, with two or three bytes for a character from 80h up.
    std::string bytes;
    // The same text with one byte for a character, as the store must hold it.
    std::string characters;
};

// Adds pieces until bytes reaches size, so the last piece may pass it. The seed is a reference:
// the next call goes on from where this one stopped and gives another text.
Utf8Text random_utf8_text(std::uint32_t& seed, std::size_t size) {
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
    // The number of pieces must stay 16, because picks 0 to 15 of 32 are used as indexes here.
    static const std::string pieces[] = {"ab", "count", " ", " ", "  ", "\t", "\t\t", "\r\n", "\r\n",
                                         "\r",  "\n",     "\x1a", "\x0b", "\x0c", "x = y;", "\x0e\x7f"};
    Utf8Text text;
    const auto add = [&](const std::string& same) {
        text.bytes += same;
        text.characters += same;
    };
    const auto add_high = [&] {
        // The code runs from 80h to FFh. utf8_of fills the array and returns how many bytes it
        // used, and that many are appended. The character itself adds one byte to the other
        // string.
        const auto code = static_cast<std::uint8_t>(0x80 + next() % 0x80);
        std::uint8_t utf8[3];
        text.bytes.append(reinterpret_cast<const char*>(utf8), utf8_of(code, utf8));
        text.characters.push_back(static_cast<char>(code));
    };
    while (text.bytes.size() < size) {
        const std::uint32_t pick = next() % 32;
        if (pick < 16) add(pieces[pick]);
        else if (pick < 22) add_high();
        else if (pick == 22) add(std::string(120 + next() % 140, ' '));
        else if (pick == 23) add(std::string(60 + next() % 1100, 'L'));
        else if (pick == 24) {
            // 300 to 1,199 high characters in a row. The upper lengths pass 1,024 columns, and the
            // text has no ASCII character in between.
            for (std::uint32_t n = 300 + next() % 900; n > 0; --n) add_high();
        }
        else add(std::string(1, static_cast<char>('a' + pick % 26)));
    }
    return text;
}

// Does the steps of an opening load by hand so that the maximum line length can be set before
// load_file runs. The name "t.txt" must lead to the path under which the bytes were added. The
// EXPECT is used because an ASSERT cannot stand in a function that returns a value.
Loader& load_with_maximum(Loader& loader, const std::string& bytes, int max) {
    loader.files.add("C:\\T.TXT", bytes);
    loader.editor->flags.clear_all();
    loader.editor->file.max_line_length = max;
    set_name_to_load(*loader.editor, "t.txt");
    EXPECT_TRUE(load_file(*loader.editor));
    return loader;
}

TEST(TextLoading, Utf8TextsAgreeWithTheRulesOnTheirCharacters) {
    std::uint32_t seed = 2024;
    // With a maximum of 7 a tab at the start of a line already passes the limit, since it reaches
    // column 8.
    for (const int max : {1024, 80, 7}) {
        for (int round = 0; round < 6; ++round) {
            SCOPED_TRACE(testing::Message() << "max " << max << " round " << round);
            const Utf8Text text = random_utf8_text(seed, 4000 + static_cast<std::size_t>(round) * 3000);
            Loader loader;
            load_with_maximum(loader, text.bytes, max);
            int truncated = 0;
            // The limit counts characters, not bytes: 80 box-drawing characters take 240 bytes and
            // still fit a maximum of 80.
            ASSERT_EQ(loader.lines(), lines_by_the_rules(text.characters, static_cast<std::size_t>(max), truncated));
            EXPECT_EQ(loader.editor->file.truncated_lines, truncated);
            EXPECT_NE(loader.pending(), Message::shown_as_bytes);
            EXPECT_TRUE(loader.editor->source.form.utf8);
        }
    }
}

// One sequence that is not UTF-8 of a code page 437 character anywhere (in a short line, a long
// one, past the maximum line length, at the very end) and the whole text is read as its bytes.
TEST(TextLoading, Utf8TextsWithOneFaultAreReadAsTheirBytes) {
    // Some are broken sequences: a first byte without the bytes that should follow, or a following
    // byte alone. E2h 82h ACh is valid UTF-8, but its character, the euro sign, is not in code
    // page 437.
    const std::string faults[] = {"\xe9", "\x80", "\xc3", "\xe2\x82\xac", "\xed\xa0\x80", "\xc0\xaf"};
    std::uint32_t seed = 77;
    for (const int max : {1024, 7}) {
        for (int round = 0; round < 12; ++round) {
            SCOPED_TRACE(testing::Message() << "max " << max << " round " << round);
            std::string bytes = random_utf8_text(seed, 6000).bytes;
            // Round 0 puts the fault after the last byte, so all the text before it has already
            // passed as UTF-8.
            const std::size_t at = round == 0 ? bytes.size() : seed % bytes.size();
            // Not inside a sequence: the fault would be some other one.
            std::size_t place = at;
            while (place < bytes.size() && (static_cast<std::uint8_t>(bytes[place]) & 0xC0) == 0x80) ++place;
            // Twelve rounds over six faults use each one twice for each maximum.
            bytes.insert(place, faults[static_cast<std::size_t>(round) % std::size(faults)]);
            Loader loader;
            load_with_maximum(loader, bytes, max);
            int truncated = 0;
            // The rules now run on the bytes, so a three-byte character counts as three columns
            // and more lines may be cut than in the test above.
            ASSERT_EQ(loader.lines(), lines_by_the_rules(bytes, static_cast<std::size_t>(max), truncated));
            EXPECT_EQ(loader.editor->file.truncated_lines, truncated);
            // The message is checked only for texts without a cut line.
            if (truncated == 0) {
                EXPECT_EQ(loader.pending(), Message::shown_as_bytes);
            }
        }
    }
}

// The line builder on a line held in memory, as copying, adding and splitting lines use it.
TEST(LineBuilderOnALine, StoresOneLineWithTheOriginGiven) {
    Loader loader;
    ASSERT_TRUE(loader.open("first\r\n"));
    Editor& editor = *loader.editor;
    const std::string copied = "\tcopied  \r\n";
    // The span does not own the bytes, so copied must stay alive and unchanged through the call.
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(copied.data()), copied.size());
    EXPECT_EQ(build_lines(editor, bytes, 1, LoadForm::inserting), BuildStop::complete);
    // The count is for this call alone. Added to the one line of the opening load it would be 2.
    EXPECT_EQ(editor.load.lines_added, 1);
    EXPECT_EQ(loader.lines(), (Lines{"first", "        copied"}));
    // The third argument of build_lines comes back as the origin of the new line: 1 here, and 2
    // for the line added below.
    EXPECT_EQ(editor.store.line_marks(2).origin, 1);

    // A line end alone stores one empty line and not nothing.
    const std::string added = "\r\n";
    EXPECT_EQ(build_lines(editor, std::span(reinterpret_cast<const std::uint8_t*>(added.data()), 2), 2,
                          LoadForm::inserting),
              BuildStop::complete);
    EXPECT_EQ(loader.lines(), (Lines{"first", "        copied", ""}));
    EXPECT_EQ(editor.store.line_marks(3).origin, 2);
}

}  // namespace
}  // namespace talvek::test
