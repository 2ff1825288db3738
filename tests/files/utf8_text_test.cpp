// UTF-8 text: which files are read as their code page 437 characters, and how they look,
// edit, find and save; the byte order mark; the form of new files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/text_encoding.hpp"
#include "settings/settings_record.hpp"
#include "support/headless.hpp"

namespace talvek {
namespace {

namespace key = test::key;

// Checks decode_text and utf8_of on bare bytes first, then opens, edits and saves files through a
// headless machine and compares both the screen and the bytes on disk. Text that converts as a
// whole to code page 437 characters is edited one byte per character and turned back into UTF-8 on
// saving; one sequence that does not convert makes the whole file plain bytes. The later tests
// cover new files, inserted files, and long files where the deciding bytes come far down.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// characters and prefix are compared for UTF-8 rows only, so the other rows leave them at their
// defaults. A hex escape in a literal runs on over hex digits, so the character after one must not
// be a digit or a letter from a to f.
struct DecodeCase {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
    std::string characters = {};  // the code page 437 text, for UTF-8
    std::size_t prefix = 0;
};

TEST(DecodeText, TheRulesAsATable) {
    // The two overlong rows both spell 2Fh in more bytes than it needs, and the surrogate row
    // spells D800h. The euro sign is well-formed UTF-8 but has no code page 437 character to
    // become, so it too leaves the text as bytes. A byte order mark alone makes plain ASCII count
    // as UTF-8, and its three bytes are reported in prefix, not in characters.
    const DecodeCase cases[] = {
        {"ascii", "plain text\r\n", TextEncoding::ascii},
        {"accents", "caf\xc3\xa9 \xc3\xbc", TextEncoding::utf8, "caf\x82 \x81"},
        {"box drawing", "\xe2\x94\x80\xe2\x94\x8c\xe2\x95\x90", TextEncoding::utf8, "\xc4\xda\xcd"},
        {"no-break space and the highest glyph", "\xc2\xa0\xe2\x96\xa0", TextEncoding::utf8, "\xff\xfe"},
        {"bom and ascii", "\xef\xbb\xbfhi\n", TextEncoding::utf8, "hi\n", 3},
        {"bom and accents", "\xef\xbb\xbf\xc3\xa9", TextEncoding::utf8, "\x82", 3},
        {"a code page 437 byte", "caf\x82", TextEncoding::bytes},
        {"latin-1", "caf\xe9\n", TextEncoding::bytes},
        {"truncated sequence", "ab\xc3", TextEncoding::bytes},
        {"stray continuation", "a\x80z", TextEncoding::bytes},
        {"overlong two bytes", "\xc0\xaf", TextEncoding::bytes},
        {"overlong three bytes", "\xe0\x80\xaf", TextEncoding::bytes},
        {"surrogate", "\xed\xa0\x80", TextEncoding::bytes},
        {"four bytes", "\xf0\x9f\x98\x80", TextEncoding::bytes},
        {"euro sign, no code page 437 form", "5 \xe2\x82\xac", TextEncoding::bytes},
        {"smiley, a glyph of a control code", "\xe2\x98\xba", TextEncoding::bytes},
        {"house, the glyph of 7Fh", "\xe2\x8c\x82", TextEncoding::bytes},
        {"bom then invalid", "\xef\xbb\xbf\xe9", TextEncoding::bytes},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedText decoded = decode_text(bytes_of(c.bytes));
        EXPECT_EQ(decoded.encoding, c.encoding);
        if (c.encoding == TextEncoding::utf8) {
            EXPECT_EQ(std::string(decoded.characters.begin(), decoded.characters.end()), c.characters);
            EXPECT_EQ(decoded.prefix, c.prefix);
        }
    }
}

TEST(DecodeText, EveryCharacterFromEightyUpGoesBackAndForth) {
    for (int code = 0x80; code <= 0xFF; ++code) {
        // Three bytes are enough for this character set: 82h is é, two bytes, and C4h is ─, three
        // bytes. Codes below 80h are left out because they would decode as ascii.
        std::uint8_t utf8[3];
        const std::size_t length = utf8_of(static_cast<std::uint8_t>(code), utf8);
        const DecodedText decoded = decode_text(std::span<const std::uint8_t>(utf8, length));
        ASSERT_EQ(decoded.encoding, TextEncoding::utf8) << code;
        ASSERT_EQ(decoded.characters, std::vector<std::uint8_t>{static_cast<std::uint8_t>(code)});
    }
}

// --- through the editor ---

constexpr platform::KeyWord typed_e_acute = platform::key_word(0, 0x82);  // é as the terminal gives it

class Utf8File : public testing::Test {
protected:
    // Builds a fresh machine at each call, so one test may open several files in turn. It must run
    // before message or saved, which use m.
    void open(const std::string& bytes, test::MachineOptions options = {}) {
        m = std::make_unique<test::HeadlessMachine>(options);
        m->write_file("notes.txt", bytes);
        m->start("notes.txt");
    }
    std::string message() const {
        std::string text = m->text(24, 20, 40);
        // On a blank row the first search finds nothing and erase empties the string; the second
        // then gives npos, which plus one wraps to 0, and the result is an empty string.
        text.erase(0, text.find_first_not_of(' '));
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    std::string saved() {
        m->press(key::esc);
        m->press(key::f8);
        return m->file("notes.txt");
    }
    std::unique_ptr<test::HeadlessMachine> m;
};

TEST_F(Utf8File, ShowsItsCharactersOneCellEach) {
    open("Philippe Th\xc3\xa9veny\ncaf\xc3\xa9 \xe2\x94\x80\xe2\x94\x8c\n");
    // The width counts cells, not bytes: 16 characters and the blank after them. A second cell for
    // é would push that blank out.
    EXPECT_EQ(m->text(2, 7, 17), "Philippe Théveny ");
    EXPECT_EQ(m->text(3, 7, 8), "café ─┌ ");
    EXPECT_EQ(message(), "");
}

TEST_F(Utf8File, TypedAccentsAreSavedAsUtf8AndUnchangedLinesStayAsTheyWere) {
    open("Philippe Th\xc3\xa9veny\ncaf\xc3\xa9\n\xe2\x94\x80 box\n");
    m->type("2");
    m->press(key::enter);
    m->press(key::enter);
    m->press(key::end);
    m->press(typed_e_acute);
    // The line has four characters, so End stands at column 5 and the typed é moves the cursor to
    // 6. Counting UTF-8 bytes would give column 8.
    EXPECT_EQ(m->text(24, 65, 12), "L 2     C 6 ") << "é takes one column";
    EXPECT_EQ(saved(), "Philippe Th\xc3\xa9veny\ncaf\xc3\xa9\xc3\xa9\n\xe2\x94\x80 box\n");
}

TEST_F(Utf8File, FindAndChangeAllCountCharacters) {
    open("Philippe Th\xc3\xa9veny\nnothing\ncaf\xc3\xa9 et th\xc3\xa9\n");
    m->type("ff Th");
    m->press(typed_e_acute);
    m->type("veny");
    m->press(key::enter);
    EXPECT_EQ(m->text(24, 65, 12), "L 1     C 10") << "found after nine characters";
    m->press(key::esc);
    m->type("f ");
    m->press(typed_e_acute);
    m->type(" e all");
    m->press(key::enter);
    // One é in each of Théveny, café and thé. A change that worked on UTF-8 bytes could leave half
    // a character behind; here each is one byte replaced by one.
    EXPECT_EQ(message(), "Substitutions: 3");
    m->press(key::f8);
    EXPECT_EQ(m->file("notes.txt"), "Philippe Theveny\nnothing\ncafe et the\n");
}

TEST_F(Utf8File, TheLongestLineIsCountedInCharacters) {
    std::string accents;
    for (int i = 0; i < 1024; ++i) accents += "\xc3\xa9";
    // The first line has exactly 1,024 characters and the second one more, so only the second is
    // too long to change. Measured in bytes both would be, and the message would say 2.
    open(accents + "\n" + accents + "\xc3\xa9\n");
    EXPECT_EQ(message(), "Lines kept whole, cannot change: 1") << "2,048 bytes are 1,024 characters";
}

TEST_F(Utf8File, AByteOrderMarkIsKeptAndNotShown) {
    open("\xef\xbb\xbfhello\nworld\n");
    EXPECT_EQ(m->text(2, 7, 6), "hello ");
    m->press(key::enter);
    m->type("J");
    EXPECT_EQ(saved(), "\xef\xbb\xbfJello\nworld\n");
}

TEST_F(Utf8File, OtherBytesAreShownAsCodePage437AndSavedAsBytes) {
    open("caf\xe9\nna\x8bve\n");
    EXPECT_EQ(message(), "Kept as bytes, shown in code page 437");
    EXPECT_EQ(m->text(2, 7, 4), "cafΘ");
    m->type("2");
    m->press(key::enter);
    m->press(key::enter);
    m->press(key::end);
    m->press(typed_e_acute);
    // The typed é goes out as the single byte 82h, since a file kept as bytes has no UTF-8 form to
    // return to.
    EXPECT_EQ(saved(), "caf\xe9\nna\x8bve\x82\n");
}

TEST_F(Utf8File, TheSystemInformationNamesTheForm) {
    const struct {
        std::string bytes;
        const char* form;
    } cases[] = {
        {"caf\xc3\xa9\n", "UTF-8, LF"},
        {"caf\x82\r\n", "code page 437, CR LF"},
        {"plain\r", "UTF-8, CR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        open(c.bytes);
        m->press(key::shift_f1);
        // The row is read 20 cells wide and goes on after the form, so only as many bytes as the
        // expected text has are compared.
        EXPECT_EQ(m->text(22, 45, 20).substr(0, std::string(c.form).size()), c.form);
    }
}

// --- new files ---

test::MachineOptions with_dos_new_files() {
    SettingsRecord record;
    record.dos_new_files = 1;
    auto image = empty_settings_image();
    image[0] = 1;  // the current profile
    image[1] = 1;  // one profile
    const auto bytes = encode_settings(record);
    // The record goes into the slot of profile 1, the same number that image[0] names as current.
    std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(profile_slot_offset(1)));
    test::MachineOptions options;
    options.settings_file = std::vector<std::uint8_t>(image.begin(), image.end());
    return options;
}

TEST(NewFiles, AreLinuxTextByDefaultAndDosTextWhenTheSettingsSaySo) {
    for (const bool dos : {false, true}) {
        SCOPED_TRACE(dos ? "DOS form" : "Linux form");
        test::HeadlessMachine m(dos ? with_dos_new_files() : test::MachineOptions{});
        m.start("new.txt");
        EXPECT_NE(m.row(24).find("STARTING NEW FILE"), std::string::npos);
        m.press(key::f6);
        m.type("caf");
        m.press(typed_e_acute);
        m.press(key::enter);
        m.type("two");
        m.press(key::esc);
        m.press(key::f8);
        // The setting decides three things together: é as 82h or as C3h A9h, CR LF or LF, and
        // whether a Ctrl-Z ends the file.
        EXPECT_EQ(m.file("new.txt"), dos ? "caf\x82\r\ntwo\r\n\x1a" : "caf\xc3\xa9\ntwo\n");
    }
}

TEST(NewFiles, AnExistingFileKeepsItsOwnFormWhateverTheSetting) {
    test::HeadlessMachine m(with_dos_new_files());
    m.write_file("notes.txt", "one\ntwo\n");
    m.start("notes.txt");
    m.type("2");
    m.press(key::enter);
    m.press(key::f5);
    m.press(key::f8);
    EXPECT_EQ(m.file("notes.txt"), "one\ntwo\ntwo\n");
}

}  // namespace
}  // namespace talvek

namespace talvek {
namespace {

TEST(InsertedFiles, BringTheirCharactersInTheFormOfTheFileEdited) {
    test::HeadlessMachine m;
    m.write_file("dos.txt", "caf\x82\r\n");            // code page 437 bytes, CR LF
    m.write_file("other.txt", "th\xc3\xa9 \xe2\x94\x80\n");  // UTF-8, LF
    m.start("dos.txt");
    m.type("ia other.txt");
    m.press(test::key::enter);
    m.press(test::key::f8);
    // The inserted é and ─ become 82h and C4h and the LF becomes CR LF. Copied as they were, the
    // bytes C3h A9h would read as ├⌐ in this file.
    EXPECT_EQ(m.file("dos.txt"), "caf\x82\r\nth\x82 \xc4\r\n");
}

}  // namespace
}  // namespace talvek

namespace talvek {
namespace {

// Read as UTF-8 at once, a file whose bytes stop being UTF-8 far down is read again as its bytes.
TEST(LateInvalidUtf8, TheWholeFileIsReadAsItsBytes) {
    test::HeadlessMachine m;
    std::string bytes;
    for (int i = 1; i <= 300; ++i) bytes += "\xc3\xa9 line " + std::to_string(i) + "\n";
    bytes += "latin-1 \xe9\n";
    m.write_file("notes.txt", bytes);
    m.start("notes.txt");
    EXPECT_EQ(m.text(24, 20, 40).find("Kept as bytes, shown in code page 437") != std::string::npos, true) << m.row(24);
    EXPECT_EQ(m.text(2, 7, 10), "├⌐ line 1 ");
    EXPECT_EQ(m.text(0, 62, 18), "TOTAL LINES: 301  ");
    m.type("2");
    m.press(test::key::enter);
    m.press(test::key::f4);
    m.press(test::key::f8);
    EXPECT_TRUE(m.file("notes.txt") == bytes.substr(0, 10) + bytes.substr(20)) << "only line 2 is gone";
}

}  // namespace
}  // namespace talvek

namespace talvek {
namespace {

// The form of a file that fills the line table is decided by all its bytes: characters from 80h
// up past the lines kept make it UTF-8, whatever the form of new files.
TEST(PartlyLoadedUtf8, TheUnreadRestDecidesTheForm) {
    // With DOS as the form of new files, a file taken for plain ASCII could save the typed é as
    // 82h. Getting C3h A9h shows that the é after 60,010 plain lines was taken into account.
    test::HeadlessMachine m(with_dos_new_files());
    std::string bytes;
    for (int i = 0; i < 60010; ++i) bytes += "x\n";
    const std::string rest = "caf\xc3\xa9\n";
    m.write_file("notes.txt", bytes + rest);
    m.start("notes.txt");
    m.type("1");
    m.press(test::key::enter);
    m.press(test::key::enter);
    m.press(test::key::end);
    m.press(typed_e_acute);
    m.press(test::key::esc);
    m.press(test::key::f8);
    const std::string saved = m.file("notes.txt");
    EXPECT_EQ(saved.substr(0, 4), "x\xc3\xa9\n") << m.row(24);
    EXPECT_TRUE(saved.substr(4) == bytes.substr(2) + rest) << "the rest as it was";
}

}  // namespace
}  // namespace talvek
