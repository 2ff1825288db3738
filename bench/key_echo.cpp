// The least a full-screen program can cost per key in the peer comparison: it reads each key and
// answers it with one frame of 80 bytes, and does nothing else (one read that waits, one write a
// key). What it costs is the terminal's and the scheduler's share of every key, which no editor
// can go below; compare.py measures it beside talvek and vim.
//     key_echo FILE   (the file is not read; the name is for the same command line as an editor)
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string_view>

int main() {
    termios modes{};
    if (::tcgetattr(0, &modes) == 0) {
        ::cfmakeraw(&modes);
        ::tcsetattr(0, TCSANOW, &modes);
    }
    // Application cursor keys, as talvek asks for them, and the line count compare.py waits for.
    constexpr std::string_view first_frame = "\x1b[?1h\x1b[H\x1b[2J60000 lines";
    if (::write(1, first_frame.data(), first_frame.size()) < 0) return 1;
    std::array<char, 80> frame;
    frame.fill('x');
    std::array<char, 4096> keys;
    for (;;) {
        const auto n = ::read(0, keys.data(), keys.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;
        if (::write(1, frame.data(), frame.size()) < 0) return 1;
    }
}
