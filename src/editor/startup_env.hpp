#pragma once
// What start-up finds out about the machine, set once and read by the console services.
#include <cstdint>
#include <string>

#include "platform/keyboard.hpp"
#include "platform/memory.hpp"
#include "platform/video.hpp"

namespace talvek {

struct StartupEnv {
    bool monochrome = false;     // video mode 7 (the B000h segment)
    bool vga_present = false;    // display combination code 8
    platform::KeyService key_service = platform::KeyService::standard;
    platform::CursorShape startup_cursor_shape{};
    std::string settings_file_name = "C:\\talvek.dat";
    platform::Paragraphs memory_available = 0;
};

}  // namespace talvek
