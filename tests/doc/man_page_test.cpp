// The manual page stays in step with the program: every key of the scan-code table and every
// command word is described in it, and it uses only the man macros it is written with, so that
// it renders without groff being needed to check it here.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_table.hpp"
#include "editing/key_tables.hpp"

namespace talvek {
namespace {

// The page lives in doc/ at the top of the tree, two folders above this file.
std::filesystem::path man_page_path() {
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "doc" / "talvek.1";
}

std::vector<std::string> man_page_lines() {
    std::ifstream in(man_page_path());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool is_macro_line(const std::string& line) { return !line.empty() && line[0] == '.'; }

std::string_view macro_name(std::string_view line) {
    line.remove_prefix(1);
    return line.substr(0, line.find(' '));
}

// The words a macro line sets in type, with roff's quotes, escapes and list commas taken out:
// `.BR Ctrl+PgUp ", " Ctrl+PgDn` gives Ctrl+PgUp and Ctrl+PgDn.
std::vector<std::string> words_of(std::string_view line) {
    std::string text(line.substr(line.find(' ') == std::string_view::npos ? line.size() : line.find(' ')));
    for (const std::string_view escape : {"\\fR", "\\fP", "\\fB", "\\fI", "\\&", "\\-"}) {
        for (std::size_t at; (at = text.find(escape)) != std::string::npos;) {
            text.replace(at, escape.size(), escape == "\\-" ? "-" : " ");
        }
    }
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '"' || c == ',' || c == '|'; }, ' ');
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The words of the macro lines in one section (from `.SH name` to the next `.SH`).
std::set<std::string> words_in_section(const std::vector<std::string>& lines, std::string_view section) {
    std::set<std::string> words;
    bool inside = false;
    for (const std::string& line : lines) {
        if (line.starts_with(".SH ")) inside = std::string_view(line).substr(4) == section;
        if (!inside || !is_macro_line(line)) continue;
        for (std::string& word : words_of(line)) words.insert(std::move(word));
    }
    return words;
}

struct NamedKey {
    std::uint8_t scan;
    std::string_view name;  // as the manual page names the key
};

// A name for every scan code of the key map, as the manual page writes it.
constexpr std::array<NamedKey, 38> key_names{{
    {0x0F, "Shift+Tab"}, {0x3B, "F1"},        {0x3C, "F2"},        {0x3D, "F3"},         {0x3E, "F4"},
    {0x3F, "F5"},        {0x40, "F6"},        {0x41, "F7"},        {0x42, "F8"},         {0x43, "F9"},
    {0x44, "F10"},       {0x47, "Home"},      {0x48, "Up"},        {0x49, "PgUp"},       {0x4B, "Left"},
    {0x4D, "Right"},     {0x4F, "End"},       {0x50, "Down"},      {0x51, "PgDn"},       {0x52, "Ins"},
    {0x53, "Del"},       {0x54, "Shift+F1"},  {0x55, "Shift+F2"},  {0x56, "Shift+F3"},   {0x57, "Shift+F4"},
    {0x58, "Shift+F5"},  {0x59, "Shift+F6"},  {0x5A, "Shift+F7"},  {0x5B, "Shift+F8"},   {0x5C, "Shift+F9"},
    {0x5D, "Shift+F10"}, {0x5E, "Ctrl+F1"},   {0x73, "Ctrl+Left"}, {0x74, "Ctrl+Right"}, {0x75, "Ctrl+End"},
    {0x76, "Ctrl+PgDn"}, {0x77, "Ctrl+Home"}, {0x84, "Ctrl+PgUp"},
}};

TEST(ManPage, IsThere) {
    const auto lines = man_page_lines();
    ASSERT_FALSE(lines.empty()) << man_page_path();
    EXPECT_TRUE(lines.front().starts_with(".\\\""));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with(".TH TALVEK 1 "); }));
}

TEST(ManPage, NamesEveryAssignedKeyOfTheKeyMap) {
    for (unsigned scan = 0; scan < 256; ++scan) {
        const bool assigned = editing::scan_code_table[scan] != 0;
        const bool named = std::any_of(key_names.begin(), key_names.end(), [&](const NamedKey& k) { return k.scan == scan; });
        EXPECT_EQ(assigned, named) << "scan code " << scan << ": the key map and the names here differ";
    }
    const auto keys = words_in_section(man_page_lines(), "KEYS");
    for (const NamedKey& key : key_names) EXPECT_TRUE(keys.contains(std::string(key.name))) << key.name;
    for (const std::string_view key : {"Tab", "Backspace", "Enter", "Esc", "Alt+1", "Alt+0"}) {
        EXPECT_TRUE(keys.contains(std::string(key))) << key;
    }
}

TEST(ManPage, DescribesEveryCommandWord) {
    const auto commands = words_in_section(man_page_lines(), "COMMANDS");
    for (const CommandEntry& entry : command_table) {
        EXPECT_TRUE(commands.contains(std::string(entry.word))) << entry.word;
    }
    for (const TargetWord& target : target_words) EXPECT_TRUE(commands.contains(std::string(target.word)));
    for (const ChangeAllWord& word : change_all_words) EXPECT_TRUE(commands.contains(std::string(word.word)));
}

TEST(ManPage, UsesOnlyTheManMacrosItIsWrittenWith) {
    const std::set<std::string_view> known{"\\\"", "TH", "SH", "SS", "TP", "PP", "RS", "RE", "nf", "fi",
                                           "B",   "I",  "BI", "BR", "IR", "RB", "RI"};
    const auto lines = man_page_lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // A line starting with ' is a control line too; text must not begin with one.
        EXPECT_FALSE(line.starts_with("'")) << "line " << i + 1;
        if (!is_macro_line(line)) continue;
        EXPECT_TRUE(known.contains(macro_name(line))) << "line " << i + 1 << ": " << line;
    }
}

TEST(ManPage, SectionsOfAManualPage) {
    std::vector<std::string> sections;
    for (const std::string& line : man_page_lines()) {
        if (line.starts_with(".SH ")) sections.push_back(line.substr(4));
    }
    const std::vector<std::string> expected{"NAME",     "SYNOPSIS", "DESCRIPTION", "OPTIONS",     "THE SCREEN", "COMMANDS",
                                            "KEYS",     "FILES",    "ENVIRONMENT", "EXIT STATUS", "NOTES",      "SEE ALSO"};
    EXPECT_EQ(sections, expected);
}

TEST(ManPage, DescribesEveryOptionAndTheStatusOfARefusedOne) {
    const auto lines = man_page_lines();
    const auto options = words_in_section(lines, "OPTIONS");
    for (const std::string_view option : {"--help", "--version", "--"}) {
        EXPECT_TRUE(options.contains(std::string(option))) << option;
    }
    EXPECT_TRUE(words_in_section(lines, "EXIT STATUS").contains("2"));
    EXPECT_TRUE(words_in_section(lines, "SYNOPSIS").contains("--help"));
}

TEST(ManPage, NamesTheEnvironmentTheProgramReads) {
    const auto environment = words_in_section(man_page_lines(), "ENVIRONMENT");
    for (const std::string_view name : {"TALVEK_LPT1", "TALVEK_LPT2", "TALVEK_LPT3", "XDG_CONFIG_HOME", "HOME", "TERM"}) {
        EXPECT_TRUE(environment.contains(std::string(name))) << name;
    }
}

}  // namespace
}  // namespace talvek
