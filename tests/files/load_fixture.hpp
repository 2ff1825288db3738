#pragma once
// A loader test bench: an editor on a headless machine whose files are held in memory, under
// DOS paths, with the faults a disk can show on demand.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "editor/editor.hpp"
#include "files/load.hpp"
#include "platform/files.hpp"
#include "support/headless.hpp"

namespace talvek::test {

class MemoryFiles final : public platform::FileSystem {
public:
    std::map<std::string, std::string> files;   // full DOS path -> bytes
    std::set<std::string> directories{"C:\\"};  // full DOS paths ending in "\"
    std::string current = "";                   // current directory of drive C:
    std::map<std::string, platform::DosError> open_errors;
    bool fail_size = false;
    bool fail_rewind = false;
    std::optional<int> fail_read_number;  // this read (0-based) fails
    int reads = 0;
    int open_count = 0;  // files open now

    void add(const std::string& path, std::string bytes) {
        files[path] = std::move(bytes);
        for (std::size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 1)) {
            directories.insert(path.substr(0, at + 1));
        }
    }

    std::uint8_t current_drive() override { return 2; }
    platform::Result<std::string> current_directory(std::uint8_t) override { return current; }
    platform::Result<platform::FoundFile> find_first(std::string_view, std::uint8_t) override {
        return platform::DosError::no_more_files;
    }
    platform::Result<platform::FoundFile> find_next() override { return platform::DosError::no_more_files; }

    platform::Result<platform::FileHandle> open(std::string_view path, platform::OpenMode) override {
        const std::string name(path);
        if (auto error = open_errors.find(name); error != open_errors.end()) return error->second;
        auto file = files.find(name);
        if (file == files.end()) {
            const bool directory_exists = directories.count(name.substr(0, name.rfind('\\') + 1)) > 0;
            return directory_exists ? platform::DosError::file_not_found : platform::DosError::path_not_found;
        }
        handles_.push_back({&file->second, 0});
        ++open_count;
        return static_cast<platform::FileHandle>(handles_.size() + 4);
    }
    platform::Result<platform::FileHandle> create(std::string_view, std::uint8_t) override {
        return platform::DosError::access_denied;
    }
    platform::Result<std::uint16_t> read(platform::FileHandle handle, std::span<std::uint8_t> buffer) override {
        if (fail_read_number && reads == *fail_read_number) return platform::DosError::read_fault;
        ++reads;
        Open& open = handles_.at(handle - 5u);
        const std::size_t count = std::min(buffer.size(), open.bytes->size() - std::min(open.bytes->size(), open.at));
        std::copy_n(open.bytes->begin() + static_cast<std::ptrdiff_t>(open.at), count, buffer.begin());
        open.at += count;
        return static_cast<std::uint16_t>(count);
    }
    platform::Result<std::uint16_t> write(platform::FileHandle, std::span<const std::uint8_t>) override {
        return platform::DosError::access_denied;
    }
    platform::Result<std::uint32_t> seek(platform::FileHandle handle, std::int32_t offset,
                                         platform::SeekFrom from) override {
        Open& open = handles_.at(handle - 5u);
        if (from == platform::SeekFrom::end) {
            if (fail_size) return platform::DosError::invalid_function;
            open.at = open.bytes->size() + static_cast<std::size_t>(offset);
        } else if (from == platform::SeekFrom::start) {
            if (fail_rewind && open.at != 0) return platform::DosError::invalid_function;
            open.at = static_cast<std::size_t>(offset);
        } else {
            open.at += static_cast<std::size_t>(offset);
        }
        return static_cast<std::uint32_t>(open.at);
    }
    platform::DosError close(platform::FileHandle) override {
        --open_count;
        return platform::DosError::none;
    }
    platform::DosError remove(std::string_view) override { return platform::DosError::access_denied; }
    platform::DosError rename(std::string_view, std::string_view) override { return platform::DosError::access_denied; }
    platform::Result<platform::FileHandle> create_replacement(std::string_view) override {
        return platform::DosError::access_denied;
    }
    platform::DosError commit_replacement(platform::FileHandle, std::string_view) override {
        return platform::DosError::access_denied;
    }
    void abandon_replacement(platform::FileHandle) override {}

private:
    struct Open {
        std::string* bytes;
        std::size_t at;
    };
    std::vector<Open> handles_;
};

// An editor ready to load, as start-up leaves it: memory set up, no file open.
class Loader {
    // Declared first: the editor's store gives its memory back to this machine when destroyed.
    HeadlessMachine machine_;

public:
    explicit Loader(platform::Paragraphs memory = MachineOptions{}.memory) : machine_(options(memory)) {
        machine_.use_files(files);
        auto& pool = machine_.memory();
        pool.resize_program(pool.program_image() + 0x11);
        editor = std::make_unique<Editor>(machine_.machine());
        editor->store.set_memory_available(memory);
    }

    // Loads `name` as typed, in the opening form unless told otherwise.
    bool load(std::string_view name, LoadForm form = LoadForm::opening) {
        if (form == LoadForm::opening) {
            editor->flags.clear_all();
            editor->file.max_line_length = 1024;
        }
        set_name_to_load(*editor, name);
        return load_file(*editor, form);
    }
    // Writes a file and opens it.
    bool open(std::string bytes, std::string_view name = "f.txt") {
        files.add("C:\\" + to_upper(name), std::move(bytes));
        return load(name);
    }

    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::array<std::uint8_t, 1024> buffer{};
        for (std::uint16_t n = 1; n <= editor->store.total_lines(); ++n) {
            const int count = editor->store.fetch_line(n, buffer);
            out.emplace_back(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(count));
        }
        return out;
    }
    std::optional<Message> pending() const { return editor->file.pending_message; }
    bool raw_view() const { return editor->store.raw_view(); }
    platform::Memory& memory() { return machine_.memory(); }
    HeadlessMachine& machine() { return machine_; }

    MemoryFiles files;
    std::unique_ptr<Editor> editor;

private:
    static MachineOptions options(platform::Paragraphs memory) {
        MachineOptions o;
        o.memory = memory;
        return o;
    }
    static std::string to_upper(std::string_view name) {
        std::string out(name);
        for (char& c : out) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        return out;
    }
};

}  // namespace talvek::test
