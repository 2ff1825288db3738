#pragma once
// A quiet machine for benchmarks: real video memory and DOS memory, no keys, no sound, and either
// the host's file service on a temporary directory or files held in memory.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/host_files.hpp"
#include "platform/machine.hpp"
#include "support/memory_files.hpp"

namespace talvek::bench {

class NoKeyboard final : public platform::Keyboard {
public:
    std::optional<platform::KeyWord> key_status(platform::KeyService) override { return std::nullopt; }
    platform::KeyWord read_key(platform::KeyService) override { return 0x011B; }
    bool store_keystroke(platform::KeyWord) override { return false; }
    void set_typematic(std::uint8_t, std::uint8_t) override {}
    void restore_typematic() override {}
};

class NoSettingsFile final : public platform::SettingsStorage {
public:
    platform::Result<std::vector<std::uint8_t>> read(std::size_t) override { return platform::DosError::file_not_found; }
    platform::DosError remove() override { return platform::DosError::none; }
    platform::DosError write(std::span<const std::uint8_t>) override { return platform::DosError::none; }
};

class StillClock final : public platform::Clock {
public:
    platform::DateTime now() override { return {}; }
};

class NoPrinter final : public platform::Printer {
public:
    std::uint8_t initialise(int) override { return platform::printer_status::time_out; }
    std::uint8_t print(int, std::uint8_t) override { return platform::printer_status::time_out; }
    std::uint8_t status(int) override { return platform::printer_status::time_out; }
    void end_job(int) override {}
};

class SilentSpeaker final : public platform::Speaker {
public:
    void alarm(std::uint16_t, std::uint16_t) override {}
};

class QuietDos final : public platform::Dos {
public:
    void print_text(std::string_view) override {}
    std::string command_tail() override { return {}; }
};

// Files held in memory under their full DOS paths, as the loader's tests use them.
using test::MemoryFiles;

inline std::filesystem::path make_bench_dir() {
    std::random_device random;
    auto path = std::filesystem::temp_directory_path() / ("talvek-bench-" + std::to_string(random()));
    std::filesystem::create_directories(path);
    return path;
}

// The parts of one machine. `memory` is what the line store may use, in paragraphs.
struct BenchMachine {
    explicit BenchMachine(platform::FileSystem& files_, platform::Paragraphs memory_ = 73264)
        : memory(0x0800, memory_ + 0x11 + 20), files(files_) {
        memory.resize_program(memory.program_image() + 0x11);
    }
    platform::Video video{3, 8};
    NoKeyboard keyboard;
    platform::Memory memory;
    platform::FileSystem& files;
    NoSettingsFile settings;
    StillClock clock;
    NoPrinter printer;
    SilentSpeaker speaker;
    QuietDos dos;
    platform::Machine machine{video, keyboard, memory, files, settings, clock, printer, speaker, dos};
};

}  // namespace talvek::bench
