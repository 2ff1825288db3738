#pragma once
// The emulated PC as the editor sees it: every service it may use, and nothing of the host.
// platform/ is the bottom layer and knows no editor; host/ gives these services on Linux.
#include <string>
#include <string_view>

#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "platform/keyboard.hpp"
#include "platform/memory.hpp"
#include "platform/printer.hpp"
#include "platform/settings_storage.hpp"
#include "platform/speaker.hpp"
#include "platform/video.hpp"

namespace talvek::platform {

// Thrown by `terminate` to unwind the editor to whoever runs it; carries the exit code.
struct ProgramEnd {
    int exit_code = 0;
};

// Services of DOS that are not files or memory.
class Dos {
public:
    virtual ~Dos() = default;
    // Service 09h: a "$"-ended text on the console, outside the text screen.
    virtual void print_text(std::string_view text) = 0;
    // The command tail as DOS hands it over: a length byte's worth of text, normally starting
    // with a blank ("" when the program was started without argument).
    virtual std::string command_tail() = 0;
    // Service 4Ch.
    [[noreturn]] virtual void terminate(int exit_code) { throw ProgramEnd{exit_code}; }
};

struct Machine {
    Video& video;
    Keyboard& keyboard;
    Memory& memory;
    FileSystem& files;
    SettingsStorage& settings_file;
    Clock& clock;
    Printer& printer;
    Speaker& speaker;
    Dos& dos;
};

}  // namespace talvek::platform
