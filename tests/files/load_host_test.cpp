// Loading real files of the host through its file service: names, directories, permissions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/editor.hpp"
#include "files/load.hpp"
#include "support/headless.hpp"

namespace talvek::test {
namespace {

using Lines = std::vector<std::string>;

class HostLoad : public testing::Test {
protected:
    HostLoad() {
        auto& pool = machine.memory();
        pool.resize_program(pool.program_image() + 0x11);
        editor = std::make_unique<Editor>(machine.machine());
        editor->store.set_memory_available(MachineOptions{}.memory);
    }

    // The store is released first, so a test can load several files in turn without lines of the
    // earlier one remaining.
    bool load(std::string_view name) {
        editor->store.release_store();
        editor->flags.clear_all();
        editor->file.max_line_length = 1024;
        set_name_to_load(*editor, name);
        return load_file(*editor);
    }

    Lines lines() const {
        Lines out;
        // The buffer is as long as the maximum line length set in load, so the longest line fits.
        std::array<std::uint8_t, 1024> buffer{};
        for (std::uint16_t n = 1; n <= editor->store.total_lines(); ++n) {
            const int count = editor->store.fetch_line(n, buffer);
            out.emplace_back(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(count));
        }
        return out;
    }

    // Must stay ahead of editor: members are destroyed in reverse order, and the editor's store
    // gives its memory back to this machine.
    HeadlessMachine machine;
    std::unique_ptr<Editor> editor;
};

// The host name is in small letters, the typed one mixed and the stored path in capitals. The tab
// reads back as eight blanks, and a bare line feed ends a line too.
TEST_F(HostLoad, OpensAFileInASubdirectoryByItsDosName) {
    machine.write_file("sub/notes.txt", "\tfirst\r\nsecond\n");
    ASSERT_TRUE(load("sub\\NOTES.txt"));
    EXPECT_EQ(editor->file.pending_message, std::nullopt);
    EXPECT_EQ(load_path(*editor), "C:\\SUB\\NOTES.TXT");
    EXPECT_EQ(lines(), (Lines{"        first", "second"}));
}

TEST_F(HostLoad, AMissingFileStartsANewTextAndCreatesNothing) {
    ASSERT_TRUE(load("new.txt"));
    EXPECT_EQ(editor->file.pending_message, Message::file_not_found);
    EXPECT_EQ(editor->store.total_lines(), 0);
    // Both spellings are checked, since a host file system may tell them apart.
    EXPECT_FALSE(machine.exists("new.txt"));
    EXPECT_FALSE(machine.exists("NEW.TXT"));
}

TEST_F(HostLoad, AMissingDirectoryIsPathNotFound) {
    EXPECT_FALSE(load("nodir\\new.txt"));
    EXPECT_EQ(editor->file.pending_message, Message::path_not_found);
}

TEST_F(HostLoad, ADirectoryNamedAsAFileIsRefused) {
    std::filesystem::create_directory(machine.dir() / "sub");
    EXPECT_FALSE(load("sub"));
    EXPECT_EQ(editor->file.pending_message, Message::open_refused);
}

TEST_F(HostLoad, AFileWithoutReadPermissionIsRefused) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may read any file";
    machine.write_file("secret.txt", "hidden\r\n");
    // With no permission bits set the host refuses the open, but root passes over such bits, hence
    // the skip above.
    std::filesystem::permissions(machine.dir() / "secret.txt", std::filesystem::perms::none);
    EXPECT_FALSE(load("secret.txt"));
    EXPECT_EQ(editor->file.pending_message, Message::open_refused);
}

TEST_F(HostLoad, ALongHostNameOpensByItsAlias) {
    machine.write_file("CMakeLists.txt", "project(x)\n");
    // CMakeLists has ten letters, more than the eight a DOS base name holds. The alias is asked of
    // the file service, so the test does not depend on how it is formed.
    const std::string dos = machine.files().find_first("C:\\*.*", 0).value().name;
    ASSERT_NE(dos, "CMakeLists.txt");
    ASSERT_TRUE(load(dos));
    EXPECT_EQ(lines(), Lines{"project(x)"});
}

// Through the host's files too, a lone x is a line and a lone Ctrl-Z an empty text. The second
// load must also clear the line left by the first.
TEST_F(HostLoad, TheOneByteMend) {
    machine.write_file("x.txt", "x");
    ASSERT_TRUE(load("x.txt"));
    EXPECT_EQ(lines(), Lines{"x"});
    EXPECT_EQ(editor->file.pending_message, std::nullopt);
    machine.write_file("z.txt", "\x1a");
    ASSERT_TRUE(load("z.txt"));
    EXPECT_EQ(editor->store.total_lines(), 0);
    EXPECT_EQ(editor->file.pending_message, Message::empty_file);
}

}  // namespace
}  // namespace talvek::test
