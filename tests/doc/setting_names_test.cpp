// Each setting has one name: the label of its row on the settings screen (up to a comma) is
// what the help page on settings and the manual page call it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/headless.hpp"

namespace talvek {
namespace {

namespace key = test::key;

// Lower case, one blank between words, roff's font changes and quotes gone.
std::string normalised(std::string text) {
    for (const std::string escape : {"\\fR", "\\fI", "\\fB", "\\fP", "\""}) {
        for (std::size_t at; (at = text.find(escape)) != std::string::npos;) text.replace(at, escape.size(), " ");
    }
    std::string out;
    for (const char c : text) {
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (std::isspace(static_cast<unsigned char>(c)) || c == '.' || c == ',') {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += lower;
        }
    }
    return out;
}

std::string man_page_text() {
    const auto path = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "doc" / "talvek.1";
    std::ifstream in(path);
    std::string text, line;
    while (std::getline(in, line)) {
        // A macro line's words count as text: ".I make backup" reads "make backup".
        if (!line.empty() && line[0] == '.') line = line.find(' ') == std::string::npos ? "" : line.substr(line.find(' '));
        text += line + "\n";
    }
    return normalised(text);
}

TEST(SettingNames, TheSettingsScreenTheHelpAndTheManualPageUseTheSameNames) {
    test::HeadlessMachine m;
    m.write_file("notes.txt", "x\r\n");
    m.start("notes.txt");
    m.press(key::shift_f3);
    m.type("1");
    m.type("NAMES");
    m.press(key::enter);
    m.type("3");
    std::vector<std::string> names;
    for (int row = 3; row <= 21; ++row) {
        std::string label = m.text(row, 5, 31);
        label = label.substr(0, label.find(','));
        names.push_back(normalised(label));
    }
    m.press(key::esc);
    m.press(key::esc);
    m.press(key::f1);
    m.press(key::shift_f7);
    const std::string help = normalised(m.screen());
    const std::string manual = man_page_text();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(name.empty());
        EXPECT_NE(help.find(name), std::string::npos) << "help page";
        EXPECT_NE(manual.find(name), std::string::npos) << "manual page";
    }
}

}  // namespace
}  // namespace talvek
