// Test tool for the end-to-end runs: the terminal front end showing each decoded key word as
// "KEY 3B00" on its own row, until Ctrl+X. Not part of the editor.
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <deque>
#include <string>

#include "platform/video.hpp"
#include "terminal/terminal.hpp"
#include "terminal/terminal_keyboard.hpp"

namespace {

using talvek::platform::Video;

// Runs over the full screen width, not just the text, so blanks overwrite what a longer earlier
// text left in the row. Text beyond the last column is cut off.
void write_row(Video& video, int row, const std::string& text) {
    for (int column = 0; column < talvek::platform::screen_columns; ++column) {
        const auto c = column < static_cast<int>(text.size()) ? static_cast<std::uint8_t>(text[static_cast<std::size_t>(column)]) : std::uint8_t{' '};
        video.put(row, column, c, 0x07);
    }
}

}  // namespace

// Starts the terminal before the keyboard that reads from it, then loops on decoded keys until the
// word 2D18h arrives, which is Ctrl+X here and is not shown itself.
int main() {
    std::setlocale(LC_ALL, "");
    try {
        talvek::terminal::Terminal terminal(STDIN_FILENO, STDOUT_FILENO);
        Video video(3, 8);
        terminal.show(video);
        talvek::terminal::TerminalKeyboard keyboard(terminal);
        std::deque<std::string> shown;
        write_row(video, 0, "READY: keys show below, Ctrl+X ends");
        for (;;) {
            const auto key = keyboard.read_key(talvek::platform::KeyService::enhanced);
            if (key == 0x2D18) break;
            char text[16];
            std::snprintf(text, sizeof text, "KEY %04X", key);
            shown.push_back(text);
            // At most 23 words are kept, so they fill rows 1 to 23 and the cursor row below them
            // never passes 24. Once the oldest is dropped the others move up one, which is why all
            // rows are written again.
            if (shown.size() > 23) shown.pop_front();
            for (std::size_t i = 0; i < shown.size(); ++i) write_row(video, static_cast<int>(i) + 1, shown[i]);
            video.set_cursor({static_cast<int>(shown.size()) + 1, 0});
        }
    } catch (const talvek::terminal::TerminalUnavailable& error) {
        std::fprintf(stderr, "talvek_keys: %s\n", error.what());
        return 1;
    }
    return 0;
}
