// The line builder and the loader on arbitrary file bytes.
// - The store's invariants hold after every load, and every line can be fetched.
// - The text form gives exactly the lines of a plain reference reading of the bytes (line ends
//   CR or LF; Ctrl-Z, and the LF of a CR LF, skipped at a line's start; tabs to stops every 8
//   columns; lines cut at the maximum length; trailing blanks dropped); an early stop keeps a
//   prefix of them.
// - The raw form's records, put together again, are the bytes.
// - Saved in either form (plain or blank runs as tabs) and loaded again, the lines come back.
// - The inserting form appends exactly those lines, marked "inserted"; when it fails, rolling
//   back to the snapshot leaves the opened text as it was.
// The first input byte chooses the form, the way of loading, the maximum line length, the
// memory, the inserting form or a file made of the rest repeated to 400 KB; the rest is the file.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "console/messages.hpp"
#include "editor/editor.hpp"
#include "files/line_builder.hpp"
#include "files/load.hpp"
#include "files/text_encoding.hpp"
#include "files/save.hpp"
#include "fuzz_machine.hpp"

namespace {

using talvek::BuildStop;
using talvek::Editor;
using talvek::LoadForm;
using Line = std::vector<std::uint8_t>;
using Lines = std::vector<Line>;

const Lines* shown_lines = nullptr;
const Lines* shown_expected = nullptr;

void print_lines(const char* title, const Lines* lines) {
    if (lines == nullptr) return;
    std::fprintf(stderr, "%s (%zu):\n", title, lines->size());
    for (const auto& line : *lines) {
        std::fprintf(stderr, "  [");
        for (const auto b : line) std::fprintf(stderr, (b >= 0x20 && b < 0x7F) ? "%c" : "\\x%02X", b);
        std::fprintf(stderr, "]\n");
    }
}

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "loader: %s\n", what.c_str());
    print_lines("stored", shown_lines);
    print_lines("expected", shown_expected);
    std::abort();
}

talvek::fuzz::FuzzMachine* prepared_machine() {
    auto* m = new talvek::fuzz::FuzzMachine;
    m->memory.resize_program(m->memory.program_image() + 0x11);
    return m;
}

// The machine of the load, and one of its own for loading the saved text again while the
// first editor still holds its memory.
talvek::fuzz::FuzzMachine& the_machine() {
    static auto* machine = prepared_machine();
    return *machine;
}
talvek::fuzz::FuzzMachine& second_machine() {
    static auto* machine = prepared_machine();
    return *machine;
}

// The lines of the text form, read the plain way.
// Reading stops after `most_lines` lines: the lines a store that ran full kept are a prefix, and
// the repeated files would give hundreds of thousands more.
Lines reference_lines(std::span<const std::uint8_t> bytes, int max_length, bool& control,
                      std::size_t most_lines = std::numeric_limits<std::size_t>::max()) {
    Lines lines;
    Line line;
    long column = 0;
    bool at_start = true;
    bool after_cr = false;  // the last line ended with CR: an LF at the line start belongs to it
    control = false;
    const auto end_line = [&] {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
        line.clear();
        column = 0;
        at_start = true;
    };
    for (const std::uint8_t b : bytes) {
        if (lines.size() >= most_lines) return lines;
        if (at_start) {
            if (b == 0x1A) continue;
            if (b == 0x0A && after_cr) {
                after_cr = false;
                continue;
            }
            at_start = false;
        }
        if (b <= 0x08) {
            control = true;
            return lines;
        }
        if (b == 0x0D || b == 0x0A) {
            after_cr = b == 0x0D;
            end_line();
        } else if (b == '\t') {
            const long stop = column + 8 - column % 8;
            for (long c = column; c < stop && c < max_length; ++c) line.push_back(' ');
            column = stop;
        } else {
            if (column < max_length) line.push_back(b);
            ++column;
        }
    }
    if (!at_start) end_line();
    return lines;
}

Lines stored_lines(const Editor& editor) {
    Lines lines;
    std::array<std::uint8_t, 1024> buffer{};
    for (std::uint16_t n = 1; n <= editor.store.total_lines(); ++n) {
        const int count = editor.store.fetch_line(n, buffer);
        if (count < 0 || count > static_cast<int>(buffer.size())) fail("fetch_line length out of range");
        lines.emplace_back(buffer.begin(), buffer.begin() + count);
    }
    return lines;
}

void check_store(const Editor& editor, const char* when) {
    if (const std::string fault = editor.store.check_invariants(); !fault.empty()) {
        fail(std::string(when) + ": " + fault);
    }
}

// An editor as start-up leaves it before loading.
std::unique_ptr<Editor> fresh_editor(talvek::platform::Paragraphs memory, int max_length, bool raw,
                                     talvek::fuzz::FuzzMachine& machine = the_machine()) {
    auto editor = std::make_unique<Editor>(machine.machine);
    editor->store.set_memory_available(memory);
    editor->flags.clear_all();
    if (raw) editor->store.set_raw_view(true);
    editor->file.max_line_length = max_length;
    return editor;
}

std::vector<std::uint8_t> saved_bytes(const Editor& editor, bool tabs) {
    std::vector<std::uint8_t> out;
    talvek::TextForm form = talvek::dos_text_form;
    form.tabs = tabs;
    for (std::uint16_t n = 1; n <= editor.store.total_lines(); ++n) {
        const std::size_t start = out.size();
        out.resize(start + talvek::longest_saved_line);
        out.resize(start + talvek::form_line(editor.store.read_line(n), form,
                                             talvek::LineBytes(out.data() + start, talvek::longest_saved_line)));
    }
    out.push_back(talvek::ctrl_z);
    return out;
}

void check_round_trip(const Editor& editor, const Lines& lines, int max_length, bool tabs) {
    const auto bytes = saved_bytes(editor, tabs);
    auto again = fresh_editor(73264, max_length, false, second_machine());
    const BuildStop stop = talvek::build_lines(*again, bytes, talvek::origin_loaded, LoadForm::opening);
    check_store(*again, "after loading the saved text");
    if (stop != BuildStop::complete) fail("the saved text did not load completely");
    if (stored_lines(*again) != lines) fail(tabs ? "tab-form save did not round-trip" : "plain save did not round-trip");
}

// Less than a text block and a table block is left out: the first text block then takes all
// memory and no line can be stored (see the disabled regression test of the store).
constexpr std::array<talvek::platform::Paragraphs, 4> memories = {73264, 1538 + 4064, 1538 + 4064 + 300,
                                                                  1538 + 4064 * 3};
// The inserting form appends to the open text and fails at every problem; its caller then rolls
// back to the snapshot, which must leave the text as it was opened.
void check_inserting(const std::vector<std::uint8_t>& bytes, talvek::platform::Paragraphs memory, int max_length) {
    static const std::vector<std::uint8_t> opened = [] {
        std::vector<std::uint8_t> text;
        for (int i = 0; i < 40; ++i) {
            const std::string line = "opened line " + std::to_string(i) + "\t\x82\r\n";
            text.insert(text.end(), line.begin(), line.end());
        }
        return text;
    }();
    auto editor = fresh_editor(memory, max_length, false);
    if (talvek::build_lines(*editor, opened, talvek::origin_loaded, LoadForm::opening) != BuildStop::complete) return;
    const Lines before = stored_lines(*editor);
    editor->store.take_store_snapshot();
    const BuildStop stop = talvek::build_lines(*editor, bytes, talvek::origin_inserted, LoadForm::inserting);
    check_store(*editor, "after the inserting form");
    if (stop != BuildStop::complete) {
        if (editor->store.raw_view()) fail("the inserting form switched to raw view");
        editor->store.roll_back_store();
        check_store(*editor, "after rolling back an insert");
        if (stored_lines(*editor) != before) fail("the roll-back of an insert changed the text");
        return;
    }
    bool control = false;
    Lines expected = before;
    const Lines inserted = reference_lines(bytes, max_length, control);
    if (control) fail("the inserting form took a file with control bytes");
    expected.insert(expected.end(), inserted.begin(), inserted.end());
    if (stored_lines(*editor) != expected) fail("inserted lines differ from the reference reading");
    for (std::uint16_t n = 1; n <= editor->store.total_lines(); ++n) {
        const auto origin = editor->store.line_marks(n).origin;
        if (origin != (n <= before.size() ? talvek::origin_loaded : talvek::origin_inserted)) fail("origin mark");
    }
}

constexpr std::array<int, 4> max_lengths = {1024, 80, 255, 7};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    shown_lines = shown_expected = nullptr;
    if (size == 0) return 0;
    auto& machine = the_machine();
    const std::uint8_t choice = data[0];
    const bool raw = choice & 1;
    const bool through_file = choice & 2;
    const auto memory = memories[(choice >> 2) & 3];
    const int max_length = max_lengths[(choice >> 4) & 3];
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    const bool repeated = (choice & 0xC0) == 0x80 && !bytes.empty();
    if (repeated) {
        // The file repeated to 400 KB: past the line table's 60,001 entries, or past a small memory.
        // Grown by doubling: a copy of a byte at a time, instrumented, would take most of the run.
        const std::size_t part = bytes.size();
        const std::size_t whole = (400'000 + part - 1) / part * part;
        bytes.resize(whole);
        for (std::size_t filled = part; filled < whole; filled *= 2) {
            std::memcpy(bytes.data() + filled, bytes.data(), std::min(filled, whole - filled));
        }
    }

    if ((choice & 0x40) && !raw && !through_file) {
        check_inserting(bytes, memory, max_length);
        return 0;
    }
    auto editor = fresh_editor(memory, max_length, raw && !through_file);
    BuildStop stop = BuildStop::complete;
    bool loaded_raw = raw;
    if (through_file) {
        machine.reset();
        {
            std::ofstream out(machine.dir / "f.txt", std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        talvek::set_name_to_load(*editor, "f.txt");
        const bool ok = talvek::load_file(*editor, LoadForm::opening);
        loaded_raw = editor->store.raw_view();
        if (std::getenv("LOADER_DEBUG"))
            std::fprintf(stderr, "load_file %d path [%.*s] message %d\n", ok, static_cast<int>(talvek::load_path(*editor).size()),
                         talvek::load_path(*editor).data(),
                         editor->file.pending_message ? static_cast<int>(*editor->file.pending_message) : -1);
        // The opening form keeps what fits of a file too big and says so in its message.
        const auto message = editor->file.pending_message;
        const bool partly = message == talvek::Message::opening_memory_limit ||
                            message == talvek::Message::opening_line_limit;
        if (!ok) fail("the opening load of an existing file failed");
        stop = partly ? BuildStop::out_of_memory : BuildStop::complete;
        check_store(*editor, "after load_file");
        if (loaded_raw) stop = BuildStop::out_of_memory;  // compared as a prefix below
    } else {
        editor->store.take_store_snapshot();
        stop = talvek::build_lines(*editor, bytes, talvek::origin_loaded, LoadForm::opening);
        if (stop == BuildStop::control_bytes) {
            // Half-way through the switch to raw view, as load_file sees it: its roll-back comes next.
            if (!editor->store.raw_view()) fail("control bytes did not set raw view");
            editor->store.roll_back_store();
            check_store(*editor, "after the roll-back for raw view");
            if (editor->store.total_lines() != 0) fail("lines left after the roll-back");
            return 0;
        }
        check_store(*editor, "after build_lines");
        if (std::getenv("LOADER_DEBUG"))
            std::fprintf(stderr, "build_lines stop %d lines %d\n", static_cast<int>(stop), editor->store.total_lines());
    }
    const Lines lines = stored_lines(*editor);
    if (lines.size() != editor->store.total_lines()) fail("line count");
    if (stop == BuildStop::table_full && lines.size() < 60000) fail("table full before 60,000 lines");

    if (loaded_raw) {
        Line joined;
        for (const auto& line : lines) joined.insert(joined.end(), line.begin(), line.end());
        if (joined.size() > bytes.size() || !std::equal(joined.begin(), joined.end(), bytes.begin()))
            fail("raw records are not the file's bytes");
        if (stop == BuildStop::complete && joined.size() != bytes.size()) fail("raw records miss bytes");
        return 0;
    }

    bool control = false;
    const bool ran_full = stop == BuildStop::table_full || stop == BuildStop::out_of_memory;
    // A file opened from disk that is UTF-8 of code page 437 characters is read as those characters.
    const talvek::DecodedText decoded =
        through_file ? talvek::decode_text(bytes) : talvek::DecodedText{talvek::TextEncoding::bytes, 0, {}};
    const std::vector<std::uint8_t>& text = decoded.encoding == talvek::TextEncoding::utf8 ? decoded.characters : bytes;
    Lines expected = reference_lines(text, max_length, control,
                                     ran_full ? lines.size() + 1 : std::numeric_limits<std::size_t>::max());
    // The loader takes a file of one end byte (CR, LF or Ctrl-Z) as an empty file.
    if (through_file && bytes.size() == 1 && (bytes[0] == 0x0D || bytes[0] == 0x0A || bytes[0] == 0x1A)) expected.clear();
    shown_lines = &lines;
    shown_expected = &expected;
    if (stop == BuildStop::control_bytes && !control) fail("stopped for control bytes where there are none");
    if (control && stop == BuildStop::complete) fail("control bytes not noticed");
    if (stop == BuildStop::complete) {
        if (lines != expected) fail("lines differ from the reference reading");
    } else {
        if (lines.size() > expected.size() || !std::equal(lines.begin(), lines.end(), expected.begin()))
            fail("the lines kept are not a prefix of the reference reading");
    }
    // Saving and loading again gives the same lines (with memory enough for them). The save
    // writes line by line, so the repeated files add nothing to it but time: they are left out.
    if (!lines.empty() && !repeated) {
        check_round_trip(*editor, lines, max_length, false);
        check_round_trip(*editor, lines, max_length, true);
    }
    return 0;
}
