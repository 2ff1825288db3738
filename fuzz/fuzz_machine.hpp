#pragma once
// A single-threaded PC for the fuzz targets: the keyboard plays a fixed list of key words and
// ends the program (or the input) when it runs out, files live in a temporary directory of their own, the
// settings file in memory; printer, speaker and clock answer at once.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "host/host_files.hpp"
#include "platform/key_buffer.hpp"
#include "platform/machine.hpp"

namespace talvek::fuzz {

// Plays `keys` in order, each one typed when the keyboard buffer has run dry; once they are used
// up, the next read ends the program (or the input, as a hang-up), so every run finishes however
// the keys left the editor.
class ScriptKeyboard final : public platform::Keyboard {
public:
    explicit ScriptKeyboard(platform::Dos& dos) : dos_(dos) {}
    void play(std::vector<platform::KeyWord> keys) {
        keys_.assign(keys.begin(), keys.end());
        buffer_ = {};
    }
    std::optional<platform::KeyWord> key_status(platform::KeyService service) override {
        while (!buffer_.has_input(service) && type_next()) {}
        return buffer_.key_status(service);
    }
    platform::KeyWord read_key(platform::KeyService service) override {
        for (;;) {
            if (const auto key = buffer_.take_key(service)) return *key;
            if (type_next()) continue;
            // Out of keys: the program ends, or the input as at a hang-up (the buffer's next
            // read throws InputEnded).
            if (!end_as_hang_up) dos_.terminate(0);
            buffer_.end_input();
        }
    }
    // A key stored now (the start-up probe) lies in an otherwise empty buffer and comes before
    // the script's. A standard keyboard BIOS has no such service.
    bool store_keystroke(platform::KeyWord key) override {
        return !standard_only && buffer_.store_keystroke(key);
    }
    bool standard_only = false;
    // The keys running out end the input, as a hang-up does, instead of the program.
    bool end_as_hang_up = false;
    void set_typematic(std::uint8_t, std::uint8_t) override {}
    void restore_typematic() override {}

private:
    // The next key of the script goes into the buffer; false when none is left.
    bool type_next() {
        if (keys_.empty()) return false;
        const platform::KeyWord key = keys_.front();
        keys_.pop_front();
        if (trace_) std::fprintf(stderr, "key %04X (%zu left)\n", key, keys_.size());
        buffer_.feed(key);
        return true;
    }

    platform::Dos& dos_;
    std::deque<platform::KeyWord> keys_;
    platform::KeyBuffer buffer_;
    // TALVEK_FUZZ_TRACE set: every key read is printed, to see where a run stopped or hung.
    bool trace_ = std::getenv("TALVEK_FUZZ_TRACE") != nullptr;
};

class MemorySettings final : public platform::SettingsStorage {
public:
    platform::Result<std::vector<std::uint8_t>> read(std::size_t limit) override {
        if (!image) return platform::DosError::file_not_found;
        return std::vector<std::uint8_t>(image->begin(), image->begin() + static_cast<std::ptrdiff_t>(
                                                                              std::min(limit, image->size())));
    }
    platform::DosError remove() override {
        image.reset();
        return platform::DosError::none;
    }
    platform::DosError write(std::span<const std::uint8_t> bytes) override {
        image.emplace(bytes.begin(), bytes.end());
        return platform::DosError::none;
    }
    std::optional<std::vector<std::uint8_t>> image;
};

class FixedClock final : public platform::Clock {
public:
    platform::DateTime now() override { return {2026, 12, 22, 2, 9, 30, 0, 0}; }
};

class ReadyPrinter final : public platform::Printer {
public:
    static constexpr std::uint8_t ready = platform::printer_status::selected | platform::printer_status::not_busy;
    std::uint8_t initialise(int) override { return ready; }
    std::uint8_t print(int, std::uint8_t) override { return ready; }
    std::uint8_t status(int) override { return ready; }
    void end_job(int) override {}
};

class SilentSpeaker final : public platform::Speaker {
public:
    void alarm(std::uint16_t, std::uint16_t) override {}
};

class FuzzDos final : public platform::Dos {
public:
    void print_text(std::string_view) override {}
    std::string command_tail() override { return tail; }
    std::string tail;
};

inline std::filesystem::path make_temp_dir() {
    std::random_device random;
    for (;;) {
        auto path = std::filesystem::temp_directory_path() /
                    ("talvek-fuzz-" + std::to_string(random()) + std::to_string(random()));
        std::error_code error;
        if (std::filesystem::create_directory(path, error)) return path;
    }
}

// The start-up directory of a fuzzing process, removed when the process ends normally.
class TempDir {
public:
    TempDir() : path_(make_temp_dir()) {}
    ~TempDir() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline const std::filesystem::path& process_dir() {
    static const TempDir dir;
    return dir.path();
}

// The machine's parts; cheap enough to build afresh for every run, over the process's directory.
struct FuzzMachine {
    explicit FuzzMachine(platform::Paragraphs memory_size = 73264)
        : dir(process_dir()),
          video(3, 8),
          keyboard(dos),
          stretch(std::size_t{memory_size} * platform::paragraph_bytes * 3 / 2, 0),
          memory(0x0800, memory_size + 0x11 + 20, stretch),
          files(dir) {}
    FuzzMachine(const FuzzMachine&) = delete;
    FuzzMachine& operator=(const FuzzMachine&) = delete;

    // Empties the start-up directory and the settings file.
    void reset() {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
            std::filesystem::remove_all(entry.path(), error);
        }
        settings.image.reset();
    }

    std::filesystem::path dir;
    FuzzDos dos;
    platform::Video video;
    ScriptKeyboard keyboard;
    // As in the program, the blocks and the file's bytes share one stretch (here half again the
    // size of the pool, so that blocks and bytes also meet the end of it).
    std::vector<std::uint8_t> stretch;
    platform::Memory memory;
    host::HostFileSystem files;
    MemorySettings settings;
    FixedClock clock;
    ReadyPrinter printer;
    SilentSpeaker speaker;
    platform::Machine machine{video, keyboard, memory, files, settings, clock, printer, speaker, dos};
};

}  // namespace talvek::fuzz
