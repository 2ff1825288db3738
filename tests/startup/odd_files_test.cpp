// Odd files met at start-up, as a user meets them: a FIFO, a socket, a link to a device and a
// loop of links are refused with the open-refused message and left alone; a dangling link
// starts a new file whose save creates the link's target.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "console/messages.hpp"
#include "editor/editor.hpp"
#include "support/headless.hpp"

namespace talvek {
namespace {

namespace fs = std::filesystem;
namespace key = test::key;

std::string message_text(Message message) {
    test::HeadlessMachine other;
    Editor shown{other.machine()};
    show_message(shown, message);
    return other.text(24, 20, 40);
}

TEST(OddFiles, AreRefusedAtStartUpWithTheOpenRefusedMessageAndNeverTouched) {
    const std::vector<std::string> kinds = {"fifo", "socket", "device", "loop"};
    ::alarm(30);  // an open that waits on the FIFO ends the test here
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind);
        test::HeadlessMachine m;
        const fs::path path = m.dir() / "odd";
        if (kind == "fifo") {
            ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
        }
        if (kind == "device") fs::create_symlink("/dev/null", path);
        if (kind == "loop") {
            fs::create_symlink("odd2", path);
            fs::create_symlink("odd", m.dir() / "odd2");
        }
        if (kind == "socket") {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            ASSERT_LT(path.string().size(), sizeof address.sun_path);
            path.string().copy(address.sun_path, path.string().size());
            ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            ::close(fd);
        }
        struct stat before {};
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);
        m.start("odd");
        EXPECT_EQ(m.text(24, 20, 40), message_text(Message::open_refused));
        EXPECT_EQ(m.text(0, 0, 80).find("FILE NAME"), std::string::npos) << "the prompt, not a new file";
        // Tried again at the prompt (the name is still in the field): refused again.
        m.press(key::enter);
        EXPECT_EQ(m.text(24, 20, 40), message_text(Message::open_refused));
        struct stat after {};
        ASSERT_EQ(::lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
    }
    ::alarm(0);
}

TEST(OddFiles, ADanglingLinkStartsANewFileAndF8CreatesItsTarget) {
    test::HeadlessMachine m;
    fs::create_directory(m.dir() / "real");
    fs::create_symlink("real/made.txt", m.dir() / "link.txt");
    m.start("link.txt");
    EXPECT_NE(m.text(24, 0, 80).find("STARTING NEW FILE"), std::string::npos);
    m.write_file("other.txt", "new\r\n");
    m.type("i other.txt");
    m.press(key::enter);
    m.press(key::f8);
    EXPECT_TRUE(fs::is_symlink(m.dir() / "link.txt"));
    EXPECT_EQ(m.file("real/made.txt").substr(0, 3), "new");
}

}  // namespace
}  // namespace talvek
