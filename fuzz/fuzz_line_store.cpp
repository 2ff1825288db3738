// The line store driven by a byte-coded sequence of operations, against a plain model (a list
// of lines and a count of the text lines among them). After every operation the store's own
// invariant check passes and every entry reads back as the model's line.
//
// The operations are used as the editor uses them: adding a line at a place (store_new_line and
// bring_back_tail), replacing any entry's text (bytes 00h-FFh, up to and past 1,024 of them),
// deleting a range to the set-aside entries and restoring the last ones, closing an entry's place
// (move_entries_down), and snapshot / roll-back around appended lines and replacements, as
// loading and adding do. A store with little memory meets its memory-full paths.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/memory.hpp"
#include "text/line_store.hpp"

namespace {

using talvek::LineStore;
using talvek::StoreFailure;
using Line = std::vector<std::uint8_t>;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "line store: %s\n", what.c_str());
    std::abort();
}

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint16_t word() { return static_cast<std::uint16_t>(byte() | byte() << 8); }
    // A line's characters: a length code, then that many bytes (as many as are left).
    Line text() {
        const std::uint8_t code = byte();
        std::size_t length = code < 0xF0 ? code : static_cast<std::size_t>(code - 0xEF) * 100;  // up to 1,600
        Line line;
        if (code >= 0xF0) {
            // Long lines repeat a short pattern, so that they cost few input bytes.
            const std::uint8_t a = byte(), b = byte();
            for (std::size_t i = 0; i < length; ++i) line.push_back(i % 3 == 2 ? b : a);
            return line;
        }
        length = std::min(length, size_ - std::min(size_, at_));
        line.assign(data_ + at_, data_ + at_ + length);
        at_ += length;
        return line;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// What the store keeps of a line's characters: at most 1,024, without trailing blanks.
Line stored_form(Line line) {
    if (line.size() > talvek::longest_text_line) line.resize(talvek::longest_text_line);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

struct Model {
    std::vector<Line> entries;  // lines 1..total, then the set-aside entries
    std::size_t total = 0;
};

struct Fixture {
    // The blocks are placed in a stretch too small for all of them, so that some come from the
    // heap and freed places are taken again.
    explicit Fixture(talvek::platform::Paragraphs paragraphs)
        : stretch(std::size_t{paragraphs} * talvek::platform::paragraph_bytes * 2 / 3, 0),
          memory(0x800, paragraphs, stretch),
          store(memory) {
        memory.resize_program(0x800);
        store.set_memory_available(paragraphs);
    }
    std::vector<std::uint8_t> stretch;
    talvek::platform::Memory memory;
    LineStore store;
};

std::string show(const Line& line) {
    std::string out;
    for (const auto b : line) {
        char hex[5];
        std::snprintf(hex, sizeof hex, (b >= 0x20 && b < 0x7F) ? "%c" : "\\x%02X", b);
        out += hex;
    }
    return out;
}

void compare(const LineStore& store, const Model& model, int step) {
    if (const std::string fault = store.check_invariants(); !fault.empty())
        fail("step " + std::to_string(step) + ": " + fault);
    if (store.entry_count() != model.entries.size() || store.total_lines() != model.total)
        fail("step " + std::to_string(step) + ": counts " + std::to_string(store.entry_count()) + "/" +
             std::to_string(store.total_lines()) + ", model " + std::to_string(model.entries.size()) + "/" +
             std::to_string(model.total));
    std::array<std::uint8_t, 1100> buffer{};
    for (std::size_t i = 0; i < model.entries.size(); ++i) {
        const int count = store.fetch_line(static_cast<std::uint16_t>(i + 1), buffer);
        const Line got(buffer.begin(), buffer.begin() + count);
        if (got != model.entries[i])
            fail("step " + std::to_string(step) + ": entry " + std::to_string(i) + " is [" + show(got) +
                 "], model [" + show(model.entries[i]) + "]");
    }
}

constexpr std::array<talvek::platform::Paragraphs, 4> memories = {8 * 1538 + 15 * 4064, 1538 + 4064,
                                                                  1538 + 4064 + 400, 2 * 1538 + 3 * 4064};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    Input in(data, size);
    Fixture fixture(memories[in.byte() & 3]);
    LineStore& store = fixture.store;
    Model model;
    std::optional<Model> snapshot;  // while a snapshot is open, only appends and replacements
    for (int step = 0; !in.empty() && step < 2000; ++step) {
        const std::uint8_t op = in.byte();
        const std::size_t count = model.entries.size();
        const bool set_aside = model.total < count;
        switch (op % 9) {
        case 0: {  // add a line at a place, as adding and copying do
            const Line text = in.text();
            std::size_t line = snapshot || set_aside ? model.total + 1 : in.word() % (model.total + 1) + 1;
            if (snapshot && set_aside) break;
            if (store.store_new_line(text, in.byte() & 3) != StoreFailure::none) break;
            if (line < store.entry_count()) store.bring_back_tail(static_cast<std::uint16_t>(line), 1);
            store.add_lines(static_cast<std::uint16_t>(1));
            model.entries.insert(model.entries.begin() + static_cast<std::ptrdiff_t>(line - 1), stored_form(text));
            ++model.total;
            break;
        }
        case 1:
        case 2: {  // replace an entry's text
            if (count == 0) break;
            const std::size_t index = in.word() % count;
            const Line text = in.text();
            if (store.replace_line(static_cast<std::uint16_t>(index + 1), text) == StoreFailure::none) {
                model.entries[index] = stored_form(text);
                if (snapshot && index < snapshot->entries.size()) snapshot->entries[index] = model.entries[index];
            }
            break;
        }
        case 3: {  // delete a range: its entries are set aside at the end of the table
            if (snapshot || model.total == 0) break;
            const std::size_t first = in.word() % model.total + 1;
            const std::size_t n = in.word() % (model.total - first + 1) + 1;
            if (store.delete_lines(static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(n)) != n)
                fail("delete_lines refused a valid range");
            std::rotate(model.entries.begin() + static_cast<std::ptrdiff_t>(first - 1),
                        model.entries.begin() + static_cast<std::ptrdiff_t>(first - 1 + n), model.entries.end());
            model.total -= n;
            break;
        }
        case 4: {  // restore the last set-aside entries at a place
            if (snapshot || !set_aside) break;
            const std::size_t n = in.word() % (count - model.total) + 1;
            const std::size_t position = in.word() % (model.total + 1) + 1;
            if (store.bring_back_tail(static_cast<std::uint16_t>(position), static_cast<std::uint16_t>(n)) != n)
                fail("bring_back_tail refused a valid restore");
            store.add_lines(static_cast<std::uint16_t>(n));
            std::vector<Line> tail(model.entries.end() - static_cast<std::ptrdiff_t>(n), model.entries.end());
            model.entries.resize(count - n);
            model.entries.insert(model.entries.begin() + static_cast<std::ptrdiff_t>(position - 1), tail.begin(), tail.end());
            model.total += n;
            break;
        }
        case 5: {  // close an entry's place, as joining lines and dropping a new line do
            if (snapshot || count == 0) break;
            const std::size_t line = in.word() % count + 1;
            store.close_entry_at(static_cast<std::uint16_t>(line));
            if (line <= model.total) --model.total;
            model.entries.erase(model.entries.begin() + static_cast<std::ptrdiff_t>(line - 1));
            break;
        }
        case 6:  // snapshot, as loading an inserted file and adding a line do
            store.take_store_snapshot();
            snapshot = model;
            break;
        case 7:  // roll back to it
            if (!snapshot) break;
            store.roll_back_store();
            model = *snapshot;
            snapshot.reset();
            break;
        case 8:  // the work since the snapshot is kept; now and then the whole store goes
            snapshot.reset();
            if ((op & 0xF0) == 0xF0) {
                store.release_store();
                model = {};
            }
            break;
        }
        compare(store, model, step);
    }
    return 0;
}
