#pragma once
// A loader test bench: an editor on a headless machine whose files are held in memory, under
// DOS paths.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor.hpp"
#include "files/load.hpp"
#include "platform/files.hpp"
#include "support/headless.hpp"
#include "support/memory_files.hpp"

namespace talvek::test {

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
            editor->file.max_line_length = longest_text_line;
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
